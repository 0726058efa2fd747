// The GDI geometry's simplifier outputs: polylines, polygons, faces of shells and meshes, Gouraud shading (one
// GradientFill per shell or mesh, or a picture written back as rectangles on metafile contexts) and TrueType text.
#include <algorithm>
#include <cmath>
#include <string>

#include "pixels/gdi/AlphaBlendItems.h"
#include "output/gdi/KvGiGDIGeometry.h"
#include "pixels/raster/KvddRasterFill.h"
#include "pixels/win32/DibSections.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "pixels/win32/GdiHandles.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

// Extrusions shorter than half a pixel on screen draw as plain polylines.
constexpr double kMinExtrusionSquared = 0.25;
// A reservation, not a limit: faces with more loops and glyphs with more contours just make the
// vector grow.
constexpr size_t kGlyphContours = 256;
// Metafile shading is rendered into a DIB of at most this many pixels a side.
constexpr int32_t kShadingDibLimit = 512;

// Drops z, since the points are already device pixels here.
POINT pixel(const KvGePoint3d& p) { return {kvddRound(p.x), kvddRound(p.y)}; }

// Pixel coordinates up to this magnitude go to GDI as they are. Geometry reaching farther is clipped in doubles to
// a box around the device before it is rounded, so that it neither wraps onto the window nor vanishes, and GDI's
// fills, whose work grows with the rows a polygon spans, stay within the box's rows.
constexpr double kGdiReach = double(1 << 16);
// The box reaches this far beyond the device on every side, so that wide pens and joins cut at it stay unseen.
constexpr double kFarMargin = 1024.0;

// Written as a negated test so that a NaN coordinate, for which both comparisons are false, counts
// as beyond reach instead of being rounded directly.
bool beyondReach(const KvGePoint3d& p) { return !(std::fabs(p.x) <= kGdiReach && std::fabs(p.y) <= kGdiReach); }

// Clears the two low bits. Callers add 3 first to get the next multiple of 4: 101 + 3 = 104 stays
// 104, while 100 + 3 = 103 becomes 100.
int32_t roundDownTo4(int32_t value) { return value & ~3; }

// A DIB pixel keeps blue in its low byte, a COLORREF keeps red there.
KvddColor dibPixelToColor(uint32_t pixel) { return kvddRgb(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)); }

}  // namespace

// Polylines and polygons.

const POINT* KvGiGDIGeometry::roundInto(uint32_t count, const KvGePoint3d* points) {
  // The result lives in the shared m_pointBuffer, so the returned pointer holds only until the
  // next rounding or any other use of that buffer.
  m_pointBuffer.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    m_pointBuffer[i] = pixel(points[i]);
  return m_pointBuffer.data();
}

// Same buffer and lifetime as roundInto. Indices are not checked here, so they must lie within the
// simplifier's current vertex list.
const POINT* KvGiGDIGeometry::roundIndexed(uint32_t count, const int32_t* indices) {
  const KvGePoint3d* vertices = vertexDataList();
  m_pointBuffer.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    m_pointBuffer[i] = pixel(vertices[indices[i]]);
  return m_pointBuffer.data();
}

// Exactly one of `points` and `indices` is meant to be given; with indices the points come from
// the current vertex list. Callers test this before rounding, because once a far coordinate has
// been rounded to an integer it may already be wrong.
bool KvGiGDIGeometry::drawFar(uint32_t count, const KvGePoint3d* points, const int32_t* indices, bool polygon) {
  const KvGePoint3d* vertices = indices ? vertexDataList() : points;
  auto at = [&](uint32_t i) -> const KvGePoint3d& { return indices ? vertices[indices[i]] : vertices[i]; };
  bool reaches = false;
  // Ordinary geometry pays only for this scan; the copy to doubles below is made once one far
  // point is found.
  for (uint32_t i = 0; i < count && !reaches; ++i)
    reaches = beyondReach(at(i));
  if (!reaches)
    return false;
  std::vector<KvddPointD> doubles(count);
  for (uint32_t i = 0; i < count; ++i)
    doubles[i] = {at(i).x, at(i).y};
  return drawFarPixels(doubles, polygon, m_fillMode);
}

