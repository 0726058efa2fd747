// Construction and destruction of the renderer devices, their models, the forwards to the rendition, and the
// window device's property set, platform device and render abort.
#include "renderer/device/KvTrVecDevice.h"

#include <limits>

#include "kvbase/gi/KvGiMaterialTextureManager.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "renderer/device/KvTrPlatformDeviceInterface.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "renderer/device/KvTrVecLight.h"
#include "renderer/device/KvTrVecRasterImageCache.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/device/KvTrVecVisualStyleContainer.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/device/KvTrVisMtContext.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"

namespace {

// The render modes of the jig and highlight models.
constexpr KvGsModel::RenderType kJigRenderType = static_cast<KvGsModel::RenderType>(7);
constexpr KvGsModel::RenderType kHighlightRenderType = KvGsModel::kHighlightSelection;

}  // namespace

KvTrVecDevice::KvTrVecDevice()
    : m_rendition(KvTrVisRenditionDef::create()),
      m_rasterImages(std::make_unique<RasterImageCache>()),
      m_lights(std::make_unique<KvTrVecLightRegistry>()) {
  setFlags(flags() | kKvTrDeviceFlag3 | kKvTrDeviceFlag17 | kKvTrDeviceFlag18);
  setSortRenderTypes(true);
  overlayDataContainer().substituteAllocator(&m_overlayDataAllocator);
  m_textureManager = KvSmartPtr<KvGiMaterialTextureManager>(
      static_cast<KvGiMaterialTextureManager*>(KvGiMaterialTextureManager::desc()->create()), kKvRxObjAttach);
  m_textureManager->setSharingMode(KvGiMaterialTextureManager::SharingMode::kShared);
}

KvTrVecDevice::~KvTrVecDevice() {
  // The views leave while the rendition is still there: detaching a view edits its viewport's records.
  while (numViews() > 0)
    eraseView(numViews() - 1);
  // The base library's container outlives this part of the device: its data goes back to the plain kind first.
  overlayDataContainer().substituteAllocator(nullptr);
  // Views may still hold the models; the device's own go first, the rendition last.
  releaseTransientModels();
  m_jigModel.reset();
  m_highlightModel.reset();
  m_sharedStorage.release();
  m_models.clear();
  m_pendingRemovals.clear();
  m_materialRefs.clear();
  m_textureManager.release();
  m_unnamedTextures.clear();
  m_namedTextures.clear();
  // Released image entries leave the rendition now; the cache's entries and the visual styles go with the device
  // (the rendition outlives neither call). Metafiles that outlive the cache release nothing into it.
  purgeRasterImageCache(*this);
  if (metafileContext())
    metafileContext()->setCallback(nullptr);
  m_rasterImages.reset();
  m_visualStyles.reset();
  m_metafilesPool.release();
  m_mtContext.release();
  m_rendition.release();
}

KvTrVecVisualStyleContainer& KvTrVecDevice::visualStyleContainer() {
  if (!m_visualStyles)
    m_visualStyles = std::make_unique<KvTrVecVisualStyleContainer>();
  return *m_visualStyles;
}

KvTrVecDevice::PuDataStorage& KvTrVecDevice::puData(int overlay) {
  return static_cast<TrVecDeviceOverlayData*>(overlayDataContainer().data(overlay))->puData;
}

void KvTrVecDevice::setRendition(KvTrVisRendition* rendition) {
  const bool replaced = rendition != m_rendition.get();
  m_rendition = rendition;
  // A rendition put in place of another knows none of the device's viewports: the next update tells it the device
  // information and every view, as if they had just been added. The lock wrapper of a multithreaded update stands
  // in front of the same rendition and is not announced to.
  if (!replaced || m_swappingForUpdate)
    return;
  m_viewMods.clear();
  for (int i = 0; i < numViews(); ++i)
    m_viewMods.recordView(ViewModification::kViewAdded, viewAt(i), static_cast<uint32_t>(i));
  m_viewMods.dropOverlays(nullptr, KvTrVecViewModHandler::kAllOverlays);
  for (int i = 0; i < numViews(); ++i)
    if (auto* view = dynamic_cast<KvTrVecView*>(viewAt(i)))
      view->forgetSentState();
  setSyncFlag(0);
}

std::unique_lock<std::recursive_mutex> KvTrVecDevice::lockDevice(KvTrDeviceMutex which) {
  // Vectorizers run in parallel during a multithreaded update, and whenever the multithreading context says so.
  const bool parallel =
      m_mtContext && (m_mtContext->multithreadingFlags() & KvTrVisMtContext::kParallelVectorization) != 0;
  if (!m_mtUpdate && !parallel)
    return {};
  return std::unique_lock(m_mutexes[static_cast<size_t>(which)]);
}

void KvTrVecDevice::setSyncFlag(int kind) {
  if (kind == 0)
    m_syncFlags |= kKvTrSyncOutputSize;
  else if (kind == 1)
    m_syncFlags |= kKvTrSyncBackground;
}

