// A solid body of the primitive shapes (box, cylinder, sphere, torus) whose faces and edges are its sub-entities.
// Each face can have a colour of its own. Graphics markers name the sub-entities: face i (from 1) draws with
// marker i, edge j (from 1) with marker faceCount + j, so that a pick turns a marker back into a face or an edge.
#pragma once

#include <optional>
#include <vector>

#include "kvbase/cm/KvCmColor.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvdb/KvDbEntity.h"

class KvDb3dSolid : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDb3dSolid);

  enum class Shape { kNone, kBox, kCylinder, kSphere, kTorus };
  // Facets around the circumference of round shapes.
  static constexpr int kRoundSegments = 32;

  // Each answers eInvalidInput for a size that is not positive and finite (and for a torus whose tube is not
  // thinner than its ring), and then changes nothing.
  Kvix::ErrorStatus createBox(const KvGePoint3d& corner, const KvGeVector3d& size);
  Kvix::ErrorStatus createCylinder(const KvGePoint3d& baseCenter, double radius, double height);
  Kvix::ErrorStatus createSphere(const KvGePoint3d& center, double radius);
  Kvix::ErrorStatus createTorus(const KvGePoint3d& center, double majorRadius, double minorRadius);
  Shape shape() const { return m_shape; }

  // Faces and edges: a box has 6 faces (bottom, top, front, right, back, left) and 12 edges, a cylinder 3 faces
  // (bottom, top, side) and 2 edges (the rims), a sphere and a torus one face and no edges.
  int numFaces() const;
  int numEdges() const;
  // eInvalidIndex for a face that the shape does not have.
  Kvix::ErrorStatus setFaceColor(int face, const KvCmColor& color);
  // The colour of a sub-entity: a face's own colour, else the solid's.
  Kvix::ErrorStatus getSubentColor(const KvDbSubentId& subent, KvCmColor& color) const;

  Kvix::ErrorStatus getSubentPathsAtGsMarker(KvDb::SubentType type, int64_t gsMarker, const KvGePoint3d& pickPoint,
                                             const KvGeMatrix3d& viewXform,
                                             std::vector<KvDbFullSubentPath>& subentPaths,
                                             const KvDbObjectIdArray& containerIds) const override;
  Kvix::ErrorStatus getGsMarkersAtSubentPath(const KvDbFullSubentPath& path,
                                             std::vector<int64_t>& gsMarkers) const override;
  // A face becomes a polyface mesh of its facets, an edge a circle or a line, in the sub-entity's colour.
  KvDbEntityPtr subentPtr(const KvDbFullSubentPath& path) const override;

  bool bounds(KvGeExtents3d& extents) const override;
  // Each face as the outlines of its facets: a box face is one quad, a round face the quads (and cap polygons) it is
  // drawn with.
  void faceOutlines(std::vector<KvDbFaceOutline>& faces) const override;

 protected:
  // Standard display draws the edges and a few isolines of the round faces; shaded and rendered display draws the
  // faces, each in its colour, with the edges.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  struct Facets {
    std::vector<KvGePoint3d> vertices;
    std::vector<int32_t> faceList;
  };
  // A sub-entity edge or an isoline: a circle, or a polyline when radius is 0.
  struct Curve {
    std::vector<KvGePoint3d> points;
    KvGePoint3d center;
    KvGeVector3d normal;
    double radius = 0.0;
  };

  Facets faceFacets(int face) const;
  std::vector<Curve> edges() const;
  // The isolines of a face; they draw with the face's marker.
  std::vector<Curve> isolines(int face) const;
  bool drawCurve(KvGiWorldDraw* worldDraw, const Curve& curve) const;

  Shape m_shape = Shape::kNone;
  KvGePoint3d m_origin;
  KvGeVector3d m_size;    // box
  double m_radius = 0.0;  // cylinder, sphere; the ring of a torus
  double m_height = 0.0;  // cylinder
  double m_tube = 0.0;    // torus
  std::vector<std::optional<KvCmColor>> m_faceColors;
};
