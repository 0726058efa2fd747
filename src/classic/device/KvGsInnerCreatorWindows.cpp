// The devices that the creator makes draw through Windows.
#include "classic/device/KvGsInnerCreator.h"
#include "backends/gdi/KvGsInnerBitmapVectorizeDevice.h"
#include "classic/device/KvGsInnerWrapupDevice.h"

KvGsBaseDevice* KvGsInnerCreator::device() {
  // Reference counted: the caller takes over the first reference.
  return KvRxObjectImpl<KvGsInnerWrapupDevice>::createObject().detach();
}

KvGsBaseDevice* KvGsInnerCreator::bitmapDevice() {
  return KvRxObjectImpl<KvGsInnerBitmapVectorizeDevice>::createObject().detach();
}
