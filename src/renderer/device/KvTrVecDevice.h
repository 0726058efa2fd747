// The shader renderer's device: one object per window or bitmap that runs every shader-renderer redraw. It brings
// views, overlays, visual styles, layers and materials into the renderer core through its rendition
// (KvTrVisRendition), records view changes until the next update flushes them, counts material references, caches
// textures, draws transient graphics, and lets the renderer core render the frame when the update ends.
//
// The family:
//   KvTrVecDevice        the update cycle, the render client the rendition asks, views, materials, snapshots
//   KvBaseTrVecDevice    adds the property set, the platform device, the render abort and the window update
//   KvFinalTrVecDevice   the window device
//   KvBitmapTrVecDevice  the off-screen device, itself a raster image (KvBitmapTrVecDevice.h)
//
// Its definitions are split by concern: KvTrVecDevice.cpp (construction, models, forwards), KvTrVecDeviceUpdate.cpp
// (the update cycle), KvTrVecDeviceViews.cpp (views, overlays, pending modifications), KvTrVecDeviceSync.cpp
// (synchronisation and screen steps), KvTrVecDeviceMaterials.cpp (palette, background, materials, textures),
// KvTrVecDeviceSnapshot.cpp (snapshots), KvTrVecRenderClient.cpp (render client and render abort).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/basics/KvPerfTimer.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvDrawOrderBaseDevice.h"
#include "renderer/device/KvTrVecEndVectorizationCallbacks.h"
#include "renderer/device/KvTrVecViewModHandler.h"
#include "renderer/device/KvTrVecBaseProps.h"
#include "renderer/device/KvTrVisRenderClient.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"

class CJnRegenProgress;

class KvGiMaterialTextureManager;
class KvGiMapper;
class KvGiRasterImage;
class KvGsView;
class KvDrawOrderBaseVectorizer;
class KvGsNode;
class KvixGsModel3d;
class KvTrMfElementStorage;
class KvTrPlatformDeviceInterface;
class KvTrVecLayerContainer;
class KvTrVecLightRegistry;
class KvTrVecVisualStyleContainer;
class RasterImageCache;
class KvTrVecVectorizer;
class KvTrVisMetafilesPool;
class KvTrVisMtContext;
class KvTrVisRendition;
class KvTrVisTexture;
struct KvTrVisMaterialDef;
class KvTrVisVisualStyle;

// Bits of the device's regeneration word, rewritten at the start of every update.
enum KvTrRegenFlag : uint32_t {
  kKvTrRegenMultithreaded = 0x1,
  kKvTrRegenForcePartialUpdate = 0x20,
  kKvTrRegenDefaultsKindOne = 0x40,  // the platform device reports default kind 1
  kKvTrRegenMtSuppressed = 0x100,
};

// Bits of the synchronisation flags: what changed on the device since the last device information was sent.
enum KvTrVisSyncFlag : uint32_t {
  kKvTrSyncOutputSize = 0x1,
  kKvTrSyncBackground = 0x2,
};

// The device mutexes. Each is taken only while the last update ran multithreaded, and may be taken again by the
// thread that holds it (a material referenced again while the material caches are walked).
enum class KvTrDeviceMutex : int { kMaterials = 0, kRasterImages = 1, kLayers = 2, kVisualStyles = 3 };

// The record of the rendition's information that the material texture code sizes textures from.
struct KvTrVecRenditionInfoCopy {
  uint8_t flags = 0;
  std::array<KvSmartPtr<KvRxObject>, 5> buffers;
  uint32_t settings0 = 0;
  uint32_t settings1 = 2048;
  uint32_t settings2 = 4;
  float settings3 = 1.0f;
  float settings4 = 1.0f;
  uint32_t settings5 = 8;
  uint32_t settings6 = 4;
};

// A material whose last reference went: the models' material caches are refreshed for it when the next view
// vectorizes. The tilings are the base library's mapper tiling modes, 0 without a mapper.
struct KvTrPendingMaterialRemoval {
  uint64_t materialId = 0;
  uint32_t uTiling = 0;
  uint32_t vTiling = 0;
};

