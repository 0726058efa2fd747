// Transient graphics: drawables that the host's commands show for a while (rubber bands, previews, grips) without
// adding them to the drawing. Modes group transients by purpose and draw order; a sub-mode orders them within a
// mode. An empty viewport list stands for every viewport.
#pragma once

#include <cstdint>
#include <span>

class KvGiDrawable;

// The purposes of transient graphics, in drawing order.
enum class KvGiTransientDrawingMode : int32_t {
  kMain = 0,
  kSprite = 1,
  kDirectShortTerm = 2,
  kHighlight = 3,
  kDirectTopmost = 4,
  kContrast = 5,
  kAllDrawingModes = 6,
};

// What suggestSubMode answers.
enum class KvGiTransientSubModeStatus : uint32_t {
  kNotServed = 0,  // the manager serves no such mode; the sub-mode is left alone
  kFree = 1,       // the asked sub-mode is free (left alone)
  kSuggested = 2,  // the out value is a sub-mode to use instead
};

class KvGiTransientManager {
 public:
  virtual ~KvGiTransientManager();

  virtual bool addTransient(KvGiDrawable* drawable, KvGiTransientDrawingMode mode, int32_t subMode,
                            std::span<const uint32_t> viewportIds) = 0;
  virtual bool eraseTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) = 0;
  virtual bool eraseTransients(KvGiTransientDrawingMode mode, int32_t subMode,
                               std::span<const uint32_t> viewportIds) = 0;
  virtual void updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) = 0;
  virtual bool addChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) = 0;
  virtual bool eraseChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) = 0;
  virtual void replaceChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) = 0;
  virtual KvGiTransientSubModeStatus suggestSubMode(KvGiTransientDrawingMode mode, int32_t& subMode) const = 0;
  // Drop the transients added for one draw (or one redraw) only; true when any went. A manager keeps none unless it
  // says otherwise.
  virtual bool clearSingleDrawTransients() { return false; }
  virtual bool clearSingleRedrawTransients() { return false; }
};
