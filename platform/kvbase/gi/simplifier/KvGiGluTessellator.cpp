// The tessellator of Windows: the GLU tessellator of glu32, fed with double coordinates. An edge-flag callback
// makes it answer independent triangles only (no fans or strips); points it creates where contours cross are
// appended to the result's vertices. It needs no GL context.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>

#include "kvbase/gi/simplifier/KvGiTessellator.h"

namespace {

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
    // GLU reads the coordinates through the pointers it is given until the polygon ends; they must stay put.
    std::vector<std::array<GLdouble, 3>> coords(points.size());
    for (size_t i = 0; i < points.size(); ++i)
      coords[i] = {points[i].x, points[i].y, points[i].z};
    KvGeVector3d normal = m_normal;
    if (normal.isZeroLength())
      normal = newellNormal(points);
    gluTessNormal(m_tess, normal.x, normal.y, normal.z);
    gluTessBeginPolygon(m_tess, this);
    for (const auto& contour : m_contours) {
      gluTessBeginContour(m_tess);
      for (uint32_t index : contour)
        gluTessVertex(m_tess, coords[index].data(), reinterpret_cast<void*>(uintptr_t(index)));
      gluTessEndContour(m_tess);
    }
    gluTessEndPolygon(m_tess);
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
  static void CALLBACK onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* self) {
    auto* tess = static_cast<GluTessellator*>(self);
    const uint32_t index = uint32_t(tess->m_vertices.size() + tess->m_added.size());
    tess->m_added.emplace_back(coords[0], coords[1], coords[2]);
    *out = reinterpret_cast<void*>(uintptr_t(index));
  }
  static void CALLBACK onError(GLenum, void* self) { static_cast<GluTessellator*>(self)->m_failed = true; }

  GLUtesselator* m_tess;
  KvGeVector3d m_normal;
  std::vector<std::vector<uint32_t>> m_contours;
  std::vector<KvGePoint3d> m_vertices;
  std::deque<KvGePoint3d> m_added;
  std::vector<uint32_t> m_triangles;
  bool m_failed = false;
};

}  // namespace

std::unique_ptr<KvGiTessellator> KvGiTessellator::create() { return std::make_unique<GluTessellator>(); }