class KvTrVecDevice : public KvDrawOrderBaseDevice, public KvTrVisRenderClient {
 public:
  KvTrVecDevice();
  ~KvTrVecDevice() override;

  // --- Rendition --------------------------------------------------------------------------------------------
  KvTrVisRendition* rendition() const { return m_rendition.get(); }
  // Swaps the counted rendition; the base device also decides overlay support again.
  virtual void setRendition(KvTrVisRendition* rendition);

  // --- Update cycle (KvTrVecDeviceUpdate.cpp) ---------------------------------------------------------------
  // The update proper: display values, begin update, scene graphs, views, vectorization, end update.
  void update(KvGsDCRect* updatedRect = nullptr) override;
  // Brings only the rendition up to date, with transients hidden there for the duration.
  virtual void updateRenditon(KvGsDCRect* updatedRect, bool displayTransients);
  // Copies the fourteen host display values into the rendition; a changed one invalidates the device.
  void syncDisplayVariables();
  // The pool of metafile slots and the multithreading context of the vectorization, made on the first update.
  KvTrVisMetafilesPool* metafilesPool() const { return m_metafilesPool.get(); }
  // Makes the multithreading context and the pool of package records when there are none yet.
  KvTrVisMetafilesPool* ensureMetafilesPool();
  KvTrVisMtContext* mtContext() const { return m_mtContext.get(); }
  // Whether the last update ran multithreaded; the device mutexes lock only then.
  bool isMtUpdate() const { return m_mtUpdate; }
  // The regeneration word (KvTrRegenFlag) that the base library's multithreaded vectorization reads.
  uint32_t regenFlags() const { return m_regenFlags; }
  // Sets the saved render mode back on every view whose override differs from it.
  void restoreViewRenderModes();

  // --- Views and overlays (KvTrVecDeviceViews.cpp) ----------------------------------------------------------
  bool add(KvGsView* view) override;
  void insertView(int index, KvGsView* view) override;
  bool erase(KvGsView* view) override;
  bool eraseView(int index) override;
  void onViewAdded(KvGsView* view);
  void onOverlayActivated(int overlay);
  void onOverlayDeactivated(int overlay);
  void onSize(const KvGsDCRect& outputRect) override;
  using KvDrawOrderBaseDevice::onSize;
  // Kinds 0 (output size) and 1 (background) set a synchronisation flag; other kinds are ignored.
  void setSyncFlag(int kind);
  uint32_t syncFlags() const { return m_syncFlags; }
  const KvTrVecViewModHandler& viewModifications() const { return m_viewMods; }
  KvTrVecViewModHandler& viewModifications() { return m_viewMods; }
  // A view registered an overlay model: overlay support is decided again when the model draws in an overlay.
  virtual void onOverlayModelRegistered(KvixGsModel3d* model);
  // The device's data of one overlay: the base library's invalid area and the partial-update copy beside it. The
  // device substitutes the allocator below into the base library's container, so every overlay's data is one.
  // The partial-update copy of one overlay's invalid area, taken after the screen update and restored before the
  // next draw-order step.
  struct PuDataStorage {
    std::vector<KvGsDCRect> invalidRects;
    bool invalid = false;
  };
  struct TrVecDeviceOverlayData : GsDeviceOverlayData {
    PuDataStorage puData;
  };
  class TrVecViewOverlayDataAllocator : public KvGsOverlayDataAllocator<GsDeviceOverlayData> {
   public:
    std::unique_ptr<GsDeviceOverlayData> create() const override { return std::make_unique<TrVecDeviceOverlayData>(); }
  };
  // The partial-update copy of an overlay's invalid area.
  PuDataStorage& puData(int overlay);

