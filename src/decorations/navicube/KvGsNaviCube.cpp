// The cube: its shared model, its drawing with the face labels, its hit test and extents.
#include "decorations/navicube/KvGsNaviCube.h"

#include <vector>

#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvcore/CJnDecorationSettings.h"
#include "util/KvHostLanguage.h"

namespace {

// Builds one bevelled unit cube from index tables, shares it between all navigation cubes, and
// draws, hit-tests and measures it. The tables name each element's vertices, view direction and up
// vector; buildCubeModel resolves them into the shared model, which a draw rebuilds when the bevel
// setting changes. A draw also stores the model-to-world matrix, and the hit test and the extents
// reuse it, so they answer for the cube as last drawn and need a draw first. Elements turned away
// from the camera are neither drawn nor hit.
constexpr double kDefaultBevel = 0.15;
constexpr double kClassifyTolerance = 1e-6;
constexpr KvGsMarker kNoMarker = -1;

// One quad of the cube: four indexes into cubeVertices, in order round the quad, so that entries 0
// and 2 are opposite corners. The label centre in the draw relies on that.
struct FaceRow {
  int v[4];
  KvGeVector3d direction, up;
};
// Faces: bottom, top, left, right, front, back. Top and bottom take (0, 1, 0) up unless the edition turns to the
// nearest candidate (the assembly decides).
constexpr FaceRow kFaces[6] = {
    {{4, 5, 6, 7}, {0, 0, -1}, {0, 1, 0}},     {{0, 1, 2, 3}, {0, 0, 1}, {0, 1, 0}},
    {{20, 21, 22, 23}, {-1, 0, 0}, {0, 0, 1}}, {{16, 17, 18, 19}, {1, 0, 0}, {0, 0, 1}},
    {{12, 13, 14, 15}, {0, -1, 0}, {0, 0, 1}}, {{8, 9, 10, 11}, {0, 1, 0}, {0, 0, 1}},
};
// The first four rows are the bottom edges, the next four the top edges, the last four the upright
// ones; the row number becomes the index in hit ids. Each up vector is perpendicular to its
// direction, as with (-1, 0, -1) and (-1, 0, 1), whose dot product is 1 - 1 = 0.
constexpr FaceRow kEdges[12] = {
    {{6, 7, 21, 22}, {-1, 0, -1}, {-1, 0, 1}},  {{5, 6, 14, 15}, {0, -1, -1}, {0, -1, 1}},
    {{4, 5, 18, 19}, {1, 0, -1}, {1, 0, 1}},    {{4, 7, 10, 9}, {0, 1, -1}, {0, 1, 1}},
    {{1, 2, 23, 20}, {-1, 0, 1}, {1, 0, 1}},    {{2, 3, 12, 13}, {0, -1, 1}, {0, 1, 1}},
    {{0, 3, 17, 16}, {1, 0, 1}, {-1, 0, 1}},    {{0, 1, 11, 8}, {0, 1, 1}, {0, -1, 1}},
    {{13, 14, 22, 23}, {-1, -1, 0}, {0, 0, 1}}, {{17, 18, 15, 12}, {1, -1, 0}, {0, 0, 1}},
    {{16, 19, 9, 8}, {1, 1, 0}, {0, 0, 1}},     {{10, 11, 20, 21}, {-1, 1, 0}, {0, 0, 1}},
};
struct CornerRow {
  int v[3];
  KvGeVector3d direction, up;
};
// Bottom corners first, then the top ones. An up vector here lies in the upright plane through its
// direction but is not perpendicular to it: for (-1, -1, 1) and (1, 1, 1) the dot product is -1 -
// 1 + 1 = -1.
constexpr CornerRow kCorners[8] = {
    {{14, 22, 6}, {-1, -1, -1}, {-1, -1, 1}}, {{15, 5, 18}, {1, -1, -1}, {1, -1, 1}},
    {{9, 4, 19}, {1, 1, -1}, {1, 1, 1}},      {{7, 10, 21}, {-1, 1, -1}, {-1, 1, 1}},
    {{2, 13, 23}, {-1, -1, 1}, {1, 1, 1}},    {{3, 12, 17}, {1, -1, 1}, {-1, 1, 1}},
    {{16, 0, 8}, {1, 1, 1}, {-1, -1, 1}},     {{20, 11, 1}, {-1, 1, 1}, {1, -1, 1}},
};

// Vertices come in fours per face: 0 to 3 top, 4 to 7 bottom, 8 to 11 back, 12 to 15 front, 16 to
// 19 right, 20 to 23 left; the tables above depend on this order. With bevel 0.15 the face planes
// stay at 0.5 while each face shrinks to plus or minus 0.35, a square of side 0.7, and the edge
// quads and corner triangles close the gaps.
std::array<KvGePoint3d, 24> cubeVertices(double bevel) {
  const double h = 0.5, b = 0.5 - bevel;
  return {{{b, b, h}, {-b, b, h}, {-b, -b, h}, {b, -b, h}, {b, b, -h}, {b, -b, -h}, {-b, -b, -h}, {-b, b, -h},
           {b, h, b}, {b, h, -b}, {-b, h, -b}, {-b, h, b}, {b, -h, b}, {-b, -h, b}, {-b, -h, -b}, {b, -h, -b},
           {h, b, b}, {h, -b, b}, {h, -b, -b}, {h, b, -b}, {-h, b, b}, {-h, b, -b}, {-h, -b, -b}, {-h, -b, b}}};
}

template <size_t N>
std::array<KvGePoint2d, N> onScreen(const std::array<KvGePoint3d, N>& vertices, const KvGeMatrix3d& toEye) {
  // Dropping the eye z projects along the view axis, which is enough because the cursor is
  // compared in the eye plane.
  std::array<KvGePoint2d, N> out;
  for (size_t i = 0; i < N; ++i) {
    const KvGePoint3d p = toEye * vertices[i];
    out[i] = {p.x, p.y};
  }
  return out;
}

template <size_t N>
bool contains(const std::array<KvGePoint3d, N>& vertices, const KvGeMatrix3d& toEye, const KvGePoint2d& point) {
  const std::array<KvGePoint2d, N> polygon = onScreen(vertices, toEye);
  // A point classified as anything but kInside, such as one on a border, is no hit.
  return classifyPointInPolygon2d(point, polygon, kClassifyTolerance) == KvNaviPointClass::kInside;
}

// Fill switched on for a scope, and the former fill type back after.
class FillAlways {
 public:
  explicit FillAlways(KvGiSubEntityTraits& traits) : m_traits(traits) { traits.setFillType(KvGiFillType::kFillAlways); }
  ~FillAlways() { m_traits.setFillType(KvGiFillType::kFillNever); }
  FillAlways(const FillAlways&) = delete;
  FillAlways& operator=(const FillAlways&) = delete;

