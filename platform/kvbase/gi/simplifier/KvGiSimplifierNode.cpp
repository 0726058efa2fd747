// Routing of the simplifier nodes: unchanged while off, simplified while on.
#include "kvbase/gi/simplifier/KvGiSimplifierNode.h"

// Each routed method is this one choice. While isProcessing() is false the primitive goes to
// next() with its arguments untouched and the return skips the rest; otherwise the base class
// breaks it down. The KvGiGeometrySimplifier:: qualifier is essential: a plain call would find the
// node's own method again and recurse without end. The state is read on each call, so a switch
// takes effect from the next primitive. The bare return restricts the macro to void methods, and
// it supplies its own last semicolon, so uses carry none.
#define KVGI_PASS_OR_SIMPLIFY(call, ...) \
  if (!isProcessing()) {                 \
    next().call(__VA_ARGS__);            \
    return;                              \
  }                                      \
  KvGiGeometrySimplifier::call(__VA_ARGS__);

// The macro names no overload: the argument types select it, both in next() and in the base class,
// so this five-argument form and the one taking a KvGiPolyline stay apart.
void KvGiSimplifierNode::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                      const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  KVGI_PASS_OR_SIMPLIFY(polylineProc, pointCount, points, normal, extrusion, baseMarker)
}
// Passed on, the polyline keeps its bulges and widths as one object. Simplified, it becomes bands
// when it has width and otherwise sampled points; a segmentCount of 0 runs to the last segment,
// and fromIndex 1 with segmentCount 2 draws segments 1 and 2 where they exist.
void KvGiSimplifierNode::polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform, uint32_t fromIndex,
                                      uint32_t segmentCount) {
  KVGI_PASS_OR_SIMPLIFY(polylineProc, polyline, transform, fromIndex, segmentCount)
}
void KvGiSimplifierNode::polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                     const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(polygonProc, pointCount, points, normal, extrusion)
}
void KvGiSimplifierNode::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                        const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  KVGI_PASS_OR_SIMPLIFY(polylineExProc, pointCount, points, normal, extrusion, baseMarker, flags)
}
void KvGiSimplifierNode::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  KVGI_PASS_OR_SIMPLIFY(xlineProc, first, second)
}
void KvGiSimplifierNode::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  KVGI_PASS_OR_SIMPLIFY(rayProc, base, through)
}
// Simplified, the start vector is picked from the normal and circleProc2 does the work; a
// zero-length normal draws nothing.
void KvGiSimplifierNode::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                    const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(circleProc, center, radius, normal, extrusion)
}
// Collinear points, through which no circle passes, draw nothing once simplified; while the node
// is off, next() receives them as given.
void KvGiSimplifierNode::circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                                    const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(circleProc, first, second, third, extrusion)
}
void KvGiSimplifierNode::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                     const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(circleProc2, center, radius, normal, startVector, extrusion)
}
// A sweep of a full turn or more, such as 7 radians against 2 pi (about 6.283), is simplified as a
// circle and arcType is then ignored; a zero sweep draws nothing.
void KvGiSimplifierNode::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                         const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                         const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(circularArcProc, center, radius, normal, startVector, sweepAngle, arcType, extrusion)
}
// When no circle fits the three points, the simplifier draws the straight line from start to end,
// or nothing if those two coincide.
void KvGiSimplifierNode::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                         KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(circularArcProc, start, point, end, arcType, extrusion)
}
// endPointOverrides is either null or two points, which replace the first and last computed ones;
// with it set, even a full sweep is treated as open.
void KvGiSimplifierNode::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides,
                                      KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(ellipArcProc, arc, endPointOverrides, arcType, extrusion)
}
// Simplified, the spline leaves as one polyline of chords; an invalid curve draws nothing.
void KvGiSimplifierNode::nurbsProc(const KvGeNurbCurve3d& curve) { KVGI_PASS_OR_SIMPLIFY(nurbsProc, curve) }
void KvGiSimplifierNode::textProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                  const KvGeVector3d& upVector, const wchar_t* message, int32_t length, bool raw,
                                  const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(textProc, position, direction, upVector, message, length, raw, style, extrusion)
}
void KvGiSimplifierNode::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                     const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                     const double* advances, const KvGiTextStyle& style, double width, double height) {
  KVGI_PASS_OR_SIMPLIFY(ttfTextProc, position, direction, upVector, message, length, advances, style, width, height)
}
void KvGiSimplifierNode::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                         const int32_t* faceList, const uint8_t* curveTypes,
                                         const KvGiFaceData* faceData) {
  KVGI_PASS_OR_SIMPLIFY(ttfPolyDrawProc, vertexCount, vertices, faceListSize, faceList, curveTypes, faceData)
}
void KvGiSimplifierNode::shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                   const KvGeVector3d& upVector, int32_t shapeNumber, const KvGiTextStyle& style,
                                   const KvGeVector3d* extrusion) {
  KVGI_PASS_OR_SIMPLIFY(shapeProc, position, direction, upVector, shapeNumber, style, extrusion)
}
void KvGiSimplifierNode::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  KVGI_PASS_OR_SIMPLIFY(polyPointsProc, pointCount, points, marker)
}
void KvGiSimplifierNode::polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                       const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                                       const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) {
  KVGI_PASS_OR_SIMPLIFY(polypointProc, pointCount, points, colors, transparencies, normals, extrusions, markers,
                        pointSize)
}
void KvGiSimplifierNode::rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) {
  KVGI_PASS_OR_SIMPLIFY(rowOfDotsProc, dotCount, start, step)
}
void KvGiSimplifierNode::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                                  const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                  const KvGiVertexData* vertexData) {
  KVGI_PASS_OR_SIMPLIFY(meshProc, rows, columns, vertices, edgeData, faceData, vertexData)
}
// No count is compared with its array here, so vertexCount and faceListSize must already match
// vertices and faceList on either route.
void KvGiSimplifierNode::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                   const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                   const KvGiVertexData* vertexData) {
  KVGI_PASS_OR_SIMPLIFY(shellProc, vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData)
}
void KvGiSimplifierNode::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                         const KvGiRasterImage* image, const KvGePoint2d* boundary,
                                         uint32_t boundaryCount, bool transparent, double brightness, double contrast,
                                         double fade) {
  KVGI_PASS_OR_SIMPLIFY(rasterImageProc, origin, u, v, image, boundary, boundaryCount, transparent, brightness,
                        contrast, fade)
}
// Forwarded whether or not the node is processing, so next() sees the operator in both states and
// its answer goes back to the caller. The macro could not serve here: its bare return does not fit
// a bool result.
bool KvGiSimplifierNode::drawOperatorProc(KvGiDrawOperator op, int32_t* data) {
  return next().drawOperatorProc(op, data);
}
