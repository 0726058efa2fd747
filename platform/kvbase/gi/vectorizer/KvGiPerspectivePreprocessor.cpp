// Perspective preparation: simplification and the near-plane cut.
#include "kvbase/gi/vectorizer/KvGiPerspectivePreprocessor.h"

#include <algorithm>
#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"

// A zero-length view direction leaves the node in parallel mode, where primitives pass through
// unclipped. The direction is stored as a unit vector because front() uses its dot product as a
// true distance. A negative near distance becomes 0, so the cutting plane never lies behind the
// camera.
void KvGiPerspectivePreprocessor::setPerspective(const KvGePoint3d& camera, const KvGeVector3d& viewDirection,
                                                 double nearDistance) {
  m_perspective = !viewDirection.isZeroLength();
  m_camera = camera;
  m_direction = m_perspective ? viewDirection.normal() : KvGeVector3d(0, 0, -1);
  m_near = std::max(nearDistance, 0.0);
}

// Walks the segments and gathers visible stretches in piece, sending each one on as its own
// polyline. Distances 2, -2, 2 give two polylines, first point to midpoint and midpoint to last
// point, with nothing drawn along the plane between them.
void KvGiPerspectivePreprocessor::clippedLineOut(const KvGePoint3d* points, uint32_t count) {
  std::vector<KvGePoint3d> piece;
  auto flush = [&] {
    if (!piece.empty())
      next().polylineProc(uint32_t(piece.size()), piece.data(), nullptr, nullptr, m_baseMarker);
    piece.clear();
  };
  // A lone point has no segment, so the loop below would drop it.
  if (count == 1) {
    if (front(points[0]) > 0)
      next().polylineProc(1, points, nullptr, nullptr, m_baseMarker);
    return;
  }
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const double d0 = front(points[i]), d1 = front(points[i + 1]);
    if (d0 <= 0 && d1 <= 0) {
      flush();
      continue;
    }
    // Past the check above exactly one end can be at or behind the plane, so the divisor is never
    // zero when a crossing is computed. With d0 = 3 and d1 = -1 the crossing lies at 3/4 of the
    // segment.
    const KvGePoint3d a = d0 > 0 ? points[i] : points[i] + (points[i + 1] - points[i]) * (d0 / (d0 - d1));
    const KvGePoint3d b = d1 > 0 ? points[i + 1] : points[i] + (points[i + 1] - points[i]) * (d0 / (d0 - d1));
    if (piece.empty() || d0 <= 0) {
      flush();
      piece.push_back(a);
    }
    piece.push_back(b);
    if (d1 <= 0)
      flush();
  }
  flush();
}

// Cuts the polygon against the single near plane, keeping front corners and adding a point
// wherever an edge changes side. A triangle with distances 1, 1, -1 becomes a quadrilateral. The
// normal stays valid because the cut remains in the polygon's plane.
void KvGiPerspectivePreprocessor::clippedAreaOut(const KvGePoint3d* points, uint32_t count,
                                                 const KvGeVector3d* normal) {
  std::vector<KvGePoint3d> kept;
  for (uint32_t i = 0; i < count; ++i) {
    const KvGePoint3d& a = points[i];
    const KvGePoint3d& b = points[(i + 1) % count];
    const double da = front(a), db = front(b);
    if (da > 0)
      kept.push_back(a);
    if ((da > 0) != (db > 0))
      kept.push_back(a + (b - a) * (da / (da - db)));
  }
  if (kept.size() >= 3)
    next().polygonProc(uint32_t(kept.size()), kept.data(), normal, nullptr);
}

void KvGiPerspectivePreprocessor::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (pointCount && points)
    clippedLineOut(points, pointCount);
}

void KvGiPerspectivePreprocessor::polygonOut(uint32_t pointCount, const KvGePoint3d* points,
                                             const KvGeVector3d* normal) {
  if (!pointCount || !points)
    return;
  // Without fill only the outline is drawn. The first point is repeated to close it, and cutting
  // it as a line adds no edge along the near plane.
  if (!fillMode()) {
    std::vector<KvGePoint3d> closed(points, points + pointCount);
    closed.push_back(points[0]);
    clippedLineOut(closed.data(), uint32_t(closed.size()));
    return;
  }
  clippedAreaOut(points, pointCount, normal);
}

void KvGiPerspectivePreprocessor::triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) {
  const KvGePoint3d* vertices = vertexDataList();
  if (!vertexIndices || !vertices)
    return;
  KvGePoint3d corners[3];
  // One index out of range drops the whole triangle. The negative test must come before the
  // unsigned cast.
  for (int i = 0; i < 3; ++i) {
    if (vertexIndices[i] < 0 || uint32_t(vertexIndices[i]) >= vertexDataCount())
      return;
    corners[i] = vertices[vertexIndices[i]];
  }
  polygonOut(3, corners, normal);
}

// An infinite line keeps the part in front of the near plane: a ray from where it crosses the plane, or the whole
// line when it runs parallel to the plane in front of it.
void KvGiPerspectivePreprocessor::xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) {
  if (!m_perspective) {
    next().xlineProc(first, second);
    return;
  }
  const KvGeVector3d direction = second - first;
  const double along = direction.dotProduct(m_direction);
  // The tolerance scales with the direction's length, so the spacing of the two defining points
  // doesn't matter. Coincident points also land here, which keeps the division below away from
  // zero.
  if (std::fabs(along) <= 1e-12 * direction.length()) {
    if (front(first) > 0)
      next().xlineProc(first, second);
    return;
  }
  const KvGePoint3d crossing = first + direction * (-front(first) / along);
  // The ray must run into the visible side, so a direction pointing towards the camera is
  // reversed.
  const KvGeVector3d forward = along > 0 ? direction : -direction;
  next().rayProc(crossing, crossing + forward);
}

void KvGiPerspectivePreprocessor::rayProc(const KvGePoint3d& base, const KvGePoint3d& through) {
  if (!m_perspective) {
    next().rayProc(base, through);
    return;
  }
  const KvGeVector3d direction = through - base;
  const double along = direction.dotProduct(m_direction);
  const double start = front(base);
  if (start > 0) {
    if (along >= 0) {
      next().rayProc(base, through);
      return;
    }
    // Running towards the camera: the segment up to the near plane.
    const KvGePoint3d segment[2] = {base, base + direction * (-start / along)};
    next().polylineProc(2, segment, nullptr, nullptr, m_baseMarker);
    return;
  }
  if (along <= 0)
    return;
  // Here start is at most 0 and along is positive, so the crossing lies at or beyond the base:
  // start -6 and along 2 give 3 direction lengths.
  const KvGePoint3d crossing = base + direction * (-start / along);
  next().rayProc(crossing, crossing + direction);
}

void KvGiPerspectivePreprocessor::rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u,
                                                  const KvGeVector3d& v, const KvGiRasterImage* image,
                                                  const KvGePoint2d* boundary, uint32_t boundaryCount, bool transparent,
                                                  double brightness, double contrast, double fade) {
  if (m_perspective && image) {
    const KvGeVector3d width = u * double(image->pixelWidth());
    const KvGeVector3d height = v * double(image->pixelHeight());
    // Distance to the plane varies linearly across the image, so four corners in front prove that
    // the whole image is. The full pixel rectangle is tested, regardless of the boundary.
    for (const KvGePoint3d& corner : {origin, origin + width, origin + height, origin + width + height})
      if (front(corner) <= 0)
        return;
  }
  next().rasterImageProc(origin, u, v, image, boundary, boundaryCount, transparent, brightness, contrast, fade);
}
