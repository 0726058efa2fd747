/*
 * Checks, measures and draws faceted entities: a face of three or four corners, a grid mesh and a
 * mesh of indexed faces. The setters refuse non-finite points and bad indices or counts before
 * they store anything, and the bounds and drawing methods build on that without checking again.
 * Each entity is drawn in a single geometry call, a shell for faces and indexed meshes, a mesh
 * primitive for grids.
 */
#include "kvdb/entities/solids/KvDbMeshEntities.h"

#include <algorithm>
#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvdb/entities/KvDbEntityGeometry.h"

KVRX_DEFINE_MEMBERS(KvDbFace, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbPolygonMesh, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbPolygonMeshVertex, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbPolyFaceMesh, KvDbEntity, nullptr)

namespace {

bool isFinitePoint(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool allFinite(const std::vector<KvGePoint3d>& points) {
  return std::all_of(points.begin(), points.end(), isFinitePoint);
}

}  // namespace

// --- 3D face

Kvix::ErrorStatus KvDbFace::setVertexAt(int index, const KvGePoint3d& point) {
  assertWriteEnabled();
  if (index < 0 || index > 3 || !isFinitePoint(point))
    return Kvix::eInvalidInput;
  m_corners[index] = point;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbFace::setEdgeVisibleAt(int index, bool visible) {
  assertWriteEnabled();
  if (index < 0 || index > 3)
    return Kvix::eInvalidInput;
  m_visible[index] = visible;
  return Kvix::eOk;
}

bool KvDbFace::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  KvDbGeometry::addPoints(extents, m_corners);
  return true;
}

bool KvDbFace::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  // One face of three or four corners whose edges carry their visibility. A triangle's fourth corner repeats its
  // third, so its closing side is edge 3 (edge 2 has no length).
  const int32_t n = isTriangle() ? 3 : 4;
  // Sized for four corners; a triangle passes only n + 1 = 4 entries, 3 0 1 2, and the trailing 3
  // is not counted in.
  int32_t faceList[5] = {n, 0, 1, 2, 3};
  uint8_t visibility[4];
  for (int i = 0; i < n; ++i) {
    // For a triangle the three slots come from m_visible 0, 1 and 3.
    const int edge = (n == 3 && i == 2) ? 3 : i;
    visibility[i] = static_cast<uint8_t>(m_visible[edge] ? KvGiVisibility::kVisible : KvGiVisibility::kInvisible);
  }
  KvGiEdgeData edges;
  edges.setVisibility(visibility);
  worldDraw->geometry().shell(static_cast<uint32_t>(n), m_corners.data(), static_cast<uint32_t>(n + 1), faceList,
                              &edges);
  return true;
}

// --- polygon mesh

Kvix::ErrorStatus KvDbPolygonMesh::setMesh(uint16_t rows, uint16_t columns, std::vector<KvGePoint3d> vertices) {
  assertWriteEnabled();
  // Vertices are stored row by row, so a 3 x 4 mesh needs exactly 12. The cast matters: two
  // uint16_t values multiply as int, which 65535 x 65535 would overflow.
  if (rows < 2 || columns < 2 || vertices.size() != size_t(rows) * columns || !allFinite(vertices))
    return Kvix::eInvalidInput;
  m_rows = rows;
  m_columns = columns;
  m_vertices = std::move(vertices);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbPolygonMesh::setClosed(bool closedM, bool closedN) {
  assertWriteEnabled();
  // Only the flags change; the extra row or column is built at drawing time, and m_vertices keeps
  // the open grid.
  m_closedM = closedM;
  m_closedN = closedN;
  return Kvix::eOk;
}

bool KvDbPolygonMesh::bounds(KvGeExtents3d& extents) const {
  if (m_vertices.empty())
    return false;
  extents = KvGeExtents3d();
  KvDbGeometry::addPoints(extents, m_vertices);
  return true;
}

bool KvDbPolygonMesh::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_vertices.empty())
    return true;
  if (!m_closedM && !m_closedN) {
    worldDraw->geometry().mesh(m_rows, m_columns, m_vertices.data());
    return true;
  }
  // A closed direction repeats its first row or column at the end, so that the mesh primitive closes the gap.
  const uint32_t rows = m_rows + (m_closedM ? 1 : 0);
  // A 3 x 4 mesh closed both ways draws as 4 x 5 = 20 points: row 3 reads row 0 and column 4 reads
  // column 0. The 32-bit counts leave room for 65535 + 1.
  const uint32_t columns = m_columns + (m_closedN ? 1 : 0);
  std::vector<KvGePoint3d> grid;
  grid.reserve(size_t(rows) * columns);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c)
      grid.push_back(m_vertices[size_t(r % m_rows) * m_columns + c % m_columns]);
  }
  worldDraw->geometry().mesh(rows, columns, grid.data());
  return true;
}

Kvix::ErrorStatus KvDbPolygonMeshVertex::setPosition(const KvGePoint3d& position) {
  assertWriteEnabled();
  if (!isFinitePoint(position))
    return Kvix::eInvalidInput;
  m_position = position;
  return Kvix::eOk;
}

// --- polyface mesh

Kvix::ErrorStatus KvDbPolyFaceMesh::setMesh(std::vector<KvGePoint3d> vertices,
                                            std::vector<std::vector<int32_t>> faces) {
  assertWriteEnabled();
  if (!allFinite(vertices))
    return Kvix::eInvalidInput;
  // Indices count from 0 into the new vertices. These checks must come before the moves below,
  // which empty the vertices they compare against, and a refused face leaves the old mesh in
  // place.
  for (const std::vector<int32_t>& face : faces) {
    if (face.size() != 3 && face.size() != 4)
      return Kvix::eInvalidInput;
    for (int32_t index : face) {
      if (index < 0 || size_t(index) >= vertices.size())
        return Kvix::eInvalidInput;
    }
  }
  m_vertices = std::move(vertices);
  m_faces = std::move(faces);
  return Kvix::eOk;
}

bool KvDbPolyFaceMesh::bounds(KvGeExtents3d& extents) const {
  // Without vertices, extents is left as it was. Otherwise vertices that no face uses count too.
  if (m_vertices.empty())
    return false;
  extents = KvGeExtents3d();
  KvDbGeometry::addPoints(extents, m_vertices);
  return true;
}

bool KvDbPolyFaceMesh::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_faces.empty())
    return true;
  std::vector<int32_t> faceList;
  // Faces are flattened to a count and its indices: 0 1 2 and 0 2 3 4 become 3 0 1 2 4 0 2 3 4.
  for (const std::vector<int32_t>& face : m_faces) {
    faceList.push_back(static_cast<int32_t>(face.size()));
    faceList.insert(faceList.end(), face.begin(), face.end());
  }
  worldDraw->geometry().shell(static_cast<uint32_t>(m_vertices.size()), m_vertices.data(),
                              static_cast<uint32_t>(faceList.size()), faceList.data());
  return true;
}
