// Hidden-line removal by clipping every kept segment against the triangles that cover it, found through a uniform
// grid over the triangles' projected boxes.
#include "kvbase/gi/vectorizer/KvGiHLRemover.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of the triangle o, a, (x, y), seen along z. It is positive when the three
// run counter-clockwise: (0, 0), (1, 0), (0, 1) gives 1. The sign tells on which side of the line
// from o to a the point lies.
double cross2(const KvGePoint3d& o, const KvGePoint3d& a, double x, double y) {
  return (a.x - o.x) * (y - o.y) - (a.y - o.y) * (x - o.x);
}

}  // namespace

// Surfaces hide and show their edges: faces become triangles (occluders) and the edges come out as lines.
void KvGiHLRemover::shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                              const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                              const KvGiVertexData* vertexData) {
  // While the remover is off, surfaces go straight on with their faces intact and nothing is
  // stored for flush.
  if (!m_enabled) {
    next().shellProc(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData);
    return;
  }
  if (!vertices || !faceList)
    return;
  const KvGePoint3d* savedVertices = vertexDataList();
  const uint32_t savedCount = vertexDataCount();
  // The qualified name is needed because the parameter vertexData hides the simplifier's function.
  const KvGiVertexData* savedData = KvGiGeometrySimplifier::vertexData();
  setVertexData(vertexCount, vertices, vertexData);
  // Filling is forced for the face pass only, so that the faces come out as occluders. It is
  // released before the wires are generated.
  forceFill(true);
  generateShellFaces(faceListSize, faceList, edgeData, faceData);
  unforceFill();
  generateShellWires(faceListSize, faceList, edgeData, faceData);
  // The vertex data points into the caller's arrays, so the previous data is put back before
  // returning.
  setVertexData(savedCount, savedVertices, savedData);
}

void KvGiHLRemover::meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                             const KvGiFaceData* faceData, const KvGiVertexData* vertexData) {
  if (!m_enabled) {
    next().meshProc(rows, columns, vertices, edgeData, faceData, vertexData);
    return;
  }
  // Fewer than two rows or columns enclose no face.
  if (rows < 2 || columns < 2 || !vertices)
    return;
  const KvGePoint3d* savedVertices = vertexDataList();
  const uint32_t savedCount = vertexDataCount();
  const KvGiVertexData* savedData = KvGiGeometrySimplifier::vertexData();
  setVertexData(rows * columns, vertices, vertexData);
  forceFill(true);
  generateMeshFaces(rows, columns, faceData);
  unforceFill();
  generateMeshWires(rows, columns, edgeData, faceData);
  setVertexData(savedCount, savedVertices, savedData);
}

// Returns the index in m_traits that a segment stores in place of a full copy. Only the last entry
// is compared, so a run of equal traits shares one entry, while traits changing from A to B and
// back to A make three.
uint32_t KvGiHLRemover::currentTraits() {
  const KvGiConveyorContext* context = drawContext();
  if (!context) {
    // Without a context a default entry is made, so that index 0 is valid when flush looks it up.
    if (m_traits.empty())
      m_traits.emplace_back();
    return 0;
  }
  const KvGiSubEntityTraitsData& traits = context->effectiveTraits();
  if (!m_traits.empty()) {
    const KvGiSubEntityTraitsData& last = m_traits.back();
    if (last.trueColor() == traits.trueColor() && last.layer() == traits.layer() &&
        last.lineType() == traits.lineType() && last.lineWeight() == traits.lineWeight() &&
        last.selectionMarker() == traits.selectionMarker() && last.transparency() == traits.transparency())
      return uint32_t(m_traits.size() - 1);
  }
  m_traits.push_back(traits);
  return uint32_t(m_traits.size() - 1);
}

void KvGiHLRemover::polylineOut(uint32_t pointCount, const KvGePoint3d* points) {
  if (!pointCount || !points)
    return;
  const uint32_t traits = currentTraits();
  // A single point is kept as a segment of zero length, which flush turns back into one point.
  if (pointCount == 1) {
    m_segments.push_back({points[0], points[0], m_baseMarker, traits});
    return;
  }
  for (uint32_t i = 0; i + 1 < pointCount; ++i)
    m_segments.push_back({points[i], points[i + 1], m_baseMarker, traits});
}

