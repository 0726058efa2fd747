// Which metafile a classic view records its entities into, and which render mode and regeneration type a render
// mode asked of a view becomes. The views take these decisions at every vectorization and every setMode; they are
// plain functions of the view's and the device's state so that each rule can be read and checked on its own.
#pragma once

#include <optional>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/gs/KvGsView.h"

// The metafiler that records a vectorization: the optimized two-dimensional one, or the three-dimensional one for
// ordinary display or for hide and render commands.
enum class KvGsMetafileKind : int32_t {
  kOptimized2d = 0,
  k3d = 1,
  k3dHideOrRender = 2,
};

// What the device offers a view, as setMode and the metafile choice need it.
struct KvGsViewDeviceTraits {
  bool hasDevice = true;
  bool is3dSupported = false;
  bool isOptimized2dSupported = false;
  bool usesSoftwareHLR = false;
};

struct KvGsModeChoice {
  KvGsView::RenderMode mode;
  KvGiRegenType regenType;
  // The visual view on a device without 3D support records two-dimensional metafiles whatever it is asked.
  bool forcesTwoD = false;
};

// Two-dimensional metafiles are recorded in render mode 0 with the standard display regeneration and a parallel
// projection.
bool kvgsRecordsTwoDMetafiles(KvGsView::RenderMode mainMode, KvGiRegenType regenType, bool perspective);

// The vectorize view draws no shaded modes: they become wireframe, and mode 0 needs a device that offers it.
KvGsModeChoice kvgsVectorizeViewMode(KvGsView::RenderMode asked, const KvGsViewDeviceTraits& device);
// The visual view keeps the shaded modes on a device with 3D support and regenerates them for rendering.
KvGsModeChoice kvgsVisualViewMode(KvGsView::RenderMode asked, const KvGsViewDeviceTraits& device);

// The vectorize view's metafile: two-dimensional exactly when the vectorization records two-dimensional metafiles.
KvGsMetafileKind kvgsVectorizeMetafileKind(bool twoDMetafiles);
// The visual view's: two-dimensional on a device without 3D support; otherwise by the regeneration type.
KvGsMetafileKind kvgsVisualMetafileKind(bool is3dSupported, KvGiRegenType regenType, bool twoDMetafiles);

// The render mode that a visual style of a type (the database's numbering) asks for; none for the types that leave
// the mode as it is.
std::optional<KvGsView::RenderMode> kvgsRenderModeOfVisualStyle(int32_t styleType);

// The spacing of single-precision values near a coordinate t: 2^(b - 24) for the b binary digits of the integer part
// of |t| (clamped to 1e18), 2^-24 below 1. The OpenGL output draws in single precision, so a step of a pixel or more
// calls for an offset transform.
double precisionStep(double t);
