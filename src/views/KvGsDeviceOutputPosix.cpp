/*
 * Gives the device output functions bodies that do nothing, so that the views can call them
 * without asking for the platform. Queries answer null or false, and begin, end and set calls have
 * no effect.
 */
#include "views/KvGsBaseTraditionalView.h"

// Away from Windows no classic device has an output geometry: views draw into their metafiles or nowhere.
KvGiConveyorGeometry* kvgsDeviceOutputGeometry(KvGsBaseVectorizeDevice*) { return nullptr; }

KvddPixelOutput2d* kvgsDevicePixelOutput(KvGsBaseVectorizeDevice*) { return nullptr; }

// With no output there is no world-space drawing and no use for depth, so this and the next query
// answer false.
bool kvgsDeviceOutputInWorld(KvGsBaseVectorizeDevice*) { return false; }

bool kvgsDeviceOutputWantsDepth(KvGsBaseVectorizeDevice*) { return false; }

void kvgsBeginDeviceViewport(KvGsBaseVectorizeDevice*, KvGsViewImpl*, bool) {}

void kvgsEndDeviceViewport(KvGsBaseVectorizeDevice*) {}

void kvgsSetDeviceTraits(KvGsBaseVectorizeDevice*, const KvGiSubEntityTraitsData&) {}

void kvgsSetDeviceDefaultLighting(KvGsBaseVectorizeDevice*, bool) {}

void kvgsAddDevicePointLight(KvGsBaseVectorizeDevice*, const KvGiPointLightTraitsData&) {}

void kvgsAddDeviceSpotLight(KvGsBaseVectorizeDevice*, const KvGiSpotLightTraitsData&) {}

void kvgsAddDeviceDistantLight(KvGsBaseVectorizeDevice*, const KvGiDistantLightTraitsData&) {}

// The state is left unwritten, so a caller has to test the result before it reads or restores the
// state.
bool kvgsDeviceOutputState(KvGsBaseVectorizeDevice*, KvGsDeviceOutputState&) { return false; }

void kvgsSetDeviceOutputState(KvGsBaseVectorizeDevice*, const KvGsDeviceOutputState&) {}

void kvgsSetDeviceFading(KvGsBaseVectorizeDevice*, int32_t) {}

// The one function here that looks at its argument. No device supplies a geometry here, so a
// non-null one has come from elsewhere, and it counts as attached at any time.
bool kvgsIsOutputAttached(KvGiConveyorGeometry* geometry) { return geometry != nullptr; }

void kvgsDeviceOwnerDraw(KvGsBaseVectorizeDevice*, KvGsViewImpl*, const KvGePoint3d&, const KvGeVector3d&,
                         const KvGeVector3d&, const KvGiSelfGdiDrawable*, bool, bool) {}

void kvgsBeginDeviceText(KvGsBaseVectorizeDevice*, const KvGiTextStyle&, bool) {}

void kvgsSetupDeviceTextGlyphs(KvGsBaseVectorizeDevice*, const KvGeVector3d&, const KvGeVector3d&) {}

void kvgsEndDeviceText(KvGsBaseVectorizeDevice*) {}
