// The device of the vectorization framework: it keeps the views in their order, the invalid area per overlay, the
// background colour and the logical palette, the user context, and runs the update: the geometry update of every view
// (regeneration of what is stale, on worker threads where the view allows), then the screen update (drawing).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/vectorize/KvGsOverlayDataContainer.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiTransientManager;
class KvGsBaseModule;
class KvGsBaseVectorizeView;
class KvGsViewImpl;

// The overlays of a device, drawn in this order; each keeps its own invalid area.
enum class KvGsOverlayId : int32_t {
  kMain = 0,
  kSprite = 1,
  kDirect = 2,
  kHighlight = 3,
  kHighlightSelection = 4,
  kDirectTopmost = 5,
  kText = 6,
  kContrast = 7,
  kUserBackground = 8,
  kUserForeground = 9,
  kViewportBorder = 10,
  kDecorations = 11,
  kSelectionCursor = 12,
};
inline constexpr int kKvGsNumOverlays = 13;
// A mask of every overlay.
inline constexpr uint32_t kKvGsAllOverlays = (1u << kKvGsNumOverlays) - 1;

class KvGsBaseVectorizeDevice : public KvGsDevice {
 public:
  KVRX_DECLARE_MEMBERS(KvGsBaseVectorizeDevice);

  // Bits of the device's flag word, kept for one update.
  enum Flag : uint32_t {
    kMtRegen = 0x1,              // regenerate on worker threads during this update
    kUpdateStarted = 0x10,       // set at the start of every update
    kForcePartialUpdate = 0x20,  // redraw only the invalid area even where a whole view is invalid
    kKeepFlags = 0x100,          // do not recompute the multithreading decision
  };
  // Bits of the device's capability word.
  enum Capability : uint32_t {
    kSupportOverlays = 0x2,
    kSupportDynamicHighlight = 0x4,
    kSupportDynamicSubhighlight = 0x8,
    kSupportBlocks = 0x20,
  };

  // An invalid area kept per overlay. Devices that keep more per overlay derive from it and substitute their own
  // allocator into the overlay-data container.
  struct GsDeviceOverlayData {
    virtual ~GsDeviceOverlayData() = default;
    GsDeviceOverlayData() = default;
    GsDeviceOverlayData(const GsDeviceOverlayData&) = default;
    GsDeviceOverlayData& operator=(const GsDeviceOverlayData&) = default;
    virtual void setOverlayId(int) {}

    bool invalid = false;
    KvGsDCRect invalidRect;
  };
  using OverlayDataContainer = KvGsOverlayDataContainer<GsDeviceOverlayData>;

  KvGsBaseVectorizeDevice();
  ~KvGsBaseVectorizeDevice() override;

  // KvGsDevice
  KvSmartPtr<KvRxDictionary> properties() override { return nullptr; }
  void invalidate() override;
  void invalidate(const KvGsDCRect& screenRect) override;
  void invalidate(const KvGsDCRect& screenRect, KvGsOverlayId overlay);
  bool isValid() const override;
  void setValid(bool valid);
  bool invalid() const { return m_invalid; }
  // The device-wide invalid area (the whole output after invalidate()).
  const KvGsDCRect& invalidRect() const { return m_invalidRect; }
  void update(KvGsDCRect* updatedRect = nullptr) override;
  void onSize(const KvGsDCRect& outputRect) override;
  void onSize(const KvGsDCRectDouble& outputRect) override;

  KvGsView* createView(const KvGsClientViewInfo* info = nullptr, bool enableLayerVisibilityPerView = false) override;
  KvGsModel* createModel() override;
  bool add(KvGsView* view) override;
  void insertView(int index, KvGsView* view) override;
  bool erase(KvGsView* view) override;
  bool eraseView(int index) override;
  void eraseAll() override;
  int numViews() const override { return static_cast<int>(m_views.size()); }
  KvGsView* viewAt(int index) const override;
  KvGsViewImpl* viewImplAt(int index) const;

  bool setBackgroundColor(uint32_t color) override;
  uint32_t getBackgroundColor() const override { return m_background; }
  void setLogicalPalette(const uint32_t* palette, int count) override;
  const uint32_t* getLogicalPalette(int& count) const override;
  // A palette entry; 0 outside the palette.
  uint32_t getColor(uint32_t index) const;
  const std::vector<uint32_t>& getPalette() const { return m_palette; }
  // The palette's background entry (entry 0) as set, or the background colour without a palette.
  uint32_t getPaletteBackground() const;

  void setUserGiContext(KvGiContext* context) override;
  KvGiContext* userGiContext() const override;

  // The geometry update of every view, then their screen update. Subclasses reorder or filter by overriding these.
  virtual void updateGeometry();
  virtual void updateScreen();
  // Set while update runs the geometry update of a device with one view, whose screen update follows at once: the
  // view may leave its workers recording while the screen update plays what they recorded. The update ends every
  // such regeneration after the screen update (KvGsBaseVectorizeView::finishRegeneration), then tells
  // onRegenerationsFinished.
  bool screenUpdateFollows() const { return m_screenUpdateFollows; }
  // Whether some view's regeneration is still running on workers.
  bool anyViewRegenerating() const;

