// The "Preview(GDI)" device: a vectorize device over the GDI bitmap pair.
#include "devices/gdi/KvGsInnerBitmapVectorizeDevice.h"

KvGsInnerBitmapVectorizeDevice::KvGsInnerBitmapVectorizeDevice() { setPartialUpdate(false); }

// The pair goes before the device's base, as members do; the base's views never reach them afterwards.
KvGsInnerBitmapVectorizeDevice::~KvGsInnerBitmapVectorizeDevice() { m_bitmap.deleteContext(); }
