// A conveyor geometry for tests that writes down what reaches it. In simplified mode it is the end of a simplifier
// and records the pieces (polylines, polygons, triangles) with the effective traits and the marker in force; in
// primitive mode it records every primitive as it arrives, by name, and simplifies nothing.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

// Collects the output of a simplifier as a list of KvGiRecord that a test can count and measure.
// In simplified mode the overridden primitives pass to the base class, and pieces come back
// through polylineOut, polygonOut and triangleOut. In primitive mode those same overrides stop at
// primitive() instead. Both paths end in add(), which copies the points and takes the traits from
// the draw context at that moment.
struct KvGiRecord {
  enum class Kind { kPolyline, kPolygon, kTriangle, kPrimitive };
  Kind kind = Kind::kPolyline;
  std::string name;  // the primitive's operation in primitive mode
  std::vector<KvGePoint3d> points;
  KvGsMarker marker = kKvGiNoMarker;  // the piece's base marker, else the traits' selection marker
  KvCmEntityColor color;              // effective colour
  KvGiObjectId layer = nullptr;
  KvGiLineWeight lineWeight = KvGiLineWeight::kByDefault;
  bool filled = false;
};

class KvGiRecordingGeometry : public KvGiGeometrySimplifier {
 public:
  // Chosen at construction and not changed afterwards; clear() empties the records and leaves the
  // mode alone.
  enum class Mode { kSimplified, kPrimitives };
  explicit KvGiRecordingGeometry(Mode mode = Mode::kSimplified) : m_mode(mode) {}

  std::vector<KvGiRecord> records;

  void clear() { records.clear(); }
  size_t count(KvGiRecord::Kind kind) const {
    size_t n = 0;
    for (const KvGiRecord& r : records)
      n += r.kind == kind;
    return n;
  }
  // The area of every triangle and filled polygon recorded (polygons by the shoelace rule in their plane).
  double filledArea() const {
    // Overlapping pieces count in full each time, and primitive records are left out, so a circle
    // caught in primitive mode adds nothing.
    double area = 0.0;
    for (const KvGiRecord& r : records)
      if (r.kind == KvGiRecord::Kind::kTriangle || (r.kind == KvGiRecord::Kind::kPolygon && r.filled))
        area += polygonArea(r.points);
    return area;
  }
  // Sums the edges into a normal whose length is twice the area, so the polygon may lie in any
  // plane and run either way round. For the unit square (0,0), (1,0), (1,1), (0,1) at z = 0, the
  // third edge alone contributes, (1 - 0) * (1 + 1) = 2, and the result is 1. No points give no
  // edges to add.
  static double polygonArea(const std::vector<KvGePoint3d>& points) {
    KvGeVector3d n;
    for (size_t i = 0; i < points.size(); ++i) {
      const KvGePoint3d& a = points[i];
      const KvGePoint3d& b = points[(i + 1) % points.size()];
      n += KvGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return n.length() / 2.0;
  }
  // The total length of the recorded polylines.
  double lineLength() const {
    // Sums the gaps between neighbouring points without a closing edge: a closed outline counts in
    // full if its last point repeats the first, and a single point adds 0.
    double length = 0.0;
    for (const KvGiRecord& r : records)
      if (r.kind == KvGiRecord::Kind::kPolyline)
        for (size_t i = 1; i < r.points.size(); ++i)
          length += r.points[i].distanceTo(r.points[i - 1]);
    return length;
  }

  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override {
    add(KvGiRecord::Kind::kPolyline, points, pointCount, false);
  }
  using KvGiGeometrySimplifier::polylineOut;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) override {
    // The fill mode decides: a filled polygon is recorded whole, while an unfilled one is left to
    // the base class. Polygon records made here are therefore filled ones.
    if (fillMode())
      add(KvGiRecord::Kind::kPolygon, points, pointCount, true);
    else
      KvGiGeometrySimplifier::polygonOut(pointCount, points, normal);
  }
  void triangleOut(const int32_t* indices, const KvGeVector3d* normal) override {
    // The indices refer to the simplifier's current vertex list, so the corners are looked up and
    // copied now.
    const KvGePoint3d* vertices = vertexDataList();
    KvGePoint3d corners[3];
    for (int i = 0; i < 3; ++i) {
      // One index outside the list drops the whole triangle, so no record with fewer corners
      // appears.
      if (indices[i] < 0 || uint32_t(indices[i]) >= vertexDataCount())
        return;
      corners[i] = vertices[indices[i]];
    }
    add(KvGiRecord::Kind::kTriangle, corners, 3, true);
  }

