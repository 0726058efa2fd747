// The devices that the creator makes draw through Windows.
#include "module/creators/KvGsInnerCreator.h"
#include "devices/gdi/KvGsInnerBitmapVectorizeDevice.h"
#include "devices/wrapup/KvGsInnerWrapupDevice.h"

KvGsBaseDevice* KvGsInnerCreator::device() {
  // Reference counted: the caller takes over the first reference.
  return KvRxObjectImpl<KvGsInnerWrapupDevice>::createObject().detach();
}

KvGsBaseDevice* KvGsInnerCreator::bitmapDevice() {
  return KvRxObjectImpl<KvGsInnerBitmapVectorizeDevice>::createObject().detach();
}
