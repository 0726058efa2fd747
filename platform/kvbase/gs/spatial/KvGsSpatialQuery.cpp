/*
 * Decides whether a world box lies inside a selection or meets it, the selection being a point,
 * window, fence or polygon given in eye coordinates. The constructor works out the rectangle
 * around the selection points once and keeps it with the transform's rows in m_window. contains
 * and intersects both turn the box into an eye rectangle through eyeRect, then test that against
 * the window or against the selection's own edges.
 */
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"

#include <algorithm>

#include "kvbase/ge/KvGeClipUtils.h"
#include "kvbase/ge/curves/KvGeLinearEnt2d.h"

namespace {

bool pointInRect(const KvGePoint2d& p, const KvGePoint2d& min, const KvGePoint2d& max, double tol) {
  return p.x >= min.x - tol && p.x <= max.x + tol && p.y >= min.y - tol && p.y <= max.y + tol;
}

// Whether the segment meets the rectangle (inside or on its boundary).
bool segmentMeetsRect(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& min, const KvGePoint2d& max,
                      double tol) {
  // Also covers a segment lying wholly inside, which crosses no edge.
  if (pointInRect(a, min, max, tol) || pointInRect(b, min, max, tol))
    return true;
  // The rectangle grown by the tolerance, so that a box of no size (a point) still has edges to cross.
  const KvGePoint2d low{min.x - tol, min.y - tol}, high{max.x + tol, max.y + tol};
  // In order around the rectangle, so that neighbours form its edges and the modulo below closes
  // it.
  const KvGePoint2d corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
  const KvGeLineSeg2d segment(a, b);
  const KvGeTol tolerance(tol, 1e-12);
  for (int i = 0; i < 4; ++i) {
    KvGePoint2d hit;
    if (segment.intersectWith(KvGeLineSeg2d(corners[i], corners[(i + 1) % 4]), hit, tolerance))
      return true;
  }
  return false;
}

}  // namespace

KvGsSpatialQuery::KvGsSpatialQuery(Kind kind, const KvGeMatrix3d& worldToEye, std::vector<KvGePoint2d> points)
    : m_kind(kind), m_worldToEye(worldToEye), m_points(std::move(points)) {
  m_affine = worldToEye(3, 0) == 0.0 && worldToEye(3, 1) == 0.0 && worldToEye(3, 2) == 0.0 && worldToEye(3, 3) == 1.0;
  // Starts inverted so that the first point replaces both: points (2,5) and (7,1) give (2,1) and
  // (7,5).
  m_min = {1e300, 1e300};
  m_max = {-1e300, -1e300};
  for (const KvGePoint2d& p : m_points) {
    m_min = {std::min(m_min.x, p.x), std::min(m_min.y, p.y)};
    m_max = {std::max(m_max.x, p.x), std::max(m_max.y, p.y)};
  }
  // Assigns the whole window, so the bounds and the flag have to be set after it.
  m_window = windowOf(worldToEye);
  m_window.low[0] = m_min.x;
  m_window.low[1] = m_min.y;
  m_window.high[0] = m_max.x;
  m_window.high[1] = m_max.y;
  m_window.holdsBoxes = m_kind == Kind::kWindow;
}

KvSiEyeWindow KvGsSpatialQuery::windowOf(const KvGeMatrix3d& worldToEye) {
  KvSiEyeWindow window;
  // Only the rows for eye x and y are kept. The last row is dropped, so rectOf on this window
  // suits affine transforms only.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c)
      window.row[r][c] = worldToEye(r, c);
  return window;
}

bool KvGsSpatialQuery::eyeWindow(KvSiEyeWindow& window) const {
  // For a fence or polygon the rectangle only rules boxes out and cannot settle the query, so no
  // window is handed over.
  if (!m_affine || (m_kind != Kind::kPoint && m_kind != Kind::kWindow))
    return false;
  window = m_window;
  return true;
}

KvGsSpatialQuery::EyeRect KvGsSpatialQuery::eyeRectOfCorners(const KvGeMatrix3d& worldToEye, const KvGeExtents3d& box) {
  // A copy, because transformBy changes the box in place.
  KvGeExtents3d eye = box;
  eye.transformBy(worldToEye);
  return {{eye.minPoint().x, eye.minPoint().y}, {eye.maxPoint().x, eye.maxPoint().y}};
}