// Compares with both signs instead of taking an absolute value, which would overflow for the
// smallest int32_t.
bool KvGiGDIGeometry::withinReach(std::span<const KvddPoint> pixels) {
  constexpr int32_t kReach = int32_t(kGdiReach);
  for (const KvddPoint& p : pixels)
    if (p.x > kReach || p.x < -kReach || p.y > kReach || p.y < -kReach)
      return false;
  return true;
}

// For pixels that are integers already. Doubles hold every int32_t exactly, so the conversion
// loses nothing before clipping.
bool KvGiGDIGeometry::drawFarPixels(std::span<const KvddPoint> pixels, bool polygon, bool fill) {
  if (withinReach(pixels))
    return false;
  std::vector<KvddPointD> doubles(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i)
    doubles[i] = {double(pixels[i].x), double(pixels[i].y)};
  return drawFarPixels(doubles, polygon, fill);
}

void KvGiGDIGeometry::fillPolygonSet(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                     KvddFillRule rule) {
  // One far point in any part sends all parts through the clipper, so that they stay one set under
  // one fill rule.
  bool reaches = false;
  for (size_t i = 0; i < points.size() && !reaches; ++i)
    reaches = beyondReach(KvGePoint3d(points[i].x, points[i].y, 0.0));
  std::vector<KvddPoint> pixels;
  std::vector<int32_t> sizes;
  if (reaches) {
    // Clipping can change the number of corners, so the sizes are the clipper's own and the
    // caller's counts no longer apply.
    kvddClipPolygonsToBox(farBox(), points, counts, pixels, sizes);
  } else {
    pixels.reserve(points.size());
    for (const KvddPointD& p : points)
      pixels.push_back({kvddRound(p.x), kvddRound(p.y)});
    sizes.assign(counts.begin(), counts.end());
  }
  // When clipping leaves no part, nothing is drawn. The cast relies on KvddPoint and POINT sharing
  // one layout.
  if (!sizes.empty())
    fillPolygonSet(reinterpret_cast<const POINT*>(pixels.data()), sizes.data(), int32_t(sizes.size()), rule);
}

// The device's rectangle widened by the margin; without a rectangle, the box of the reach widened so.
KvddClipBox KvGiGDIGeometry::farBox() const {
  // An empty rectangle means that no device size is known; the box then reaches 65536 + 1024 =
  // 66560 pixels to each side of the origin.
  const KvddRect& device = deviceRect();
  if (device.left == device.right || device.top == device.bottom)
    return {-kGdiReach - kFarMargin, -kGdiReach - kFarMargin, kGdiReach + kFarMargin, kGdiReach + kFarMargin};
  // The rectangle may have its top and bottom, or left and right, swapped, hence min and max. A
  // device spanning 0 to 800 gives a box from -1024 to 1824.
  return {std::min(device.left, device.right) - kFarMargin, std::min(device.top, device.bottom) - kFarMargin,
          std::max(device.left, device.right) + kFarMargin, std::max(device.top, device.bottom) + kFarMargin};
}

