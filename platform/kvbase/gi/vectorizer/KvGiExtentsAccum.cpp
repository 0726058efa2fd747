// The extents accumulator: primitives pass on unchanged; while collecting, the collector reduces each to points.
#include "kvbase/gi/vectorizer/KvGiExtentsAccum.h"

#include <cmath>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// Widens its box by the pieces the simplifier makes of curves, wide polylines and text, and by the vertices of the
// primitives that are points already (shells, meshes, point lists), without simplifying those.
class KvGiExtentsCollector : public KvGiGeometrySimplifier {
 public:
  // The accumulator works on this box directly: beginCollecting empties it, endCollecting reads it
  // and puts the enclosing collection's box back. Between the two it can only grow.
  KvGeExtents3d box;

  // A null list adds nothing, whatever its count says, because the pointer is tested in the loop
  // condition.
  void add(uint32_t count, const KvGePoint3d* points) {
    for (uint32_t i = 0; points && i < count; ++i)
      box.addPoint(points[i]);
  }
  // The indices refer to the simplifier's current vertex data, so they mean something only while
  // the primitive that set that data is being processed.
  void addIndexed(uint32_t count, const int32_t* indices) {
    const KvGePoint3d* vertices = vertexDataList();
    for (uint32_t i = 0; vertices && i < count; ++i) {
      // An index outside the vertex list is passed over by itself and the rest of its face still
      // counts. With 8 vertices, -1 and 8 are skipped and 7 is taken.
      if (indices[i] >= 0 && uint32_t(indices[i]) < vertexDataCount())
        box.addPoint(vertices[indices[i]]);
    }
  }

  // The simplifier delivers its pieces through the Out functions from here on. Straight pieces lie
  // between their points, so adding the points is enough.
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override { add(pointCount, points); }
  void polylineOut(uint32_t pointCount, const int32_t* vertexIndices) override {
    addIndexed(pointCount, vertexIndices);
  }
  // Filled or not, a flat polygon stays within the box of its corners, so neither the normal nor
  // the fill matters here.
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*) override {
    add(pointCount, points);
  }
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d*) override { addIndexed(3, vertexIndices); }
  void meshFaceOut(const int32_t* quad, const KvGeVector3d*) override { addIndexed(4, quad); }
  void shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d*) override {
    // Face-list form: a count (negative for holes) and that many vertex indices, repeated.
    for (uint32_t i = 0; i < faceListSize;) {
      // For the list 4, 0, 1, 2, 3, -3, 4, 5, 6 the first pass takes four indices and moves i from
      // 0 to 5. There -3 becomes 3, the indices 4, 5 and 6 are taken, and i reaches 9, the end.
      // Holes are added like outer loops.
      const int32_t n = faceList[i] < 0 ? -faceList[i] : faceList[i];
      addIndexed(uint32_t(n), faceList + i + 1);
      i += uint32_t(n) + 1;
    }
  }
  // Only the outline counts, so an image with a clipping outline widens the box by that outline
  // and not by its full frame.
  void rasterImageOut(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&, const KvGiRasterImage*,
                      std::span<const KvGePoint3d> outline, bool, double, double, double) override {
    add(uint32_t(outline.size()), outline.data());
  }

  // A text covers its text box: along its baseline from its start to its advance, and up to its height, as the
  // database measures text. Its glyphs, which may reach below the baseline or past the height, do not widen it.
  void textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                const KvGeVector3d* extrusion) override {
    const KvGiDefaultContext* context = m_context ? kvrxCast<KvGiDefaultContext>(m_context->giContext()) : nullptr;
    // Stands in when there is no draw context, or when its context is not a KvGiDefaultContext. It
    // is made on the first call and shared by all collectors after that.
    static KvStaticRxObject<KvGiDefaultContext> standard;
    // Measured in text units: direction is one of them along the baseline (size times width), upVector the height.
    KvGiTextStyle unit = style;
    // The size and the width factor are already in the length of direction, so measuring with the
    // style's own values would apply them twice. With a direction 2 long and a measured width of
    // 6, the baseline comes out 12 long.
    unit.setTextSize(1.0);
    unit.setXScale(1.0);
    KvGePoint3d min, max;
    (context ? context : &standard)->textExtentsBox(unit, message, length, raw, min, max);
    // Empty text, or a measurement that is not finite, gives an advance of 0. The box then shrinks
    // to the line from the position along upVector instead of taking in a meaningless point. Only
    // the width of the measured box is used, and it is laid off from the position, not from min.x.
    const double advance = std::isfinite(max.x - min.x) && max.x > min.x ? max.x - min.x : 0.0;
    addBox(position, direction * advance, upVector, extrusion);
  }
  // Needs no measuring, unlike textProc: the caller supplies the advance of each character, and
  // their sum is the length of the baseline. Without advances that length is 0.
  void ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                   const wchar_t*, uint32_t length, const double* advances, const KvGiTextStyle&, double,
                   double) override {
    double advance = 0.0;
    for (uint32_t i = 0; advances && i < length; ++i)
      advance += advances[i];
    // The advances are lengths already, so direction gives only the orientation and is normalized
    // first. Advances of 2, 3 and 1.5 along (4, 0, 0) give (6.5, 0, 0). A zero direction cannot be
    // normalized and is kept as it is, which leaves the box without width.
    const KvGeVector3d along = direction.isZeroLength() ? direction : direction.normal() * advance;
    addBox(position, along, upVector, nullptr);
  }
  // Adds the four corners of the parallelogram that along and up span from start, so rotated and
  // slanted text is covered as well. With an extrusion the four shifted corners follow, eight
  // points in all.
  void addBox(const KvGePoint3d& start, const KvGeVector3d& along, const KvGeVector3d& up,
              const KvGeVector3d* extrusion) {
    for (const KvGePoint3d& corner : {start, start + along, start + up, start + along + up}) {
      box.addPoint(corner);
      if (extrusion)
        box.addPoint(corner + *extrusion);
    }
  }

  // The empty bodies replace the simplifier's handling, so no point of an infinite line gets into
  // the box.
  void xlineProc(const KvGePoint3d&, const KvGePoint3d&) override {}
  void rayProc(const KvGePoint3d&, const KvGePoint3d&) override {}
  // The face list and the curve types are not read; the vertices alone decide the box.
  void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t, const int32_t*, const uint8_t*,
                       const KvGiFaceData*) override {
    add(vertexCount, vertices);
  }
  void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker) override { add(pointCount, points); }
  // The extrusions are optional and run parallel to the points. Each point then counts twice, at
  // its own place and at the far end of its extrusion.
  void polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor*, const KvCmTransparency*,
                     const KvGeVector3d*, const KvGeVector3d* extrusions, const KvGsMarker*, int32_t) override {
    add(pointCount, points);
    for (uint32_t i = 0; extrusions && i < pointCount; ++i)
      box.addPoint(points[i] + extrusions[i]);
  }
  void rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) override {
    // This test must come first: dotCount is unsigned, and 0 - 1 would wrap to a huge number of
    // steps.
    if (dotCount == 0)
      return;
    // The dots lie on one straight line, so the first and the last bound them all. Five dots from
    // the origin with step (2, 0, 0) add (0, 0, 0) and (8, 0, 0).
    box.addPoint(start);
    box.addPoint(start + step * double(dotCount - 1));
  }
  // The vertices form a full grid, so 3 rows of 4 columns add 12 points. No faces are generated,
  // and edge and face data have no say in the extents.
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData*, const KvGiFaceData*,
                const KvGiVertexData*) override {
    add(rows * columns, vertices);
  }
  // A shell's faces and its fill pattern lie within its vertices; the extents need no faces.
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t, const int32_t*, const KvGiEdgeData*,
                 const KvGiFaceData*, const KvGiVertexData*) override {
    add(vertexCount, vertices);
  }
  bool drawOperatorProc(KvGiDrawOperator, int32_t*) override { return false; }
};

