// Polylines: the lightweight polyline (2D vertices with bulges and widths in its own plane), the older 2D polyline
// with the same vertex data, and the 3D polyline of straight segments through points in space.
#pragma once

#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbEntity.h"

// One vertex of a 2D polyline. The bulge describes the segment from this vertex to the next: the tangent of a
// quarter of its included angle, positive counter-clockwise (0 straight, 1 a half circle). The widths taper over
// that segment.
struct KvDbPolylineVertex {
  KvGePoint2d point;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
};

// The vertex data that both 2D polylines keep, with the checks their setters share.
class KvDbPolylineData {
 public:
  const std::vector<KvDbPolylineVertex>& vertices() const { return m_vertices; }
  bool isClosed() const { return m_closed; }
  // The width of every segment; negative when the vertices carry their own widths.
  double constantWidth() const { return m_constantWidth; }
  double elevation() const { return m_elevation; }
  KvGeVector3d normal() const { return m_normal; }

  // eInvalidInput for a non-finite value or a negative width.
  Kvix::ErrorStatus setVertices(std::vector<KvDbPolylineVertex> vertices);
  void setClosed(bool closed) { m_closed = closed; }
  Kvix::ErrorStatus setConstantWidth(double width);
  Kvix::ErrorStatus setElevation(double elevation);
  Kvix::ErrorStatus setNormal(const KvGeVector3d& normal);

  // Draws the polyline as one pline primitive; the graphics system breaks the bulges and widths.
  void draw(KvGiWorldDraw* worldDraw) const;
  // The extents of the vertices, the arcs' bulging and half the widths around them.
  bool bounds(KvGeExtents3d& extents) const;

 private:
  std::vector<KvDbPolylineVertex> m_vertices;
  bool m_closed = false;
  double m_constantWidth = -1.0;
  double m_elevation = 0.0;
  KvGeVector3d m_normal{0.0, 0.0, 1.0};
};

// The lightweight polyline.
class KvDbPolyline : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbPolyline);

  const KvDbPolylineData& data() const { return m_data; }
  uint32_t numVerts() const { return static_cast<uint32_t>(m_data.vertices().size()); }
  bool isClosed() const { return m_data.isClosed(); }
  Kvix::ErrorStatus setVertices(std::vector<KvDbPolylineVertex> vertices);
  Kvix::ErrorStatus setClosed(bool closed);
  Kvix::ErrorStatus setConstantWidth(double width);
  Kvix::ErrorStatus setElevation(double elevation);

  bool bounds(KvGeExtents3d& extents) const override { return m_data.bounds(extents); }

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvDbPolylineData m_data;
};

class KvDb2dPolyline : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDb2dPolyline);

  const KvDbPolylineData& data() const { return m_data; }
  Kvix::ErrorStatus setVertices(std::vector<KvDbPolylineVertex> vertices);
  Kvix::ErrorStatus setClosed(bool closed);
  Kvix::ErrorStatus setConstantWidth(double width);

  bool bounds(KvGeExtents3d& extents) const override { return m_data.bounds(extents); }

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvDbPolylineData m_data;
};

class KvDb3dPolyline : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDb3dPolyline);

  const std::vector<KvGePoint3d>& vertices() const { return m_vertices; }
  bool isClosed() const { return m_closed; }
  Kvix::ErrorStatus setVertices(std::vector<KvGePoint3d> vertices);
  Kvix::ErrorStatus setClosed(bool closed);

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::vector<KvGePoint3d> m_vertices;
  bool m_closed = false;
};
