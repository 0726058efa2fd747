/*
 * Keeps a primitive solid as a shape kind with a few dimensions and derives faces, edges, isolines
 * and bounds from them on request. A create method checks its input, sets the shape and clears the
 * face colours; numFaces and numEdges then fix which indices and markers are valid. Drawing and
 * extracted sub-entities share faceFacets and edges, so the order in which edges lists its curves
 * is also the edge numbering. Sub-entity ids and markers count from 1, while setFaceColor,
 * faceFacets and isolines take faces from 0.
 */
#include "kvdb/entities/solids/KvDb3dSolid.h"

#include <array>
#include <cmath>
#include <numbers>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/solids/KvDbMeshEntities.h"
#include "kvdb/entities/curves/KvDbPolylines.h"

KVRX_DEFINE_MEMBERS(KvDb3dSolid, KvDbEntity, nullptr)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kN = KvDb3dSolid::kRoundSegments;
// Rings of a sphere from pole to pole, and around the tube of a torus.
constexpr int kSphereRings = kN / 2;
constexpr int kTubeSegments = kN / 2;

bool isPositive(double value) { return std::isfinite(value) && value > 0.0; }

bool isFinitePoint(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The eight corners of a box, bottom counter-clockwise from the given corner, then the top above them.
std::array<KvGePoint3d, 8> boxCorners(const KvGePoint3d& c, const KvGeVector3d& s) {
  // Corners 0 to 3 lie at the low z and corner i + 4 sits directly above corner i; kBoxFaces and
  // kBoxEdges rely on this order. The outward winding in kBoxFaces holds only for positive sizes,
  // which createBox enforces.
  return {KvGePoint3d(c.x, c.y, c.z),
          KvGePoint3d(c.x + s.x, c.y, c.z),
          KvGePoint3d(c.x + s.x, c.y + s.y, c.z),
          KvGePoint3d(c.x, c.y + s.y, c.z),
          KvGePoint3d(c.x, c.y, c.z + s.z),
          KvGePoint3d(c.x + s.x, c.y, c.z + s.z),
          KvGePoint3d(c.x + s.x, c.y + s.y, c.z + s.z),
          KvGePoint3d(c.x, c.y + s.y, c.z + s.z)};
}

// The corners of each box face, counter-clockwise seen from outside.
constexpr int kBoxFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
// Position plus one is the edge's index: the bottom loop is 1 to 4, the top loop 5 to 8 and the
// uprights 9 to 12. Reordering the table would change what an edge id or marker refers to.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

KvGePoint3d onCircle(const KvGePoint3d& center, double radius, double angle, double z) {
  return KvGePoint3d(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), center.z + z);
}

// A grid of quads over rows x columns vertices whose columns wrap around.
void addWrappedGrid(std::vector<int32_t>& faceList, int32_t first, int rows, int columns) {
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // The modulo joins the last column to the first: with first 0 and 32 columns, c = 31 in row
      // 0 gives the quad 31, 0, 32, 63. Rows do not wrap, so a caller that needs them closed
      // repeats the first row at the end. The quads face outwards when columns run
      // counter-clockwise and rows run upwards.
      const int32_t a = first + r * columns + c;
      const int32_t b = first + r * columns + (c + 1) % columns;
      faceList.insert(faceList.end(), {4, a, b, b + columns, a + columns});
    }
  }
}

void setTraitsColor(KvGiSubEntityTraits& traits, const KvCmColor& color) {
  if (color.colorMethod() == KvCmColorMethod::kByColor)
    traits.setTrueColor(color.entityColor());
  else
    traits.setColor(color.colorIndex());
}

}  // namespace