 private:
  KvGiSubEntityTraits& m_traits;
};

}  // namespace

// Rewrites the shared model in place, so references to it stay valid while the values behind them
// change. The elements hold copies of their vertices, hence the vertex array has to be filled
// first.
void buildCubeModel(KvNaviCubeModel& model, double bevel) {
  model.vertices = cubeVertices(bevel);
  for (size_t i = 0; i < 6; ++i) {
    for (int k = 0; k < 4; ++k)
      model.faces[i].vertices[k] = model.vertices[kFaces[i].v[k]];
    model.faces[i].direction = kFaces[i].direction;
    model.faces[i].up = kFaces[i].up;
  }
  for (size_t i = 0; i < 12; ++i) {
    for (int k = 0; k < 4; ++k)
      model.edges[i].vertices[k] = model.vertices[kEdges[i].v[k]];
    model.edges[i].direction = kEdges[i].direction;
    model.edges[i].up = kEdges[i].up;
  }
  for (size_t i = 0; i < 8; ++i) {
    for (int k = 0; k < 3; ++k)
      model.corners[i].vertices[k] = model.vertices[kCorners[i].v[k]];
    model.corners[i].direction = kCorners[i].direction;
    model.corners[i].up = kCorners[i].up;
  }
  const bool chinese = hostLanguageCode() == KvHostLanguage::kSimplifiedChinese;
  for (int face = 0; face < 6; ++face)
    model.labels[static_cast<size_t>(face)] = &kvNaviFaceLabel(face, chinese);
  // Lets a draw see whether the setting has moved away from the model; the initial -1 marks a
  // model not built yet.
  model.bevel = bevel;
}

KvNaviCubeModel& cubeModel() {
  static KvNaviCubeModel model = [] {
    KvNaviCubeModel m;
    buildCubeModel(m, kDefaultBevel);
    return m;
  }();
  return model;
}

const std::array<KvGeVector3d, 4>& kvNaviTopFaceUpCandidates() {
  // The order settles ties: the search in upVectorForCubeHit keeps the first of equally near
  // candidates.
  static const std::array<KvGeVector3d, 4> candidates{KvGeVector3d(0, 1, 0), KvGeVector3d(1, 0, 0),
                                                      KvGeVector3d(0, -1, 0), KvGeVector3d(-1, 0, 0)};
  return candidates;
}