void KvTrVecDevice::decideOverlaySupport() {
  setSupportOverlays((m_rendition->capabilities(kKvTrVisOverlays) & kKvTrVisOverlays) != 0 && useOverlays());
}

void KvTrVecDevice::onOverlayModelRegistered(KvixGsModel3d*) {}

// --- Models ----------------------------------------------------------------------------------------------------

KvGsModel* KvTrVecDevice::createModel() { return new KvRxObjectImpl<KvixGsModel3d>(); }

KvixGsModel3d* KvTrVecDevice::createModelWithSharedStorage() {
  if (!m_sharedStorage)
    m_sharedStorage = KvSmartPtr<KvTrMfElementStorage>(new KvRxObjectImpl<KvTrMfElementStorage>(), kKvRxObjAttach);
  return new KvRxObjectImpl<KvixGsModel3d>(m_sharedStorage.get());
}

namespace {

KvixGsModel3d* ownedModel(KvTrVecDevice& device, std::unique_ptr<KvixGsModel3d>& slot, KvGsModel::RenderType type) {
  if (!slot) {
    slot.reset(static_cast<KvixGsModel3d*>(device.createModel()));
    slot->setRenderType(type);
    slot->setEnableViewExtentsCalculation(false);
  }
  return slot.get();
}

}  // namespace

KvixGsModel3d* KvTrVecDevice::getJigModel() { return ownedModel(*this, m_jigModel, kJigRenderType); }
KvixGsModel3d* KvTrVecDevice::getHighlightModel() { return ownedModel(*this, m_highlightModel, kHighlightRenderType); }

// --- Forwards to the rendition ---------------------------------------------------------------------------------

void KvTrVecDevice::resetBorderInfo() { m_rendition->resetBorderInfo(); }
void KvTrVecDevice::addViewportBorderInfo(KvGsView* view) {
  if (view)
    m_rendition->addViewportBorderInfo(*view);
}
void KvTrVecDevice::setSplitterTracking(bool on) { m_rendition->setSplitterTracking(on); }
void KvTrVecDevice::displayTransientDrawables(bool on) {
  m_displayTransients = on;
  m_rendition->setTransientsHidden(!on);
}
void KvTrVecDevice::setCompareDrawBorder(bool on) {
  KvDrawOrderBaseDevice::setCompareDrawBorder(on);
  m_rendition->setCompareDrawBorder(on);
}
void KvTrVecDevice::setRtpanCenter(const KvGsDCPoint& point) { m_rendition->setRtpanCenter(point); }
void KvTrVecDevice::setRtpanTo(const KvGsDCPoint& point) { m_rendition->setRtpanTo(point); }
void KvTrVecDevice::setRtJigCenter(const KvGePoint3d& point) { m_rendition->setRtJigCenter(point); }
void KvTrVecDevice::setRtJigTo(const KvGePoint3d& point) { m_rendition->setRtJigTo(point); }
void KvTrVecDevice::setDisplaySnapshot(bool on) {
  KvDrawOrderBaseDevice::setDisplaySnapshot(on);
  if (m_rendition)
    m_rendition->setDisplaySnapshot(on, false);
}
void KvTrVecDevice::releaseObjectPoolXBO() { m_rendition->releaseObjectPoolXBO(); }

void KvTrVecDevice::saveViewRenderModes() {
  m_savedModes.clear();
  for (int i = 0; i < numViews(); ++i)
    if (KvGsView* view = viewAt(i))
      m_savedModes.emplace_back(view, static_cast<int>(view->mode()));
}

void KvTrVecDevice::restoreViewRenderModes() {
  for (const auto& [view, mode] : m_savedModes) {
    if (static_cast<int>(view->mode()) == mode)
      continue;
    // A renderer view's override is no property change of the view.
    if (auto* trView = dynamic_cast<KvTrVecView*>(view))
      trView->setModeOverride(mode);
    else
      view->setMode(static_cast<KvGsView::RenderMode>(mode));
  }
  m_savedModes.clear();
}

// --- KvBaseTrVecDevice ------------------------------------------------------------------------------------------

KvBaseTrVecDevice::KvBaseTrVecDevice() {
  // "BlocksCache" reads true on a new device although the property byte behind it starts false.
  setFlags(flags() | kKvTrDeviceBlocksCache);
}

KvBaseTrVecDevice::~KvBaseTrVecDevice() { stopTiming(); }

KvRxClass* KvBaseTrVecDevice::isA() const { return KvGsBaseTrDevice::desc(); }

KvRxObject* KvBaseTrVecDevice::subQueryX(const KvRxClass* protocol) const {
  // The property set is the dictionary of the device; everything else is the device's.
  if (protocol == KvRxDictionary::desc())
    return const_cast<KvRxObject*>(static_cast<const KvRxObject*>(static_cast<const KvTrVecBaseProps*>(this)));
  return KvTrVecDevice::subQueryX(protocol);
}

