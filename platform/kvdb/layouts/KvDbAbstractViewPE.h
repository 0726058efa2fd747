// Protocol extensions that bind graphics views to viewport objects. KvAbstractViewPE reads and writes the view of
// anything that shows one (a tiled viewport, a viewport entity, a graphics view), so that the view of one can be
// copied into the other. KvDbAbstractViewportData answers what only viewport objects have: the UCS and its icon,
// the navigation-cube display, and the graphics view that shows the viewport. The database attaches both to its
// viewport classes, and KvAbstractViewPE to the graphics view class, the first time a database is made.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxClass.h"
#include "kvdb/layouts/KvDbViewParams.h"

class KvGsView;

// A camera as the views exchange it: the eye position and target, the up vector, the field in drawing units and
// the projection.
struct KvDbViewCamera {
  KvGePoint3d position{0.0, 0.0, 1.0};
  KvGePoint3d target{0.0, 0.0, 0.0};
  KvGeVector3d upVector{0.0, 1.0, 0.0};
  double fieldWidth = 1.0;
  double fieldHeight = 1.0;
  bool perspective = false;
  double lensLength = 50.0;
};

class KvAbstractViewPE : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvAbstractViewPE);

  // The render mode of the view (the 32-bit view mode).
  virtual int32_t renderMode(const KvRxObject* view) const = 0;
  virtual void setRenderMode(KvRxObject* view, int32_t mode) const = 0;
  virtual KvDbViewCamera camera(const KvRxObject* view) const = 0;
  virtual void setCamera(KvRxObject* view, const KvDbViewCamera& camera) const = 0;
  virtual KvDbObjectId visualStyle(const KvRxObject* view) const = 0;
  virtual void setVisualStyle(KvRxObject* view, const KvDbObjectId& style) const = 0;

  // The view as the navigation tools read and write it, through the camera: the direction runs from the target to
  // the camera and keeps the length it is given; the up vector need not be perpendicular to it (only its part
  // across the direction counts); the view offset is always zero, and one given is not stored. The lens-length
  // setter keeps the rest of the view.
  KvGePoint3d viewTarget(const KvRxObject* view) const { return camera(view).target; }
  KvGeVector3d viewDirection(const KvRxObject* view) const;
  KvGeVector3d viewUpVector(const KvRxObject* view) const { return camera(view).upVector; }
  double viewFieldWidth(const KvRxObject* view) const { return camera(view).fieldWidth; }
  double viewFieldHeight(const KvRxObject* view) const { return camera(view).fieldHeight; }
  bool isViewPerspective(const KvRxObject* view) const { return camera(view).perspective; }
  double viewLensLength(const KvRxObject* view) const { return camera(view).lensLength; }
  KvGeVector2d viewOffset(const KvRxObject*) const { return KvGeVector2d(0.0, 0.0); }
  void setView(KvRxObject* view, const KvGePoint3d& target, const KvGeVector3d& direction, const KvGeVector3d& up,
               double fieldWidth, double fieldHeight, bool perspective, const KvGeVector2d& offset) const;
  void setViewLensLength(KvRxObject* view, double lensLength) const;

  // Copies the view of source into dest (mode, camera, visual style); each object must carry the extension
  // (KvError_NotThatKindOfClass otherwise).
  static void copyView(KvRxObject* dest, const KvRxObject* source);
  // The extension of an object, or null.
  static KvAbstractViewPE* of(const KvRxObject* object);
};

class KvDbAbstractViewportData : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbAbstractViewportData);

  virtual void getUcs(const KvRxObject* viewport, KvGePoint3d& origin, KvGeVector3d& xAxis,
                      KvGeVector3d& yAxis) const = 0;
  virtual double elevation(const KvRxObject* viewport) const = 0;
  virtual bool isUcsIconVisible(const KvRxObject* viewport) const = 0;
  virtual bool isUcsIconAtOrigin(const KvRxObject* viewport) const = 0;
  virtual KvDb::NavCubeDisplay navCubeDisplay(const KvRxObject* viewport) const = 0;
  virtual KvGsView* gsView(const KvRxObject* viewport) const = 0;
  virtual void setGsView(KvRxObject* viewport, KvGsView* view) const = 0;
  // The named UCS of the viewport (null when none) and its orthographic preset (0 none, 1 to 6 top, bottom,
  // front, back, left, right); the argument names the base the preset is taken against, 0 the world.
  virtual KvDbObjectId ucsName(const KvRxObject* viewport) const = 0;
  virtual int16_t orthographicUcs(const KvRxObject* viewport, int32_t base) const = 0;
  // Grid and snap of the viewport.
  virtual const KvDbViewParams& viewParams(const KvRxObject* viewport) const = 0;

  // The extension of an object, or null; KvError_NotThatKindOfClass when its class carries an extension of
  // another class under this protocol.
  static KvDbAbstractViewportData* of(const KvRxObject* object);
};

// Attaches the extensions to the database's viewport classes (once; every database does it when made).
void kvdbInitViewExtensions();