// True means the shape has been dealt with, even if clipping left nothing of it to draw; the
// caller must then not draw it again. False means that every point can be rounded as it is.
bool KvGiGDIGeometry::drawFarPixels(std::span<const KvddPointD> pixels, bool polygon, bool fill) {
  bool reaches = false;
  for (size_t i = 0; i < pixels.size() && !reaches; ++i)
    reaches = beyondReach(KvGePoint3d(pixels[i].x, pixels[i].y, 0.0));
  if (!reaches)
    return false;
  const KvddClipBox box = farBox();
  // A polygon of fewer than three points has no area and takes the polyline path below.
  if (polygon && pixels.size() >= 3) {
    std::vector<KvddPoint> clipped;
    std::vector<int32_t> counts;
    const int32_t total = int32_t(pixels.size());
    kvddClipPolygonsToBox(box, pixels, std::span<const int32_t>(&total, 1), clipped, counts);
    if (clipped.size() >= 3) {
      // The clipped corners replace whatever the shared buffer held; the input is in doubles and
      // does not live there.
      m_pointBuffer.resize(clipped.size());
      for (size_t i = 0; i < clipped.size(); ++i)
        m_pointBuffer[i] = {clipped[i].x, clipped[i].y};
      drawPolygon(int32_t(clipped.size()), m_pointBuffer.data(), fill);
    }
    return true;
  }
  // A far polyline is drawn segment by segment, each clipped to the box.
  for (size_t i = 0; i + 1 < pixels.size(); ++i) {
    // Copies, because the clipper moves the ends in place and the next segment still needs the
    // unclipped point.
    double x0 = pixels[i].x, y0 = pixels[i].y, x1 = pixels[i + 1].x, y1 = pixels[i + 1].y;
    if (kvddClipSegmentToBox(box, x0, y0, x1, y1)) {
      const POINT segment[2] = {{kvddRound(x0), kvddRound(y0)}, {kvddRound(x1), kvddRound(y1)}};
      drawPolyline(2, segment, false);
    }
  }
  // Also reached when no segment meets the box, or when a single far point has no segment at all.
  return true;
}

void KvGiGDIGeometry::polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*,
                                   const KvGeVector3d* extrusion, KvGsMarker) {
  if (pointCount == 0)
    return;
  // Only the extrusion's x and y count, so one pointing straight at the viewer draws as a plain
  // polyline. The limit is a squared length: (0.5, 0) gives 0.25 and is still plain, (0.5, 0.5)
  // gives 0.5 and draws the fence.
  if (!extrusion || extrusion->x * extrusion->x + extrusion->y * extrusion->y <= kMinExtrusionSquared) {
    if (!drawFar(pointCount, points, nullptr, false))
      drawPolyline(int32_t(pointCount), roundInto(pointCount, points), false);
    return;
  }
  // The fence of an extruded polyline: the first point's side, then one quadrilateral outline per segment.
  const KvGeVector3d& e = *extrusion;
  const POINT side[2] = {pixel(points[0]), pixel(points[0] + e)};
  drawPolyline(2, side, false);
  for (uint32_t i = 1; i < pointCount; ++i) {
    // Left open on purpose of the count: three sides are drawn, and the fourth, at points[i - 1],
    // is already there from the previous quadrilateral or from the first side. Three points thus
    // take one side and two of these.
    const POINT quad[4] = {pixel(points[i - 1]), pixel(points[i]), pixel(points[i] + e), pixel(points[i - 1] + e)};
    drawPolyline(4, quad, false);
  }
}

// Shared by xlineProc, which extends the line both ways, and rayProc, which extends it only from
// the first point through the second. A line that misses the visible rectangle draws nothing.
void KvGiGDIGeometry::infiniteLineOut(const KvGePoint3d& first, const KvGePoint3d& second, bool ray) {
  KvGePoint3d from, to;
  if (!clipInfiniteLine(first, second, ray, from, to))
    return;
  const KvGePoint3d ends[2] = {from, to};
  if (drawFar(2, ends, nullptr, false))
    return;
  const POINT segment[2] = {pixel(from), pixel(to)};
  drawPolyline(2, segment, false);
}

void KvGiGDIGeometry::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  infiniteLineOut(first, second, false);
}

void KvGiGDIGeometry::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  infiniteLineOut(base, through, true);
}

// Sets one pixel per point without pen or brush, so the colour must be drawColor(), which already
// has the exclusive-or mask folded in.
void KvGiGDIGeometry::polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker) {
  if (!m_dc)
    return;
  for (uint32_t i = 0; i < pointCount; ++i) {
    const POINT p = pixel(points[i]);
    SetPixel(m_dc, p.x, p.y, drawColor());
  }
}