KvSmartPtr<KvRxDictionary> KvBaseTrVecDevice::properties() {
  return KvSmartPtr<KvRxDictionary>(static_cast<KvRxDictionary*>(static_cast<KvTrVecBaseProps*>(this)));
}

KvRxDictionary* KvBaseTrVecDevice::clientProperties() const {
  return const_cast<KvRxDictionary*>(static_cast<const KvRxDictionary*>(static_cast<const KvTrVecBaseProps*>(this)));
}

void KvBaseTrVecDevice::setRendition(KvTrVisRendition* rendition) {
  KvTrVecDevice::setRendition(rendition);
  if (KvTrVecDevice::rendition())
    decideOverlaySupport();
}

void KvBaseTrVecDevice::onOverlayModelRegistered(KvixGsModel3d* model) {
  if (model && model->renderType() != KvGsModel::kMain)
    decideOverlaySupport();
}

void KvBaseTrVecDevice::setBlocksCache(bool on) {
  KvTrVecBaseProps::setBlocksCache(on);
  setFlags(on ? (flags() | kKvTrDeviceBlocksCache) : (flags() & ~uint32_t(kKvTrDeviceBlocksCache)));
}
bool KvBaseTrVecDevice::blocksCache() const { return (flags() & kKvTrDeviceBlocksCache) != 0; }
void KvBaseTrVecDevice::setDynamicSubEntHlt(bool on) {
  KvTrVecBaseProps::setDynamicSubEntHlt(on);
  setFlags(on ? (flags() | kKvTrDeviceDynamicSubEntHlt) : (flags() & ~uint32_t(kKvTrDeviceDynamicSubEntHlt)));
}
bool KvBaseTrVecDevice::dynamicSubEntHlt() const { return (flags() & kKvTrDeviceDynamicSubEntHlt) != 0; }

bool KvBaseTrVecDevice::defaultsKindIsOne() const {
  const KvTrPlatformDeviceInterface* platform = platformDevice();
  return platform && platform->defaultsKind(this) == KvTrPlatformDeviceInterface::kWindowDefaults;
}

bool KvBaseTrVecDevice::transparentBackground(bool* transparent) const {
  const KvTrPlatformDeviceInterface* platform = platformDevice();
  const bool answer = platform && platform->transparentBackground();
  if (transparent)
    *transparent = answer;
  return answer;
}

void* KvBaseTrVecDevice::outputBuffer(uint32_t* width, uint32_t* height, uint32_t* formatCode, uint32_t* alignment) {
  KvTrPlatformDeviceInterface* platform = platformDevice();
  if (!platform)
    return nullptr;
  return platform->outputBuffer(width ? *width : 0, height ? *height : 0, formatCode ? *formatCode : 0,
                                alignment ? *alignment : 0);
}

// --- Render abort -----------------------------------------------------------------------------------------------

bool KvBaseTrVecDevice::startTiming() {
  m_abortBits |= kAbortTiming;
  // A timer that already runs keeps its start.
  if (!m_frameTimer) {
    m_frameTimer = KvPerfTimerBase::createTiming(m_clock);
    m_frameTimer->start();
  }
  return true;
}

bool KvBaseTrVecDevice::isTimeExceeded() const {
  if (!(m_abortBits & kAbortTiming) || (m_abortBits & kAbortSuspended) || !m_frameTimer)
    return false;
  return m_frameTimer->countedSec() > m_abortThreshold;
}

void KvBaseTrVecDevice::stopTiming() {
  if (!(m_abortBits & kAbortTiming))
    return;
  m_abortBits &= ~uint32_t(kAbortTiming);
  m_frameTimer.reset();
}

void KvBaseTrVecDevice::setSuspended(bool suspended) {
  if (suspended)
    m_abortBits |= kAbortSuspended;
  else
    m_abortBits &= ~uint32_t(kAbortSuspended);
}

KvTrVisRenderAbort* KvBaseTrVecDevice::renderAbort(const KvGsView* target, bool start) {
  const KvGsViewImpl* chosen = nullptr;
  for (int i = 0; i < numViews() && !chosen; ++i) {
    const auto* view = dynamic_cast<const KvGsViewImpl*>(viewAt(i));
    if (view && (!target || view == target) && view->isInInteractivity())
      chosen = view;
  }
  if (!chosen)
    return nullptr;
  const double rate = chosen->interactivityFrameRate();
  // A view that asks for no frame rate gives the frame no time budget (1 / 0), rather than none at all.
  m_abortThreshold = rate > 0.0 ? 1.0 / rate : std::numeric_limits<double>::infinity();
  if (start && !startTiming())
    return nullptr;
  return this;
}

KvFinalTrVecDevice::KvFinalTrVecDevice() = default;
KvFinalTrVecDevice::~KvFinalTrVecDevice() = default;