  // --- Synchronisation and screen steps (KvTrVecDeviceSync.cpp) ---------------------------------------------
  void syncVisualStyles();
  void syncLayers();
  // Device information, pending view modifications and (when asked) every view, without vectorizing.
  virtual void updateRenditionOnly(bool syncViews);
  // The draw-order step after the vectorization: overlay invalid areas and partial update.
  void updateViewsDrawOrder() override;
  bool supportPartialUpdate() const;
  bool partialUpdateMode() const override { return supportPartialUpdate(); }
  void updateGeometry() override;
  void updateScreen() override;
  void invalidate() override;
  using KvDrawOrderBaseDevice::invalidate;
  // Asks the current document's view window for a redraw (level 2); nothing without a current document view.
  virtual void postRedrawMsg(bool force);
  void drawTrackingSplitter(const KvGsDCRect& first, const KvGsDCRect& second, uint32_t color, bool flag);
  void drawTrackingSplitter(const KvGsDCRect& rect, uint32_t color, bool flag);
  // Progress of the geometry update, read by the vectorizer: the host's object (or null), drawables so far, and
  // whether it advances once per view.
  CJnRegenProgress* progress() const { return m_progress; }
  uint32_t progressCounter() const { return m_progressCounter; }
  bool progressPerView() const { return m_progressPerView; }
  // A top-level drawable was drawn: one progress step every 16 (safe from the regeneration workers).
  void onDrawableDrawn();
  // A view's vectorization ended: one progress step when the progress advances per view.
  void onViewVectorized();
  // What runs when a view's vectorization ends: the registered callbacks, then the hook when it is set and enabled.
  KvTrVecEndVectorizationCallbacks& endVectorizationCallbacks() { return m_endVectorizationCallbacks; }
  KvTrVecPostVectorizationHook& postVectorizationHook() { return m_postVectorizationHook; }

  // --- Palette, background, materials, textures (KvTrVecDeviceMaterials.cpp) --------------------------------
  void setLogicalPalette(const uint32_t* palette, int count) override;
  bool setBackgroundColor(uint32_t color) override;
  void addMaterialReference(uint64_t materialId, const KvTrVisMaterialDef& definition);
  void releaseMaterialReference(uint64_t materialId, const KvGiMapper* mapper);
  // The reference count of a material; 0 when it is not in the rendition.
  uint32_t materialReferences(uint64_t materialId) const;
  const std::vector<KvTrPendingMaterialRemoval>& pendingMaterialRemovals() const { return m_pendingRemovals; }
  // Run when a view's vectorization begins: the materials released since the last run that the models of the
  // device's views still cache are processed again by the vectorizer, with the tiling they were released with; then
  // the pending removals are forgotten.
  void collectMaterialCacheNodes(KvDrawOrderBaseVectorizer& vectorizer);
  void releaseCachedTexture(KvTrVisRendition* rendition, const KvTrVisTexture* texture);
  std::map<std::wstring, KvSmartPtr<KvTrVisTexture>>& namedTextureCache() { return m_namedTextures; }
  std::map<uint64_t, KvSmartPtr<KvTrVisTexture>>& unnamedTextureCache() { return m_unnamedTextures; }
  KvTrVecRenditionInfoCopy& renditionInfoCopy() { return m_renditionInfo; }
  // The texture manager that the device's material texture entries load their sources through; made from its
  // runtime class with one texture a source shared by all of the device's materials.
  KvGiMaterialTextureManager* materialTextureManager() const { return m_textureManager.get(); }
  // A layer changed: its record and per-view overrides go to the rendition again.
  void modifyLayer(KvGiObjectId layer) override;
  void modifyLayer(const KvGiDrawable* layer) override;

  // --- Snapshots (KvTrVecDeviceSnapshot.cpp) ----------------------------------------------------------------
  // A raster copy of the rectangle of the rendered picture (of one view's area when a view is given).
  void getSnapShot2(KvSmartPtr<KvGiRasterImage>& image, const KvGsDCRect& rect, KvGsView* view = nullptr);
  virtual KvSmartPtr<KvGiRasterImage> createReadbackSourceImage();
  virtual KvSmartPtr<KvGiRasterImage> readBackImage(const KvGsDCRect& rect);