  // Flag and capability words.
  uint32_t flags() const { return m_flags; }
  void setFlags(uint32_t flags) { m_flags = flags; }
  bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }
  uint32_t capabilities() const { return m_capabilities; }
  void setCapabilities(uint32_t capabilities) { m_capabilities = capabilities; }
  bool supportBlocks() const { return (m_capabilities & kSupportBlocks) != 0; }
  bool supportDynamicSubhighlight() const { return (m_capabilities & kSupportDynamicSubhighlight) != 0; }
  void setSupportOverlays(bool on);

  // Switches a device sets once, at construction, for how its views draw.
  // Sorting by render type: each view draws its root drawables ordered by their models' render types (main first,
  // then sprite, direct, highlight and the rest), those of one type in the order they were added.
  void setSortRenderTypes(bool on) { m_sortRenderTypes = on; }
  bool sortRenderTypes() const { return m_sortRenderTypes; }
  // Without the spatial index a view draws every child of a container in drawing order instead of culling them to
  // the viewport through the container's index; for devices whose renderer culls by itself.
  void disableSpatialIndex(bool disable) { m_spatialIndexDisabled = disable; }
  bool isSpatialIndexDisabled() const { return m_spatialIndexDisabled; }
  // With off layers displayed, what lies on a layer that is off is still vectorized (frozen layers stay out), so
  // that a device that hides layers by itself shows it again without a regeneration when the layer goes on.
  void enableDisplayOffLayers(bool on) { m_displayOffLayers = on; }
  bool displayOffLayers() const { return m_displayOffLayers; }

  // The union of the invalid areas of the overlays in the mask; false when none of them is invalid.
  bool mergeInvalidRects(uint32_t overlayMask, KvGsDCRect& merged) const;
  const GsDeviceOverlayData& overlayData(KvGsOverlayId overlay) const;
  // Puts back an overlay's invalid area as it was saved (devices that keep partial updates across frames); what a
  // derived data object keeps beyond it stays.
  void setOverlayData(KvGsOverlayId overlay, const GsDeviceOverlayData& data) {
    *m_overlays.data(static_cast<int>(overlay)) = data;
  }
  // The data object of every overlay, made through the container's allocator; the device always has all thirteen.
  OverlayDataContainer& overlayDataContainer() { return m_overlays; }
  const OverlayDataContainer& overlayDataContainer() const { return m_overlays; }
  // The overlay that a model's drawables go to.
  KvGsOverlayId gsModelOverlay(const KvGsModel* model) const;

  // The output area in pixels, normalised (see KvGsDCRect.h).
  const KvGsDCRect& outputRect() const { return m_outputRect; }
  int width() const;
  int height() const;
  void getSize(KvGsDCRect& outputRect) const { outputRect = m_outputRect; }

  void setFadingEntity(bool on) { m_fadingEntity = on; }
  bool getFadingEntity() const { return m_fadingEntity; }
  void setTransientManager(KvGiTransientManager* manager) { m_transientManager = manager; }
  KvGiTransientManager* transientManager() const { return m_transientManager; }

  void setBaseModule(KvGsBaseModule* module);
  KvGsBaseModule* baseModule() const { return m_module.get(); }

  // Milliseconds that the last update took.
  double lastUpdateMeasure() const { return m_updateMeasure; }

 protected:
  // Whether a view takes part in the geometry and screen updates: visible and invalid.
  virtual bool needsUpdate(const KvGsViewImpl& view) const;
  // Every regeneration that an update left running has ended (also when the update is left by an exception).
  virtual void onRegenerationsFinished() {}

  std::vector<KvSmartPtr<KvGsViewImpl>> m_views;
  uint32_t m_flags = 0;
  uint32_t m_capabilities = 0;

 private:
  void attachView(KvGsViewImpl* view);

  bool m_invalid = true;
  KvGsDCRect m_invalidRect;
  // Holds all thirteen overlays: the allocator substitutes made them again.
  struct AllOverlays : OverlayDataContainer {
    AllOverlays();
  };
  AllOverlays m_overlays;
  KvGsDCRect m_outputRect{0, 1, 0, 1};
  uint32_t m_background = 0;
  std::vector<uint32_t> m_palette;
  KvSmartPtr<KvGiContext> m_userContext;
  KvSmartPtr<KvGsBaseModule> m_module;
  KvGiTransientManager* m_transientManager = nullptr;
  bool m_fadingEntity = false;
  bool m_sortRenderTypes = false;
  bool m_spatialIndexDisabled = false;
  bool m_displayOffLayers = false;
  bool m_screenUpdateFollows = false;
  double m_updateMeasure = 0.0;
};
