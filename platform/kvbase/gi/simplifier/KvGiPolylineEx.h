// A lightweight polyline read segment by segment, the way band builders walk it: each segment's type, its end points
// in the polyline's plane, its start and end widths (the constant width where the polyline has no widths of its own),
// and for an arc segment the circle it lies on. Segments are numbered from 0; the closing segment of a closed
// polyline runs from the last vertex back to vertex 0.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint2d.h"

class KvGiPolyline;

class KvGiPolylineEx {
 public:
  // Segment types. A break (and any other segment that is neither straight nor an arc: coincident vertices, a lone
  // point) ends the run of band points that the segments before it built.
  enum SegType : uint8_t { kStraight = 0, kArc = 1, kBreak = 2 };

  // An arc segment in the polyline's plane: the sweep is signed, positive counter-clockwise.
  struct Arc {
    KvGePoint2d center;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;
  };

  explicit KvGiPolylineEx(const KvGiPolyline& polyline) : m_polyline(polyline) {}

  const KvGiPolyline& polyline() const { return m_polyline; }
  uint32_t numVerts() const;
  bool isClosed() const;
  // n - 1 segments for n vertices, n for a closed polyline; none for fewer than two vertices.
  uint32_t numSegments() const;
  SegType segType(uint32_t index) const;
  KvGePoint2d startPointAt(uint32_t index) const;
  KvGePoint2d endPointAt(uint32_t index) const;
  // The segment's widths: its own where the polyline has widths, else the constant width at both ends.
  void getWidthsAt(uint32_t index, double& startWidth, double& endWidth) const;
  // The circle through an arc segment, from its bulge (the tangent of a quarter of the sweep).
  Arc getArcAt(uint32_t index) const;

 private:
  const KvGiPolyline& m_polyline;
};
