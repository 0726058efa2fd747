#include "renderer/device/KvCommonDeviceProps.h"

#include <algorithm>

#include "kvbase/gi/KvGiContext.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "renderer/device/KvTrPropertyTable.h"

namespace {

// The host's regeneration settings for the context's database: none without a context, a database or a host.
const CJnSettings* hostServicesFor(const KvGiContext* context) {
  if (!context || !context->database())
    return nullptr;
  const CJnSystem* host = CJnSystem::instance();
  return host ? host->settings() : nullptr;
}

}  // namespace

KvRxDictionary* KvCommonDeviceProps::propertyMap() const {
  static const KvRxDictionaryPtr map = [] {
    KvRxDictionaryPtr created = kvrxCreateRxDictionary(true);
    addCommonProperties(*created);
    return created;
  }();
  return map.get();
}

void KvCommonDeviceProps::generateProperties(KvRxDictionary& dictionary) const { addCommonProperties(dictionary); }

void KvCommonDeviceProps::addCommonProperties(KvRxDictionary& dictionary) {
  using P = KvCommonDeviceProps;
  kvrxAddProperties(
      dictionary,
      {
          kvTrProperty<P, bool, &P::doubleBufferEnabled, &P::setDoubleBufferEnabled>(L"DoubleBufferEnabled"),
          kvTrProperty<P, bool, &P::drawSelection, &P::setDrawSelection>(L"DrawSelection"),
          kvTrProperty<P, bool, &P::drawDragging, &P::setDrawDragging>(L"DrawDragging"),
          kvTrProperty<P, bool, &P::blocksCache, &P::setBlocksCache>(L"BlocksCache"),
          kvTrProperty<P, bool, &P::dynamicSubEntHlt, &P::setDynamicSubEntHlt>(L"DynamicSubEntHlt"),
          kvTrProperty<P, bool, &P::enableMultithread, &P::setEnableMultithread>(L"EnableMultithread"),
          kvTrProperty<P, bool, &P::forcePartialUpdate, &P::setForcePartialUpdate>(L"ForcePartialUpdate"),
          kvTrProperty<P, uint16_t, &P::maxRegenThreadsValue, &P::setMaxRegenThreads>(L"MaxRegenThreads"),
          kvTrProperty<P, double, &P::deviation, &P::setDeviation>(L"Deviation"),
      });
}

void KvCommonDeviceProps::setEnableMultithread(bool on) {
  m_threading = on ? (m_threading | kEnableMultithread) : (m_threading & ~kEnableMultithread);
}

void KvCommonDeviceProps::setForcePartialUpdate(bool on) {
  m_threading = on ? (m_threading | kForcePartialUpdate) : (m_threading & ~kForcePartialUpdate);
}

bool KvCommonDeviceProps::isMultithreadEnabled(const KvGiContext* context) const {
  if (enableMultithread())
    return true;
  const CJnSettings* services = hostServicesFor(context);
  return services && (services->regenFlags() & kCJnRegenMultithreaded) != 0;
}

uint16_t KvCommonDeviceProps::maxRegenThreads(const KvGiContext* context) const {
  if (enableMultithread())
    return maxRegenThreadsValue();
  const CJnSettings* services = hostServicesFor(context);
  if (!services)
    return 1;
  return static_cast<uint16_t>(std::max<int16_t>(services->regenThreadCount(), 1));
}
