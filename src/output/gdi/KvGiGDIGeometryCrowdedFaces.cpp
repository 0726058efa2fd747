// The GDI geometry's fills of faces whose loops cross each other so often that their edges crowd the rows (a hatch
// loop that wanders at random crosses itself about as often as the square of its edges). GDI's polygon fill sorts
// each row's edges by insertion, so such a face costs it the square of its edges; these faces are filled by the odd
// rule through a mask made by the software scan line instead, and outlined with the selected pen, as one PolyPolygon
// in ALTERNATE mode would draw them.
#include <algorithm>
#include <vector>

#include "output/gdi/KvGiGDIGeometry.h"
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

bool KvGiGDIGeometry::fillCrowdedFace(const POINT* points, std::span<const INT> counts) {
  if (!m_dc || !crossesTooOften(points, counts))
    return false;
  applyPenAndBrush();
  // Faces of shells are outlined only by thin plain pens, as drawPolygon and the PolyPolygon of faces with holes do.
  return fillCrowdedLoops(points, counts, m_penWidth < 2 && !isHighlighted());
}

bool KvGiGDIGeometry::fillCrowdedLoops(const POINT* points, std::span<const INT> counts, bool outlined) {
  // A metafile keeps the polygon, to be played at any scale.
  if (!m_dc || m_drawEverySize)
    return false;
  // GDI fills nothing of a set with a part of fewer than two points; it is left to GDI to refuse.
  for (const INT count : counts)
    if (count < 2)
      return false;
  const size_t total = pointCount(counts);
  const HGDIOBJ pen = GetCurrentObject(m_dc, OBJ_PEN);
  const bool drawsOutline = outlined && pen != GetStockObject(NULL_PEN);
  // GDI takes the outline of a geometric pen out of the inside before it paints either; in exclusive-or mode that
  // shows, so such fills stay with GDI.
  if (drawsOutline && m_rop2 == Rop2::kXorPen && GetObjectType(pen) == OBJ_EXTPEN)
    return false;
  if (GetCurrentObject(m_dc, OBJ_BRUSH) != GetStockObject(NULL_BRUSH)) {
    static_assert(sizeof(KvddPoint) == sizeof(POINT));
    const std::span<const KvddPoint> pixels(reinterpret_cast<const KvddPoint*>(points), total);
    const GdiMaskPaint paint = m_rop2 == Rop2::kXorPen ? GdiMaskPaint::kExclusiveOr : GdiMaskPaint::kCopy;
    if (!gdiFillThroughMask(m_dc, pixels, counts, KvddFillRule::kEvenOdd, paint))
      return false;
  }
  if (!drawsOutline)
    return true;
  // The outline after the inside, each loop closed on its first point: GDI paints a cosmetic pen's outline over the
  // inside, and a geometric pen's beside it, which in copy mode leaves the same pixels.
  std::vector<POINT> closed;
  closed.reserve(total + counts.size());
  std::vector<DWORD> sizes;
  sizes.reserve(counts.size());
  size_t start = 0;
  for (const INT count : counts) {
    closed.insert(closed.end(), points + start, points + start + size_t(count));
    closed.push_back(points[start]);
    sizes.push_back(DWORD(count) + 1);
    start += size_t(count);
  }
  PolyPolyline(m_dc, closed.data(), sizes.data(), DWORD(sizes.size()));
  return true;
}
