// The self-draw kernel's window and bitmap devices.
#include "devices/selfdraw/KvGsSelfDrawVectorizeDevices.h"

KvGsSelfDrawDeviceBase::KvGsSelfDrawDeviceBase() : m_window(KvRxObjectImpl<KvGsSelfDrawDevice>::createObject()) {
  m_geometry.setFrameDrawingEnabled(true);
}

KvGsSelfDrawDeviceBase::~KvGsSelfDrawDeviceBase() = default;

// Sets the inherited switch to agree with supportPartialUpdate, which answers false for this
// device; the two have to change together.
KvGsBitmapVectorizeDeviceForSD::KvGsBitmapVectorizeDeviceForSD() { setPartialUpdate(false); }
