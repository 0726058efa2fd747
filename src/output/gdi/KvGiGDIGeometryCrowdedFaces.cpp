// The GDI geometry's fills of faces whose loops cross each other so often that their edges crowd the rows (a hatch
// loop that wanders at random crosses itself about as often as the square of its edges). GDI's polygon fill sorts
// each row's edges by insertion, so such a face costs it the square of its edges; these faces are filled by the odd
// rule through a mask made by the software scan line instead, and outlined with the selected pen, as one PolyPolygon
// in ALTERNATE mode would draw them.
#include <algorithm>
#include <vector>

#include "output/gdi/KvGiGDIGeometry.h"
#include "pixels/gdi/AlphaBlendItems.h"
#include "pixels/gdi/GdiMaskFill.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/simplifier/KvGiLoopCrossings.h"

namespace {

// Faces of at most this many edges are left to GDI whatever their crossings, as the simplifier leaves them to the
// tessellator.
constexpr size_t kLeastCrowdedEdges = 256;

size_t pointCount(std::span<const INT> counts) {
  size_t total = 0;
  for (const INT count : counts)
    total += size_t(std::max(count, 0));
  return total;
}

}  // namespace

bool KvGiGDIGeometry::crossesTooOften(const POINT* points, std::span<const INT> counts) {
  const size_t edges = pointCount(counts);
  if (edges <= kLeastCrowdedEdges)
    return false;
  std::vector<KvGePoint2d> corners;
  corners.reserve(edges);
  for (size_t i = 0; i < edges; ++i)
    corners.emplace_back(double(points[i].x), double(points[i].y));
  std::vector<uint32_t> sizes;
  sizes.reserve(counts.size());
  for (const INT count : counts)
    sizes.push_back(uint32_t(std::max(count, 0)));
  return kvgiCountLoopCrossings(corners, sizes, edges).crossings >= edges;
}

bool KvGiGDIGeometry::drawThroughMask(const POINT* points, std::span<const INT> counts) {
  static_assert(sizeof(KvddPoint) == sizeof(POINT));
  const std::span<const KvddPoint> pixels(reinterpret_cast<const KvddPoint*>(points), pointCount(counts));
  return m_dc && gdiPolyPolygonThroughMask(m_dc, pixels, counts, KvddFillRule::kEvenOdd);
}

bool KvGiGDIGeometry::fillCrowdedFace(const POINT* points, std::span<const INT> counts) {
  if (!m_dc || !crossesTooOften(points, counts))
    return false;
  applyPenAndBrush();
  bool drawn = false;
  const auto draw = [&] { drawn = drawThroughMask(points, counts); };
  // Faces of shells are outlined only by thin plain pens, as drawPolygon and the PolyPolygon of faces with holes do.
  if (m_penWidth < 2 && !isHighlighted())
    draw();
  else
    fillWithoutOutline(draw);
  return drawn;
}

void KvGiGDIGeometry::blendCrowdedFace(const POINT* points, std::span<const INT> counts, bool outlined) {
  if (!m_dc)
    return;
  const RECT clip{0, 0, m_gdiDevice ? m_gdiDevice->width() : 0, m_gdiDevice ? m_gdiDevice->height() : 0};
  const AlphaBlendCrowdedPolyPolygon item(points, counts.data(), int32_t(counts.size()), m_outputColor, outlined);
  alphaBlendItem(m_dc, clip, uint8_t(m_transparencyAlpha), item);
}
