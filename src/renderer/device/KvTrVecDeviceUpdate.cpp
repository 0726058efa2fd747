// The update cycle of the renderer devices: the window and bitmap updates around the vectorizing update, the
// multithreading decision with the lock wrapper, and the update proper between the rendition's begin and end.
//
// Every beginUpdate is matched by exactly one endUpdate. A failed update ends with endUpdate(client, false): the
// rendition does not render a half-synchronised frame.
#include "renderer/device/KvTrVecDevice.h"

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "renderer/device/KvTrPlatformDeviceInterface.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/device/KvTrVisMtContext.h"
#include "renderer/rendition/KvTrVisRenditionMt.h"
#include "renderer/scenegraph/KvixGsModel3d.h"

namespace {

// Bits of the host's display options that display values 7 and 8 carry.
constexpr uint32_t kDisplayOptionBit2 = 0x4;
constexpr uint32_t kDisplayOptionBit4 = 0x10;

uint32_t signExtended(int16_t value) { return static_cast<uint32_t>(static_cast<int32_t>(value)); }

// The fourteen host values the rendition keeps as display variables, in index order.
std::array<uint32_t, kKvTrVisDisplayVariables> hostDisplayValues(const KvGiContext* context) {
  std::array<uint32_t, kKvTrVisDisplayVariables> values{};
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  if (const KvDbHostApplicationServices* host = kvdbHostApplicationServices()) {
    values[0] = static_cast<uint32_t>(static_cast<uint16_t>(host->contextFlags()));
    values[1] = signExtended(host->gripColor());
    values[2] = signExtended(host->gripSize());
    values[3] = signExtended(host->pickBoxSize());
    values[4] = signExtended(host->apertureSize());
    values[5] = signExtended(database ? host->gridStyle(database) : 0);
    values[6] = signExtended(host->highlightWhileFilling());
    values[10] = signExtended(host->selectionAreaFill());
    values[11] = signExtended(host->selectionAreaOpacity());
    values[12] = signExtended(host->windowAreaColor());
    values[13] = signExtended(host->crossingAreaColor());
  }
  if (const CJnSettings* settings = CJnSystem::instance()->settings()) {
    values[7] = (settings->displayOptions() & kDisplayOptionBit2) ? 1 : 0;
    values[8] = (settings->displayOptions() & kDisplayOptionBit4) ? 1 : 0;
  }
  values[9] = database && database->lineWeightDisplay() ? 1 : 0;
  return values;
}

}  // namespace

// Ends the rendition's update exactly once: with render true after a successful update, false when the update
// failed. A second error raised while the first one unwinds is dropped: the first is what the caller must see.
class KvTrVecDeviceUpdateScope {
 public:
  KvTrVecDeviceUpdateScope(KvTrVecDevice& device, bool hideTransients)
      : m_device(device), m_hideTransients(hideTransients) {}
  ~KvTrVecDeviceUpdateScope() {
    if (m_begun) {
      try {
        m_device.m_rendition->endUpdate(&m_device, false);
      } catch (const std::exception&) {
      }
    }
    m_device.restoreViewRenderModes();
    showTransients();
  }
  KvTrVecDeviceUpdateScope(const KvTrVecDeviceUpdateScope&) = delete;
  KvTrVecDeviceUpdateScope& operator=(const KvTrVecDeviceUpdateScope&) = delete;

  void begin() {
    m_device.m_rendition->beginUpdate(&m_device);
    m_begun = true;
  }
  // The normal end: the frame renders.
  void end() {
    m_begun = false;
    m_device.m_rendition->endUpdate(&m_device, true);
  }

 private:
  void showTransients() {
    if (!m_hideTransients)
      return;
    try {
      m_device.m_rendition->setTransientsHidden(false);
    } catch (const std::exception&) {
    }
  }

  KvTrVecDevice& m_device;
  bool m_hideTransients;
  bool m_begun = false;
};

namespace {

// Counts nested updates in the multithreading context: only the outermost switches its running state.
class MtUpdateCount {
 public:
  MtUpdateCount(std::atomic<uint32_t>& counter, KvTrVisMtContext* context, bool counted)
      : m_counter(counter), m_context(context), m_counted(counted) {
    if (m_counted && m_counter.fetch_add(1) + 1 == 1)
      m_context->setMultithreading(KvTrVisMtContext::kParallelVectorization, ~0u);
  }
  ~MtUpdateCount() {
    if (m_counted && m_counter.fetch_sub(1) == 1)
      m_context->setMultithreading(0, 0);
  }
  MtUpdateCount(const MtUpdateCount&) = delete;
  MtUpdateCount& operator=(const MtUpdateCount&) = delete;

 private:
  std::atomic<uint32_t>& m_counter;
  KvTrVisMtContext* m_context;
  bool m_counted;
};

}  // namespace

void KvTrVecDevice::update(KvGsDCRect* updatedRect) { runUpdate(updatedRect, false, false); }

void KvTrVecDevice::updateRenditon(KvGsDCRect* updatedRect, bool displayTransients) {
  runUpdate(updatedRect, true, displayTransients);
}

KvTrVisMetafilesPool* KvTrVecDevice::ensureMetafilesPool() {
  if (!m_metafilesPool) {
    m_mtContext = KvRxObjectImpl<KvTrVisMtContext>::createObject();
    m_metafilesPool = KvRxObjectImpl<KvTrVisMetafilesPool>::createObject(m_mtContext->defaultSubContext());
  }
  return m_metafilesPool.get();
}

