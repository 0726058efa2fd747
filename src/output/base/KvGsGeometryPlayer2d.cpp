// The default behaviours of the 2D player: trait calls forwarded to the geometry, floating points rounded to pixels,
// and the outputs that need the device context (shaded triangles, Windows-font text, owner-drawn objects).
#include "output/base/KvGsGeometryPlayer2d.h"

#include <windows.h>

#include <cmath>
#include <vector>

#include "pixels/gdi/GdiTextOut.h"
#include "pixels/gdi/OwnerDrawOutput.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiOutputQueries.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

// Callers must rule out a count below one first, since a negative count cast to size_t would ask
// for an enormous vector.
std::vector<KvddPoint> rounded(int32_t count, const KvddPointD* points) {
  std::vector<KvddPoint> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    out[i] = {kvddRound(points[i].x), kvddRound(points[i].y)};
  return out;
}

// The geometry's translucent alpha when it draws translucently now, else -1.
int32_t compositeAlpha(const KvGiBaseGeometry& geometry) {
  // Highlighting and dragging take precedence over translucency, so in either state the callers go
  // down their plain drawing path.
  if (geometry.isHighlighted() || geometry.isDragging())
    return -1;
  const int32_t alpha = geometry.transparencyAlpha();
  // The unsigned cast lets one comparison reject both ends: -1 becomes a huge value and fails, 255
  // fails as fully opaque, while 0 to 254 are returned as they are.
  return uint32_t(alpha) < 255u ? alpha : -1;
}

