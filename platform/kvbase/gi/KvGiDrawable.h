// Anything that can draw itself: entities, transient graphics, decorations. A drawable is asked for its attributes
// first (setAttributes), then for its view-independent geometry (worldDraw) and, when that answers false, for the
// geometry that depends on the viewport (viewportDraw). The accessory lets the graphics system keep one cache link and
// a few marker words per drawable without the drawable knowing what they mean.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxClass.h"

class KvGiSubEntityTraits;
class KvGiWorldDraw;
class KvGiViewportDraw;
class KvGiDrawableAccessory;
class KvGeExtents3d;

// Bits that setAttributes answers; the graphics system caches and draws according to them.
enum class KvGiDrawableFlag : uint32_t {
  kNone = 0,
  kIsAnEntity = 0x1,
  kUsesNesting = 0x2,
  kIsCompoundObject = 0x4,
  kViewIndependentViewportDraw = 0x8,
  kIsInvisible = 0x10,
  kHasAttributes = 0x20,
  kRegenTypeDependentGeometry = 0x40,
  kIsDimension = 0x80,
  kRegenDraw = 0x100,
  kStandardDisplaySingleLod = 0x200,
  kShadedDisplaySingleLod = 0x400,
  kViewDependentViewportDraw = 0x800,
  kBlockDependentViewportDraw = 0x1000,
  kIsExternalReference = 0x2000,
  kNotPlottable = 0x4000,
  // A layer whose attributes replace the layer traits of what is drawn on it.
  kReplacesLayerTraits = 0x80000,
};

constexpr uint32_t operator|(KvGiDrawableFlag a, KvGiDrawableFlag b) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b);
}
constexpr uint32_t operator|(uint32_t a, KvGiDrawableFlag b) { return a | static_cast<uint32_t>(b); }
constexpr bool kvgiHasFlag(uint32_t flags, KvGiDrawableFlag flag) { return (flags & static_cast<uint32_t>(flag)) != 0; }

// What a drawable is, for callers that treat kinds differently.
enum class KvGiDrawableType : int32_t {
  kGeometry = 0,
  kDistantLight = 1,
  kPointLight = 2,
  kSpotLight = 3,
  kAmbientLight = 4,
  kSolidBackground = 5,
  kGradientBackground = 6,
  kImageBackground = 7,
  kGroundPlaneBackground = 8,
  kViewport = 9,
  kWebLight = 10,
  kSkyBackground = 11,
  kImageBasedLightingBackground = 12,
};

class KvGiDrawable : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiDrawable);
  ~KvGiDrawable() override;

  // The public entries wrap the sub* operations that subclasses implement.
  uint32_t setAttributes(KvGiSubEntityTraits* traits) const;
  bool worldDraw(KvGiWorldDraw* worldDraw) const;
  void viewportDraw(KvGiViewportDraw* viewportDraw) const;
  uint32_t viewportDrawLogicalFlags(KvGiViewportDraw* viewportDraw) const;

  // Whether the drawable lives in a database, and its handle there (null for transient drawables).
  virtual bool isPersistent() const = 0;
  virtual KvGiObjectId id() const = 0;
  virtual KvGiDrawableType drawableType() const { return KvGiDrawableType::kGeometry; }
  // Extents in world coordinates when the drawable knows them cheaply; false otherwise.
  virtual bool bounds(KvGeExtents3d& extents) const { return false; }

  // The graphics system's per-drawable state; null until an implementation is attached.
  KvGiDrawableAccessory* accessory() const { return m_accessory; }
  void setAccessory(KvGiDrawableAccessory* accessory);

 protected:
  KvGiDrawable() = default;
  virtual uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const = 0;
  virtual bool subWorldDraw(KvGiWorldDraw* worldDraw) const = 0;
  virtual void subViewportDraw(KvGiViewportDraw* viewportDraw) const = 0;
  virtual uint32_t subViewportDrawLogicalFlags(KvGiViewportDraw* viewportDraw) const { return 0; }

 private:
  KvGiDrawableAccessory* m_accessory = nullptr;  // owned
};

// The graphics system's slots on a drawable: the cache node that holds the drawable's graphics and a small array of
// marker words keyed by index (the model keeps its change marks under index 0, the vectorizer its draw key under 1).
// Drawables without an accessory answer 0 and null; a subclass may keep the node link its own way.
class KvGiDrawableAccessory {
 public:
  static constexpr int kMarkerWords = 4;

  virtual ~KvGiDrawableAccessory();

  // The accessory of a drawable, or null.
  static KvGiDrawableAccessory* getImpl(const KvGiDrawable* drawable);
  // Attaches an accessory to a drawable, which then owns it; the previous one is deleted.
  static void setImpl(const KvGiDrawable* drawable, KvGiDrawableAccessory* accessory);

  // The cache node of the drawable (opaque to the drawable), and the model that node belongs to.
  virtual void setGsNode(const KvGiDrawable* drawable, void* model, void* node);
  virtual void* gsNode(const KvGiDrawable* drawable) const;

  virtual uint32_t getUnknown(const KvGiDrawable* drawable, int index) const;
  virtual void setUnknown(const KvGiDrawable* drawable, int index, uint32_t value);

 protected:
  void* m_model = nullptr;
  void* m_node = nullptr;
  uint32_t m_words[kMarkerWords] = {};
};