  // --- Models ----------------------------------------------------------------------------------------------
  KvGsModel* createModel() override;
  // A model on the device's one shared element storage.
  KvixGsModel3d* createModelWithSharedStorage();
  bool isSupportSharedTransientModeStorage() const { return true; }
  KvixGsModel3d* getJigModel();
  KvixGsModel3d* getHighlightModel();
  // The models shown by the views, with how many views show each.
  struct ModelEntry {
    uint32_t viewCount = 0;
    uint32_t secondCount = 0;
    KvGeMatrix3d transform;
  };
  std::map<KvixGsModel3d*, ModelEntry>& modelRegistry() { return m_models; }

  // --- Shared renderer resources ----------------------------------------------------------------------------
  // The copies of the visual styles the views use, made on first use.
  KvTrVecVisualStyleContainer& visualStyleContainer();
  bool hasVisualStyleContainer() const { return m_visualStyles != nullptr; }
  // The raster images sent to the rendition (KvTrVecRasterImageCache.h).
  RasterImageCache& rasterImageCache() { return *m_rasterImages; }
  // The light references shared by the views and the named light resources (KvTrVecLight.h).
  KvTrVecLightRegistry& lightRegistry() { return *m_lights; }

  // --- Forwards to the rendition ----------------------------------------------------------------------------
  void resetBorderInfo();
  void addViewportBorderInfo(KvGsView* view);
  void setSplitterTracking(bool on);
  void displayTransientDrawables(bool on);
  bool isDisplayTransientDrawables() const { return m_displayTransients; }
  void setCompareDrawBorder(bool on) override;
  void setRtpanCenter(const KvGsDCPoint& point);
  void setRtpanTo(const KvGsDCPoint& point);
  void setRtJigCenter(const KvGePoint3d& point);
  void setRtJigTo(const KvGePoint3d& point);
  using KvDrawOrderBaseDevice::setRtJigTo;
  void setDisplaySnapshot(bool on) override;
  void releaseObjectPoolXBO();

  // --- Options, answered by the property set of the base device -------------------------------------------
  virtual bool clearScreenEnabled() const { return true; }
  virtual bool discardBackFacesEnabled() const { return false; }
  virtual bool shareableDevice() const { return true; }
  virtual bool lutPaletteBit0() const { return true; }
  virtual bool lutPaletteBit1() const { return true; }
  virtual bool linesRepMode() const { return false; }
  virtual int extendedMaterialsMode() const { return 0; }
  // Whether the raster-image cache makes palette textures of 4- and 8-bit images and of bitonal images (unless
  // the rendition decides). Palette textures keep the image's indices; the others are converted to RGB(A).
  virtual bool indexedAsPaletteTexture() const { return true; }
  virtual bool bitonalAsPaletteTexture() const { return false; }

  // Device mutexes (see KvTrDeviceMutex); the lock holds the mutex only while the last update was multithreaded.
  std::unique_lock<std::recursive_mutex> lockDevice(KvTrDeviceMutex which);
  // The render modes of the views when the update began, set back by restoreViewRenderModes.
  void saveViewRenderModes();

  // --- Render client (KvTrVecRenderClient.cpp) ---------------------------------------------------------------
  bool hasProperty(const wchar_t* name) const override;
  KvRxObjectPtr getProperty(const wchar_t* name) const override;
  KvRxObjectPtr getPropertyObject(const wchar_t* name) const override;
  void setProperty(const wchar_t* name, const KvRxObjectPtr& value) override;
  long outputWidth() const override;
  long outputHeight() const override;
  int antiAliasingMode() const override;
  bool selectionStyle(int index, KvGiSelectionStyle& style) const override;
  [[noreturn]] void reportError(const KvAnsiString& text) override;
  void reportWarning(const KvAnsiString& text) override;
  bool beginScaledOutput() override;
  bool endScaledOutput() override;
  void runDrawHooks(KvGsView* view) override;

