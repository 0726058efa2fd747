// Lines in their linetype: the pattern in force, what passes unchanged, and the layout of dashes along a piece.
#include "kvbase/gi/vectorizer/KvGiLinetyper.h"

#include <algorithm>
#include <cmath>

void KvGiLinetyper::setPattern(std::span<const double> dashes, double scale) {
  m_dashes.clear();
  m_length = 0.0;
  bool hasGap = false;
  if (std::isfinite(scale) && scale > 0.0) {
    for (double dash : dashes) {
      m_length += std::fabs(dash) * scale;
      hasGap = hasGap || dash <= 0.0;
    }
  }
  if (!hasGap || !(m_length > 0.0) || !std::isfinite(m_length)) {
    m_length = 0.0;
    return;
  }
  m_dashes.reserve(dashes.size());
  for (double dash : dashes)
    m_dashes.push_back(dash * scale);
}

bool KvGiLinetyper::hasThickness(const KvGeVector3d* extrusion) { return extrusion && !extrusion->isZeroLength(); }

// Forwards to the next node when the line is continuous or the call is given a thickness; simplifies otherwise.
#define KVGI_LINETYPED(hasExtrusion, call, ...) \
  if (!isProcessing() || hasExtrusion) {        \
    next().call(__VA_ARGS__);                   \
    return;                                     \
  }                                             \
  KvGiGeometrySimplifier::call(__VA_ARGS__);

void KvGiLinetyper::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                 const KvGeVector3d* extrusion, KvGsMarker baseMarker) {
  KVGI_LINETYPED(hasThickness(extrusion), polylineProc, pointCount, points, normal, extrusion, baseMarker)
}
void KvGiLinetyper::polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                   const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) {
  KVGI_LINETYPED(hasThickness(extrusion), polylineExProc, pointCount, points, normal, extrusion, baseMarker, flags)
}
// A filled polygon is an area, and a hatch's lines keep their own pattern.
void KvGiLinetyper::polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                                const KvGeVector3d* extrusion) {
  KVGI_LINETYPED(hasThickness(extrusion) || fillMode(), polygonProc, pointCount, points, normal, extrusion)
}
void KvGiLinetyper::circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                               const KvGeVector3d* extrusion) {
  KVGI_LINETYPED(hasThickness(extrusion), circleProc, center, radius, normal, extrusion)
}
void KvGiLinetyper::circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                               const KvGeVector3d* extrusion) {
  KVGI_LINETYPED(hasThickness(extrusion), circleProc, first, second, third, extrusion)
}
void KvGiLinetyper::circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                const KvGeVector3d& startVector, const KvGeVector3d* extrusion) {
  KVGI_LINETYPED(hasThickness(extrusion), circleProc2, center, radius, normal, startVector, extrusion)
}
void KvGiLinetyper::circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                                    const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                                    const KvGeVector3d* extrusion) {
  KVGI_LINETYPED(hasThickness(extrusion), circularArcProc, center, radius, normal, startVector, sweepAngle, arcType,
                 extrusion)
}
void KvGiLinetyper::circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                                    KvGiArcType arcType, const KvGeVector3d* extrusion) {
  KVGI_LINETYPED(hasThickness(extrusion), circularArcProc, start, point, end, arcType, extrusion)
}
void KvGiLinetyper::ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides, KvGiArcType arcType,
                                 const KvGeVector3d* extrusion) {
  KVGI_LINETYPED(hasThickness(extrusion), ellipArcProc, arc, endPointOverrides, arcType, extrusion)
}

#undef KVGI_LINETYPED

void KvGiLinetyper::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) { next().xlineProc(first, second); }
void KvGiLinetyper::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) { next().rayProc(base, through); }
void KvGiLinetyper::textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                             const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                             const KvGeVector3d* extrusion) {
  next().textProc(position, direction, upVector, message, length, raw, style, extrusion);
}
void KvGiLinetyper::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                const double* advances, const KvGiTextStyle& style, double width, double height) {
  next().ttfTextProc(position, direction, upVector, message, length, advances, style, width, height);
}
void KvGiLinetyper::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                    const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) {
  next().ttfPolyDrawProc(vertexCount, vertices, faceListSize, faceList, curveTypes, faceData);
}
void KvGiLinetyper::shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                              int32_t shapeNumber, const KvGiTextStyle& style, const KvGeVector3d* extrusion) {
  next().shapeProc(position, direction, upVector, shapeNumber, style, extrusion);
}
void KvGiLinetyper::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) {
  next().polyPointsProc(pointCount, points, marker);
}
void KvGiLinetyper::polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                                  const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                                  const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) {
  next().polypointProc(pointCount, points, colors, transparencies, normals, extrusions, markers, pointSize);
}
void KvGiLinetyper::rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) {
  next().rowOfDotsProc(dotCount, start, step);
}
void KvGiLinetyper::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                             const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  next().meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
}
void KvGiLinetyper::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                              const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                              const KvGiVertexData* vertexData) {
  next().shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
}
void KvGiLinetyper::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                    const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                                    bool transparent, double brightness, double contrast, double fade) {
  next().rasterImageProc(origin, u, v, image, boundary, boundaryCount, transparent, brightness, contrast, fade);
}

