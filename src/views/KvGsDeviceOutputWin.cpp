// The output geometries that classic views draw straight into: the geometry paired with every classic device's
// current output (the self-draw geometry of the window devices, or the window device's OpenGL geometry while it
// shows a shaded mode; the GDI geometry of the bitmap device; the OpenGL devices' geometry).
#include "output/opengl/KvGiOpenGLGeometry.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiGeometryPixelOutput.h"
#include "output/base/KvGsDeviceGeometry.h"
#include "views/KvGsBaseTraditionalView.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"

namespace {

// Both casts give null for a null pointer, so a null device, a device of another kind and a device
// without a current geometry all end as null. Nothing is kept between calls: the device may change
// its current geometry, and each function below asks again.
KvGiBaseGeometry* outputGeometryOf(KvGsBaseVectorizeDevice* device) {
  auto* classic = dynamic_cast<KvGsDeviceGeometrySource*>(device);
  return classic ? dynamic_cast<KvGiBaseGeometry*>(classic->currentGeometry()) : nullptr;
}

}  // namespace

KvGiConveyorGeometry* kvgsDeviceOutputGeometry(KvGsBaseVectorizeDevice* device) { return outputGeometryOf(device); }

KvddPixelOutput2d* kvgsDevicePixelOutput(KvGsBaseVectorizeDevice* device) {
  KvGiBaseGeometry* geometry = outputGeometryOf(device);
  return geometry ? geometry->currentPixelOutput() : nullptr;
}

// True for the OpenGL geometry alone; any other geometry, or none, answers false.
bool kvgsDeviceOutputInWorld(KvGsBaseVectorizeDevice* device) {
  return dynamic_cast<KvGiOpenGLGeometry*>(outputGeometryOf(device)) != nullptr;
}

bool kvgsDeviceOutputWantsDepth(KvGsBaseVectorizeDevice* device) {
  const KvGiBaseGeometry* geometry = outputGeometryOf(device);
  return geometry && geometry->wantsDepth();
}

// Begin and end look the geometry up separately, so the device must keep the same current geometry
// between them; otherwise the end would reach one that was never begun.
void kvgsBeginDeviceViewport(KvGsBaseVectorizeDevice* device, KvGsViewImpl* view, bool clearScreen) {
  if (KvGiBaseGeometry* geometry = outputGeometryOf(device))
    geometry->beginViewport(view, clearScreen, false);
}

void kvgsEndDeviceViewport(KvGsBaseVectorizeDevice* device) {
  if (KvGiBaseGeometry* geometry = outputGeometryOf(device))
    geometry->endViewport();
}

// The text calls go in the order begin, set up glyphs, end, and like the viewport pair they need
// the current geometry to stay the same throughout.
void kvgsBeginDeviceText(KvGsBaseVectorizeDevice* device, const KvGiTextStyle& style, bool deviceText) {
  if (KvGiBaseGeometry* geometry = outputGeometryOf(device))
    geometry->beginText(style, deviceText);
}

void kvgsSetupDeviceTextGlyphs(KvGsBaseVectorizeDevice* device, const KvGeVector3d& direction, const KvGeVector3d& up) {
  if (KvGiBaseGeometry* geometry = outputGeometryOf(device))
    geometry->setupTextGlyphs(direction, up);
}

void kvgsEndDeviceText(KvGsBaseVectorizeDevice* device) {
  if (KvGiBaseGeometry* geometry = outputGeometryOf(device))
    geometry->endText();
}

// The traits reach only the geometry that is current now; one that becomes current later does not
// receive them from this call.
void kvgsSetDeviceTraits(KvGsBaseVectorizeDevice* device, const KvGiSubEntityTraitsData& traits) {
  if (KvGiBaseGeometry* geometry = outputGeometryOf(device))
    geometry->setTraits(traits);
}

namespace {

// The narrower lookup for the lighting calls below: on any other geometry they find null and the
// light is dropped without notice.
KvGiOpenGLGeometry* openGLGeometryOf(KvGsBaseVectorizeDevice* device) {
  return dynamic_cast<KvGiOpenGLGeometry*>(outputGeometryOf(device));
}

}  // namespace