void KvGiGDIGeometry::polylineOut(uint32_t pointCount, const int32_t* vertexIndices) {
  if (drawFar(pointCount, nullptr, vertexIndices, false))
    return;
  drawPolyline(int32_t(pointCount), roundIndexed(pointCount, vertexIndices), false);
}

void KvGiGDIGeometry::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (drawFar(pointCount, points, nullptr, false))
    return;
  drawPolyline(int32_t(pointCount), roundInto(pointCount, points), false);
}

void KvGiGDIGeometry::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d*) {
  if (drawFar(pointCount, points, nullptr, true))
    return;
  drawPolygon(int32_t(pointCount), roundInto(pointCount, points), m_fillMode);
}

// Faces of shells and meshes.

void KvGiGDIGeometry::meshFaceOut(const int32_t* quad, const KvGeVector3d* normal) {
  // While shading is collected, the base class splits the face and its triangles come back through
  // triangleOut; drawing here would paint the face flat.
  if (m_collectingShading) {
    KvGiGeometrySimplifier::meshFaceOut(quad, normal);
    return;
  }
  // The grid order i0, i1, i2, i3 drawn round the face: i0, i1, i3, i2.
  const int32_t around[4] = {quad[0], quad[1], quad[3], quad[2]};
  if (!drawFar(4, nullptr, around, true))
    drawPolygon(4, roundIndexed(4, around), m_fillMode);
}

void KvGiGDIGeometry::shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) {
  if (m_collectingShading) {
    KvGiGeometrySimplifier::shellFaceOut(faceListSize, faceList, normal);
    return;
  }
  if (faceListSize == 0)
    return;
  // A face list is a corner count followed by that many indices, repeated per loop. The sign of a
  // count is dropped, as only its size matters here.
  const int32_t loopSize = std::abs(faceList[0]);
  // True when the first loop uses up the list. {4, a, b, c, d} has size 5 and 4 + 1 >= 5, so it is
  // one loop; a second loop of three makes the size 9 and leads to the PolyPolygon below.
  if (uint32_t(loopSize) + 1 >= faceListSize) {
    // A count beyond the list is cut to the indices the list holds.
    const INT count = INT(std::min<uint32_t>(uint32_t(loopSize), faceListSize - 1));
    if (drawFar(uint32_t(count), nullptr, faceList + 1, true))
      return;
    const POINT* corners = roundIndexed(uint32_t(count), faceList + 1);
    const std::span<const INT> counts(&count, 1);
    // drawPolygon blends the translucent fills that have a thin plain pen, without an outline.
    const bool blends = m_transparencyAlpha >= 0 && m_penWidth < 2 && !isHighlighted();
    // Crowded faces are taken out before drawPolygon: blended ones here, the others through the
    // mask just below. If fillCrowdedFace returns false, it has drawn nothing and drawPolygon
    // takes over.
    if (m_fillMode && blends && crossesTooOften(corners, counts)) {
      blendCrowdedFace(corners, counts, false);
      return;
    }
    if (m_fillMode && !blends && fillCrowdedFace(corners, counts))
      return;
    drawPolygon(count, corners, m_fillMode);
    return;
  }
  if (!m_dc)
    return;
  // A face with holes: every loop into one PolyPolygon; holes follow the context's fill mode.
  const KvGePoint3d* vertices = vertexDataList();
  // The loops are laid end to end in the shared buffer, with `counts` telling where each stops,
  // which is the form PolyPolygon takes.
  m_pointBuffer.clear();
  std::vector<INT> counts;
  counts.reserve(kGlyphContours);
  for (uint32_t i = 0; i < faceListSize;) {
    const int32_t count = std::abs(faceList[i++]);
    // A zero count or one running past the list ends the reading, but the loops gathered so far
    // are still drawn. In a list of 8 entries, a second loop of 3 starting at index 6 would need 9
    // and is left out.
    if (count == 0 || i + uint32_t(count) > faceListSize)
      break;
    for (int32_t k = 0; k < count; ++k)
      m_pointBuffer.push_back(pixel(vertices[faceList[i++]]));
    counts.push_back(count);
  }
  if (counts.empty())
    return;
  if (m_fillMode && fillCrowdedFace(m_pointBuffer.data(), counts))
    return;
  // Pen and brush are selected lazily, so they must be brought up to date before calling GDI
  // directly.
  applyPenAndBrush();
  auto fill = [&] { PolyPolygon(m_dc, m_pointBuffer.data(), counts.data(), int(counts.size())); };
  if (m_penWidth < 2 && !isHighlighted())
    fill();
  else
    fillWithoutOutline(fill);
}

