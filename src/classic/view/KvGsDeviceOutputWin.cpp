/*
 * Reaches the self-draw geometry of the window device for callers that hold a plain device
 * pointer. Each function casts the device at run time; when the cast fails, as for a null device,
 * the getter returns null and the others do nothing, so callers need no test.
 */
#include "classic/device/KvGsInnerWrapupDevice.h"
#include "classic/view/KvGsBaseTraditionalView.h"

KvGiConveyorGeometry* kvgsDeviceOutputGeometry(KvGsBaseVectorizeDevice* device) {
  auto* wrapup = dynamic_cast<KvGsInnerWrapupDevice*>(device);
  return wrapup ? &wrapup->selfDrawGeometry() : nullptr;
}

void kvgsBeginDeviceViewport(KvGsBaseVectorizeDevice* device, KvGsViewImpl* view, bool clearScreen) {
  if (auto* wrapup = dynamic_cast<KvGsInnerWrapupDevice*>(device))
    wrapup->selfDrawGeometry().beginViewport(view, clearScreen, false);
}

void kvgsEndDeviceViewport(KvGsBaseVectorizeDevice* device) {
  if (auto* wrapup = dynamic_cast<KvGsInnerWrapupDevice*>(device))
    wrapup->selfDrawGeometry().endViewport();
}

void kvgsSetDeviceTraits(KvGsBaseVectorizeDevice* device, const KvGiSubEntityTraitsData& traits) {
  if (auto* wrapup = dynamic_cast<KvGsInnerWrapupDevice*>(device))
    wrapup->selfDrawGeometry().setTraits(traits);
}