// Glyph coordinate 0 lands at minus s from the centre, 0.5 on it and 1 at plus s. On the bottom,
// left and back faces gx runs the other way, because seen from outside the reader's right is the
// negative axis there; otherwise the text would be mirrored. With s = 0.35 and gx = 0.25 the top
// face gets c.x - 0.175 and the bottom face c.x + 0.175.
void drawFaceLabel(KvGiViewportDraw& draw, const KvGePoint3d& c, double s, int face) {
  if (face < 0 || face > 5)
    return;
  const KvNaviGlyph& glyph = *cubeModel().labels[static_cast<size_t>(face)];
  // A fixed buffer, so a glyph's pointCount must not exceed kMostPoints.
  std::array<KvGePoint3d, KvNaviGlyph::kMostPoints> points;
  for (uint32_t i = 0; i < glyph.pointCount; ++i) {
    const double gx = glyph.points[i].x, gy = glyph.points[i].y;
    switch (static_cast<KvNaviCubeFace>(face)) {
      case KvNaviCubeFace::kBottom:
        points[i] = {c.x + s - 2 * s * gx, c.y - s + 2 * s * gy, c.z};
        break;
      case KvNaviCubeFace::kTop:
        points[i] = {c.x - s + 2 * s * gx, c.y - s + 2 * s * gy, c.z};
        break;
      case KvNaviCubeFace::kLeft:
        points[i] = {c.x, c.y + s - 2 * s * gx, c.z - s + 2 * s * gy};
        break;
      case KvNaviCubeFace::kRight:
        points[i] = {c.x, c.y - s + 2 * s * gx, c.z - s + 2 * s * gy};
        break;
      case KvNaviCubeFace::kFront:
        points[i] = {c.x - s + 2 * s * gx, c.y, c.z - s + 2 * s * gy};
        break;
      case KvNaviCubeFace::kBack:
        points[i] = {c.x + s - 2 * s * gx, c.y, c.z - s + 2 * s * gy};
        break;
    }
  }
  // Strokes lie one after another in the buffer: strokes of 3 and 2 points read points 0 to 2 and
  // 3 to 4.
  uint32_t first = 0;
  for (uint32_t k = 0; k < glyph.strokeCount; ++k) {
    draw.geometry().polyline(glyph.strokePoints[k], points.data() + first, nullptr, kNoMarker);
    first += glyph.strokePoints[k];
  }
}

// The draw and the hit test both use this for their visibility checks, so they agree on which
// elements face the camera.
KvGeVector3d KvGsNaviCube::facing(const KvGeVector3d& direction) const {
  return kvNaviCubeSettings().followUcs == 1 ? m_ucsMatrix * direction : direction;
}

KvGeMatrix3d KvGsNaviCube::modelToEye(KvGiViewportDraw& draw) const {
  return draw.viewport().getWorldToEyeTransform() * m_drawMatrix;
}

