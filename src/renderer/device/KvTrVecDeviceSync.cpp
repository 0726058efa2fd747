// The steps around the vectorization that bring the rendition into line with the device without vectorizing: the
// layer resynchronisation, the rendition-only update (device information, pending view changes, the views' state),
// the draw-order step with the overlays' invalid areas and partial update, the screen update that keeps those areas
// for the next frame, invalidation, the redraw request to the host, and the immediate frame of a tracking splitter.
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/KvGsDbRootLinkage.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/KvDbDatabase.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "kvgs/IKvixGraphicsManager.h"
#include "renderer/device/KvTrOverlayTraits.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "util/KvGsRegenProgress.h"
#include "renderer/device/KvTrVecRasterImageCache.h"
#include "renderer/device/KvTrVecVisualStyleContainer.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

// The level of the redraw that the device asks the host window for.
constexpr int32_t kDeviceRedrawLevel = 2;

KvGsOverlayId overlayAt(int index) { return static_cast<KvGsOverlayId>(index); }

// The graphics manager of the current document's first view (the host side of its drawing surface), or null when a
// link is missing.
IKvixGraphicsManager* currentGsManager() {
  CJnSystem* host = CJnSystem::instance();
  CJnDocumentManager* documents = host ? host->documentManager() : nullptr;
  CJnDocument* document = documents ? documents->curDocument() : nullptr;
  CJnView* view = document ? document->viewHolder().firstView() : nullptr;
  return view ? view->graphicsManager() : nullptr;
}

// The invalid rectangles of an overlay as the rendition takes them: the overlay's area, or none.
std::vector<KvGsDCRect> invalidRects(const KvGsBaseVectorizeDevice::GsDeviceOverlayData& data) {
  if (data.invalidRect.isNull())
    return {};
  return {data.invalidRect};
}

}  // namespace

namespace {

// Views that hold a non-zero value keep the containers as they are for this update.
bool anyViewHolds(const KvTrVecDevice& device) {
  for (int i = 0; i < device.numViews(); ++i)
    if (const KvGsViewImpl* view = device.viewImplAt(i); view && view->holdValue() != 0)
      return true;
  return false;
}

}  // namespace

void KvTrVecDevice::syncVisualStyles() {
  if (!anyViewHolds(*this)) {
    const auto lock = lockDevice(KvTrDeviceMutex::kVisualStyles);
    visualStyleContainer().syncWithDatabase(*this);
  }
  syncLayers();
}

void KvTrVecDevice::postRedrawMsg(bool force) {
  IKvixGraphicsManager* manager = currentGsManager();
  IKvixDrawingSurface* surface = manager ? manager->drawingSurface() : nullptr;
  if (surface)
    surface->postRedraw(nullptr, kDeviceRedrawLevel, force);
}

void KvTrVecDevice::syncLayers() {
  if (!(flags() & kKvTrDeviceResyncLayers))
    return;
  // The views asked for every layer record again: each layer of the drawing that the container holds is updated,
  // one lock at a time. A missing database or table ends the walk; the request is consumed in any case.
  const KvGiContext* context = userGiContext();
  const void* database = context ? context->database() : nullptr;
  const KvGsDbBaseDatabasePE* databasePE = KvGsDbRootLinkage::getDbBaseDatabasePE(database);
  std::vector<KvGiObjectId> layers;
  if (databasePE && databasePE->layerIds(database, layers) && hasLayerContainer()) {
    for (KvGiObjectId layer : layers) {
      const auto lock = lockDevice(KvTrDeviceMutex::kLayers);
      if (layerContainer().entryOf(layer))
        layerContainer().modify(*this, layer);
    }
  }
  setFlags(flags() & ~uint32_t(kKvTrDeviceResyncLayers));
}

bool KvTrVecDevice::supportPartialUpdate() const {
  return (m_rendition->capabilities(kKvTrVisPartialUpdate) & kKvTrVisPartialUpdate) != 0 && defaultsKindIsOne();
}

void KvTrVecDevice::updateRenditionOnly(bool syncViews) {
  const bool noClear = !clearScreenEnabled();
  const bool noClearSent = (flags() & kKvTrDeviceNoClearSent) != 0;
  if (m_syncFlags == 0 && noClear == noClearSent) {
    // Only an invalidation is pending: a device without partial update is refreshed whole.
    if ((flags() & kKvTrDeviceInvalidatedSinceFlush) && !supportPartialUpdate())
      m_rendition->refreshDevice();
  } else {
    const KvGsDCRect& output = outputRect();
    KvTrVisDeviceInfo info;
    info.xMin = output.m_min.x;
    info.yMin = output.m_min.y;
    info.xMax = output.m_max.x;
    info.yMax = output.m_max.y;
    info.background = getBackgroundColor() & 0x00FFFFFFu;
    setFlags(noClear ? (flags() | kKvTrDeviceNoClearSent) : (flags() & ~uint32_t(kKvTrDeviceNoClearSent)));
    info.flags = noClear ? KvTrVisDeviceInfo::kNoClear : 0;
    m_rendition->setDeviceInfo(info);
  }
  setFlags(flags() & ~uint32_t(kKvTrDeviceInvalidatedSinceFlush));
  flushViewModifications();
  m_syncFlags = 0;
  if (syncViews)
    syncViewportsToRendition();
}