// Filled pieces (closed curves in fill mode, wide polyline bands) are areas: they go on as polygons.
void KvGiLinetyper::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) {
  if (pointCount == 0 || !points)
    return;
  if (fillMode()) {
    next().polygonProc(pointCount, points, normal, nullptr);
    return;
  }
  std::vector<KvGePoint3d> closed(points, points + pointCount);
  closed.push_back(points[0]);
  polylineOut(uint32_t(closed.size()), closed.data());
}

void KvGiLinetyper::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (pointCount == 0 || !points)
    return;
  double length = 0.0;
  for (uint32_t i = 1; i < pointCount; ++i)
    length += points[i].distanceTo(points[i - 1]);
  if (pointCount < 2 || !dashesShow(length, points[0])) {
    next().polylineProc(pointCount, points, nullptr, nullptr, m_baseMarker);
    return;
  }
  dashesOut(pointCount, points);
}

// A piece shorter than one pattern shows no dash at all and is drawn continuous, as is one whose pattern would be
// finer than the screen can show (a pixel is about twice the chord deviation there).
bool KvGiLinetyper::dashesShow(double length, const KvGePoint3d& at) const {
  if (!(length >= m_length) || length > m_length * kMaxRepetitions)
    return false;
  const double pixel = 2.0 * deviation(KvGiDeviationType::kMaxDevForCurve, at);
  return !(pixel > 0.0) || m_length >= kMinPatternPixels * pixel;
}

// Walks the piece element by element: a dash collects the points it passes and goes out as a polyline when it
// ends, a dot goes out as a single point where its element begins, a gap only moves on. The pattern runs on across
// the piece's vertices. An end of the piece that falls in a gap gets a dot, so that both ends always show (and the
// piece's extents stay those of its geometry).
void KvGiLinetyper::dashesOut(uint32_t pointCount, const KvGePoint3d* points) {
  size_t element = 0;
  double left = std::fabs(m_dashes[0]);
  std::vector<KvGePoint3d> dash;
  if (m_dashes[0] < 0.0)
    next().polylineProc(1, points, nullptr, nullptr, m_baseMarker);
  auto begin = [&](const KvGePoint3d& at) {
    if (m_dashes[element] > 0.0)
      dash.assign(1, at);
    else if (m_dashes[element] == 0.0)
      next().polylineProc(1, &at, nullptr, nullptr, m_baseMarker);
  };
  auto end = [&](const KvGePoint3d& at) {
    if (m_dashes[element] <= 0.0)
      return;
    dash.push_back(at);
    next().polylineProc(uint32_t(dash.size()), dash.data(), nullptr, nullptr, m_baseMarker);
    dash.clear();
  };
  begin(points[0]);
  for (uint32_t i = 1; i < pointCount; ++i) {
    const KvGePoint3d& from = points[i - 1];
    const KvGePoint3d& to = points[i];
    const double segment = from.distanceTo(to);
    if (segment <= 0.0)
      continue;
    double at = 0.0;
    // Every element that ends inside this segment; the pattern has a non-zero length, so this ends.
    while (segment - at > left) {
      at += left;
      const KvGePoint3d point = from + (to - from) * (at / segment);
      end(point);
      element = (element + 1) % m_dashes.size();
      left = std::fabs(m_dashes[element]);
      begin(point);
    }
    left -= segment - at;
    if (m_dashes[element] > 0.0)
      dash.push_back(to);
  }
  if (dash.size() >= 2)
    next().polylineProc(uint32_t(dash.size()), dash.data(), nullptr, nullptr, m_baseMarker);
  else if (m_dashes[element] < 0.0 && left < std::fabs(m_dashes[element]))
    next().polylineProc(1, points + pointCount - 1, nullptr, nullptr, m_baseMarker);
}