void KvGsNaviCube::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw)
    return;
  const CJnNaviCubeSettings settings = kvNaviCubeSettings();
  KvGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setTransparency(KvCmTransparency::fromAlphaPercent(opacity()));

  const KvGiViewport& viewport = draw->viewport();
  // The position lies in the eye plane at z = 0 and has to become a world point, as the model
  // transform pushed below leads to world space.
  const KvGePoint3d p = viewport.getEyeToWorldTransform() * KvGePoint3d(position().x, position().y, 0.0);
  // Applied right to left: the UCS rotation, if followed, turns the unit cube about its own
  // centre, then it is scaled and last moved into place.
  m_drawMatrix = KvGeMatrix3d().setToTranslation(p.asVector()) * KvGeMatrix3d().setToScaling(size());
  if (settings.followUcs == 1)
    m_drawMatrix = m_drawMatrix * m_ucsMatrix;
  const KvGeVector3d V = kvNaviViewDir(viewport);
  KvGiViewportGeometry& geometry = draw->geometry();
  geometry.pushModelTransform(m_drawMatrix);
  {
    FillAlways fill(traits);
    const double bevel = kvNaviBevel(settings.bevel);
    KvNaviCubeModel& model = cubeModel();
    // Has to come before the loops, which read the vertices a rebuild replaces.
    if (model.bevel != bevel)
      buildCubeModel(model, bevel);
    const KvCmEntityColor faceColor = kvNaviInterfaceColor(static_cast<int32_t>(CJnInterfaceElement::kNaviCubeFace));
    const KvCmEntityColor labelColor = kvNaviInterfaceColor(static_cast<int32_t>(CJnInterfaceElement::kNaviCubeLabel));
    double labelHalf = kvNaviLabelSize(settings.labelSize);
    for (uint32_t i = 0; i < 6; ++i) {
      const auto& face = model.faces[i];
      // The cube is convex, so elements facing the camera cannot cover one another and need no
      // depth sorting. Without a UCS turn and with V = (0, 0, 1), the top gives 1 and is drawn,
      // while the sides give 0 and are skipped.
      if (V.dotProduct(facing(face.direction)) <= 0.0)
        continue;
      // Set again for each face, since the label of the face before left its own colour in the
      // traits.
      traits.setTrueColor(faceColor);
      if (hoverId() == kvNaviCubeHitId(KvNaviCubeElement::kFace, i))
        drawHoverHighlight(*draw, face.vertices, false);
      else
        geometry.polygon(4, face.vertices.data());
      traits.setTrueColor(labelColor);
      const KvGePoint3d& a = face.vertices[0];
      const KvGePoint3d& c2 = face.vertices[2];
      const KvGePoint3d centre((a.x + c2.x) / 2, (a.y + c2.y) / 2, (a.z + c2.z) / 2);
      const double side = (face.vertices[1] - face.vertices[0]).length();
      double s = labelHalf;
      // Keeps the label within its face: at bevel 0.15 the side is 0.7, so s is at most 0.35.
      if (2 * s > side)
        s = side / 2;
      drawFaceLabel(*draw, centre, s, static_cast<int>(i));
    }
    traits.setTrueColor(kvNaviInterfaceColor(static_cast<int32_t>(CJnInterfaceElement::kNaviCubeEdge)));
    for (uint32_t i = 0; i < 12; ++i) {
      const auto& edge = model.edges[i];
      if (V.dotProduct(facing(edge.direction)) <= 0.0)
        continue;
      if (hoverId() == kvNaviCubeHitId(KvNaviCubeElement::kEdge, i))
        drawHoverHighlight(*draw, edge.vertices, false);
      else
        geometry.polygon(4, edge.vertices.data());
    }
    traits.setTrueColor(kvNaviInterfaceColor(static_cast<int32_t>(CJnInterfaceElement::kNaviCubeCorner)));
    for (uint32_t i = 0; i < 8; ++i) {
      const auto& corner = model.corners[i];
      if (V.dotProduct(facing(corner.direction)) <= 0.0)
        continue;
      if (hoverId() == kvNaviCubeHitId(KvNaviCubeElement::kCorner, i))
        drawHoverHighlight(*draw, corner.vertices, false);
      else
        geometry.polygon(3, corner.vertices.data());
    }
  }
  // The traits outlive this draw, so the cube's opacity is replaced before anything else uses
  // them.
  traits.setTransparency(KvCmTransparency(uint8_t(255)));
  geometry.popModelTransform();
}

// Returns 0 when no element is under the point. Elements facing the camera do not overlap on
// screen, so the order of the three loops does not decide the result.
uint32_t KvGsNaviCube::hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const {
  const KvGeMatrix3d M = modelToEye(draw);
  const KvGeVector3d V = kvNaviViewDir(draw.viewport());
  const KvNaviCubeModel& model = cubeModel();
  for (uint32_t i = 0; i < 6; ++i)
    if (V.dotProduct(facing(model.faces[i].direction)) > 0.0 && contains(model.faces[i].vertices, M, point))
      return kvNaviCubeHitId(KvNaviCubeElement::kFace, i);
  for (uint32_t i = 0; i < 12; ++i)
    if (V.dotProduct(facing(model.edges[i].direction)) > 0.0 && contains(model.edges[i].vertices, M, point))
      return kvNaviCubeHitId(KvNaviCubeElement::kEdge, i);
  for (uint32_t i = 0; i < 8; ++i)
    if (V.dotProduct(facing(model.corners[i].direction)) > 0.0 && contains(model.corners[i].vertices, M, point))
      return kvNaviCubeHitId(KvNaviCubeElement::kCorner, i);
  return 0;
}

// Bounds the full unit cube without its bevels, so the box may be larger than what is drawn;
// hitTest then decides exactly.
bool KvGsNaviCube::screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const {
  const KvGeMatrix3d M = modelToEye(draw);
  KvNaviBox2d out;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: i = 5 gives (0.5, -0.5, 0.5).
    const KvGePoint3d corner(i & 1 ? 0.5 : -0.5, i & 2 ? 0.5 : -0.5, i & 4 ? 0.5 : -0.5);
    const KvGePoint3d p = M * corner;
    addExtents2d(out, KvNaviBox2d{{p.x, p.y}, {p.x, p.y}});
  }
  box = out;
  return true;
}