void KvGiHLRemover::polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) {
  if (pointCount < 3 || !points)
    return;
  // A filled polygon hides and shows its outline; an unfilled one is only its outline.
  if (fillMode()) {
    if (pointCount == 3) {
      addTriangle(points[0], points[1], points[2]);
    } else {
      KvGiGeometrySimplifier::polygonOut(pointCount, points, normal);
    }
  }
  // Repeating the first point makes the closing edge a segment of its own: 4 corners become 5
  // points and 4 segments.
  std::vector<KvGePoint3d> closed(points, points + pointCount);
  closed.push_back(points[0]);
  polylineOut(uint32_t(closed.size()), closed.data());
}

void KvGiHLRemover::triangleOut(const int32_t* vertexIndices, const KvGeVector3d*) {
  const KvGePoint3d* vertices = vertexDataList();
  if (!vertexIndices || !vertices)
    return;
  for (int i = 0; i < 3; ++i)
    if (vertexIndices[i] < 0 || uint32_t(vertexIndices[i]) >= vertexDataCount())
      return;
  addTriangle(vertices[vertexIndices[0]], vertices[vertexIndices[1]], vertices[vertexIndices[2]]);
}

void KvGiHLRemover::addTriangle(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) {
  Triangle t{{a, b, c},
             std::min({a.x, b.x, c.x}),
             std::min({a.y, b.y, c.y}),
             std::max({a.x, b.x, c.x}),
             std::max({a.y, b.y, c.y})};
  // Triangles seen edge-on hide nothing.
  if (std::fabs(cross2(a, b, c.x, c.y)) <= 1e-300)
    return;
  m_triangles.push_back(t);
}

// The parameters of the segment that no candidate triangle covers from in front.
void KvGiHLRemover::visibleParts(const Segment& s, const std::vector<uint32_t>& candidates,
                                 std::vector<std::pair<double, double>>& visible) const {
  std::vector<std::pair<double, double>> hidden;
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, dz = s.b.z - s.a.z;
  const double scale = std::max({std::fabs(s.a.z), std::fabs(s.b.z), 1.0});
  for (uint32_t index : candidates) {
    const Triangle& t = m_triangles[index];
    if (std::max(s.a.x, s.b.x) < t.minX || std::min(s.a.x, s.b.x) > t.maxX || std::max(s.a.y, s.b.y) < t.minY ||
        std::min(s.a.y, s.b.y) > t.maxY)
      continue;
    // The part of the segment over the triangle: inside all three edges (the triangle taken counter-clockwise).
    const double orientation = cross2(t.p[0], t.p[1], t.p[2].x, t.p[2].y) > 0 ? 1.0 : -1.0;
    // The interval from lo to hi is narrowed edge by edge. With f0 = -1 and f1 = 3 the segment
    // enters at -1 / (-1 - 3) = 0.25. If both ends are outside one edge, hi = -1 empties the
    // interval and ends the loop.
    double lo = 0.0, hi = 1.0;
    for (int e = 0; e < 3 && lo < hi; ++e) {
      const KvGePoint3d& p = t.p[e];
      const KvGePoint3d& q = t.p[(e + 1) % 3];
      const double f0 = orientation * cross2(p, q, s.a.x, s.a.y);
      const double f1 = orientation * cross2(p, q, s.b.x, s.b.y);
      if (f0 < 0 && f1 < 0)
        hi = -1.0;
      else if (f0 < 0)
        lo = std::max(lo, f0 / (f0 - f1));
      else if (f1 < 0)
        hi = std::min(hi, f0 / (f0 - f1));
    }
    if (!(hi - lo > 1e-12))
      continue;
    // Depth of the triangle's plane over a point: z = z0 + gx (x - x0) + gy (y - y0).
    const KvGeVector3d n = (t.p[1] - t.p[0]).crossProduct(t.p[2] - t.p[0]);
    if (std::fabs(n.z) < 1e-300)
      continue;
    auto behind = [&](double u) {
      const double x = s.a.x + dx * u, y = s.a.y + dy * u, z = s.a.z + dz * u;
      const double plane = t.p[0].z - (n.x * (x - t.p[0].x) + n.y * (y - t.p[0].y)) / n.z;
      return plane - z;  // positive: the surface is nearer than the line
    };
    // An edge lies in the plane of its own face, where the depth difference is zero up to
    // rounding. The tolerance, which grows with the size of the z values, keeps such edges from
    // being hidden by their own surface.
    const double tolerance = 1e-9 * scale;
    const double b0 = behind(lo) - tolerance, b1 = behind(hi) - tolerance;
    if (b0 <= 0 && b1 <= 0)
      continue;
    // If the signs differ, the segment pierces the plane and only the part behind it is hidden.
    // With lo = 0.2, hi = 0.8, b0 = -1 and b1 = 2 the crossing is at 0.2 + 0.6 / 3 = 0.4, which
    // hides 0.4 to 0.8. A zero-length segment has equal values at both ends and never needs this
    // division.
    double h0 = lo, h1 = hi;
    if (b0 <= 0)
      h0 = lo + (hi - lo) * (b0 / (b0 - b1));
    else if (b1 <= 0)
      h1 = lo + (hi - lo) * (b0 / (b0 - b1));
    hidden.emplace_back(h0, h1);
  }
  // Sorted by start, overlapping intervals merge in one sweep. Hidden parts 0.1 to 0.5 and 0.3 to
  // 0.7 leave 0 to 0.1 and 0.7 to 1 visible.
  std::sort(hidden.begin(), hidden.end());
  double at = 0.0;
  for (const auto& [h0, h1] : hidden) {
    if (h0 > at + 1e-12)
      visible.emplace_back(at, h0);
    at = std::max(at, h1);
  }
  if (at < 1.0 - 1e-12 || (hidden.empty() && at == 0.0))
    visible.emplace_back(at, 1.0);
}

