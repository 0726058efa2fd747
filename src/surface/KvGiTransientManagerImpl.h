// The transient-graphics manager of a classic window: the book of which transient drawable the host shows in which
// viewports, in which mode and sub-mode, with which child drawables. The window's device reads the book at every
// viewport redraw and draws each entry in the viewports it lists; the manager itself draws nothing and asks its
// owner (the drawing surface) to redraw after every change. It holds no references to the drawables it lists,
// except the ones handed to it to own (the displayed images), which it releases when it drops them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "kvbase/gi/KvGiTransientManager.h"
#include "util/KvVector.h"
#include "views/KvGsTransientRecord.h"

// What the manager asks of the surface that owns it.
class KvGsTransientManagerOwner {
 public:
  // The book changed; dropOwned: the owned drawables are to go first.
  virtual bool onTransientsChanged(bool dropOwned) = 0;
  // The window ids of every traditional view of the current layout's device, each once, in view order; left
  // empty without a layout or device.
  virtual void allTransientViewportIds(KvVector<uint32_t>& ids) const = 0;

 protected:
  ~KvGsTransientManagerOwner() = default;
};

class KvGiTransientManagerImpl final : public KvGiTransientManager, public KvGsViewportTransientSource {
 public:
  // The base sub-mode of each served mode; modes above kAllDrawingModes are not served.
  static constexpr int32_t kBaseSubModes[] = {128, 128, 129, 128, 128, 128, 128};

  explicit KvGiTransientManagerImpl(KvGsTransientManagerOwner* owner) : m_owner(owner) {}
  KvGiTransientManagerImpl(const KvGiTransientManagerImpl&) = delete;
  KvGiTransientManagerImpl& operator=(const KvGiTransientManagerImpl&) = delete;
  ~KvGiTransientManagerImpl() override;

  // An empty list (here and in updateTransient) stands for every traditional view of the current layout. A second
  // addition of a drawable takes the new mode and sub-mode and adds the viewports its entry lacks.
  bool addTransient(KvGiDrawable* drawable, KvGiTransientDrawingMode mode, int32_t subMode,
                    std::span<const uint32_t> viewportIds) override;
  // Takes the listed viewports (empty: all) from the drawable's entry; an entry left without viewports goes.
  bool eraseTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) override;
  // The same for every entry of the mode and sub-mode; false when no entry went.
  bool eraseTransients(KvGiTransientDrawingMode mode, int32_t subMode, std::span<const uint32_t> viewportIds) override;
  // The drawable's entry is shown in exactly the listed viewports now; a redraw follows in any case.
  void updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) override;
  bool addChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) override;
  bool eraseChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) override;
  // The parent's first child becomes the given one (or the only one).
  void replaceChildDrawable(KvGiDrawable* child, KvGiDrawable* parent) override;
  // Sub-mode 0 asks for the mode's base sub-mode; a taken one is answered with the first free sub-mode from the
  // base up. kFree when the asked sub-mode is free or the book is empty.
  KvGiTransientSubModeStatus suggestSubMode(KvGiTransientDrawingMode mode, int32_t& subMode) const override;

  // The manager takes over one reference to the drawable; clearOwnedDrawables gives it back.
  void appendOwnedDrawable(KvGiDrawable* drawable);
  // Drops every owned drawable with its entry.
  void clearOwnedDrawables();
  int32_t numOwnedDrawables() const { return m_owned.size(); }

  // The book, for the device and for tests.
  void visitEntries(const std::function<void(const Entry&)>& visit) const override;
  int32_t numEntries() const { return m_entries.size(); }
  // The entry's viewports; empty without an entry.
  std::span<const uint32_t> viewportsOf(const KvGiDrawable* drawable) const;
  // The entry's mode and sub-mode; false without an entry.
  bool modeOf(const KvGiDrawable* drawable, KvGiTransientDrawingMode& mode, int32_t& subMode) const;

 private:
  struct Record {
    KvGiDrawable* drawable = nullptr;
    KvVector<const KvGiDrawable*> children{8};
    KvGiTransientDrawingMode mode = KvGiTransientDrawingMode::kMain;
    int32_t subMode = 0;
    KvVector<uint32_t> viewports{8};
  };

  int32_t indexOf(const KvGiDrawable* drawable) const;
  Record* recordOf(const KvGiDrawable* drawable) const;
  void removeAt(int32_t index);
  // The list, or every viewport for an empty one.
  void resolveViewports(std::span<const uint32_t> viewportIds, KvVector<uint32_t>& out) const;
  void changed();

  KvGsTransientManagerOwner* m_owner;
  KvVector<Record*> m_entries{8};
  KvVector<KvGiDrawable*> m_owned{8};
};