// The collector exists from the start, so the draw context and the deviations can be set before
// anything is collected.
KvGiExtentsAccum::KvGiExtentsAccum() : m_input(*this), m_collector(std::make_unique<KvGiExtentsCollector>()) {}
// Defined here and not in the header, because the header only declares KvGiExtentsCollector and
// the unique_ptr needs the complete type to delete it.
KvGiExtentsAccum::~KvGiExtentsAccum() = default;

// Context and deviations go to the collector alone. What passes to the output is not affected by
// them.
void KvGiExtentsAccum::setDrawContext(KvGiConveyorContext* context) { m_collector->setDrawContext(context); }
void KvGiExtentsAccum::setDeviation(const double deviations[5]) { m_collector->setDeviation(deviations); }

// The accumulator keeps no stack of its own. The returned state is the only copy of the outer
// collection, so the caller must hold it and hand it to the matching endCollecting, innermost
// first.
KvGiExtentsAccum::Saved KvGiExtentsAccum::beginCollecting() {
  Saved outer{m_collector->box, m_collecting};
  m_collector->box.setInvalid();
  m_collecting = true;
  return outer;
}

// Returns the box of this collection alone, while the outer one takes it in. If the outer box
// spans x from 0 to 2 and this one 5 to 6, the result is 5 to 6 and the outer box becomes 0 to 6.
KvGeExtents3d KvGiExtentsAccum::endCollecting(const Saved& outer) {
  // Copied before the next line overwrites the collector's box with the outer one.
  const KvGeExtents3d collected = m_collector->box;
  m_collector->box = outer.extents;
  // At the outermost level the saved box is merely put back. A collection that received nothing
  // has an invalid box, which must not be merged into the outer one.
  if (outer.collecting && collected.isValidExtents())
    m_collector->box.addExt(collected);
  m_collecting = outer.collecting;
  return collected;
}

// Every primitive goes on first; while collecting, the collector sees it too.
#define KVGI_PASS_AND_COLLECT(call, ...) \
  next().call(__VA_ARGS__);              \
  if (m_collecting)                      \
    m_collector->call(__VA_ARGS__);

