// Surface entities of facets: the 3D face (a triangle or quadrilateral with edges that can be hidden), the polygon
// mesh (a grid of vertices, open or closed in either direction) and the polyface mesh (vertices and faces that
// index them).
#pragma once

#include <array>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbFace : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbFace);

  KvGePoint3d getVertexAt(int index) const { return m_corners[index & 3]; }
  Kvix::ErrorStatus setVertexAt(int index, const KvGePoint3d& point);
  // A triangle repeats its third corner as the fourth.
  bool isTriangle() const { return m_corners[2] == m_corners[3]; }
  // Edge i runs from corner i to the next.
  bool isEdgeVisibleAt(int index) const { return m_visible[index & 3]; }
  Kvix::ErrorStatus setEdgeVisibleAt(int index, bool visible);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::array<KvGePoint3d, 4> m_corners{};
  std::array<bool, 4> m_visible{true, true, true, true};
};

class KvDbPolygonMesh : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolygonMesh);

  // Rows (the M direction) and columns (N); vertices row by row.
  uint16_t mSize() const { return m_rows; }
  uint16_t nSize() const { return m_columns; }
  const std::vector<KvGePoint3d>& vertices() const { return m_vertices; }
  bool isMClosed() const { return m_closedM; }
  bool isNClosed() const { return m_closedN; }
  // eInvalidInput unless rows, columns >= 2 and there are rows x columns finite vertices.
  Kvix::ErrorStatus setMesh(uint16_t rows, uint16_t columns, std::vector<KvGePoint3d> vertices);
  Kvix::ErrorStatus setClosed(bool closedM, bool closedN);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  uint16_t m_rows = 0;
  uint16_t m_columns = 0;
  std::vector<KvGePoint3d> m_vertices;
  bool m_closedM = false;
  bool m_closedN = false;
};

// One vertex of a polygon mesh as an object of its own, owned by its mesh (the mesh is its owner id). The meshes of
// this library keep their vertices in place and make no vertex objects; the class is the one that vertex changes
// are told apart by.
class KvDbPolygonMeshVertex : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolygonMeshVertex);

  KvGePoint3d position() const { return m_position; }
  Kvix::ErrorStatus setPosition(const KvGePoint3d& position);

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }

 private:
  KvGePoint3d m_position;
};

class KvDbPolyFaceMesh : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolyFaceMesh);

  const std::vector<KvGePoint3d>& vertices() const { return m_vertices; }
  // Each face is 3 or 4 indices into the vertices.
  const std::vector<std::vector<int32_t>>& faces() const { return m_faces; }
  // eInvalidInput for a face of another size or an index outside the vertices.
  Kvix::ErrorStatus setMesh(std::vector<KvGePoint3d> vertices, std::vector<std::vector<int32_t>> faces);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::vector<KvGePoint3d> m_vertices;
  std::vector<std::vector<int32_t>> m_faces;
};