RECT toRect(const KvddRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

KvGsGeometryPlayer2d::~KvGsGeometryPlayer2d() = default;

// The player keeps no trait state of its own; these queries and setters read and write the
// geometry each time, so the two cannot drift apart.
bool KvGsGeometryPlayer2d::isDrawDragging() const { return geometry()->isDragging(); }
bool KvGsGeometryPlayer2d::isRtdisplay() const { return geometry()->isRealtimeDisplay(); }
bool KvGsGeometryPlayer2d::isFastDraw() const { return geometry()->isFastDraw(); }
bool KvGsGeometryPlayer2d::isHighlighted() const { return geometry()->isHighlighted(); }
void KvGsGeometryPlayer2d::setFill(bool on) { geometry()->setFill(on); }
void KvGsGeometryPlayer2d::setLineWeight(KvGiLineWeight lineWeight) { geometry()->setLineWeight(lineWeight); }
void KvGsGeometryPlayer2d::setColor(const KvCmEntityColor& color) { geometry()->setEntityColor(color); }
void KvGsGeometryPlayer2d::setTransparency(const KvCmTransparency& transparency) {
  geometry()->setTransparency(transparency);
}
void KvGsGeometryPlayer2d::setPlotStyle(const KvPsPlotStyleData& plotStyle) { geometry()->setPlotStyle(plotStyle); }
void KvGsGeometryPlayer2d::applySelectionStyle(const KvGiSelectionStyle& style) {
  geometry()->applySelectionStyle(style);
}

// Single points go through the pixel form of drawPoints, so a player that implements only that
// form still receives them.
void KvGsGeometryPlayer2d::drawPoint(const KvddPoint& point) { drawPoints(1, &point); }

// The line becomes an open two-point polyline, so implementing the pixel polyline is enough to
// receive lines too.
void KvGsGeometryPlayer2d::drawLine(const KvddPoint& from, const KvddPoint& to) {
  const KvddPoint points[2] = {from, to};
  drawPolyline(2, points, false);
}

// The rounded copy lives only for the duration of the call, so a pixel twin must not keep the
// pointer it is given. The same holds for the other floating forms below.
void KvGsGeometryPlayer2d::drawPolyline(int32_t count, const KvddPointD* points, bool closed) {
  if (count < 1)
    return;
  const auto pixels = rounded(count, points);
  drawPolyline(count, pixels.data(), closed);
}

void KvGsGeometryPlayer2d::drawPolygon(int32_t count, const KvddPointD* points, bool filled) {
  if (count < 1)
    return;
  const auto pixels = rounded(count, points);
  drawPolygon(count, pixels.data(), filled);
}

void KvGsGeometryPlayer2d::drawPoints(int32_t count, const KvddPointD* points) {
  if (count < 1)
    return;
  const auto pixels = rounded(count, points);
  drawPoints(count, pixels.data());
}

void KvGsGeometryPlayer2d::drawSegments(int32_t segmentCount, const KvddPointD* points) {
  if (segmentCount < 1)
    return;
  // The count here is in segments, two points each: 3 segments round and pass on 6 points.
  const auto pixels = rounded(segmentCount * 2, points);
  drawSegments(segmentCount, pixels.data());
}

// The weight and colour stay set on the geometry afterwards; the earlier traits are not put back.
void KvGsGeometryPlayer2d::drawPolylineWithTraits(int32_t count, const KvddPoint* points,
                                                  const KvCmEntityColor& color, KvGiLineWeight lineWeight) {
  geometry()->setLineWeight(lineWeight);
  geometry()->setEntityColor(color);
  drawPolyline(count, points, false);
}

bool KvGsGeometryPlayer2d::drawsTrueTypeText() const { return true; }

// Glyph outlines are filled like any other polygon set unless a player overrides this, as the
// slide player does to write them as outlines.
void KvGsGeometryPlayer2d::fillTextPolygons(const KvddPoint* points, const int32_t* counts, int32_t partCount) {
  fillPolyPolygon(points, counts, partCount);
}

void KvGsGeometryPlayer2d::gradientFill(const _TRIVERTEX* vertices, uint32_t vertexCount,
                                        const _GRADIENT_TRIANGLE* triangles, uint32_t triangleCount) {
  HDC target = reinterpret_cast<HDC>(dc());
  const int32_t alpha = compositeAlpha(*geometry());
  if (alpha >= 0) {
    // The triangles are wrapped in an item that the blending helper draws within the device
    // rectangle at the given alpha.
    const AlphaBlendGradientFill item(vertices, vertexCount, triangles, triangleCount);
    alphaBlendItem(target, toRect(geometry()->deviceRect()), uint8_t(alpha), item);
    return;
  }
  // GradientFill takes non-const pointers, hence the casts.
  GradientFill(target, const_cast<TRIVERTEX*>(vertices), vertexCount, const_cast<GRADIENT_TRIANGLE*>(triangles),
               triangleCount, GRADIENT_FILL_TRIANGLE);
}

void KvGsGeometryPlayer2d::drawText(int32_t x, int32_t y, const KvGsTextFrame* frame, const wchar_t* characters,
                                    uint32_t length, const int* advances, tagLOGFONTW& font) {
  HDC target = reinterpret_cast<HDC>(dc());
  const int32_t alpha = compositeAlpha(*geometry());
  if (alpha >= 0) {
    // The item gets no highlight or drag flag, because compositeAlpha has already ruled out both
    // states on this path.
    const AlphaBlendDrawText item(x, y, characters, length, advances, &font, drawColor(), backgroundColor(), frame);
    alphaBlendItem(target, toRect(geometry()->deviceRect()), uint8_t(alpha), item);
    return;
  }
  gdiTextOut(target, x, y, frame, characters, length, advances, font, drawColor(), backgroundColor(),
             geometry()->isHighlighted(), isDrawDragging());
}

void KvGsGeometryPlayer2d::drawOwnerDraw(const KvGiSelfGdiDrawable* drawable, const KvGePoint3d& origin,
                                         const KvGeVector3d& u, const KvGeVector3d& v, bool axisAlignedOnly) {
  KvGiBaseGeometry* owner = geometry();
  KvGsViewImpl* view = owner->view();
  if (isFastDraw() || !owner->inViewPass() || !view)
    return;
  // Screen-only and plot-only objects: these windows are screens, so only the plot-only setting hides them here.
  constexpr int16_t kPlotOnly = 2;
  constexpr int16_t kNone = 3;
  const int16_t display = kvgiOutputHostSettings().ownerDrawDisplay;
  if (display == kNone || display == kPlotOnly)
    return;
  HDC target = reinterpret_cast<HDC>(dc());
  if (!target)
    return;
  // The origin is transformed as a point and so takes the view's translation; u and v are
  // transformed as vectors and keep only direction and length.
  const KvGeMatrix3d toDevice = view->worldToDeviceMatrix();
  KvGePoint3d deviceOrigin = origin;
  deviceOrigin.transformBy(toDevice);
  KvGeVector3d du = u;
  du.transformBy(toDevice);
  KvGeVector3d dv = v;
  dv.transformBy(toDevice);
  // Both tests run before the depth is dropped, so a side that leans out of the screen plane
  // counts as neither straight nor turned.
  const bool straight = du.isParallelTo(KvGeVector3d::kXAxis) && dv.isParallelTo(KvGeVector3d::kYAxis);
  const bool turned = du.isParallelTo(KvGeVector3d::kYAxis) && dv.isParallelTo(KvGeVector3d::kXAxis);
  if (axisAlignedOnly && !straight && !turned)
    return;
  // From here only the extent within the pixel plane matters.
  du.z = 0.0;
  dv.z = 0.0;
  // After the swap du is the horizontal side, so its length is the width: sides (0, 40) and (30,
  // 0) give a width of 30 and a height of 40.
  if (turned)
    std::swap(du, dv);
  // Only the side lengths are used, so an oblique object that is let through is still drawn in an
  // upright rectangle.
  const double lengthU = std::hypot(du.x, du.y);
  const double lengthV = std::hypot(dv.x, dv.y);
  if (lengthU <= 1e-10 || lengthV <= 1e-10)
    return;
  const int32_t width = kvddRound(lengthU);
  const int32_t height = kvddRound(lengthV);
  // The far corner lies opposite the origin, and the minimum of the two gives the top left
  // whichever way the sides point. Origin (100, 200) with sides (30, 0) and (0, -40) has its far
  // corner at (130, 160), so left is 100 and top is 160.
  const double farX = deviceOrigin.x + du.x + dv.x;
  const double farY = deviceOrigin.y + du.y + dv.y;
  const int32_t left = kvddRound(std::min(deviceOrigin.x, farX));
  const int32_t top = kvddRound(std::min(deviceOrigin.y, farY));
  const KvGsDCRect screen = view->screenRect();
  // This constructor takes both x bounds before both y bounds, unlike the RECT below.
  const KvGsDCRect image(left, left + width, top, top + height);
  if (!image.intersects(screen))
    return;
  // The clip is the whole view and not the object's rectangle, so an object partly outside the
  // view is cut at the view's edge.
  const RECT clip{screen.m_min.x, screen.m_min.y, screen.m_max.x, screen.m_max.y};
  const int32_t alpha = compositeAlpha(*owner);
  if (alpha >= 0)
    drawOwnerDrawTranslucent(target, clip, view, drawable, left, top, width, height, uint8_t(alpha));
  else
    drawOwnerDrawOpaque(target, clip, view, drawable, left, top, width, height);
}
