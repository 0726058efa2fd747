// The depth range that a visual view gives its three-dimensional output: the scene it shows, widened so that the
// working plane of the viewport's UCS (where the grid, the UCS icon and new objects lie) is never cut off by the
// front or back of the range.
#include "views/KvGsVisualView.h"

#include <algorithm>
#include <cmath>

#include "views/KvGsViewDevice.h"
#include "kvbase/ge/KvGeLine3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePlane.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"

namespace {

constexpr double kTiny = 1e-10;
constexpr double kUnbounded = 1e20;
// The working plane's intersection tolerance, for points and vectors.
const KvGeTol kPlaneTol(5e-07, 5e-07);

}  // namespace

bool KvGsVisualView::hasOpenGLOutput() const {
  const KvGsViewDevice* device = traditionalDevice();
  return device && device->isOpenGLOutput();
}

// Without depth in the two-dimensional mode (both clips alike) the output needs no range.
bool KvGsVisualView::isFlatWithoutDepth() const {
  return mainView()->mode() == k2DOptimized && isFrontClipped() == isBackClipped() &&
         !kvgsDeviceOutputWantsDepth(baseDevice());
}

bool KvGsVisualView::usesDept(double* minimum, double* maximum) const {
  if (!hasOpenGLOutput() || isFlatWithoutDepth())
    return false;
  if (minimum)
    *minimum = -kUnbounded;
  if (maximum)
    *maximum = kUnbounded;
  return true;
}

bool KvGsVisualView::sceneDept(double& front, double& back) const {
  if (!hasOpenGLOutput()) {
    KvGeExtents3d eye;
    if (!viewExtents(eye) || !eye.isValidExtents())
      return false;
    front = eye.maxPoint().z;
    back = eye.minPoint().z;
    return true;
  }
  if (isFlatWithoutDepth()) {
    front = kUnbounded;
    back = -kUnbounded;
    return true;
  }
  KvGeExtents3d plane;
  const bool planeKnown = ucsPlaneExtents(plane);
  KvGeExtents3d scene;
  const bool sceneKnown = viewHelperExtents(scene);
  if (!sceneKnown && !planeKnown)
    return false;
  const KvGiContext* context = userGiContext();
  const bool plotting = context && context->isPlotGeneration();
  // A plot shows the scene alone; on screen the working plane stays inside the range.
  if (planeKnown && !plotting)
    scene.addExt(plane);
  if (!scene.isValidExtents())
    return false;
  scene.transformBy(viewingMatrix());
  back = scene.minPoint().z;
  front = scene.maxPoint().z;
  return true;
}

// The world box around the part of the UCS's working plane that the viewport shows, the neighbourhood of the UCS
// origin (the UCS icon) and the reach of the UCS axes from the viewport's centre. False without a viewport object
// that carries a UCS.
bool KvGsVisualView::ucsPlaneExtents(KvGeExtents3d& extents) const {
  const KvDbObjectId id(static_cast<KvDbStub*>(getClientViewInfo().viewportObjectId));
  if (id.isNull() || id.isErased())
    return false;
  KvGePoint3d origin;
  KvGeVector3d xAxis, yAxis;
  double elevation = 0.0;
  try {
    const KvSmartPtr<KvDbObject> record = kvdbOpenObjectAs<KvDbObject>(id);
    const KvDbAbstractViewportData* data = record ? KvDbAbstractViewportData::of(record.get()) : nullptr;
    if (!data)
      return false;
    data->getUcs(record.get(), origin, xAxis, yAxis);
    elevation = data->elevation(record.get());
  } catch (const KvError&) {
    return false;
  }
  const KvGeVector3d zAxis = xAxis.crossProduct(yAxis).normal();
  KvGeMatrix3d ucsToWorld;
  ucsToWorld.setCoordSystem(origin, xAxis, yAxis, zAxis);
  const KvGeMatrix3d worldToUcs = ucsToWorld.inverse();

  // The viewport's corners, in eye coordinates, laid onto the working plane along the view direction.
  KvGePoint2d lowerLeft, upperRight;
  eyeViewportCorners(lowerLeft, upperRight);
  const KvGeMatrix3d eyeToWorld = eyeToWorldMatrix();
  KvGePoint3d corners[4] = {{lowerLeft.x, lowerLeft.y, 0.0},
                            {lowerLeft.x, upperRight.y, 0.0},
                            {upperRight.x, lowerLeft.y, 0.0},
                            {upperRight.x, upperRight.y, 0.0}};
  for (KvGePoint3d& corner : corners)
    corner = worldToUcs * (eyeToWorld * corner);
  const KvGeVector3d viewDirection = position() - target();
  if (viewDirection.isParallelTo(zAxis)) {
    for (KvGePoint3d& corner : corners)
      corner.z = elevation;
  } else if (!viewDirection.isPerpendicularTo(zAxis)) {
    if (std::fabs(elevation) <= kTiny)
      elevation = 0.0;
    const KvGeVector3d ucsDirection = worldToUcs * viewDirection;
    const KvGePlane plane(KvGePoint3d(0.0, 0.0, elevation), KvGeVector3d(0.0, 0.0, 1.0));
    for (KvGePoint3d& corner : corners) {
      KvGePoint3d onPlane;
      if (plane.intersectWith(KvGeLine3d(corner, ucsDirection), onPlane, kPlaneTol))
        corner = onPlane;
    }
  }
  extents = KvGeExtents3d();
  for (const KvGePoint3d& corner : corners)
    extents.addPoint(ucsToWorld * corner);

  // 3 pixels behind to 15 pixels ahead of the UCS origin on each axis.
  KvGePoint2d pixels;
  getNumPixelsInUnitSquare(KvGePoint3d(0.0, 0.0, 0.0), pixels, true);
  double density = std::min(pixels.x, pixels.y);
  if (std::fabs(density) <= kTiny)
    density = 1.0;
  extents.addPoint(ucsToWorld * KvGePoint3d(-3.0 / density, -3.0 / density, -3.0 / density));
  extents.addPoint(ucsToWorld * KvGePoint3d(15.0 / density, 15.0 / density, 15.0 / density));

  const KvGePoint3d centre =
      eyeToWorld * KvGePoint3d((lowerLeft.x + upperRight.x) / 2.0, (lowerLeft.y + upperRight.y) / 2.0, 0.0);
  const double size = std::min(std::fabs(upperRight.x - lowerLeft.x), std::fabs(upperRight.y - lowerLeft.y));
  for (const KvGeVector3d& axis : {xAxis, yAxis, zAxis}) {
    extents.addPoint(centre + axis * size);
    extents.addPoint(centre - axis * size);
  }
  return true;
}