void KvTrVecDevice::runUpdate(KvGsDCRect* updatedRect, bool renditionOnly, bool displayTransients) {
  ensureMetafileContext();
  if (!m_metafilesPool) {
    m_mtContext = KvRxObjectImpl<KvTrVisMtContext>::createObject();
    m_metafilesPool = KvRxObjectImpl<KvTrVisMetafilesPool>::createObject(m_mtContext->defaultSubContext());
  }
  const MtUpdateCount count(m_updateCounter, m_mtContext.get(), m_mtUpdate);

  if (!renditionOnly)
    syncDisplayVariables();
  KvTrVecDeviceUpdateScope scope(*this, renditionOnly);
  if (renditionOnly)
    m_rendition->setTransientsHidden(true);
  if (m_rendition->hasPendingError())
    throw KvError(Kvix::ePendingRenditionError, "the renderer holds an unreported error");
  saveViewRenderModes();
  scope.begin();
  m_rendition->displayTransientDrawables(renditionOnly ? displayTransients : m_displayTransients);
  if (!renditionOnly)
    for (auto& [model, entry] : m_models)
      model->createSGIfNeed();

  // A view whose recentring moved asks the window for one more frame.
  if (prepareViewsForUpdate())
    postRedrawMsg(false);
  m_viewMods.compact();
  if (m_rendition->capabilities(kKvTrVisRenditionOnlyUpdate) & kKvTrVisRenditionOnlyUpdate) {
    updateRenditionOnly(true);
  } else {
    syncVisualStyles();
    KvDrawOrderBaseDevice::update(updatedRect);
    // The pending view changes went out with the draw-order step, so every view's viewport exists by now.
    syncViewsToRendition();
  }

  if (!renditionOnly) {
    for (auto& [model, entry] : m_models) {
      if (model->renderType() == KvGsModel::kHighlightSelection)
        model->syncHighlightSubEnts();
      model->rebuildSG();
    }
  } else {
    restoreViewRenderModes();
  }
  scope.end();
  restoreViewRenderModes();
}

void KvTrVecDevice::syncDisplayVariables() {
  std::array<uint32_t, kKvTrVisDisplayVariables> previous{};
  m_rendition->getDisplayVariables(previous);
  const auto values = hostDisplayValues(userGiContext());
  for (int32_t index = 0; index < kKvTrVisDisplayVariables; ++index)
    m_rendition->setDisplayVariable(index, values[static_cast<size_t>(index)]);
  if (!m_rendition->compareDisplayVariables(previous))
    invalidate();
}

// --- The window device ------------------------------------------------------------------------------------------

void KvBaseTrVecDevice::update(KvGsDCRect* updatedRect) {
  renderAbort(nullptr, true);
  KvTrPlatformDeviceInterface* platform = platformDevice();
  if (!platform || platform->beforeUpdate(updatedRect, this)) {
    // A failed frame is lost, but the window lives on: the failure goes to the host's warnings, and a renderer
    // error held by the core is reported once there instead of blanking every later frame in silence.
    try {
      runVectorizerUpdate(updatedRect);
      clearSingleDrawTransients();
    } catch (const KvError& error) {
      reportWarning(KvAnsiString(error.description().empty() ? error.what() : error.description().c_str()));
    } catch (const std::exception& error) {
      reportWarning(KvAnsiString(error.what()));
    }
  }
  if (platform)
    platform->afterUpdate(updatedRect, this);
  stopTiming();
}

void KvBaseTrVecDevice::runVectorizerUpdate(KvGsDCRect* updatedRect) {
  decideOverlaySupport();
  const bool suppressed = (m_regenFlags & kKvTrRegenMtSuppressed) != 0 ||
                          stateWord2() == static_cast<uint32_t>(KvGsTrUpdateMode::kSingleThreaded);
  m_regenFlags = !suppressed && isMultithreadEnabled(userGiContext()) ? kKvTrRegenMultithreaded : 0;
  if (forcePartialUpdate())
    m_regenFlags |= kKvTrRegenForcePartialUpdate;
  else if (defaultsKindIsOne())
    m_regenFlags |= kKvTrRegenDefaultsKindOne;

  auto runSingleThreaded = [&] {
    m_mtUpdate = false;
    KvTrVecDevice::update(updatedRect);
    setStateWord2(static_cast<uint32_t>(KvGsTrUpdateMode::kNormal));
  };
  if (!(m_regenFlags & kKvTrRegenMultithreaded)) {
    runSingleThreaded();
    return;
  }
  if (!enableMultithread())
    setMaxRegenThreads(maxRegenThreads(userGiContext()));

  KvTrVisRenditionMt wrapper(KvTrVecDevice::rendition());
  if (!wrapper.configure()) {
    m_regenFlags &= ~uint32_t(kKvTrRegenMultithreaded);
    runSingleThreaded();
    return;
  }
  // The device's own rendition goes back in place however the update ends.
  const KvTrVisRenditionPtr saved = KvTrVecDevice::rendition();
  struct Restore {
    KvBaseTrVecDevice& device;
    KvTrVisRendition* rendition;
    ~Restore() {
      device.m_swappingForUpdate = true;
      device.setRendition(rendition);
      device.m_swappingForUpdate = false;
    }
  } restore{*this, saved.get()};
  m_swappingForUpdate = true;
  setRendition(&wrapper);
  m_swappingForUpdate = false;
  m_mtUpdate = true;
  KvTrVecDevice::update(updatedRect);
  setStateWord2(static_cast<uint32_t>(KvGsTrUpdateMode::kNormal));
}