void kvgsSetDeviceDefaultLighting(KvGsBaseVectorizeDevice* device, bool on) {
  // The geometry's own light type is handed back to it, so that only the on/off state changes.
  if (KvGiOpenGLGeometry* geometry = openGLGeometryOf(device))
    geometry->setDefaultLighting(on, geometry->defaultLightType());
}

void kvgsAddDevicePointLight(KvGsBaseVectorizeDevice* device, const KvGiPointLightTraitsData& light) {
  if (KvGiOpenGLGeometry* geometry = openGLGeometryOf(device))
    geometry->addPointLight(light);
}

void kvgsAddDeviceSpotLight(KvGsBaseVectorizeDevice* device, const KvGiSpotLightTraitsData& light) {
  if (KvGiOpenGLGeometry* geometry = openGLGeometryOf(device))
    geometry->addSpotLight(light);
}

void kvgsAddDeviceDistantLight(KvGsBaseVectorizeDevice* device, const KvGiDistantLightTraitsData& light) {
  if (KvGiOpenGLGeometry* geometry = openGLGeometryOf(device))
    geometry->addDistantLight(light);
}

// The saving half of a pair with kvgsSetDeviceOutputState. On false nothing is written to the
// state, so the caller must not restore from it.
bool kvgsDeviceOutputState(KvGsBaseVectorizeDevice* device, KvGsDeviceOutputState& state) {
  KvGiBaseGeometry* geometry = outputGeometryOf(device);
  if (!geometry)
    return false;
  // Stored as a plain integer and cast back to KvGiDrawMode when the state is set again.
  state.drawMode = static_cast<int32_t>(geometry->drawMode());
  state.highlighted = geometry->isHighlighted();
  state.highlightStyle = geometry->highlightStyle();
  state.fadingIntensity = geometry->fadingIntensity();
  return true;
}

// Hands the geometry only what differs from its present state, so restoring an unchanged state
// sets no highlight or fading.
void kvgsSetDeviceOutputState(KvGsBaseVectorizeDevice* device, const KvGsDeviceOutputState& state) {
  KvGiBaseGeometry* geometry = outputGeometryOf(device);
  if (!geometry)
    return;
  geometry->setDrawModeIfChanged(static_cast<KvGiDrawMode>(state.drawMode));
  // setHighlight takes the flag and the style together, so a change in either sends both:
  // highlighted in style 2 with a saved style of 1 makes the call, even though the flag is the
  // same.
  if (geometry->isHighlighted() != state.highlighted || geometry->highlightStyle() != state.highlightStyle)
    geometry->setHighlight(state.highlighted, state.highlightStyle);
  if (geometry->fadingIntensity() != state.fadingIntensity)
    geometry->setFading(state.fadingIntensity);
}

void kvgsSetDeviceFading(KvGsBaseVectorizeDevice* device, int32_t percent) {
  KvGiBaseGeometry* geometry = outputGeometryOf(device);
  // Asking for 50 while the geometry already fades by 50 does nothing.
  if (geometry && geometry->fadingIntensity() != percent)
    geometry->setFading(percent);
}

// A base geometry counts as attached only while it is in a view pass.
bool kvgsIsOutputAttached(KvGiConveyorGeometry* geometry) {
  if (!geometry)
    return false;
  auto* base = dynamic_cast<KvGiBaseGeometry*>(geometry);
  // A geometry of another class has no view pass to ask about, so being non-null is enough.
  return !base || base->inViewPass();
}

void kvgsDeviceOwnerDraw(KvGsBaseVectorizeDevice* device, KvGsViewImpl* view, const KvGePoint3d& origin,
                         const KvGeVector3d& u, const KvGeVector3d& v, const KvGiSelfGdiDrawable* drawable,
                         bool deviceAligned, bool allowClipping) {
  // Without a geometry nothing is drawn, and the caller is not told.
  if (KvGiBaseGeometry* geometry = outputGeometryOf(device))
    geometry->ownerDrawDc(view, origin, u, v, drawable, deviceAligned, allowClipping);
}