void KvGiGDIGeometry::triangleOut(const int32_t* vertexIndices, const KvGeVector3d*) {
  if (m_collectingShading) {
    // Triangles with an index outside the collected vertices are dropped, since GradientFill would
    // read its vertex array at that index. The sign is tested first because the cast would turn a
    // negative index into a huge one.
    for (int i = 0; i < 3; ++i)
      if (vertexIndices[i] < 0 || size_t(vertexIndices[i]) >= m_gradientVertices.size())
        return;
    m_gradientTriangles.push_back({ULONG(vertexIndices[0]), ULONG(vertexIndices[1]), ULONG(vertexIndices[2])});
    return;
  }
  drawPolygon(3, roundIndexed(3, vertexIndices), m_fillMode);
}

// Gouraud shading.

bool KvGiGDIGeometry::collectsShading(const KvGiVertexData* vertexData) const {
  // If any of these conditions fails, shellProc and meshProc leave the shape to the base class and
  // its faces are drawn in flat colours.
  return fillMode() && !isDragging() && vertexData && vertexData->trueColors() && m_gradientAvailable;
}

// Every vertex becomes a gradient vertex in 16-bit channels; the simplifier's triangles then collect into one
// GradientFill for the whole shell or mesh.
void KvGiGDIGeometry::collectShading(uint32_t vertexCount, const KvGePoint3d* vertices,
                                     const KvGiVertexData& vertexData) {
  // Must be set before the base class walks the faces: it is what makes meshFaceOut, shellFaceOut
  // and triangleOut collect instead of draw.
  m_collectingShading = true;
  m_gradientTriangles.clear();
  m_gradientTriangles.reserve(vertexCount);
  // One gradient vertex per shape vertex in the same order, so the simplifier's indices serve
  // GradientFill unchanged.
  m_gradientVertices.resize(vertexCount);
  const KvCmEntityColor* colors = vertexData.trueColors();
  for (uint32_t i = 0; i < vertexCount; ++i) {
    TRIVERTEX& v = m_gradientVertices[i];
    v.x = kvddRound(vertices[i].x);
    v.y = kvddRound(vertices[i].y);
    // Moves the 8-bit channel into the high byte of the 16-bit one: 255 becomes 0xFF00 and 128
    // becomes 0x8000.
    v.Red = COLOR16(colors[i].red() << 8);
    v.Green = COLOR16(colors[i].green() << 8);
    v.Blue = COLOR16(colors[i].blue() << 8);
    v.Alpha = 0;
  }
}

void KvGiGDIGeometry::flushShading() {
  if (m_dc && !m_gradientTriangles.empty()) {
    if (m_drawEverySize)
      shadeIntoMetafile();
    else
      m_pixelOutput.gradientFill(
          std::span(reinterpret_cast<const KvddGradientVertex*>(m_gradientVertices.data()), m_gradientVertices.size()),
          std::span(reinterpret_cast<const KvddGradientTriangle*>(m_gradientTriangles.data()),
                    m_gradientTriangles.size()));
  }
  // Done even when nothing was drawn; a flag left set would make later faces vanish into the
  // collection.
  m_gradientTriangles.clear();
  m_gradientVertices.clear();
  m_collectingShading = false;
}

