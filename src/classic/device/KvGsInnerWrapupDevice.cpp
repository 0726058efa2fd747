#include "classic/device/KvGsInnerWrapupDevice.h"

#include "kvbase/gi/KvGiDefaultContext.h"

KvGsInnerWrapupDevice::KvGsInnerWrapupDevice()
    : m_selfDraw(KvRxObjectImpl<KvGsSelfDrawDevice>::createObject()),
      m_selfDrawGeometry(std::make_unique<KvGiSelfDrawGeometry>()) {
  // A database context is given its own database again, so that it binds to it afresh for this device.
  if (auto* context = dynamic_cast<KvGiContextForDbDatabase*>(userGiContext()))
    context->setDatabase(context->database());
}

// The property set is fixed, so the window keys are not taken out of it here: the output device's fields go with it.
KvGsInnerWrapupDevice::~KvGsInnerWrapupDevice() = default;
