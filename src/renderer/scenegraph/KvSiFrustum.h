// The culling volume of a view: the screen rectangle of the view carried into world space through its camera and
// extruded without limit along the viewing direction (a parallel prism without near or far planes). As a shape of the
// spatial index it tells whether a box lies inside the prism and whether it touches it.
//
// The prism is five slabs, each a direction d and an interval [lo, hi] (a point p lies in it when lo <= d.p <= hi).
// Slabs 0 and 1 are the screen's x and y extents (the screen x axis and the up vector); slabs 2 to 4 have the
// directions D x X, D x Y and D x Z and the extent of the four corners on them: together with 0 and 1 they are every
// axis that can separate a box from the prism. A slab of zero direction takes part in no test, so the default frustum,
// all zeros, holds every box.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/si/KvSiShape.h"

class KvGeMatrix3d;
class KvGsViewImpl;

class KvSiFrustum : public KvSiShape {
 public:
  static constexpr int kSlabs = 5;
  // The two slabs of the screen rectangle; the others only separate.
  static constexpr int kScreenSlabs = 2;
  // Turns the box tests off: every box is inside.
  static constexpr uint64_t kCullingOffFeature = 0x87C260AE;
  // Frustums whose directions differ more than this (as a dot product) never cover each other.
  static constexpr double kCoverDirection = 0.9999;

  KvSiFrustum() = default;
  // A copy of a frustum without a direction is empty.
  KvSiFrustum(const KvSiFrustum& other);
  KvSiFrustum& operator=(const KvSiFrustum& other);

  // The prism of a screen rectangle of a view, in the view's pixels (y grows downwards). A rectangle with x1 < x0
  // counts as the single pixel corner (0, 0).
  void setFromView(const KvGsViewImpl& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Whether `other` lies within this prism's screen slabs (each narrowed by the tolerance) and fills at least
  // `fraction` of one of them; false for a missing or empty frustum and for directions too far apart.
  bool covers(const KvSiFrustum* other, double fraction, const double* tolerance) const;

  // Strictly inside the two screen slabs, each narrowed by the tolerance; the planar flag is not consulted.
  bool contains(const KvGeExtents3d& box, bool planar, double tolerance) const override;
  // False when one of the five slabs, widened by the tolerance, separates the box from the prism.
  bool intersects(const KvGeExtents3d& box, bool planar, double tolerance) const override;

  KvSiFrustum* clone() const { return new KvSiFrustum(*this); }
  void transformBy(const KvGeMatrix3d& matrix);
  const KvGeVector3d& direction() const { return m_direction; }
  const KvGeVector3d& up() const { return m_up; }
  const KvGePoint3d& centre() const { return m_centre; }
  const KvGeVector3d& slabDirection(int k) const { return m_slabDir[k]; }
  double slabLow(int k) const { return m_slabLow[k]; }
  double slabHigh(int k) const { return m_slabHigh[k]; }
  bool isEmpty() const;

 private:
  struct Corners {
    KvGePoint3d c[4];
  };
  void setSlabs(const KvGePoint3d& centre, double halfWidth, double halfHeight, const Corners& corners,
                const KvGeVector3d& screenX);
  Corners corners() const;
  bool slabUsed(int k) const;

  KvGePoint3d m_centre{0, 0, 0};
  KvGeVector3d m_direction{0, 0, 0};
  KvGeVector3d m_up{0, 0, 0};
  KvGeVector3d m_slabDir[kSlabs] = {};
  double m_slabLow[kSlabs] = {};
  double m_slabHigh[kSlabs] = {};
};