  // Primitive mode: every operation is recorded by name with its points.
  using KvGiGeometrySimplifier::circleProc;
  using KvGiGeometrySimplifier::circularArcProc;
  using KvGiGeometrySimplifier::polylineProc;
  void polylineProc(uint32_t n, const KvGePoint3d* p, const KvGeVector3d* normal = nullptr,
                    const KvGeVector3d* extrusion = nullptr, KvGsMarker marker = kKvGiNoMarker) override {
    if (m_mode == Mode::kSimplified)
      return KvGiGeometrySimplifier::polylineProc(n, p, normal, extrusion, marker);
    // Normal and extrusion are not recorded; the marker is handed on because it takes precedence
    // over the one add() finds.
    primitive("polyline", p, n, marker);
  }
  void polygonProc(uint32_t n, const KvGePoint3d* p, const KvGeVector3d* normal = nullptr,
                   const KvGeVector3d* extrusion = nullptr) override {
    if (m_mode == Mode::kSimplified)
      return KvGiGeometrySimplifier::polygonProc(n, p, normal, extrusion);
    primitive("polygon", p, n, kKvGiNoMarker);
  }
  void circleProc(const KvGePoint3d& c, double r, const KvGeVector3d& normal,
                  const KvGeVector3d* e = nullptr) override {
    if (m_mode == Mode::kSimplified)
      return KvGiGeometrySimplifier::circleProc(c, r, normal, e);
    // Keeps the centre and a point r along x, whatever the normal, so the distance between the two
    // is the radius but the second point need not lie on the circle. Centre (1,2,0) with r = 5
    // gives (1,2,0) and (6,2,0).
    const KvGePoint3d points[2] = {c, c + KvGeVector3d(r, 0, 0)};
    primitive("circle", points, 2, kKvGiNoMarker);
  }
  void circularArcProc(const KvGePoint3d& c, double r, const KvGeVector3d& normal, const KvGeVector3d& start,
                       double sweep, KvGiArcType type = KvGiArcType::kSimple,
                       const KvGeVector3d* e = nullptr) override {
    if (m_mode == Mode::kSimplified)
      return KvGiGeometrySimplifier::circularArcProc(c, r, normal, start, sweep, type, e);
    // Centre and start point; the sweep, the arc type and the normal are not kept.
    const KvGePoint3d points[2] = {c, c + start.normal() * r};
    primitive("arc", points, 2, kKvGiNoMarker);
  }
  void textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& up,
                const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                const KvGeVector3d* e = nullptr) override {
    if (m_mode == Mode::kSimplified)
      return KvGiGeometrySimplifier::textProc(position, direction, up, message, length, raw, style, e);
    // Records where the text stands, not its message or style.
    primitive("text", &position, 1, kKvGiNoMarker);
  }
  void shellProc(uint32_t nv, const KvGePoint3d* v, uint32_t fls, const int32_t* fl, const KvGiEdgeData* ed,
                 const KvGiFaceData* fd, const KvGiVertexData* vd) override {
    if (m_mode == Mode::kSimplified)
      return KvGiGeometrySimplifier::shellProc(nv, v, fls, fl, ed, fd, vd);
    // Takes the vertices alone; the face list and the edge, face and vertex data are left out.
    primitive("shell", v, nv, kKvGiNoMarker);
  }

 private:
  void primitive(const char* name, const KvGePoint3d* points, uint32_t count, KvGsMarker marker) {
    add(KvGiRecord::Kind::kPrimitive, points, count, false);
    // add() has just pushed a record, so back() is the new one.
    records.back().name = name;
    // A marker given with the call replaces the one from add(): 5 here wins over a base marker of
    // 2, while no marker leaves the 2.
    if (marker != kKvGiNoMarker)
      records.back().marker = marker;
  }

  void add(KvGiRecord::Kind kind, const KvGePoint3d* points, uint32_t count, bool filled) {
    KvGiRecord record;
    record.kind = kind;
    // Copies the points, so a record does not depend on the caller's array afterwards.
    record.points.assign(points, points + count);
    record.filled = filled;
    record.marker = baseSubEntMarker();
    // Without a draw context, colour, layer and line weight keep the defaults of KvGiRecord, and
    // the marker is the base marker alone.
    if (const KvGiConveyorContext* context = drawContext()) {
      const KvGiSubEntityTraitsData& traits = context->effectiveTraits();
      record.color = traits.trueColor();
      record.layer = traits.layer();
      record.lineWeight = traits.lineWeight();
      // The selection marker fills in when there is no base marker, so this test must follow the
      // assignment above.
      if (record.marker == kKvGiNoMarker)
        record.marker = traits.selectionMarker();
    }
    records.push_back(std::move(record));
  }

  Mode m_mode;
};
