/*
 * Checks, measures and draws polylines. The two 2D entities each hold a KvDbPolylineData and
 * forward to it, so they share its checks, box and drawing; to draw, it wraps itself in a
 * short-lived PolylineView and passes that to pline. The 3D entity keeps its own points and draws
 * them as a plain polyline. Entity setters call assertWriteEnabled before they touch the data, and
 * a refused value leaves the stored one as it was. An empty polyline draws nothing and reports no
 * box.
 */
#include "kvdb/entities/curves/KvDbPolylines.h"

#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/entities/KvDbEntityGeometry.h"
#include "kvdb/entities/curves/KvDbLoops.h"

KVRX_DEFINE_MEMBERS(KvDbPolyline, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDb2dPolyline, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDb3dPolyline, KvDbEntity, nullptr)

namespace {

bool isFinite(double value) { return std::isfinite(value); }

// The polyline data as the graphics interface reads a lightweight polyline. It lives on the stack for one draw.
class PolylineView : public KvGiPolyline {
 public:
  // Keeps a reference, not a copy: the data must outlive the view and stay unchanged while the
  // view is in use.
  explicit PolylineView(const KvDbPolylineData& data) : m_data(data) {}

  uint32_t numVerts() const override { return static_cast<uint32_t>(m_data.vertices().size()); }
  bool isClosed() const override { return m_data.isClosed(); }
  KvGeVector3d normal() const override { return m_data.normal(); }
  double elevation() const override { return m_data.elevation(); }
  // The stored -1 means that the vertices carry the widths; it is given out as 0, not as a
  // negative width.
  double getConstantWidth() const override { return std::max(m_data.constantWidth(), 0.0); }
  // Vertex widths count only without a constant width: with a constant width of 2 and vertex
  // widths of 5 this is false, and getWidthsAt gives 2 and 2.
  bool hasWidth() const override {
    return m_data.constantWidth() < 0.0 &&
           std::any_of(m_data.vertices().begin(), m_data.vertices().end(),
                       [](const KvDbPolylineVertex& v) { return v.startWidth > 0.0 || v.endWidth > 0.0; });
  }
  bool hasBulges() const override {
    return std::any_of(m_data.vertices().begin(), m_data.vertices().end(),
                       [](const KvDbPolylineVertex& v) { return v.bulge != 0.0; });
  }
  // The index is not checked here or in the two getters below; it must be less than numVerts().
  KvGePoint2d getPointAt(uint32_t index) const override { return m_data.vertices()[index].point; }
  double getBulgeAt(uint32_t index) const override { return m_data.vertices()[index].bulge; }
  void getWidthsAt(uint32_t index, double& startWidth, double& endWidth) const override {
    if (m_data.constantWidth() >= 0.0) {
      startWidth = endWidth = m_data.constantWidth();
      return;
    }
    startWidth = m_data.vertices()[index].startWidth;
    endWidth = m_data.vertices()[index].endWidth;
  }

 private:
  const KvDbPolylineData& m_data;
};

}  // namespace

