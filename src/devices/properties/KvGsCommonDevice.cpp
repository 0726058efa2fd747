/*
 * Keeps the settings shared by the output devices and decides whether regeneration may use several
 * threads. Values arrive by three routes: the host's settings in the constructor, named properties
 * through the shared descriptor map, and the pass state through copyDeviceState. The thread
 * queries prefer the device's own values when multithreading is enabled on it and otherwise ask
 * the host anew at each call.
 */
#include "devices/properties/KvGsCommonDevice.h"

#include <algorithm>

#include "devices/properties/KvGsPropertyFields.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxOverrule.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"

namespace {

// Null when there is no host, so callers must test the result.
const CJnSettings* hostSettings() {
  const CJnSystem* host = CJnSystem::instance();
  return host ? host->settings() : nullptr;
}

// A drawable with the null id: asks whether drawable overrules apply to drawables at all.
class OverruleProbe : public KvGiDrawable {
 public:
  bool isPersistent() const override { return false; }
  // The probe stands for no real object; its drawing overrides below are stubs that merely make
  // the class concrete.
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

}  // namespace

KvGsCommonDevice::KvGsCommonDevice() {
  // The clamp to 0 comes before the unsigned cast: a host value of -1 would otherwise turn into
  // 65535. The setter then raises 0 to 1.
  const CJnSettings* settings = hostSettings();
  // 1 means the host has no value of its own.
  if (settings && settings->regenThreadCount() != 1)
    setMaxRegenThreadsValue(static_cast<uint16_t>(std::max<int16_t>(settings->regenThreadCount(), 0)));
}

KvGsCommonDevice::~KvGsCommonDevice() = default;

void KvGsCommonDevice::addCommonProperties(KvRxDictionary& map) {
  using D = KvGsCommonDevice;
  // The two flags share one word and the thread count has a lower limit, so these three go through
  // accessors; the others are plain fields.
  kvrxAddProperties(
      map,
      {
          kvgsFieldProperty<D, bool, &D::m_drawDragging>(L"DrawDragging"),
          kvgsFieldProperty<D, bool, &D::m_rtDisplaying>(L"RtDisplaying"),
          kvgsFieldProperty<D, bool, &D::m_doubleBufferEnabled>(L"DoubleBufferEnabled"),
          kvgsFieldProperty<D, bool, &D::m_clearScreen>(L"ClearScreen"),
          kvgsFieldProperty<D, bool, &D::m_discardBackFaces>(L"DiscardBackFaces"),
          kvgsFieldProperty<D, bool, &D::m_hardwareAccelerated>(L"HardwareAccelerated"),
          kvgsAccessorProperty<D, bool, &D::isEnableMultithread, &D::setEnableMultithread>(L"EnableMultithread"),
          kvgsAccessorProperty<D, bool, &D::isForcePartialUpdate, &D::setForcePartialUpdate>(L"ForcePartialUpdate"),
          kvgsAccessorProperty<D, uint16_t, &D::maxRegenThreadsValue, &D::setMaxRegenThreadsValue>(L"MaxRegenThreads"),
          kvgsFieldProperty<D, bool, &D::m_antialiasDraw>(L"AntialiasDraw"),
      });
}

KvRxDictionary* KvGsCommonDevice::propertiesMap() const {
  // Built once, on first use, and shared by all instances. This works because the descriptors hold
  // no device: they get the object with each read or write.
  static const KvRxDictionaryPtr map = [] {
    KvRxDictionaryPtr created = kvrxCreateRxDictionary(true);
    addCommonProperties(*created);
    return created;
  }();
  return map.get();
}

void KvGsCommonDevice::setEnableMultithread(bool on) {
  // Changes one bit and leaves the other: switching off with both set takes 0x3 to 0x2.
  m_mtFlags = on ? (m_mtFlags | kEnableMultithread) : (m_mtFlags & ~kEnableMultithread);
}

void KvGsCommonDevice::setForcePartialUpdate(bool on) {
  m_mtFlags = on ? (m_mtFlags | kForcePartialUpdate) : (m_mtFlags & ~kForcePartialUpdate);
}

void KvGsCommonDevice::setMaxRegenThreadsValue(uint16_t count) { m_maxRegenThreads = std::max<uint16_t>(count, 1); }

bool KvGsCommonDevice::checkMtRegenEnabled(const KvGiContext*) const {
  if (isEnableMultithread())
    return true;
  const CJnSettings* settings = hostSettings();
  if (!settings || !(settings->regenFlags() & kCJnRegenMultithreaded))
    return false;
  // With no overruling active the answer is known, and the class lookup and probe below are
  // skipped.
  if (!KvRxOverrule::isOverruling())
    return true;
  // The class of the drawable overrules, described here the same way as wherever the host defines them.
  const KvRxClass* overruleClass = kvrxEnsureClass(L"KvGiDrawableOverrule", KvRxOverrule::desc());
  const OverruleProbe probe;
  return !KvRxOverrule::hasOverrule(&probe, overruleClass);
}

uint16_t KvGsCommonDevice::maxRegenThreads(const KvGiContext*) const {
  // The property counts only while the flag is set. With a property of 2 and a host value of 8,
  // the result is 2 with the flag and 8 without it.
  if (isEnableMultithread())
    return maxRegenThreadsValue();
  const CJnSettings* settings = hostSettings();
  if (!settings)
    return 1;
  return static_cast<uint16_t>(std::max<int16_t>(settings->regenThreadCount(), 1));
}

void KvGsCommonDevice::copyDeviceState(const KvGsDeviceState& state) {
  // Only these five values follow the pass; double buffering, antialiasing and the thread settings
  // keep what was set on the device.
  m_drawDragging = state.drawDragging;
  m_rtDisplaying = state.rtDisplaying;
  m_clearScreen = state.clearScreen;
  m_discardBackFaces = state.discardBackFaces;
  m_hardwareAccelerated = state.hardwareAccelerated;
}