void KvGiGDIGeometry::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                                const KvGiVertexData* vertexData) {
  if (!collectsShading(vertexData)) {
    KvGiGeometrySimplifier::shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
    return;
  }
  // The order is fixed: collect the vertices, let the base class deliver the triangles, then flush
  // them in one go.
  collectShading(vertexCount, vertices, *vertexData);
  KvGiGeometrySimplifier::shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
  flushShading();
}

void KvGiGDIGeometry::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                               const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                               const KvGiVertexData* vertexData) {
  if (!collectsShading(vertexData)) {
    KvGiGeometrySimplifier::meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
    return;
  }
  collectShading(rows * columns, vertices, *vertexData);
  KvGiGeometrySimplifier::meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
  flushShading();
}

// GradientFill is not recorded into metafiles: the shading is rendered into a DIB of at most 512 pixels a side
// over the shape's bounds within the view, and written back as rectangles of one colour.
void KvGiGDIGeometry::shadeIntoMetafile() {
  if (!view() || m_gradientVertices.empty())
    return;
  const KvGsDCRect screen = view()->screenRect();
  LONG minX = m_gradientVertices[0].x, maxX = minX, minY = m_gradientVertices[0].y, maxY = minY;
  for (const TRIVERTEX& v : m_gradientVertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  // Only the part inside the view is rendered, so a shape reaching far outside does not use up the
  // DIB's few pixels.
  const int32_t left = std::max<int32_t>(minX, screen.m_min.x);
  const int32_t right = std::min<int32_t>(maxX, screen.m_max.x);
  const int32_t top = std::max<int32_t>(minY, screen.m_min.y);
  const int32_t bottom = std::min<int32_t>(maxY, screen.m_max.y);
  // Rounded up to a multiple of 4, so the picture can be up to 3 pixels wider than the bounds. A
  // shape of no width gives 0 + 3, rounded down to 0, and ends at the test below.
  const int32_t width = roundDownTo4(right - left + 3);
  const int32_t height = bottom - top;
  if (left > right || top > bottom || width < 1 || height < 1)
    return;

  int32_t dibWidth = width;
  int32_t dibHeight = height;
  // Moved copies, in the DIB's own coordinates; triangle indices stay valid because the order is
  // kept.
  std::vector<TRIVERTEX> moved = m_gradientVertices;
  if (width > kShadingDibLimit || height > kShadingDibLimit) {
    // Both axes shrink by the longer side, keeping the proportions. 1000 by 600 becomes 512 by
    // 307, and a vertex 500 pixels right of `left` lands at 256.
    const int32_t m = std::max(width, height);
    dibWidth = roundDownTo4(MulDiv(width, kShadingDibLimit, m) + 3);
    dibHeight = MulDiv(height, kShadingDibLimit, m);
    for (TRIVERTEX& v : moved) {
      // 64-bit because vertices may lie far outside the view, and an offset above about four
      // million times 512 overflows 32 bits.
      v.x = LONG(int64_t(v.x - left) * kShadingDibLimit / m);
      v.y = LONG(int64_t(v.y - top) * kShadingDibLimit / m);
    }
  } else {
    for (TRIVERTEX& v : moved) {
      v.x -= left;
      v.y -= top;
    }
  }
  // A strip much longer than it is thick can scale to a height of 0, which leaves nothing to
  // render.
  if (dibWidth < 1 || dibHeight < 1)
    return;

  // The memory context is modelled on the screen, as m_dc records a metafile here.
  const HWND desktop = GetDesktopWindow();
  const HDC screenDC = GetDC(desktop);
  const MemoryDc memory(screenDC);
  ReleaseDC(desktop, screenDC);
  if (!memory)
    return;
  void* bits = nullptr;
  const GdiBitmap dib(createTopDownDib32(memory.get(), dibWidth, dibHeight, &bits));
  if (!dib || !bits)
    return;
  const ScopedSelect selected(memory.get(), dib.get());
  const RECT all{0, 0, dibWidth, dibHeight};
  // The DIB starts out in the background colour, which dibToRectangles then skips, so only shaded
  // pixels reach the metafile. Shading of exactly that colour is skipped too.
  SetBkColor(memory.get(), m_backgroundColor);
  ExtTextOutW(memory.get(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
  GradientFill(memory.get(), moved.data(), ULONG(moved.size()), m_gradientTriangles.data(),
               ULONG(m_gradientTriangles.size()), GRADIENT_FILL_TRIANGLE);
  // GDI batches its calls; without the flush the bits could be read before the gradient is in
  // them.
  GdiFlush();
  dibToRectangles(m_dc, left, top, width, height, static_cast<uint32_t*>(bits), dibWidth, dibHeight, m_backgroundColor);
}

void KvGiGDIGeometry::dibToRectangles(HDC dc, int32_t left, int32_t top, int32_t width, int32_t height,
                                      uint32_t* pixels, int32_t dibWidth, int32_t dibHeight, KvddColor skip) {
  const bool scaled = dibWidth != width || dibHeight != height;
  // Maps pixel edges, not centres, so neighbouring rectangles share an edge and leave no gaps.
  // With 512 pixels over 1000, pixel 0 covers 0 to 2 and pixel 1 covers 2 to 4.
  auto mapX = [&](int32_t x) { return (scaled ? MulDiv(x, width, dibWidth) : x) + left; };
  auto mapY = [&](int32_t y) { return (scaled ? MulDiv(y, height, dibHeight) : y) + top; };
  // Pixels are compared as colours, so that the colour to skip (a COLORREF) and the DIB's byte order agree.
  auto at = [&](int32_t x, int32_t y) -> uint32_t& { return pixels[size_t(y) * size_t(dibWidth) + size_t(x)]; };
  // Swaps red and blue: a COLORREF of 0x0000FF, red, becomes the DIB pixel 0xFF0000.
  const uint32_t skipPixel = (skip & 0xFFu) << 16 | (skip & 0xFF00u) | (skip >> 16 & 0xFFu);
  const COLORREF savedBackground = GetBkColor(dc);
  for (int32_t y = 0; y < dibHeight; ++y) {
    for (int32_t x = 0; x < dibWidth; ++x) {
      const uint32_t run = at(x, y) & 0xFFFFFFu;
      if (run == skipPixel)
        continue;
      // Greedy growth: first right along the row, then down while the whole run repeats in the
      // next row. Rows A A B and A A C give a 2 by 2 rectangle of A, then one pixel each of B and
      // C.
      int32_t x2 = x;
      while (x2 + 1 < dibWidth && (at(x2 + 1, y) & 0xFFFFFFu) == run)
        ++x2;
      int32_t y2 = y;
      for (bool same = true; same && y2 + 1 < dibHeight;) {
        for (int32_t k = x; k <= x2 && same; ++k)
          same = (at(k, y2 + 1) & 0xFFFFFFu) == run;
        if (same)
          ++y2;
      }
      // Marks the rectangle as taken, so that the scan passes over it both in the rest of this row
      // and in the rows below.
      for (int32_t row = y; row <= y2; ++row)
        for (int32_t k = x; k <= x2; ++k)
          at(k, row) = skipPixel;
      // RECT excludes its right and bottom edges, hence the + 1 on both.
      const RECT target{mapX(x), mapY(y), mapX(x2 + 1), mapY(y2 + 1)};
      // An opaque ExtTextOutW without text fills its rectangle with the background colour, so no
      // brush is needed per colour.
      SetBkColor(dc, dibPixelToColor(run));
      ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &target, nullptr, 0, nullptr);
    }
  }
  SetBkColor(dc, savedBackground);
}

// TrueType text.

void KvGiGDIGeometry::setupTextGlyphs(const KvGeVector3d& direction, const KvGeVector3d& up) {
  if (!chooseGlyphMode(direction, up))
    return;
  // There is one place to save to, so text brackets must not nest. The save comes before the
  // setters below, which change both values.
  m_savedPenWidth = m_penWidth;
  m_savedFillMode = m_fillMode;
  setFill(true);
  setPenWidthIfLineweights(0);
  // Selected now because ttfPolyDrawProc calls GDI without selecting anything itself.
  applyPenAndBrush();
  // With the nonzero rule, overlapping contours of a glyph stay filled, while inner contours
  // running the other way remain holes.
  if (m_dc)
    SetPolyFillMode(m_dc, WINDING);
}

void KvGiGDIGeometry::ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                                      const int32_t* faceList, const uint8_t*, const KvGiFaceData*) {
  if (m_glyphMode > 0 || !m_dc)
    return;
  m_pointBuffer.clear();
  std::vector<INT> counts;
  counts.reserve(kGlyphContours);
  for (uint32_t i = 0; i < faceListSize;) {
    const int32_t count = std::abs(faceList[i++]);
    int32_t taken = 0;
    // `taken` counts the points really added, so counts and buffer agree even if the list ends
    // early: a contour claiming 5 with 3 indices left is stored as 3.
    for (; taken < count && i < faceListSize; ++taken, ++i) {
      const int32_t index = faceList[i];
      // A bad index repeats the last point, or the origin if there is none, which keeps the
      // contour's count right.
      if (index >= 0 && uint32_t(index) < vertexCount)
        m_pointBuffer.push_back(pixel(vertices[index]));
      else
        m_pointBuffer.push_back(m_pointBuffer.empty() ? POINT{0, 0} : m_pointBuffer.back());
    }
    if (taken > 0)
      counts.push_back(taken);
  }
  if (counts.empty())
    return;
  const int32_t parts = int32_t(counts.size());
  // A negative alpha and 255 both draw directly; 0 to 254 go through the blend.
  const bool translucent = m_transparencyAlpha >= 0 && m_transparencyAlpha < 255;
  const RECT clip{deviceRect().left, deviceRect().top, deviceRect().right, deviceRect().bottom};
  if (m_glyphMode < kFilledGlyphBelow) {
    if (translucent)
      alphaBlendItem(m_dc, clip, uint8_t(m_transparencyAlpha),
                     AlphaBlendPolyPolygon(m_pointBuffer.data(), counts.data(), parts, drawColor()));
    else
      PolyPolygon(m_dc, m_pointBuffer.data(), counts.data(), parts);
  } else {
    // PolyPolyline takes its counts as DWORD where PolyPolygon takes INT, hence the copy.
    std::vector<DWORD> sizes(counts.begin(), counts.end());
    if (translucent)
      alphaBlendItem(m_dc, clip, uint8_t(m_transparencyAlpha),
                     AlphaBlendPolyPolyline(m_pointBuffer.data(), counts.data(), parts, drawColor()));
    else
      PolyPolyline(m_dc, m_pointBuffer.data(), sizes.data(), DWORD(parts));
  }
}

void KvGiGDIGeometry::ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction,
                                  const KvGeVector3d& upVector, const wchar_t* message, uint32_t length,
                                  const double* advances, const KvGiTextStyle& style, double width, double height) {
  drawTrueTypeText(position, direction, upVector, message, length, advances, style, width, height);
}

void KvGiGDIGeometry::endText() {
  if (m_glyphMode <= 0) {
    // Back to the odd rule, on which later shell faces with holes rely when they go through
    // PolyPolygon.
    if (m_dc)
      SetPolyFillMode(m_dc, ALTERNATE);
    setFill(m_savedFillMode);
    setPenWidthIfLineweights(m_savedPenWidth);
  }
  KvGiBaseGeometry::endText();
}