Kvix::ErrorStatus KvDb3dSolid::createBox(const KvGePoint3d& corner, const KvGeVector3d& size) {
  assertWriteEnabled();
  if (!isFinitePoint(corner) || !isPositive(size.x) || !isPositive(size.y) || !isPositive(size.z))
    return Kvix::eInvalidInput;
  m_shape = Shape::kBox;
  m_origin = corner;
  m_size = size;
  // numFaces reads m_shape, so the shape must be set first. Each slot starts empty, which stands
  // for the solid's own colour; face colours of an earlier shape are dropped.
  m_faceColors.assign(numFaces(), std::nullopt);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDb3dSolid::createCylinder(const KvGePoint3d& baseCenter, double radius, double height) {
  assertWriteEnabled();
  if (!isFinitePoint(baseCenter) || !isPositive(radius) || !isPositive(height))
    return Kvix::eInvalidInput;
  m_shape = Shape::kCylinder;
  m_origin = baseCenter;
  m_radius = radius;
  m_height = height;
  m_faceColors.assign(numFaces(), std::nullopt);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDb3dSolid::createSphere(const KvGePoint3d& center, double radius) {
  assertWriteEnabled();
  if (!isFinitePoint(center) || !isPositive(radius))
    return Kvix::eInvalidInput;
  m_shape = Shape::kSphere;
  m_origin = center;
  m_radius = radius;
  m_faceColors.assign(numFaces(), std::nullopt);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDb3dSolid::createTorus(const KvGePoint3d& center, double majorRadius, double minorRadius) {
  assertWriteEnabled();
  // A tube thinner than the ring keeps the inner isoline radius, m_radius - m_tube, above 0; at 0
  // or below, drawCurve would take that circle for a polyline. For ring 10 and tube 4 the radius
  // is 6.
  if (!isFinitePoint(center) || !isPositive(majorRadius) || !isPositive(minorRadius) || minorRadius >= majorRadius)
    return Kvix::eInvalidInput;
  m_shape = Shape::kTorus;
  m_origin = center;
  m_radius = majorRadius;
  m_tube = minorRadius;
  m_faceColors.assign(numFaces(), std::nullopt);
  return Kvix::eOk;
}

int KvDb3dSolid::numFaces() const {
  switch (m_shape) {
    case Shape::kBox:
      return 6;
    case Shape::kCylinder:
      return 3;
    case Shape::kSphere:
    case Shape::kTorus:
      return 1;
    case Shape::kNone:
      break;
  }
  return 0;
}

int KvDb3dSolid::numEdges() const { return m_shape == Shape::kBox ? 12 : m_shape == Shape::kCylinder ? 2 : 0; }

Kvix::ErrorStatus KvDb3dSolid::setFaceColor(int face, const KvCmColor& color) {
  assertWriteEnabled();
  // Zero-based here, unlike the ids of getSubentColor: face 0 is the one that id index 1 names.
  if (face < 0 || face >= numFaces())
    return Kvix::eInvalidIndex;
  m_faceColors[face] = color;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDb3dSolid::getSubentColor(const KvDbSubentId& subent, KvCmColor& color) const {
  // The solid's colour is written first and stays as the answer for edges and for faces without
  // their own; it is also what color holds after an error.
  color = this->color();
  if (subent.type() == KvDb::SubentType::kFace) {
    if (subent.index() < 1 || subent.index() > numFaces())
      return Kvix::eInvalidIndex;
    if (m_faceColors[subent.index() - 1])
      color = *m_faceColors[subent.index() - 1];
    return Kvix::eOk;
  }
  if (subent.type() == KvDb::SubentType::kEdge)
    return subent.index() >= 1 && subent.index() <= numEdges() ? Kvix::eOk : Kvix::eInvalidIndex;
  return Kvix::eNotApplicable;
}

Kvix::ErrorStatus KvDb3dSolid::getSubentPathsAtGsMarker(KvDb::SubentType type, int64_t gsMarker,
                                                        const KvGePoint3d& pickPoint, const KvGeMatrix3d& viewXform,
                                                        std::vector<KvDbFullSubentPath>& subentPaths,
                                                        const KvDbObjectIdArray& containerIds) const {
  // For a box, markers 1 to 6 are faces and 7 to 18 are edges, so marker 9 asked for as an edge
  // gives index 3. The type has to agree with the marker's range: marker 9 asked for as a face is
  // eInvalidInput.
  const int faces = numFaces();
  int64_t index = 0;
  if (type == KvDb::SubentType::kFace && gsMarker >= 1 && gsMarker <= faces)
    index = gsMarker;
  else if (type == KvDb::SubentType::kEdge && gsMarker > faces && gsMarker <= faces + numEdges())
    index = gsMarker - faces;
  else
    return Kvix::eInvalidInput;
  // The path runs from the entity out to the outermost reference.
  KvDbObjectIdArray ids = containerIds;
  // containerIds may already start with this solid's id; it is put in front only when it is not
  // there, so that the path does not begin with the solid twice.
  if (ids.empty() || !(ids.front() == objectId()))
    ids.insert(ids.begin(), objectId());
  subentPaths.emplace_back(std::move(ids), KvDbSubentId(type, index));
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDb3dSolid::getGsMarkersAtSubentPath(const KvDbFullSubentPath& path,
                                                        std::vector<int64_t>& gsMarkers) const {
  // The inverse of getSubentPathsAtGsMarker: edge 3 of a box gives marker 6 + 3 = 9. Markers are
  // appended to what the caller already has.
  const KvDbSubentId& id = path.subentId();
  if (id.type() == KvDb::SubentType::kFace && id.index() >= 1 && id.index() <= numFaces()) {
    gsMarkers.push_back(id.index());
    return Kvix::eOk;
  }
  if (id.type() == KvDb::SubentType::kEdge && id.index() >= 1 && id.index() <= numEdges()) {
    gsMarkers.push_back(numFaces() + id.index());
    return Kvix::eOk;
  }
  return Kvix::eInvalidInput;
}

KvDbEntityPtr KvDb3dSolid::subentPtr(const KvDbFullSubentPath& path) const {
  const KvDbSubentId& id = path.subentId();
  KvCmColor color;
  // Besides fetching the colour, this refuses bad indices and types other than face and edge, so
  // the else branch below only meets a valid edge.
  if (getSubentColor(id, color) != Kvix::eOk)
    return nullptr;
  KvDbEntityPtr sub;
  if (id.type() == KvDb::SubentType::kFace) {
    const Facets facets = faceFacets(static_cast<int>(id.index() - 1));
    std::vector<std::vector<int32_t>> faces;
    // faceList is flat: a corner count, then that many vertex indices. With a first facet of 4 0 1
    // 2 3, i moves from 0 to 5, where the next count stands.
    for (size_t i = 0; i < facets.faceList.size(); i += facets.faceList[i] + 1)
      faces.emplace_back(facets.faceList.begin() + i + 1, facets.faceList.begin() + i + 1 + facets.faceList[i]);
    auto mesh = KvRxObjectImpl<KvDbPolyFaceMesh>::createObject();
    mesh->setMesh(facets.vertices, std::move(faces));
    sub = mesh;
  } else {
    const Curve curve = edges()[id.index() - 1];
    if (curve.radius > 0.0) {
      auto circle = KvRxObjectImpl<KvDbCircle>::createObject();
      circle->setCenter(curve.center);
      circle->setRadius(curve.radius);
      circle->setNormal(curve.normal);
      sub = circle;
    } else {
      auto line = KvRxObjectImpl<KvDbLine>::createObject(curve.points.front(), curve.points.back());
      sub = line;
    }
  }
  sub->setColor(color);
  sub->setLayer(layerId());
  return sub;
}

void KvDb3dSolid::faceOutlines(std::vector<KvDbFaceOutline>& faces) const {
  for (int face = 0; face < numFaces(); ++face) {
    const Facets facets = faceFacets(face);
    // Each facet becomes an outline of its own, so one face id can appear many times: a sphere
    // yields 16 x 32 = 512 outlines, all for face 1.
    for (size_t i = 0; i < facets.faceList.size(); i += facets.faceList[i] + 1) {
      KvDbFaceOutline outline{KvDbSubentId(KvDb::SubentType::kFace, face + 1), {}};
      for (int32_t k = 1; k <= facets.faceList[i]; ++k)
        outline.boundary.push_back(facets.vertices[facets.faceList[i + k]]);
      faces.push_back(std::move(outline));
    }
  }
}

KvDb3dSolid::Facets KvDb3dSolid::faceFacets(int face) const {
  Facets f;
  switch (m_shape) {
    case Shape::kBox: {
      const auto corners = boxCorners(m_origin, m_size);
      f.faceList.push_back(4);
      for (int i = 0; i < 4; ++i) {
        f.faceList.push_back(i);
        f.vertices.push_back(corners[kBoxFaces[face][i]]);
      }
      break;
    }
    case Shape::kCylinder: {
      if (face < 2) {
        // The bottom runs clockwise seen from above, so that both caps face outwards.
        const double z = face == 0 ? 0.0 : m_height;
        f.faceList.push_back(kN);
        for (int i = 0; i < kN; ++i) {
          // For the bottom, i = 0 takes step 31 and i = 31 takes step 0, which reverses the
          // winding.
          const int k = face == 0 ? kN - 1 - i : i;
          f.vertices.push_back(onCircle(m_origin, m_radius, kTwoPi * k / kN, z));
          f.faceList.push_back(i);
        }
      } else {
        // The lower ring goes first: vertices 0 to 31 at the base, 32 to 63 at the top. Swapping
        // the rings would turn the side's quads inwards.
        for (double z : {0.0, m_height}) {
          for (int i = 0; i < kN; ++i)
            f.vertices.push_back(onCircle(m_origin, m_radius, kTwoPi * i / kN, z));
        }
        addWrappedGrid(f.faceList, 0, 2, kN);
      }
      break;
    }
    case Shape::kSphere: {
      // Rings from the south pole to the north pole; the poles are rings of coincident points, whose quads
      // degenerate into triangles.
      for (int r = 0; r <= kSphereRings; ++r) {
        // With 16 bands, r = 0 is -90 degrees, r = 8 the equator and r = 16 the north pole, so
        // there are 17 rows of 32 vertices.
        const double latitude = -std::numbers::pi / 2.0 + std::numbers::pi * r / kSphereRings;
        for (int i = 0; i < kN; ++i)
          f.vertices.push_back(
              onCircle(m_origin, m_radius * std::cos(latitude), kTwoPi * i / kN, m_radius * std::sin(latitude)));
      }
      addWrappedGrid(f.faceList, 0, kSphereRings + 1, kN);
      break;
    }
    case Shape::kTorus: {
      // Rings around the tube, the last repeating the first.
      for (int t = 0; t <= kTubeSegments; ++t) {
        // Angle 0 is the outer equator and a quarter turn is the top of the tube. The extra ring
        // at t = 16 is needed because addWrappedGrid closes columns but not rows.
        const double a = kTwoPi * t / kTubeSegments;
        for (int i = 0; i < kN; ++i)
          f.vertices.push_back(
              onCircle(m_origin, m_radius + m_tube * std::cos(a), kTwoPi * i / kN, m_tube * std::sin(a)));
      }
      addWrappedGrid(f.faceList, 0, kTubeSegments + 1, kN);
      break;
    }
    case Shape::kNone:
      break;
  }
  return f;
}

std::vector<KvDb3dSolid::Curve> KvDb3dSolid::edges() const {
  std::vector<Curve> out;
  if (m_shape == Shape::kBox) {
    const auto corners = boxCorners(m_origin, m_size);
    for (const auto& edge : kBoxEdges)
      out.push_back(Curve{{corners[edge[0]], corners[edge[1]]}, {}, {}, 0.0});
  } else if (m_shape == Shape::kCylinder) {
    // The bottom rim is edge 1 and the top rim edge 2, drawn with markers 4 and 5 after the three
    // faces.
    for (double z : {0.0, m_height})
      out.push_back(Curve{{}, m_origin + KvGeVector3d(0.0, 0.0, z), KvGeVector3d::kZAxis, m_radius});
  }
  return out;
}

// Boxes and cylinder caps have none: their edges already outline them in standard display.
std::vector<KvDb3dSolid::Curve> KvDb3dSolid::isolines(int face) const {
  std::vector<Curve> out;
  const KvGePoint3d c = m_origin;
  if (m_shape == Shape::kCylinder && face == 2) {
    for (int q = 0; q < 4; ++q) {
      const double a = kTwoPi * q / 4;
      out.push_back(Curve{{onCircle(c, m_radius, a, 0.0), onCircle(c, m_radius, a, m_height)}, {}, {}, 0.0});
    }
  } else if (m_shape == Shape::kSphere) {
    out.push_back(Curve{{}, c, KvGeVector3d::kZAxis, m_radius});
    out.push_back(Curve{{}, c, KvGeVector3d::kXAxis, m_radius});
    out.push_back(Curve{{}, c, KvGeVector3d::kYAxis, m_radius});
  } else if (m_shape == Shape::kTorus) {
    // The outer and inner equators come first, then one tube circle on each side of the centre
    // along x. Ring 10 and tube 4 give equators of radius 14 and 6, and tube circles centred 10 to
    // either side.
    out.push_back(Curve{{}, c, KvGeVector3d::kZAxis, m_radius + m_tube});
    out.push_back(Curve{{}, c, KvGeVector3d::kZAxis, m_radius - m_tube});
    for (double sign : {1.0, -1.0})
      out.push_back(Curve{{}, c + KvGeVector3d(sign * m_radius, 0.0, 0.0), KvGeVector3d::kYAxis, m_tube});
  }
  return out;
}

bool KvDb3dSolid::drawCurve(KvGiWorldDraw* worldDraw, const Curve& curve) const {
  if (curve.radius > 0.0)
    return worldDraw->geometry().circle(curve.center, curve.radius, curve.normal);
  return worldDraw->geometry().polyline(static_cast<uint32_t>(curve.points.size()), curve.points.data());
}

bool KvDb3dSolid::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  switch (m_shape) {
    case Shape::kBox:
      extents.set(m_origin, m_origin + m_size);
      break;
    case Shape::kCylinder:
      extents.set(m_origin - KvGeVector3d(m_radius, m_radius, 0.0),
                  m_origin + KvGeVector3d(m_radius, m_radius, m_height));
      break;
    case Shape::kSphere:
      extents.set(m_origin - KvGeVector3d(m_radius, m_radius, m_radius),
                  m_origin + KvGeVector3d(m_radius, m_radius, m_radius));
      break;
    case Shape::kTorus: {
      // Ring 10 and tube 4 reach 14 along x and y but only 4 along z.
      const double r = m_radius + m_tube;
      extents.set(m_origin - KvGeVector3d(r, r, m_tube), m_origin + KvGeVector3d(r, r, m_tube));
      break;
    }
    case Shape::kNone:
      return false;
  }
  return true;
}

bool KvDb3dSolid::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  KvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  const int faces = numFaces();
  const KvGiRegenType regen = worldDraw->regenType();
  const bool shaded = regen == KvGiRegenType::kHideOrShade || regen == KvGiRegenType::kRender;
  for (int face = 0; face < faces; ++face) {
    KvCmColor color;
    getSubentColor(KvDbSubentId(KvDb::SubentType::kFace, face + 1), color);
    setTraitsColor(traits, color);
    traits.setSelectionMarker(face + 1);
    if (shaded) {
      const Facets facets = faceFacets(face);
      // A true result from a primitive ends the drawing at once and leaves out the remaining faces
      // and edges.
      if (worldDraw->geometry().shell(static_cast<uint32_t>(facets.vertices.size()), facets.vertices.data(),
                                      static_cast<uint32_t>(facets.faceList.size()), facets.faceList.data()))
        return true;
    } else {
      for (const Curve& curve : isolines(face)) {
        if (drawCurve(worldDraw, curve))
          return true;
      }
    }
  }
  // The last face may have left its own colour in the traits; edges have none of their own and go
  // back to the solid's.
  setTraitsColor(traits, this->color());
  const std::vector<Curve> edgeCurves = edges();
  for (size_t edge = 0; edge < edgeCurves.size(); ++edge) {
    traits.setSelectionMarker(static_cast<KvGsMarker>(faces + 1 + edge));
    if (drawCurve(worldDraw, edgeCurves[edge]))
      return true;
  }
  return true;
}
