#include "classic/device/KvGsDeviceGeometry.h"
#include "classic/device/KvGsVectorizeDevice.h"
#include "classic/view/KvGsBaseTraditionalView.h"
#include "kvbase/gi/KvGiConveyorGeometry.h"

KvGiConveyorGeometry* kvgsDeviceOutputGeometry(KvGsBaseVectorizeDevice* device) {
  auto* vectorizeDevice = dynamic_cast<KvGsVectorizeDevice*>(device);
  return vectorizeDevice ? dynamic_cast<KvGiConveyorGeometry*>(vectorizeDevice->primaryGeometry()) : nullptr;
}
