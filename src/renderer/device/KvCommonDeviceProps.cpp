/*
 * Publishes the common device settings as named descriptors and decides from them, or from the
 * host, whether and on how many threads a regeneration runs. Descriptors go through one static
 * helper, which fills both the shared class-wide map and any dictionary a derived device builds.
 * The threading decisions ask the device's own switch first and fall back to the host services of
 * the context's database.
 */
#include "renderer/device/KvCommonDeviceProps.h"

#include <algorithm>
#include <cstdint>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/KvGsDbRootLinkage.h"
#include "renderer/device/KvTrPropertyTable.h"

namespace {

// The host's settings for the context's database: none without a context, a database or a host.
const KvGsDbBaseHostAppServices* hostServicesFor(const KvGiContext* context) {
  return context ? KvGsDbRootLinkage::getDatabaseDbBaseHostAppServices(context->database()) : nullptr;
}

}  // namespace

// The map holds descriptors, not values, so one instance serves every object. It is filled through
// the static helper rather than the virtual generateProperties, so its contents don't depend on
// which derived type asks first.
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

// Changes one bit and leaves the other: switching off with both set takes 0x3 to 0x2, so forced
// partial update stays on.
void KvCommonDeviceProps::setEnableMultithread(bool on) {
  m_threading = on ? (m_threading | kEnableMultithread) : (m_threading & ~kEnableMultithread);
}

void KvCommonDeviceProps::setForcePartialUpdate(bool on) {
  m_threading = on ? (m_threading | kForcePartialUpdate) : (m_threading & ~kForcePartialUpdate);
}

bool KvCommonDeviceProps::isMultithreadEnabled(const KvGiContext* context) const {
  if (enableMultithread())
    return true;
  const KvGsDbBaseHostAppServices* services = hostServicesFor(context);
  return services && (services->mtRegenFlags() & KvGsDbBaseHostAppServices::kMtRegenAllowed) != 0;
}

uint16_t KvCommonDeviceProps::maxRegenThreads(const KvGiContext* context) const {
  if (enableMultithread())
    return maxRegenThreadsValue();
  const KvGsDbBaseHostAppServices* services = hostServicesFor(context);
  if (!services)
    return 1;
  const int32_t count = services->regenSetting(KvGsDbBaseHostAppServices::kRegenThreadCount);
  // Clamped before narrowing, since a plain cast would wrap: a setting of 0 or below gives 1, and
  // 70000 gives 65535.
  return static_cast<uint16_t>(std::clamp<int32_t>(count, 1, UINT16_MAX));
}