 protected:
  // The dictionary the render client reads; the base device answers its property set.
  virtual KvRxDictionary* clientProperties() const { return nullptr; }
  // Decides overlay support from the rendition's capabilities and the client's "UseOverlays".
  void decideOverlaySupport();
  // Every renderer view prepares itself for the update; true when a view's recentring matrix changed.
  bool prepareViewsForUpdate();
  // After the vectorization every renderer view sends what changed (viewport, camera, overlays, line weights, visual
  // style, lights); the rendition-only update sends the viewports alone. When any view had a change, the host
  // frame's busy indicator goes off.
  void syncViewsToRendition();
  void syncViewportsToRendition();
  void flushViewModifications();
  // Saved output rectangle of onSize and of the scaled output.
  KvGsDCRect m_outputRect{0, 0, 0, 0};
  uint32_t m_regenFlags = 0;
  bool m_mtUpdate = false;
  // Set while a multithreaded update swaps its lock wrapper in and out.
  bool m_swappingForUpdate = false;

 private:
  friend class KvTrVecDeviceUpdateScope;
  friend class KvBaseTrVecDevice;
  void runUpdate(KvGsDCRect* updatedRect, bool renditionOnly, bool displayTransients);
  void reprocessMaterial(KvDrawOrderBaseVectorizer& vectorizer, uint64_t materialId, KvGsNode* node,
                         KvTrPendingMaterialRemoval record);

  uint32_t m_syncFlags = 0;
  KvTrVecViewModHandler m_viewMods;
  // Multithreading context and containers, made on first use.
  std::atomic<uint32_t> m_updateCounter{0};
  KvSmartPtr<KvTrVisMetafilesPool> m_metafilesPool;
  KvSmartPtr<KvTrVisMtContext> m_mtContext;
  KvSmartPtr<KvTrVisRendition> m_rendition;
  std::array<std::recursive_mutex, 4> m_mutexes;
  std::map<std::wstring, KvSmartPtr<KvTrVisTexture>> m_namedTextures;
  std::map<uint64_t, KvSmartPtr<KvTrVisTexture>> m_unnamedTextures;
  KvTrVecRenditionInfoCopy m_renditionInfo;
  KvSmartPtr<KvGiMaterialTextureManager> m_textureManager;
  std::map<uint64_t, uint32_t> m_materialRefs;
  std::vector<KvTrPendingMaterialRemoval> m_pendingRemovals;
  std::map<KvixGsModel3d*, ModelEntry> m_models;
  std::unique_ptr<KvTrVecVisualStyleContainer> m_visualStyles;
  std::unique_ptr<RasterImageCache> m_rasterImages;
  std::unique_ptr<KvTrVecLightRegistry> m_lights;
  std::vector<std::pair<KvGsView*, int>> m_savedModes;
  TrVecViewOverlayDataAllocator m_overlayDataAllocator;
  bool m_backgroundSet = false;
  bool m_invalidated = false;
  bool m_displayTransients = true;
  std::unique_ptr<KvixGsModel3d> m_jigModel;
  std::unique_ptr<KvixGsModel3d> m_highlightModel;
  // What each view saved for a scaled render, as the step that gives it back after the render.
  std::vector<std::function<void()>> m_scaledRestores;
  std::mutex m_progressLock;
  KvTrVecEndVectorizationCallbacks m_endVectorizationCallbacks;
  KvTrVecPostVectorizationHook m_postVectorizationHook;
  CJnRegenProgress* m_progress = nullptr;
  uint32_t m_progressCounter = 0;
  bool m_progressPerView = false;
  KvSmartPtr<KvTrMfElementStorage> m_sharedStorage;
};

// The host side of a vectorizing update: the window device's update goes through it so that a platform device can
// bracket it.
class KvTrVectorizerUpdateHost {
 public:
  virtual ~KvTrVectorizerUpdateHost() = default;
  virtual void runVectorizerUpdate(KvGsDCRect* updatedRect) = 0;
};

