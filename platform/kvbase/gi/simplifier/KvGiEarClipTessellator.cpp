// Ear clipping in the polygon's plane. Contours are nested by containment (odd depth is a hole), each hole is bridged
// into the contour around it through a mutually visible vertex pair, and the resulting simple loop is clipped ear
// by ear. The plane is spanned by two axes perpendicular to the normal; the dominant normal axis is dropped.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kvbase/gi/simplifier/KvGiTessellator.h"

namespace {

struct P2 {
  double x, y;
};

double cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double signedArea(const std::vector<uint32_t>& loop, const std::vector<P2>& p) {
  double area = 0.0;
  for (size_t i = 0, n = loop.size(); i < n; ++i) {
    const P2& a = p[loop[i]];
    const P2& b = p[loop[(i + 1) % n]];
    area += a.x * b.y - b.x * a.y;
  }
  return area / 2.0;
}

bool pointInLoop(const P2& q, const std::vector<uint32_t>& loop, const std::vector<P2>& p) {
  bool inside = false;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const P2& a = p[loop[i]];
    const P2& b = p[loop[j]];
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// Whether segments ab and cd cross properly (touching at end points does not count).
bool segmentsCross(const P2& a, const P2& b, const P2& c, const P2& d) {
  const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

class EarClipTessellator final : public KvGiTessellator {
 public:
  void begin(const KvGeVector3d* normal) override {
    m_contours.clear();
    m_vertices.clear();
    m_triangles.clear();
    m_normal = normal ? *normal : KvGeVector3d();
  }

  void addContour(std::span<const uint32_t> indices) override {
    m_contours.emplace_back(indices.begin(), indices.end());
  }

  bool tessellate(std::span<const KvGePoint3d> points) override {
    m_vertices.assign(points.begin(), points.end());
    m_triangles.clear();
    for (const auto& contour : m_contours)
      for (uint32_t index : contour)
        if (index >= points.size())
          return false;
    // Points at infinity or not a number span no area: the polygon is degenerate.
    for (const auto& contour : m_contours)
      for (uint32_t index : contour)
        if (!std::isfinite(points[index].x) || !std::isfinite(points[index].y) || !std::isfinite(points[index].z))
          return true;
    project(points);
    std::vector<std::vector<uint32_t>> loops = cleanContours();
    if (loops.empty())
      return true;
    for (const std::vector<uint32_t>& loop : mergeHoles(std::move(loops)))
      clip(loop);
    if (m_flipped)
      for (size_t i = 0; i < m_triangles.size(); i += 3)
        std::swap(m_triangles[i + 1], m_triangles[i + 2]);
    return true;
  }

  std::span<const KvGePoint3d> vertices() const override { return m_vertices; }
  std::span<const uint32_t> triangles() const override { return m_triangles; }

 private:
  // 2D coordinates in the plane, such that counter-clockwise about the normal stays counter-clockwise.
  void project(std::span<const KvGePoint3d> points) {
    KvGeVector3d n = m_normal;
    if (n.isZeroLength())
      n = newellNormal(points);
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    m_2d.resize(points.size());
    int drop = 2;
    if (ax >= ay && ax >= az)
      drop = 0;
    else if (ay >= az)
      drop = 1;
    for (size_t i = 0; i < points.size(); ++i) {
      const KvGePoint3d& q = points[i];
      m_2d[i] = drop == 0 ? P2{q.y, q.z} : drop == 1 ? P2{q.z, q.x} : P2{q.x, q.y};
    }
    m_flipped = (drop == 0 ? n.x : drop == 1 ? n.y : n.z) < 0.0;
  }

  KvGeVector3d newellNormal(std::span<const KvGePoint3d> points) const {
    KvGeVector3d n;
    for (const auto& contour : m_contours)
      for (size_t i = 0; i < contour.size(); ++i) {
        const KvGePoint3d& a = points[contour[i]];
        const KvGePoint3d& b = points[contour[(i + 1) % contour.size()]];
        n += KvGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
      }
    return n.isZeroLength() ? KvGeVector3d::kZAxis : n;
  }

  bool samePoint(uint32_t a, uint32_t b) const {
    return std::fabs(m_2d[a].x - m_2d[b].x) <= 1e-12 * m_scale && std::fabs(m_2d[a].y - m_2d[b].y) <= 1e-12 * m_scale;
  }

  // Drops repeated points and contours without area.
  std::vector<std::vector<uint32_t>> cleanContours() {
    m_scale = 0.0;
    for (const P2& q : m_2d)
      m_scale = std::max({m_scale, std::fabs(q.x), std::fabs(q.y)});
    if (m_scale == 0.0)
      return {};
    std::vector<std::vector<uint32_t>> loops;
    for (const auto& contour : m_contours) {
      std::vector<uint32_t> loop;
      for (uint32_t index : contour)
        if (loop.empty() || !samePoint(loop.back(), index))
          loop.push_back(index);
      while (loop.size() > 1 && samePoint(loop.front(), loop.back()))
        loop.pop_back();
      if (loop.size() >= 3 && std::fabs(signedArea(loop, m_2d)) > 1e-20 * m_scale * m_scale)
        loops.push_back(std::move(loop));
    }
    return loops;
  }

  // Nests the loops by containment, orients outers counter-clockwise and holes clockwise, and bridges each hole
  // into its outer loop.
  std::vector<std::vector<uint32_t>> mergeHoles(std::vector<std::vector<uint32_t>> loops) {
    const size_t count = loops.size();
    std::vector<int> depth(count, 0), parent(count, -1);
    std::vector<double> area(count);
    for (size_t i = 0; i < count; ++i)
      area[i] = std::fabs(signedArea(loops[i], m_2d));
    for (size_t i = 0; i < count; ++i) {
      const P2 probe = interiorProbe(loops[i]);
      for (size_t j = 0; j < count; ++j) {
        if (i == j || area[j] <= area[i] || !pointInLoop(probe, loops[j], m_2d))
          continue;
        ++depth[i];
        if (parent[i] < 0 || area[j] < area[size_t(parent[i])])
          parent[i] = int(j);
      }
    }
    std::vector<std::vector<uint32_t>> outers;
    std::vector<int> outerOf(count, -1);
    for (size_t i = 0; i < count; ++i) {
      if (depth[i] % 2 != 0)
        continue;
      if (signedArea(loops[i], m_2d) < 0)
        std::reverse(loops[i].begin(), loops[i].end());
      outerOf[i] = int(outers.size());
      outers.push_back(loops[i]);
    }
    // Holes from right to left, so that each bridge sees the holes already merged as part of the outer loop.
    std::vector<size_t> holes;
    for (size_t i = 0; i < count; ++i)
      if (depth[i] % 2 != 0 && parent[i] >= 0 && outerOf[size_t(parent[i])] >= 0)
        holes.push_back(i);
    std::sort(holes.begin(), holes.end(), [&](size_t a, size_t b) { return maxX(loops[a]) > maxX(loops[b]); });
    for (size_t hole : holes)
      if (signedArea(loops[hole], m_2d) > 0)
        std::reverse(loops[hole].begin(), loops[hole].end());
    for (size_t k = 0; k < holes.size(); ++k) {
      // The holes not yet merged block bridges as much as the loop they go into.
      std::vector<const std::vector<uint32_t>*> others;
      for (size_t j = k + 1; j < holes.size(); ++j)
        others.push_back(&loops[holes[j]]);
      bridge(outers[size_t(outerOf[size_t(parent[holes[k]])])], loops[holes[k]], others);
    }
    return outers;
  }

  double maxX(const std::vector<uint32_t>& loop) const {
    double x = -std::numeric_limits<double>::infinity();
    for (uint32_t i : loop)
      x = std::max(x, m_2d[i].x);
    return x;
  }

  // A point just inside the loop near its first convex corner, for containment tests.
  P2 interiorProbe(const std::vector<uint32_t>& loop) const {
    const double orientation = signedArea(loop, m_2d) > 0 ? 1.0 : -1.0;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
      const P2& a = m_2d[loop[(i + n - 1) % n]];
      const P2& b = m_2d[loop[i]];
      const P2& c = m_2d[loop[(i + 1) % n]];
      if (cross(a, b, c) * orientation > 0) {
        const P2 centroid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        return {b.x + (centroid.x - b.x) * 1e-3, b.y + (centroid.y - b.y) * 1e-3};
      }
    }
    return m_2d[loop[0]];
  }

  // Joins the hole to the outer loop along a segment from the hole's rightmost vertex to the nearest outer vertex
  // that the segment reaches inside the polygon: crossing no edge, touching no other vertex on the way.
  void bridge(std::vector<uint32_t>& outer, const std::vector<uint32_t>& hole,
              const std::vector<const std::vector<uint32_t>*>& others) {
    size_t h = 0;
    for (size_t i = 1; i < hole.size(); ++i)
      if (m_2d[hole[i]].x > m_2d[hole[h]].x)
        h = i;
    const P2& from = m_2d[hole[h]];
    size_t best = outer.size();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < outer.size(); ++i) {
      const P2& to = m_2d[outer[i]];
      const double distance = (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
      if (distance >= bestDistance || !visible(from, to, outer, hole, others))
        continue;
      best = i;
      bestDistance = distance;
    }
    if (best == outer.size())
      return;
    std::vector<uint32_t> merged(outer.begin(), outer.begin() + long(best) + 1);
    for (size_t k = 0; k <= hole.size(); ++k)
      merged.push_back(hole[(h + k) % hole.size()]);
    merged.insert(merged.end(), outer.begin() + long(best), outer.end());
    outer = std::move(merged);
  }

  bool visible(const P2& from, const P2& to, const std::vector<uint32_t>& outer, const std::vector<uint32_t>& hole,
               const std::vector<const std::vector<uint32_t>*>& others) const {
    const double length2 = (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
    if (length2 <= 0.0)
      return true;
    auto blocks = [&](const std::vector<uint32_t>& loop) {
      for (size_t i = 0, n = loop.size(); i < n; ++i) {
        const P2& a = m_2d[loop[i]];
        if (segmentsCross(from, to, a, m_2d[loop[(i + 1) % n]]))
          return true;
        // A vertex lying on the bridge (other than at its ends) would make it run along or through the polygon.
        const bool atEnd = (a.x == from.x && a.y == from.y) || (a.x == to.x && a.y == to.y);
        if (atEnd)
          continue;
        const double t = ((a.x - from.x) * (to.x - from.x) + (a.y - from.y) * (to.y - from.y)) / length2;
        if (t > 0.0 && t < 1.0 && std::fabs(cross(from, to, a)) <= 1e-12 * length2)
          return true;
      }
      return false;
    };
    if (blocks(outer) || blocks(hole))
      return false;
    for (const auto* other : others)
      if (blocks(*other))
        return false;
    // The bridge must run through the polygon itself, not through a hole or outside.
    const P2 mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    if (!pointInLoop(mid, outer, m_2d) || pointInLoop(mid, hole, m_2d))
      return false;
    for (const auto* other : others)
      if (pointInLoop(mid, *other, m_2d))
        return false;
    return true;
  }

  // Clips ears off a simple counter-clockwise loop (bridged holes appear as doubled edges).
  void clip(std::vector<uint32_t> loop) {
    size_t guard = loop.size() * loop.size() + 16;
    size_t i = 0;
    while (loop.size() > 3 && guard-- > 0) {
      const size_t n = loop.size();
      const size_t prev = (i + n - 1) % n, next = (i + 1) % n;
      if (isEar(loop, prev, i, next)) {
        emit(loop[prev], loop[i], loop[next]);
        loop.erase(loop.begin() + long(i));
        if (i >= loop.size())
          i = 0;
        continue;
      }
      i = (i + 1) % n;
      if (guard % n == 0)
        dropDegenerate(loop);
    }
    if (loop.size() == 3 && cross(m_2d[loop[0]], m_2d[loop[1]], m_2d[loop[2]]) > 0)
      emit(loop[0], loop[1], loop[2]);
  }

  // Removes vertices that sit on a straight or folded-back run, which can never become ears.
  void dropDegenerate(std::vector<uint32_t>& loop) {
    for (size_t i = 0; loop.size() > 3 && i < loop.size();) {
      const size_t n = loop.size();
      const P2& a = m_2d[loop[(i + n - 1) % n]];
      const P2& b = m_2d[loop[i]];
      const P2& c = m_2d[loop[(i + 1) % n]];
      if (std::fabs(cross(a, b, c)) <= 1e-24 * m_scale * m_scale)
        loop.erase(loop.begin() + long(i));
      else
        ++i;
    }
  }

  bool isEar(const std::vector<uint32_t>& loop, size_t prev, size_t i, size_t next) const {
    const P2& a = m_2d[loop[prev]];
    const P2& b = m_2d[loop[i]];
    const P2& c = m_2d[loop[next]];
    if (cross(a, b, c) <= 0)
      return false;
    for (size_t k = 0; k < loop.size(); ++k) {
      if (k == prev || k == i || k == next)
        continue;
      const uint32_t index = loop[k];
      // Copies of the corner vertices (bridge ends, touching contours) do not block the ear.
      if (index == loop[prev] || index == loop[i] || index == loop[next] || samePoint(index, loop[prev]) ||
          samePoint(index, loop[i]) || samePoint(index, loop[next]))
        continue;
      const P2& q = m_2d[index];
      if (cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0)
        return false;
    }
    return true;
  }

  void emit(uint32_t a, uint32_t b, uint32_t c) {
    m_triangles.push_back(a);
    m_triangles.push_back(b);
    m_triangles.push_back(c);
  }

  KvGeVector3d m_normal;
  std::vector<std::vector<uint32_t>> m_contours;
  std::vector<P2> m_2d;
  std::vector<KvGePoint3d> m_vertices;
  std::vector<uint32_t> m_triangles;
  double m_scale = 0.0;
  bool m_flipped = false;
};

}  // namespace

KvGiTessellator::~KvGiTessellator() = default;

std::unique_ptr<KvGiTessellator> KvGiTessellator::createEarClipping() { return std::make_unique<EarClipTessellator>(); }

#ifndef _WIN32
std::unique_ptr<KvGiTessellator> KvGiTessellator::create() { return createEarClipping(); }
#endif
