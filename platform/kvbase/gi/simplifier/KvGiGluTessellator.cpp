// The tessellator of Windows: the GLU tessellator of glu32, fed with double coordinates. An edge-flag callback
// makes it answer independent triangles only (no fans or strips); points it creates where contours cross are
// appended to the result's vertices. It needs no GL context. A polygon of many edges is tessellated a cell at a
// time (KvGiContourCells.h), because GLU's cost grows with the square of a face's edges.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>

#include "kvbase/gi/simplifier/KvGiContourCells.h"
#include "kvbase/gi/simplifier/KvGiTessellator.h"

namespace {

// Polygons of more edges than this are cut into cells of at most this many edges.
constexpr size_t kMaxCellEdges = 256;

class GluTessellator final : public KvGiTessellator {
 public:
  GluTessellator() : m_tess(gluNewTess()) {
    if (!m_tess)
      return;
    gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(CALLBACK*)()>(&onBegin));
    gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(CALLBACK*)()>(&onVertex));
    gluTessCallback(m_tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(CALLBACK*)()>(&onEdgeFlag));
    gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(CALLBACK*)()>(&onCombine));
    gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<void(CALLBACK*)()>(&onError));
    gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  }
  ~GluTessellator() override {
    if (m_tess)
      gluDeleteTess(m_tess);
  }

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
    m_added.clear();
    m_failed = false;
    if (!m_tess)
      return false;
    for (const auto& contour : m_contours)
      for (uint32_t index : contour)
        if (index >= points.size())
          return false;
    // Points at infinity or not a number span no area: the polygon is degenerate.
    for (const auto& contour : m_contours)
      for (uint32_t index : contour)
        if (!std::isfinite(points[index].x) || !std::isfinite(points[index].y) || !std::isfinite(points[index].z))
          return true;
    KvGeVector3d normal = m_normal;
    if (normal.isZeroLength())
      normal = newellNormal(points);
    gluTessNormal(m_tess, normal.x, normal.y, normal.z);
    size_t edges = 0;
    for (const auto& contour : m_contours)
      edges += contour.size();
    if (edges > kMaxCellEdges && !normal.isZeroLength()) {
      tessellateCells(normal);
    } else {
      // GLU reads the coordinates through the pointers it is given until the polygon ends; they must stay put.
      std::vector<std::array<GLdouble, 3>> coords(points.size());
      for (size_t i = 0; i < points.size(); ++i)
        coords[i] = {points[i].x, points[i].y, points[i].z};
      gluTessBeginPolygon(m_tess, this);
      for (const auto& contour : m_contours) {
        gluTessBeginContour(m_tess);
        for (uint32_t index : contour)
          gluTessVertex(m_tess, coords[index].data(), reinterpret_cast<void*>(uintptr_t(index)));
        gluTessEndContour(m_tess);
      }
      gluTessEndPolygon(m_tess);
    }
    for (const KvGePoint3d& point : m_added)
      m_vertices.push_back(point);
    if (m_failed || m_triangles.size() % 3 != 0) {
      m_triangles.clear();
      return false;
    }
    return true;
  }

  std::span<const KvGePoint3d> vertices() const override { return m_vertices; }
  std::span<const uint32_t> triangles() const override { return m_triangles; }

 private:
  // Input points first, then the ones added (by the cells' cuts and by GLU where contours cross).
  const KvGePoint3d& pointAt(uint32_t index) const {
    return index < m_vertices.size() ? m_vertices[index] : m_added[index - m_vertices.size()];
  }

  // The contours cut into cells in the plane of the normal, each cell a polygon of its own; the cells' triangles
  // together cover the polygon.
  void tessellateCells(const KvGeVector3d& normal) {
    const KvGeVector3d n = normal.normal();
    const KvGeVector3d seed = std::fabs(n.x) < 0.9 ? KvGeVector3d::kXAxis : KvGeVector3d::kYAxis;
    const KvGeVector3d u = n.crossProduct(seed).normal();
    const KvGeVector3d v = n.crossProduct(u);
    // GLU sees the cells in the plane's own coordinates, where the points of a cut lie exactly on the cut line:
    // the cells' edges along a cut then meet exactly and leave no sliver to fill.
    m_frame = {u, v, n};
    m_inFrame = true;
    gluTessNormal(m_tess, 0.0, 0.0, 1.0);
    KvGiCellContours contours;
    for (const auto& contour : m_contours) {
      contours.emplace_back();
      for (uint32_t index : contour) {
        const KvGePoint3d& p = m_vertices[index];
        const KvGeVector3d r(p.x, p.y, p.z);
        contours.back().push_back({r.dotProduct(u), r.dotProduct(v), index});
      }
    }
    const KvGiCellSplit split = [this](uint32_t from, uint32_t to, double t) {
      const KvGePoint3d a = pointAt(from), b = pointAt(to);
      const uint32_t index = uint32_t(m_vertices.size() + m_added.size());
      m_added.push_back(a + (b - a) * t);
      return index;
    };
    const KvGiContourCutting cutting = kvgiCutContours(std::move(contours), kMaxCellEdges, split);
    std::vector<std::array<GLdouble, 3>> coords;
    for (const KvGiCellContours& cell : cutting.cells) {
      coords.clear();
      coords.reserve(kvgiCellEdgeCount(cell));
      for (const auto& contour : cell)
        for (const KvGiCellPoint& point : contour)
          coords.push_back({point.x, point.y, 0.0});
      size_t next = 0;
      gluTessBeginPolygon(m_tess, this);
      for (const auto& contour : cell) {
        gluTessBeginContour(m_tess);
        for (const KvGiCellPoint& point : contour)
          gluTessVertex(m_tess, coords[next++].data(), reinterpret_cast<void*>(uintptr_t(point.index)));
        gluTessEndContour(m_tess);
      }
      gluTessEndPolygon(m_tess);
    }
    m_inFrame = false;
  }

  KvGeVector3d newellNormal(std::span<const KvGePoint3d> points) const {
    KvGeVector3d n;
    for (const auto& contour : m_contours)
      for (size_t i = 0; i < contour.size(); ++i) {
        const KvGePoint3d& a = points[contour[i]];
        const KvGePoint3d& b = points[contour[(i + 1) % contour.size()]];
        n += KvGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
      }
    return n;
  }

  static void CALLBACK onBegin(GLenum, void*) {}
  static void CALLBACK onEdgeFlag(GLboolean, void*) {}
  static void CALLBACK onVertex(void* vertex, void* self) {
    static_cast<GluTessellator*>(self)->m_triangles.push_back(uint32_t(reinterpret_cast<uintptr_t>(vertex)));
  }
  static void CALLBACK onCombine(GLdouble coords[3], void* data[4], GLfloat weights[4], void** out, void* self) {
    auto* tess = static_cast<GluTessellator*>(self);
    const uint32_t index = uint32_t(tess->m_vertices.size() + tess->m_added.size());
    if (tess->m_inFrame) {
      // Back from the plane's coordinates; the height above the plane (nonzero only for a polygon that is not
      // quite planar) is the blend of the sources'.
      const Frame& f = tess->m_frame;
      double height = 0.0;
      for (int i = 0; i < 4; ++i)
        if (data[i]) {
          const KvGePoint3d& p = tess->pointAt(uint32_t(reinterpret_cast<uintptr_t>(data[i])));
          height += double(weights[i]) * KvGeVector3d(p.x, p.y, p.z).dotProduct(f.n);
        }
      const KvGeVector3d r = f.u * coords[0] + f.v * coords[1] + f.n * height;
      tess->m_added.emplace_back(r.x, r.y, r.z);
      *out = reinterpret_cast<void*>(uintptr_t(index));
      return;
    }
    tess->m_added.emplace_back(coords[0], coords[1], coords[2]);
    *out = reinterpret_cast<void*>(uintptr_t(index));
  }
  static void CALLBACK onError(GLenum, void* self) { static_cast<GluTessellator*>(self)->m_failed = true; }

  // The plane's axes while cells are tessellated in its coordinates.
  struct Frame {
    KvGeVector3d u, v, n;
  };

  GLUtesselator* m_tess;
  Frame m_frame;
  bool m_inFrame = false;
  KvGeVector3d m_normal;
  std::vector<std::vector<uint32_t>> m_contours;
  std::vector<KvGePoint3d> m_vertices;
  std::deque<KvGePoint3d> m_added;
  std::vector<uint32_t> m_triangles;
  bool m_failed = false;
};

}  // namespace

std::unique_ptr<KvGiTessellator> KvGiTessellator::create() { return std::make_unique<GluTessellator>(); }
