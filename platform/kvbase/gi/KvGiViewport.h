// What a drawable may ask of the viewport it is drawn in during viewportDraw: the camera, the transforms between
// model, world, eye and device coordinates, the viewport's identity and its pixel density.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxClass.h"

class KvGePoint2d;
class KvGePoint3d;
class KvGeVector3d;
class KvGeMatrix3d;
class KvGiContextualColors;

class KvGiViewport : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiViewport);

  virtual KvGeMatrix3d getModelToEyeTransform() const = 0;
  virtual KvGeMatrix3d getEyeToModelTransform() const = 0;
  virtual KvGeMatrix3d getWorldToEyeTransform() const = 0;
  virtual KvGeMatrix3d getEyeToWorldTransform() const = 0;

  // Perspective projection of eye points in place (and back); both answer false for a parallel view.
  virtual bool isPerspective() const = 0;
  virtual bool doPerspective(KvGePoint3d& point) const = 0;
  virtual bool doInversePerspective(KvGePoint3d& point) const = 0;

  // Pixels per drawing unit along x and y at the given point (the target when null).
  virtual void getNumPixelsInUnitSquare(const KvGePoint3d* point, KvGePoint2d& pixelArea,
                                        bool includePerspective = true) const = 0;

  virtual KvGePoint3d getCameraLocation() const = 0;
  virtual KvGePoint3d getCameraTarget() const = 0;
  virtual KvGeVector3d getCameraUpVector() const = 0;
  // The direction from the target to the camera, in world coordinates.
  virtual KvGeVector3d viewDir() const = 0;

  // The viewport's number in the graphics system, and the window number that the host gave it.
  virtual uint32_t viewportId() const = 0;
  virtual int16_t windowNumber() const = 0;
  // The device rectangle of the viewport, lower-left and upper-right, in pixels.
  virtual void getViewportDcCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const = 0;
  // The front and back clip distances along the view direction; false when the viewport does not clip.
  virtual bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const = 0;
  // The mapping from eye coordinates to device pixels, when the viewport knows its device; false otherwise (eye
  // and device primitives then cannot be placed).
  virtual bool getEyeToDeviceTransform(KvGeMatrix3d& transform) const { return false; }
  virtual double linetypeScaleMultiplier() const { return 1.0; }
  virtual double linetypeGenerationCriteria() const { return 1.0; }
  virtual bool layerVisible(KvGiObjectId layer) const { return true; }
  // The colours the viewport gives by role; null when it gives none.
  virtual const KvGiContextualColors* contextualColors() const { return nullptr; }
};