void KvTrVecDevice::updateViewsDrawOrder() {
  if (m_rendition->capabilities(kKvTrVisOverlayInvalidRects) & kKvTrVisOverlayInvalidRects)
    return;
  updateRenditionOnly(false);
  auto sendInvalidRects = [this] {
    for (int overlay = 0; overlay < kKvTrNumOverlays; ++overlay) {
      const GsDeviceOverlayData& data = overlayData(overlayAt(overlay));
      const std::vector<KvGsDCRect> rects = invalidRects(data);
      m_rendition->setOverlayInvalidRects(kvTrVisOverlayId(overlay), rects, data.invalid);
    }
  };
  if (!supportPartialUpdate()) {
    KvDrawOrderBaseDevice::updateViewsDrawOrder();
    sendInvalidRects();
    purgeRasterImageCache(*this);
    return;
  }
  // With partial update the rendition keeps the last picture: the overlays get back the areas the last screen
  // update left invalid, which is what the rendition must redraw.
  for (int overlay = 0; overlay < kKvTrNumOverlays; ++overlay) {
    const PuDataStorage& saved = puData(overlay);
    GsDeviceOverlayData data;
    data.invalid = saved.invalid;
    for (const KvGsDCRect& rect : saved.invalidRects)
      data.invalidRect |= rect;
    setOverlayData(overlayAt(overlay), data);
  }
  for (int i = 0; i < numViews(); ++i)
    updateViewDrawOrder(i);
  sendInvalidRects();
  const KvGiContextEx* context = KvGiContextEx::cast(userGiContext());
  if (!context || !context->regenAbort()) {
    // An aborted regeneration keeps its areas for the next update.
    for (int overlay = 0; overlay < kKvTrNumOverlays; ++overlay)
      setOverlayData(overlayAt(overlay), GsDeviceOverlayData{});
  }
  purgeRasterImageCache(*this);
}

void KvTrVecDevice::updateScreen() {
  KvDrawOrderBaseDevice::updateScreen();
  if (!supportPartialUpdate())
    return;
  for (int overlay = 0; overlay < kKvTrNumOverlays; ++overlay) {
    const GsDeviceOverlayData& data = overlayData(overlayAt(overlay));
    PuDataStorage& saved = puData(overlay);
    saved.invalidRects = invalidRects(data);
    saved.invalid = data.invalid;
  }
}

void KvTrVecDevice::updateGeometry() {
  {
    std::lock_guard lock(m_progressLock);
    m_progressCounter = 0;
    m_progressPerView = false;
    const CJnSystem* host = CJnSystem::instance();
    const CJnSettings* settings = host ? host->settings() : nullptr;
    m_progress = settings ? settings->regenProgress() : nullptr;
    const KvGiContext* context = userGiContext();
    const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
    if (m_progress && database) {
      const KvGsRegenProgressPlan plan = kvgsRegenProgressPlan(*database, static_cast<uint32_t>(numViews()));
      m_progressPerView = plan.stepPerView;
      m_progress->setRange(static_cast<int32_t>(plan.expectedDrawables) /
                           static_cast<int32_t>(kKvGsDrawablesPerProgressStep));
      m_progress->start(0);
    } else {
      m_progress = nullptr;
    }
  }
  struct ProgressReset {
    KvTrVecDevice& device;
    ~ProgressReset() {
      std::lock_guard lock(device.m_progressLock);
      device.m_progress = nullptr;
      device.m_progressCounter = 0;
      device.m_progressPerView = false;
    }
  } reset{*this};
  KvDrawOrderBaseDevice::updateGeometry();
}

void KvTrVecDevice::onDrawableDrawn() {
  std::lock_guard lock(m_progressLock);
  if (!m_progress || m_progressPerView)
    return;
  if (++m_progressCounter % kKvGsDrawablesPerProgressStep == 0)
    m_progress->step();
}

void KvTrVecDevice::onViewVectorized() {
  std::lock_guard lock(m_progressLock);
  if (m_progress && m_progressPerView)
    m_progress->step();
}

void KvTrVecDevice::invalidate() {
  setFlags(flags() | kKvTrDeviceInvalidatedSinceFlush);
  m_invalidated = true;
  KvDrawOrderBaseDevice::invalidate();
}

void KvTrVecDevice::drawTrackingSplitter(const KvGsDCRect& first, const KvGsDCRect& second, uint32_t color, bool flag) {
  m_rendition->drawTrackingSplitter(first, second, color, flag);
  if (m_rendition->hasPendingError())
    throw KvError(Kvix::ePendingRenditionError, "the renderer holds an unreported error");
  m_rendition->beginUpdate(this);
  m_rendition->endUpdate(this, true);
}

void KvTrVecDevice::drawTrackingSplitter(const KvGsDCRect& rect, uint32_t color, bool flag) {
  m_rendition->drawTrackingSplitter(rect, color, flag);
  if (m_rendition->hasPendingError())
    throw KvError(Kvix::ePendingRenditionError, "the renderer holds an unreported error");
  m_rendition->beginUpdate(this);
  m_rendition->endUpdate(this, true);
}