KvGsSpatialQuery::EyeRect KvGsSpatialQuery::eyeRectOfAffine(const KvGeMatrix3d& worldToEye, const KvGeExtents3d& box) {
  const KvSiEyeWindow::Rect rect = windowOf(worldToEye).rectOf(box);
  return {{rect.low[0], rect.low[1]}, {rect.high[0], rect.high[1]}};
}

KvSiEyeWindow::Rect KvGsSpatialQuery::eyeRect(const KvGeExtents3d& box) const {
  if (m_affine)
    return m_window.rectOf(box);
  const EyeRect corners = eyeRectOfCorners(m_worldToEye, box);
  return {{corners.min.x, corners.min.y}, {corners.max.x, corners.max.y}};
}

bool KvGsSpatialQuery::contains(const KvGeExtents3d& box, bool planar, double tolerance) const {
  // A point and a fence enclose no area, so they contain nothing.
  if (!box.isValidExtents() || m_kind == Kind::kPoint || m_kind == Kind::kFence)
    return false;
  const KvSiEyeWindow::Rect rect = eyeRect(box);
  if (m_kind == Kind::kWindow)
    return m_window.holds(rect, tolerance);
  const KvGePoint2d min(rect.low[0], rect.low[1]);
  const KvGePoint2d max(rect.high[0], rect.high[1]);
  // Inside a polygon: every corner inside and no polygon edge entering the rectangle's interior.
  const KvGePoint2d corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const KvGeTol tol(tolerance, 1e-12);
  // Corners alone do not settle a concave polygon: with a U shape they can all lie in the two arms
  // while the notch cuts through the box. The edge loop below finds that.
  for (const KvGePoint2d& corner : corners) {
    if (!KvGeClipUtils::isPointBelongPoly(corner, m_points, tol))
      return false;
  }
  // Shrunk by the tolerance, so that edges running along the rectangle's boundary do not count as entering it.
  const KvGePoint2d innerMin{min.x + tolerance, min.y + tolerance};
  const KvGePoint2d innerMax{max.x - tolerance, max.y - tolerance};
  // Nothing is left to enter when the box is no wider than twice the tolerance: width 1.5 with
  // tolerance 1 gives 1 >= 0.5, and the corners have decided.
  if (innerMin.x >= innerMax.x || innerMin.y >= innerMax.y)
    return true;
  for (size_t i = 0, n = m_points.size(); i < n; ++i) {
    // No tolerance here, as the rectangle has already been shrunk by it.
    if (segmentMeetsRect(m_points[i], m_points[(i + 1) % n], innerMin, innerMax, 0.0))
      return false;
  }
  return true;
}

bool KvGsSpatialQuery::intersects(const KvGeExtents3d& box, bool planar, double tolerance) const {
  if (!box.isValidExtents())
    return false;
  const KvSiEyeWindow::Rect rect = eyeRect(box);
  // The rectangle around the selection points decides most boxes.
  if (!m_window.touches(rect, tolerance))
    return false;
  const KvGePoint2d min(rect.low[0], rect.low[1]);
  const KvGePoint2d max(rect.high[0], rect.high[1]);
  switch (m_kind) {
    // For these kinds the rectangle around the points is the selection itself, so touching it is
    // the answer.
    case Kind::kPoint:
    case Kind::kWindow:
      return true;
    case Kind::kFence:
      // A fence stays open: 3 points make 2 segments, and a single point makes none and meets
      // nothing.
      for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        if (segmentMeetsRect(m_points[i], m_points[i + 1], min, max, tolerance))
          return true;
      }
      return false;
    case Kind::kPolygon: {
      const KvGeTol tol(tolerance, 1e-12);
      const KvGePoint2d corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
      // Finds a box lying wholly inside the polygon, which no edge crosses.
      for (const KvGePoint2d& corner : corners) {
        if (KvGeClipUtils::isPointBelongPoly(corner, m_points, tol))
          return true;
      }
      // Finds the remaining cases, a polygon inside the box or an edge passing through it with no
      // corner inside. The modulo joins the last point to the first.
      for (size_t i = 0, n = m_points.size(); i < n; ++i) {
        if (segmentMeetsRect(m_points[i], m_points[(i + 1) % n], min, max, tolerance))
          return true;
      }
      return false;
    }
  }
  return false;
}
