// Polygon tests and clipping in the plane for the pickers: whether a point belongs to a polygon, and the part of a
// closed polyline that lies inside a simple polygon (convex or not).
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGeTol.h"

class KvGeClipUtils {
 public:
  using Polygon = std::vector<KvGePoint2d>;

  // Inside the closed polygon (even-odd rule), or on its boundary within tol.equalPoint().
  static bool isPointBelongPoly(const KvGePoint2d& point, const Polygon& polygon,
                                const KvGeTol& tol = KvGeContext::gTol);
  // The area enclosed, positive for a counter-clockwise polygon.
  static double signedArea(const Polygon& polygon);
  // The part of `subject` inside the convex polygon `clip` (either orientation); empty when they do not overlap.
  static Polygon clipByConvexPolygon(const Polygon& subject, const Polygon& clip);
  // Splits a simple polygon into triangles by ear clipping; collinear and repeated vertices are dropped first.
  // Answers false (and no triangles) for fewer than three distinct vertices.
  static bool triangulate(const Polygon& polygon, std::vector<Polygon>& triangles,
                          const KvGeTol& tol = KvGeContext::gTol);
  // The part of the closed polyline `subject` (a polygon, the closing edge implied) that lies inside the simple
  // polygon `clip`, as pieces whose union it is. Answers whether anything of positive area is left.
  static bool clipClosedPolylineBySimplePolygon(const Polygon& subject, const Polygon& clip,
                                                std::vector<Polygon>& result, const KvGeTol& tol = KvGeContext::gTol);
};