// The whole list is checked before it replaces the old one. A negative bulge passes, as a
// clockwise arc, and so does an empty list, which clears the polyline.
Kvix::ErrorStatus KvDbPolylineData::setVertices(std::vector<KvDbPolylineVertex> vertices) {
  for (const KvDbPolylineVertex& v : vertices) {
    if (!isFinite(v.point.x) || !isFinite(v.point.y) || !isFinite(v.bulge) || !isFinite(v.startWidth) ||
        !isFinite(v.endWidth) || v.startWidth < 0.0 || v.endWidth < 0.0)
      return Kvix::eInvalidInput;
  }
  m_vertices = std::move(vertices);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPolylineData::setConstantWidth(double width) {
  if (!isFinite(width))
    return Kvix::eInvalidInput;
  // Every negative width becomes -1, so -7 is stored as -1. Zero stays zero and still overrides
  // the vertex widths.
  m_constantWidth = width < 0.0 ? -1.0 : width;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPolylineData::setElevation(double elevation) {
  if (!isFinite(elevation))
    return Kvix::eInvalidInput;
  m_elevation = elevation;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPolylineData::setNormal(const KvGeVector3d& normal) {
  if (!KvDbGeometry::isUsableDirection(normal))
    return Kvix::eInvalidInput;
  m_normal = normal.normal();
  return Kvix::eOk;
}

void KvDbPolylineData::draw(KvGiWorldDraw* worldDraw) const {
  if (m_vertices.empty())
    return;
  KvStaticRxObject<PolylineView> view(*this);
  // A polyline with width is a band: its area is filled, as solids are.
  if (view.hasWidth() || view.getConstantWidth() > 0.0)
    worldDraw->subEntityTraits().setFillType(KvGiFillType::kFillAlways);
  // The fill type has to be set before this call, because traits apply to the primitives drawn
  // after them.
  worldDraw->geometry().pline(view);
}

// With no vertices the caller's extents are left untouched; otherwise they are started afresh, so
// whatever they held before is lost.
bool KvDbPolylineData::bounds(KvGeExtents3d& extents) const {
  if (m_vertices.empty())
    return false;
  const KvGeMatrix3d toWorld = KvGeMatrix3d::planeToWorld(m_normal);
  extents = KvGeExtents3d();
  const size_t n = m_vertices.size();
  // An open polyline of 4 vertices has 3 segments, so the last vertex's bulge is ignored; a closed
  // one has a fourth segment back to vertex 0.
  const size_t segments = m_closed ? n : n - 1;
  double widest = std::max(m_constantWidth, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const KvDbPolylineVertex& v = m_vertices[i];
    widest = std::max({widest, v.startWidth, v.endWidth});
    extents.addPoint(toWorld * KvGePoint3d(v.point.x, v.point.y, m_elevation));
    if (i >= segments || v.bulge == 0.0)
      continue;
    // A bulged segment: the points of its arc, broken finely enough that the chords stay within a thousandth of
    // the chord's length of it.
    const KvDbPolylineVertex& next = m_vertices[(i + 1) % n];
    // For a half circle (bulge 1) over a chord of 2 the radius is 1 and the deviation 0.002, which
    // gives 25 chords. Two coincident vertices give a chord of 0, and the segment then adds just
    // its end point.
    const double chord = std::hypot(next.point.x - v.point.x, next.point.y - v.point.y);
    for (const KvGePoint3d& p : KvDbLoops::segment(v, next.point, m_elevation, chord * 1e-3))
      extents.addPoint(toWorld * p);
  }
  if (widest > 0.0)
    extents.expandBy(KvGeVector3d(widest / 2.0, widest / 2.0, 0.0));
  return true;
}

Kvix::ErrorStatus KvDbPolyline::setVertices(std::vector<KvDbPolylineVertex> vertices) {
  assertWriteEnabled();
  return m_data.setVertices(std::move(vertices));
}

Kvix::ErrorStatus KvDbPolyline::setClosed(bool closed) {
  assertWriteEnabled();
  m_data.setClosed(closed);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPolyline::setConstantWidth(double width) {
  assertWriteEnabled();
  return m_data.setConstantWidth(width);
}

Kvix::ErrorStatus KvDbPolyline::setElevation(double elevation) {
  assertWriteEnabled();
  return m_data.setElevation(elevation);
}

bool KvDbPolyline::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  m_data.draw(worldDraw);
  return true;
}

Kvix::ErrorStatus KvDb2dPolyline::setVertices(std::vector<KvDbPolylineVertex> vertices) {
  assertWriteEnabled();
  return m_data.setVertices(std::move(vertices));
}

Kvix::ErrorStatus KvDb2dPolyline::setClosed(bool closed) {
  assertWriteEnabled();
  m_data.setClosed(closed);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDb2dPolyline::setConstantWidth(double width) {
  assertWriteEnabled();
  return m_data.setConstantWidth(width);
}

bool KvDb2dPolyline::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  m_data.draw(worldDraw);
  return true;
}

// An empty list passes the check and clears the polyline; one non-finite coordinate refuses the
// whole list.
Kvix::ErrorStatus KvDb3dPolyline::setVertices(std::vector<KvGePoint3d> vertices) {
  assertWriteEnabled();
  if (!std::all_of(vertices.begin(), vertices.end(),
                   [](const KvGePoint3d& p) { return isFinite(p.x) && isFinite(p.y) && isFinite(p.z); }))
    return Kvix::eInvalidInput;
  m_vertices = std::move(vertices);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDb3dPolyline::setClosed(bool closed) {
  assertWriteEnabled();
  m_closed = closed;
  return Kvix::eOk;
}

bool KvDb3dPolyline::bounds(KvGeExtents3d& extents) const {
  if (m_vertices.empty())
    return false;
  extents = KvGeExtents3d();
  KvDbGeometry::addPoints(extents, m_vertices);
  return true;
}

bool KvDb3dPolyline::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_vertices.empty())
    return true;
  // With two points the closing segment would only retrace the first one, so a closed flag has no
  // effect below three vertices.
  if (!m_closed || m_vertices.size() < 3) {
    worldDraw->geometry().polyline(static_cast<uint32_t>(m_vertices.size()), m_vertices.data());
    return true;
  }
  // The closing point goes into a copy, so 3 stored vertices are drawn as 4 points while
  // m_vertices keeps no repeated point.
  std::vector<KvGePoint3d> closed = m_vertices;
  closed.push_back(m_vertices.front());
  worldDraw->geometry().polyline(static_cast<uint32_t>(closed.size()), closed.data());
  return true;
}
