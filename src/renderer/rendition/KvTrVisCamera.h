// The renderer core's camera: the view parameters that the device side sends, turned into the matrices the
// renderer draws with (viewport to output, world to eye, projection, screen), and pixel-based navigation that
// keeps linked cameras consistent. The output rectangle, projection flags, viewport rectangle and scene extents
// are read through pointers into records that the camera's owner keeps.
//
// Links: a parent's modification spreads to its children; an owner passes its navigation on to the followers
// that ask for it; a camera with proxies navigates its first proxy and copies it.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

// The view parameters, copied as a whole between cameras and from the device side.
struct KvTrVisViewParams {
  KvGeMatrix3d viewportToOutput;  // normalized viewport coordinates to the viewport's output rectangle
  KvGeMatrix3d worldToEye;
  KvGeMatrix3d projection;      // eye coordinates to x, y and depth in 0 to 1
  KvGeMatrix3d screen;          // normalized coordinates to clip space of the visible part of the output
  KvGeMatrix3d eyeFromModel;    // world to eye times the inverse of the model transform
  KvGeMatrix3d modelTransform;  // applied to the camera axes
  KvGeVector3d xAxis;           // right
  KvGeVector3d yAxis;           // up
  KvGeVector3d zAxis;           // back: from the target toward the eye
  KvGePoint3d position;         // the eye
  bool perspective = false;
  double fieldWidth = 1.0;  // view-window size in world units
  double fieldHeight = 1.0;
  double lensLength = 51.0;
  KvGePoint3d target;
  bool frontClipOn = false;
  double frontClip = 0.0;  // distance along the Z axis from the target
  bool backClipOn = false;
  double backClip = 0.0;

  // Identity matrices and the defaults: axes along x, y, z, eye at the origin, target at (0, 0, 1).
  void reset();
};

// Device output rectangle, in device pixels.
struct KvTrVisOutputRect {
  int32_t xMin, yMin, xMax, yMax;
};
// The viewport's projection flags; the camera only asks whether all four are 0.
struct KvTrVisProjectionFlags {
  uint8_t flags[4];
};
// The viewport's normalized rectangle: lower left and upper right.
struct KvTrVisViewportRect {
  double lowerLeftX, lowerLeftY, upperRightX, upperRightY;
};
// Scene extents: the second box is used when it is valid (max not below min on all axes), else the first.
struct KvTrVisSceneExtents {
  KvGePoint3d min[2];
  KvGePoint3d max[2];
};

class KvTrVisCamera {
 public:
  enum Flags : uint8_t { kModified = 1, kFollowsOwner = 2 };
  // Orbit modes of orbitPixels.
  enum OrbitMode : int32_t { kOrbitFree = 0, kOrbitHorizontal = 1, kOrbitVertical = 2, kOrbitRoll = 3 };

  KvTrVisCamera();
  // Leaves no dangling link on either side.
  virtual ~KvTrVisCamera();
  KvTrVisCamera(const KvTrVisCamera&) = delete;
  KvTrVisCamera& operator=(const KvTrVisCamera&) = delete;

  virtual void panPixels(int32_t dx, int32_t dy);
  virtual void zoomAt(int32_t x, int32_t y, float factor);
  virtual void zoom(float factor);
  // Mode 1 ignores dy, mode 2 dx; nothing at all happens when both are then 0. A non-zero angle (radians)
  // rotates by its negative, 0 derives the angle from the drag's length.
  virtual void orbitPixels(int32_t dx, int32_t dy, int32_t mode, float angle);
  virtual void zoomExtents(float factor);
  virtual void translate(const KvGeVector3d& offset);
  virtual void orbit(double angleX, double angleY, double angleZ, bool cameraAxes);
  // Recomputes the matrices when modified (the upstream camera first).
  virtual void update();
  virtual void copyFrom(const KvTrVisCamera& source);

  void setModified(bool modified);
  bool isModified() const { return m_flags & kModified; }
  void setFollowsOwner(bool follows);
  // Transforms the axes by the model transform and clears the modified flag.
  void transformAxes();

  KvTrVisViewParams& params() { return m_params; }
  const KvTrVisViewParams& params() const { return m_params; }
  const KvGeMatrix3d& outputTransform() const { return m_outputTransform; }
  uint8_t flags() const { return m_flags; }

  void setOutputRect(const KvTrVisOutputRect* rect) { m_outputRect = rect; }
  void setProjectionFlags(const KvTrVisProjectionFlags* flags) { m_projectionFlags = flags; }
  void setViewportRect(const KvTrVisViewportRect* rect) { m_viewportRect = rect; }
  void setSceneExtents(const KvTrVisSceneExtents* extents) { m_extents = extents; }

  // Links; null unlinks. Each keeps the matching back-reference set of the other camera.
  void setParent(KvTrVisCamera* parent);
  void setOwner(KvTrVisCamera* owner);
  void setProxy(KvTrVisCamera* proxy);
  KvTrVisCamera* parent() const { return m_parent; }
  KvTrVisCamera* owner() const { return m_owner; }
  KvTrVisCamera* proxy() const { return m_proxy; }

 private:
  struct Rect {
    double x0, y0, x1, y1;
  };
  struct ViewSize {
    double width, height;
  };

  template <class Forward, class Apply>
  void navigate(Forward forward, Apply apply);
  void link(KvTrVisCamera*& slot, KvTrVisCamera* other, std::vector<KvTrVisCamera*> KvTrVisCamera::*backSet);

  Rect viewportPixels(const KvTrVisCamera* upstream) const;
  void outputSize(double& w, double& h) const;
  ViewSize viewSize(const Rect& r) const;
  bool sceneBox(KvGePoint3d& min, KvGePoint3d& max) const;
  KvGeVector3d panOffset(int32_t dx, int32_t dy) const;
  void applyPan(int32_t dx, int32_t dy);
  void applyZoom(float factor);
  void applyOrbitPixels(int32_t dx, int32_t dy, int32_t mode, float angle);
  void applyZoomExtents(float factor);
  void applyTranslate(const KvGeVector3d& offset);
  void applyOrbit(double angleX, double angleY, double angleZ, bool cameraAxes);
  void computeFrame();
  KvGeMatrix3d computeProjection(const Rect& r) const;
  KvGeMatrix3d computeScreen(const Rect& r, double w, double h) const;

  KvTrVisViewParams m_params;
  KvGeMatrix3d m_outputTransform;
  uint8_t m_flags = 0;
  KvTrVisCamera* m_parent = nullptr;
  std::vector<KvTrVisCamera*> m_children;
  KvTrVisCamera* m_owner = nullptr;
  std::vector<KvTrVisCamera*> m_followers;
  KvTrVisCamera* m_proxy = nullptr;
  std::vector<KvTrVisCamera*> m_proxies;
  const KvTrVisOutputRect* m_outputRect = nullptr;
  const KvTrVisProjectionFlags* m_projectionFlags = nullptr;
  const KvTrVisViewportRect* m_viewportRect = nullptr;
  const KvTrVisSceneExtents* m_extents = nullptr;
};