class KvBaseTrVecDevice : public KvTrVecDevice,
                          public KvTrVecBaseProps,
                          public KvTrVectorizerUpdateHost,
                          public KvTrVisRenderAbort {
 public:
  // The clock behind the render abort's frame timer: seconds since any fixed moment.
  using Clock = KvPerfTimerBase::Clock;
  // Bits of the option word that the render abort keeps.
  enum AbortBit : uint32_t {
    kAbortTiming = 0x200,
    kAbortSuspended = 0x400,
  };

  KvBaseTrVecDevice();
  ~KvBaseTrVecDevice() override;

  // Every class of the family answers the registered device class; the property set answers as a dictionary.
  KvRxClass* isA() const override;
  KvRxObject* subQueryX(const KvRxClass* protocol) const override;

  // The window update: render abort, platform device bracket, and the vectorizing update, whose failures are
  // reported as warnings; the frame is lost, the window stays usable.
  void update(KvGsDCRect* updatedRect = nullptr) override;
  void runVectorizerUpdate(KvGsDCRect* updatedRect) override;
  KvSmartPtr<KvRxDictionary> properties() override;
  KvTrVisRendition* rendition() const override { return KvTrVecDevice::rendition(); }
  void setRendition(KvTrVisRendition* rendition) override;
  void onOverlayModelRegistered(KvixGsModel3d* model) override;

  // The options, as the property set keeps them.
  bool clearScreenEnabled() const override { return clearScreen(); }
  bool discardBackFacesEnabled() const override { return discardBackFaces(); }
  bool shareableDevice() const override { return KvTrVecBaseProps::shareableDevice(); }
  bool lutPaletteBit0() const override { return KvTrVecBaseProps::lutPaletteBit0(); }
  bool lutPaletteBit1() const override { return KvTrVecBaseProps::lutPaletteBit1(); }
  bool linesRepMode() const override { return KvTrVecBaseProps::linesRepMode(); }
  int extendedMaterialsMode() const override { return KvTrVecBaseProps::extendedMaterialsLevel(); }

  // "BlocksCache" and "DynamicSubEntHlt" live in the device flag word.
  void setBlocksCache(bool on) override;
  bool blocksCache() const override;
  void setDynamicSubEntHlt(bool on) override;
  bool dynamicSubEntHlt() const override;

  // Render client answers that need the platform device or the property set.
  bool defaultsKindIsOne() const override;
  bool useVisualStyles() const override { return KvTrVecBaseProps::useVisualStyles(); }
  bool useOverlays() const override { return KvTrVecBaseProps::useOverlays(); }
  bool transparentBackground(bool* transparent = nullptr) const override;
  void* outputBuffer(uint32_t* width, uint32_t* height, uint32_t* formatCode, uint32_t* alignment) override;
  KvTrVisRenderAbort* renderAbort(const KvGsView* target, bool start) override;

  // Render abort: a frame timer that the renderer polls while it renders.
  bool startTiming() override;
  bool isTimeExceeded() const override;
  void stopTiming() override;
  bool isTiming() const override { return (m_abortBits & kAbortTiming) != 0; }
  void setSuspended(bool suspended) override;
  double abortThreshold() const { return m_abortThreshold; }
  // The clock of the frame timers made from now on (tests); the default is the system's monotonic clock.
  void setClock(Clock clock) { m_clock = std::move(clock); }
  // The frame timer while the render abort is timing, else null.
  const KvPerfTimerBase* frameTimer() const { return m_frameTimer.get(); }

 protected:
  KvRxDictionary* clientProperties() const override;

 private:
  uint32_t m_abortBits = 0;
  double m_abortThreshold = 0.0;
  // Made when timing starts and dropped when it stops.
  std::unique_ptr<KvPerfTimerBase> m_frameTimer;
  Clock m_clock;
};

class KvFinalTrVecDevice : public KvBaseTrVecDevice {
 public:
  KvFinalTrVecDevice();
  ~KvFinalTrVecDevice() override;
};
