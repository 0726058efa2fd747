#include "classic/device/KvGsInnerWrapupDevice.h"
#include "classic/view/KvGsBaseTraditionalView.h"

KvGiConveyorGeometry* kvgsDeviceOutputGeometry(KvGsBaseVectorizeDevice* device) {
  auto* wrapup = dynamic_cast<KvGsInnerWrapupDevice*>(device);
  return wrapup ? &wrapup->selfDrawGeometry() : nullptr;
}