void KvGiExtentsAccum::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                    const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  // The macro expands to two statements and brings its own final semicolon, so it belongs directly
  // in a function body and not under an unbraced condition. While collecting, its arguments are
  // evaluated twice, so they should be plain names without side effects.
  KVGI_PASS_AND_COLLECT(polylineProc, pointCount, points, normal, extrusion, baseMarker)
}
void KvGiExtentsAccum::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform, uint32_t fromIndex,
                                    uint32_t segmentCount) {
  KVGI_PASS_AND_COLLECT(polylineProc, polyline, transform, fromIndex, segmentCount)
}
void KvGiExtentsAccum::polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                   const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(polygonProc, pointCount, points, normal, extrusion)
}
// The collector does not override the polyline functions. The simplifier's versions run there and
// return their pieces through the collector's polylineOut and polygonOut.
void KvGiExtentsAccum::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  KVGI_PASS_AND_COLLECT(polylineExProc, pointCount, points, normal, extrusion, baseMarker, flags)
}
// The output gets the line, but the collector's version is empty, so the box stays as it was.
void KvGiExtentsAccum::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  KVGI_PASS_AND_COLLECT(xlineProc, first, second)
}
void KvGiExtentsAccum::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  KVGI_PASS_AND_COLLECT(rayProc, base, through)
}
// Curves reach the output whole. Only the collector's copy is broken into points, so the box
// depends on the deviations set beforehand.
void KvGiExtentsAccum::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                  const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(circleProc, center, radius, normal, extrusion)
}
void KvGiExtentsAccum::circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                                  const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(circleProc, first, second, third, extrusion)
}
void KvGiExtentsAccum::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                   const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(circleProc2, center, radius, normal, startVector, extrusion)
}
void KvGiExtentsAccum::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                       const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                       const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(circularArcProc, center, radius, normal, startVector, sweepAngle, arcType, extrusion)
}
void KvGiExtentsAccum::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                       KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(circularArcProc, start, point, end, arcType, extrusion)
}
void KvGiExtentsAccum::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides,
                                    KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(ellipArcProc, arc, endPointOverrides, arcType, extrusion)
}
void KvGiExtentsAccum::nurbsProc(const KvGeNurbCurve3d& curve) { KVGI_PASS_AND_COLLECT(nurbsProc, curve) }
// The output receives the text itself, while the collector adds only the corners of its text box.
void KvGiExtentsAccum::textProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                const KvGeVector3d& upVector, const wchar_t* message, int32_t length, bool raw,
                                const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(textProc, position, direction, upVector, message, length, raw, style, extrusion)
}
void KvGiExtentsAccum::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                   const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                   const double* advances, const KvGiTextStyle& style, double width, double height) {
  KVGI_PASS_AND_COLLECT(ttfTextProc, position, direction, upVector, message, length, advances, style, width, height)
}
void KvGiExtentsAccum::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                       const int32_t* faceList, const uint8_t* curveTypes,
                                       const KvGiFaceData* faceData) {
  KVGI_PASS_AND_COLLECT(ttfPolyDrawProc, vertexCount, vertices, faceListSize, faceList, curveTypes, faceData)
}
// Shapes have no override in the collector, so the simplifier breaks them down, unlike textProc.
void KvGiExtentsAccum::shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                 const KvGeVector3d& upVector, int32_t shapeNumber, const KvGiTextStyle& style,
                                 const KvGeVector3d* extrusion) {
  KVGI_PASS_AND_COLLECT(shapeProc, position, direction, upVector, shapeNumber, style, extrusion)
}
void KvGiExtentsAccum::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  KVGI_PASS_AND_COLLECT(polyPointsProc, pointCount, points, marker)
}
void KvGiExtentsAccum::polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                     const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                                     const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) {
  KVGI_PASS_AND_COLLECT(polypointProc, pointCount, points, colors, transparencies, normals, extrusions, markers,
                        pointSize)
}
void KvGiExtentsAccum::rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) {
  KVGI_PASS_AND_COLLECT(rowOfDotsProc, dotCount, start, step)
}
void KvGiExtentsAccum::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                const KvGiVertexData* vertexData) {
  KVGI_PASS_AND_COLLECT(meshProc, rows, columns, vertices, edgeData, faceData, vertexData)
}
// The collector takes the whole vertex list, so a vertex that no face refers to widens the box
// too.
void KvGiExtentsAccum::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                 const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                 const KvGiVertexData* vertexData) {
  KVGI_PASS_AND_COLLECT(shellProc, vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData)
}
// The simplifier turns the boundary into an outline of points and hands it to the collector's
// rasterImageOut.
void KvGiExtentsAccum::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                       const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                       uint32_t boundaryCount, bool transparent, double brightness, double contrast,
                                       double fade) {
  KVGI_PASS_AND_COLLECT(rasterImageProc, origin, u, v, image, boundary, boundaryCount, transparent, brightness,
                        contrast, fade)
}
// Operators are questions and brackets for the output; the answer is the output's.
bool KvGiExtentsAccum::drawOperatorProc(KvGiDrawOperator op, int32_t* data) {
  // The macro is not used here, since only one answer can be returned and the collector's is false
  // for every operator.
  return next().drawOperatorProc(op, data);
}
