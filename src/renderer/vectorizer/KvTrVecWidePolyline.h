// Lightweight polylines in the renderer vectorizer: instead of letting the base library break a wide polyline into
// faces, the band outline is built here and packed as triangle strips (or extruded strips when the polyline has a
// thickness), with mitred joins between straight segments, arcs sampled at about half a pixel, and zero-width runs
// packed as polylines or native elliptic arcs.
//
// The construction runs in the polyline's plane, x and y in its own coordinates and z its elevation; every point is
// mapped into place by the plane matrix (the polyline's plane to world, after the caller's transform) as it is
// stored.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/simplifier/KvGiPolylineEx.h"

class KvGiPolyline;
class KvMfGeomDataPackagerHelper;

// What the construction asks of its vectorizer.
class KvTrVecWidePolylineContext {
 public:
  virtual KvMfGeomDataPackagerHelper& packager() = 0;
  // Pixels per drawing unit at the origin of the current viewport (perspective included); 0 when unknown.
  virtual double pixelsPerUnit() const = 0;
  // The simplifier's largest chord error for curves at a world point, in world units.
  virtual double curveDeviation(const KvGePoint3d& at) const = 0;
  // Whether the current material maps any of its channels, so that a thick band needs real faces.
  virtual bool needsMaterialFaces() const = 0;
  // The base library's own drawing of the polyline, for what is not built here.
  virtual void drawPolylineByBase(const KvGiPolyline& polyline, const KvGeMatrix3d* transform) = 0;

 protected:
  ~KvTrVecWidePolylineContext() = default;
};

// The band corners of a straight segment s -> e of widths w0 at s and w1 at e: right of s, left of s, left of e,
// right of e.
struct KvTrVecBandQuad {
  KvGePoint2d corner[4];
};
KvTrVecBandQuad segmentQuad(const KvGePoint2d& s, const KvGePoint2d& e, double w0, double w1);

// The corners of straight segment i, mitred at its end against straight segment j: corners 2 and 3 become the mitre
// corners when the joint allows one (the answer), else they stay the plain corners. No mitre where a width at the
// joint is zero. Constant width mitres when the angle between i and the reverse of j exceeds 2 asin(1/4); per-segment
// widths when both edge intersections lie within twice the larger joint width of the vertex.
bool jointLineWithLine(const KvGiPolylineEx& polyline, uint32_t i, uint32_t j, bool perSegmentWidths,
                       KvTrVecBandQuad& quad);

// Sample points of an arc for a pixel size k in plane units: about half a pixel of chord deviation and never
// fewer than 49.665 segments a full circle; the end point is always the last.
std::vector<KvGePoint2d> sampleArc(const KvGiPolylineEx::Arc& arc, double k);

// Band pairs (left, right) along arc samples, the width going from w0 to w1.
std::vector<KvGePoint2d> arcBand(const std::vector<KvGePoint2d>& samples, double w0, double w1,
                                 const KvGiPolylineEx::Arc& arc);

// Builds and packs a polyline with the packager of the context.
void drawWidePolyline(KvTrVecWidePolylineContext& context, const KvGiPolylineEx& polyline,
                      const KvGeMatrix3d* transform);
