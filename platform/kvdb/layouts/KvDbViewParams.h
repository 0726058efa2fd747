// The view that a viewport shows, shared by the tiled viewports of model space and the viewport entities of a
// paper-space layout: camera, field, clipping, render mode and visual style, the UCS and the grid and snap settings.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector2d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbObjectId.h"

namespace KvDb {

// The render modes of a viewport, as the graphics system numbers them.
enum class RenderMode : int32_t {
  kBoundingBox = -1,
  k2DOptimized = 0,
  kWireframe = 1,
  kHiddenLine = 2,
  kFlatShaded = 3,
  kGouraudShaded = 4,
  kFlatShadedWithWireframe = 5,
  kGouraudShadedWithWireframe = 6,
};

// When the navigation cube shows in a viewport.
enum class NavCubeDisplay : int32_t { kHidden = 0, kShadedOnly = 1, k2DOnly = 2, kAlways = 3 };

}  // namespace KvDb

struct KvDbViewParams {
  // The camera: the target, the direction from target to eye, the up vector of the screen and the twist about
  // the direction (radians).
  KvGePoint3d target{0.0, 0.0, 0.0};
  KvGeVector3d viewDirection{0.0, 0.0, 1.0};
  double viewTwist = 0.0;
  // The field: its centre in display coordinates (the target at the origin) and its height in drawing units; the
  // width follows from the viewport's aspect.
  KvGePoint2d viewCenter{0.0, 0.0};
  double viewHeight = 1.0;
  double lensLength = 50.0;
  bool perspective = false;
  bool frontClipOn = false;
  bool backClipOn = false;
  double frontClipDistance = 0.0;
  double backClipDistance = 0.0;
  KvDb::RenderMode renderMode = KvDb::RenderMode::k2DOptimized;
  KvDbObjectId visualStyleId;

  // The UCS of the viewport and the icon that shows it.
  KvGePoint3d ucsOrigin{0.0, 0.0, 0.0};
  KvGeVector3d ucsXAxis{1.0, 0.0, 0.0};
  KvGeVector3d ucsYAxis{0.0, 1.0, 0.0};
  double elevation = 0.0;
  // The named UCS the viewport uses (null: none), and the orthographic preset it was set from (0: none; 1 top,
  // 2 bottom, 3 front, 4 back, 5 left, 6 right).
  KvDbObjectId ucsNameId;
  int16_t orthographicUcs = 0;
  // Off until the drawing switches it on (UCSICON).
  bool ucsIconVisible = false;
  bool ucsIconAtOrigin = false;

  // Grid and snap.
  bool gridOn = false;
  KvGeVector2d gridIncrement{10.0, 10.0};
  int16_t gridMajor = 5;
  // The grid stops at the drawing limits (GRIDDISPLAY bit 0 clear); it adapts its spacing to the zoom (bit 1);
  // adapting may not divide the spacing below the grid spacing (bit 2 clear).
  bool gridBoundToLimits = false;
  bool gridAdaptive = true;
  bool gridSubdivisionRefused = true;
  bool snapOn = false;
  KvGeVector2d snapIncrement{10.0, 10.0};
  KvGePoint2d snapBase{0.0, 0.0};
  double snapAngle = 0.0;
  // The isometric snap style (SNAPSTYL 1) and its plane: 0 left, 1 top, 2 right.
  bool isometricSnap = false;
  int16_t isometricPlane = 0;

  // The number of sides that circles are drawn with, as a zoom percentage (1 to 20000).
  uint16_t circleSides = 1000;
  // Off until the drawing switches it on, as the UCS icon.
  KvDb::NavCubeDisplay navCubeDisplay = KvDb::NavCubeDisplay::kHidden;
};