void KvGiHLRemover::flush() {
  // A grid of about as many cells as triangles over the triangles' bounding box.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Triangle& t : m_triangles) {
    minX = std::min(minX, t.minX), minY = std::min(minY, t.minY);
    maxX = std::max(maxX, t.maxX), maxY = std::max(maxY, t.maxY);
  }
  // The count is per side: 100 triangles give a grid of 10 by 10, and the cap of 256 limits the
  // memory for large models.
  const int cells = m_triangles.empty() ? 1 : std::clamp(int(std::sqrt(double(m_triangles.size()))), 1, 256);
  const double cellW = std::max((maxX - minX) / cells, 1e-300), cellH = std::max((maxY - minY) / cells, 1e-300);
  std::vector<std::vector<uint32_t>> grid(size_t(cells) * cells);
  // The clamp puts a value on the far border into the last cell (10 of 10 becomes 9) and pulls in
  // segments that reach beyond the grid.
  auto cellOf = [&](double v, double origin, double size) {
    return std::clamp(int((v - origin) / size), 0, cells - 1);
  };
  for (uint32_t i = 0; i < m_triangles.size(); ++i) {
    const Triangle& t = m_triangles[i];
    for (int cy = cellOf(t.minY, minY, cellH); cy <= cellOf(t.maxY, minY, cellH); ++cy)
      for (int cx = cellOf(t.minX, minX, cellW); cx <= cellOf(t.maxX, minX, cellW); ++cx)
        grid[size_t(cy) * cells + cx].push_back(i);
  }
  // No segment has this index, so the first visible one always reports its traits.
  uint32_t lastTraits = UINT32_MAX;
  std::vector<uint32_t> candidates;
  std::vector<std::pair<double, double>> visible;
  for (const Segment& s : m_segments) {
    candidates.clear();
    if (!m_triangles.empty() && std::max(s.a.x, s.b.x) >= minX && std::min(s.a.x, s.b.x) <= maxX &&
        std::max(s.a.y, s.b.y) >= minY && std::min(s.a.y, s.b.y) <= maxY) {
      const int x0 = cellOf(std::min(s.a.x, s.b.x), minX, cellW), x1 = cellOf(std::max(s.a.x, s.b.x), minX, cellW);
      const int y0 = cellOf(std::min(s.a.y, s.b.y), minY, cellH), y1 = cellOf(std::max(s.a.y, s.b.y), minY, cellH);
      for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx)
          for (uint32_t index : grid[size_t(cy) * cells + cx])
            candidates.push_back(index);
      // A triangle is listed in every cell its box touches, so a segment across several cells can
      // meet it more than once.
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    visible.clear();
    visibleParts(s, candidates, visible);
    if (visible.empty())
      continue;
    // Traits are announced just before the first visible piece that uses them. Those whose
    // segments are all hidden never reach the sink.
    if (s.traits != lastTraits && m_sink) {
      m_sink(m_traits[s.traits]);
      lastTraits = s.traits;
    }
    for (const auto& [t0, t1] : visible) {
      const KvGePoint3d piece[2] = {s.a + (s.b - s.a) * t0, s.a + (s.b - s.a) * t1};
      next().polylineProc(s.a.isEqualTo(s.b) ? 1 : 2, piece, nullptr, nullptr, s.marker);
    }
  }
  // The segments hold indices into m_traits, so these lists are emptied together. Triangles hide
  // only lines gathered for the same flush.
  m_segments.clear();
  m_triangles.clear();
  m_traits.clear();
}
