// The compass ring and the arrows around the cube.
#include "decorations/navicube/KvCompass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvcore/CJnDecorationSettings.h"
#include "util/KvHostLanguage.h"

namespace {

// Draws and hit-tests an octagonal ring of eight segments with compass letters, and eight
// triangular arrows around the same kind of centre. The ring lives in model units in one shared
// model, rebuilt when its width or gap changes, and a matrix set while drawing maps it to the
// world. The arrows are computed from position and size at each draw, which also stores a box for
// each. Hit tests and extents read that matrix or those boxes, so they reflect the latest draw and
// need one beforehand.
constexpr double kRadius = 1.1;
constexpr double kHorizontal = 1e-6;
constexpr double kUnitTolerance = 1e-10;
constexpr double kClassifyTolerance = 1e-6;
constexpr double kLetterOffset = 0.77;
constexpr double kLetterSize = 0.44;
constexpr KvGsMarker kNoMarker = -1;
// Where arrow k's box lives.
constexpr int kSlotOfArrow[8] = {0, 1, 2, 3, 6, 4, 5, 7};

bool isUnit(double value) {
  const double d = std::fabs(std::fabs(value) - 1.0);
  return d <= kUnitTolerance || d / std::max(std::fabs(value), 1.0) <= kUnitTolerance;
}

bool equalWithTolerance(double a, double b, double tol) {
  const double d = std::fabs(a - b);
  if (d <= tol)
    return true;
  // Two zeros never reach this division, because their difference has already passed the absolute
  // test.
  return tol < 1e-7 && d / std::max(std::fabs(a), std::fabs(b)) <= tol;
}

KvGeVector3d rotatedAboutZ(const KvGeVector3d& v, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z};
}

}  // namespace

// Meant for a unit direction: (1, 0, 0) passes, (0.7071, 0.7071, 0) passes as a level diagonal,
// while (0.577, 0.577, 0.577) and a view straight down fail. The hit form also demands a level
// view.
bool kvNaviArrowsShown(const KvGeVector3d& V, bool hitForm) {
  const bool horizontal = std::fabs(V.z) <= kHorizontal;
  if (hitForm && !horizontal)
    return false;
  return isUnit(V.x) || isUnit(V.y) || (equalWithTolerance(std::fabs(V.x), std::fabs(V.y), 1e-10) && horizontal);
}

// Corners start at 22.5 degrees so that segment k, between corners k and k + 1, is centred on 45
// (k + 1) degrees: segment 0 on (1, 1, 0), segment 1 on (0, 1, 0). The order of the directions in
// buildCompassModel relies on this.
void ringPoints(const KvGePoint3d& centre, double radius, std::array<KvGePoint3d, 8>& out) {
  for (int k = 0; k < 8; ++k) {
    const double a = (22.5 + 45.0 * k) * std::numbers::pi / 180.0;
    out[static_cast<size_t>(k)] = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z};
  }
}

void buildCompassSegments(KvCompassModel& model, const std::array<KvGePoint3d, 8>& o,
                          const std::array<KvGePoint3d, 8>& i, double gap) {
  for (size_t k = 0; k < 8; ++k) {
    const size_t next = (k + 1) % 8;
    // With a normal along +z, p runs along the segment's edge, and pulling both ends in by gap
    // opens a slit between neighbours. At radius 1.1 an outer edge of about 0.842 shrinks to 0.792
    // for a gap of 0.025.
    const KvGeVector3d p = model.normal.crossProduct(model.directions[k]).normal() * gap;
    model.segments[k] = {o[k] + p, o[next] - p, i[next] - p, i[k] + p};
  }
}

void buildCompassModel(KvCompassModel& model, double radius, double width, double gap) {
  model.directions = {KvGeVector3d(1, 1, 0),   KvGeVector3d(0, 1, 0),  KvGeVector3d(-1, 1, 0), KvGeVector3d(-1, 0, 0),
                      KvGeVector3d(-1, -1, 0), KvGeVector3d(0, -1, 0), KvGeVector3d(1, -1, 0), KvGeVector3d(1, 0, 0)};
  const KvGePoint3d centre(0, 0, -0.5);
  std::array<KvGePoint3d, 8> outer, inner;
  ringPoints(centre, radius, outer);
  ringPoints(centre, (1 - width) * radius, inner);
  buildCompassSegments(model, outer, inner, gap);
  const bool chinese = hostLanguageCode() == KvHostLanguage::kSimplifiedChinese;
  for (int letter = 0; letter < 4; ++letter)
    model.letters[static_cast<size_t>(letter)] = &kvNaviCompassGlyph(static_cast<KvNaviCompassLetter>(letter), chinese);
  // Width and gap are kept as the key by which subViewportDraw decides whether to rebuild.
  model.width = width;
  model.gap = gap;
}

// One model serves all compass objects and is changed in place, so the reference shows the latest
// build.
KvCompassModel& compassModel() {
  static KvCompassModel model = [] {
    KvCompassModel m;
    buildCompassModel(m, kRadius, 0.3, 0.025);
    return m;
  }();
  return model;
}

// Only the odd segments carry a letter; for other k nothing is drawn. The offsets place the lower
// left corner of a 0.44 box: -0.22 centres it across its axis, and -d - 0.44 makes the west and
// south boxes end at distance d, where the east and north ones begin.
void drawCompassLetter(KvGiViewportDraw& draw, int k, double d) {
  KvNaviCompassLetter letter;
  double ox = 0, oy = 0;
  switch (k) {
    case 1:
      letter = KvNaviCompassLetter::kNorth, ox = -0.22, oy = d;
      break;
    case 3:
      letter = KvNaviCompassLetter::kWest, ox = -d - 0.44, oy = -0.22;
      break;
    case 5:
      letter = KvNaviCompassLetter::kSouth, ox = -0.22, oy = -d - 0.44;
      break;
    case 7:
      letter = KvNaviCompassLetter::kEast, ox = d, oy = -0.22;
      break;
    default:
      return;
  }
  const KvNaviGlyph& glyph = *compassModel().letters[static_cast<size_t>(letter)];
  std::array<KvGePoint3d, KvNaviGlyph::kMostPoints> points;
  for (uint32_t i = 0; i < glyph.pointCount; ++i) {
    const KvGePoint3d& g = glyph.points[i];
    points[i] = {kLetterSize * g.x + ox, kLetterSize * g.y + oy, kLetterSize * g.z - 0.5};
  }
  uint32_t first = 0;
  for (uint32_t s = 0; s < glyph.strokeCount; ++s) {
    draw.geometry().polyline(glyph.strokePoints[s], points.data() + first, nullptr, kNoMarker);
    // The strokes lie one after another in points, so the next one starts where this one ends.
    first += glyph.strokePoints[s];
  }
}

void KvCompass::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw)
    return;
  const KvGiViewport& viewport = draw->viewport();
  const KvGeVector3d V = kvNaviViewDir(viewport);
  // A level view sees the ring edge-on. hitTest and screenExtents make the same test, so a ring
  // that is not drawn is neither hit nor measured.
  if (std::fabs(V.z) <= kHorizontal)
    return;
  // The position is carried from eye to world coordinates, but no rotation enters the matrix: the
  // ring keeps its place on the screen and still turns with the world axes. The product scales
  // first, then moves.
  const KvGePoint3d p = viewport.getEyeToWorldTransform() * KvGePoint3d(position().x, position().y, 0.0);
  m_drawMatrix = KvGeMatrix3d().setToTranslation(p.asVector()) * KvGeMatrix3d().setToScaling(size());
  KvGiViewportGeometry& geometry = draw->geometry();
  geometry.pushModelTransform(m_drawMatrix);
  KvGiSubEntityTraits& traits = draw->subEntityTraits();
  const KvCmEntityColor ring = kvNaviInterfaceColor(static_cast<int32_t>(CJnInterfaceElement::kNaviCubeRing));
  const KvCmEntityColor letters =
      kvNaviUseDarkVariant(paperSpace(), *draw) ? KvCmEntityColor(0, 0, 0) : KvCmEntityColor(255, 255, 255);
  const double width = kvNaviRingWidth(kvNaviCubeSettings().ringWidth);
  KvCompassModel& model = compassModel();
  if (model.width != width || model.gap != m_gap)
    buildCompassModel(model, kRadius, width, m_gap);
  traits.setTransparency(KvCmTransparency::fromAlphaPercent(opacity()));
  for (uint32_t k = 0; k < 8; ++k) {
    // Set again for each segment, because the letter drawn before it leaves its own colour and
    // fill type behind.
    traits.setTrueColor(ring);
    traits.setFillType(KvGiFillType::kFillAlways);
    if (hoverId() == kvNaviHitId(KvNaviCubeHitKind::kCompass, k))
      drawHoverHighlight(*draw, model.segments[k], false);
    else
      geometry.polygon(4, model.segments[k].data());
    traits.setFillType(KvGiFillType::kFillNever);
    if (k % 2 == 1) {
      traits.setTrueColor(letters);
      drawCompassLetter(*draw, static_cast<int>(k), kLetterOffset);
    }
  }
  traits.setTransparency(KvCmTransparency(uint8_t(255)));
  geometry.popModelTransform();
}

uint32_t KvCompass::hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const {
  if (std::fabs(kvNaviViewDir(draw.viewport()).z) <= kHorizontal)
    return 0;
  // Takes the segments from model units to eye space, where x and y are compared with the point
  // and depth is dropped.
  const KvGeMatrix3d M = draw.viewport().getWorldToEyeTransform() * m_drawMatrix;
  const KvCompassModel& model = compassModel();
  for (uint32_t k = 0; k < 8; ++k) {
    std::array<KvGePoint2d, 4> quad;
    for (size_t i = 0; i < 4; ++i) {
      const KvGePoint3d q = M * model.segments[k][i];
      quad[i] = {q.x, q.y};
    }
    if (classifyPointInPolygon2d(point, quad, kClassifyTolerance) == KvNaviPointClass::kInside)
      return kvNaviHitId(KvNaviCubeHitKind::kCompass, k);
  }
  return 0;
}

bool KvCompass::screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const {
  if (std::fabs(kvNaviViewDir(draw.viewport()).z) <= kHorizontal)
    return false;
  const KvGeMatrix3d M = draw.viewport().getWorldToEyeTransform() * m_drawMatrix;
  KvNaviBox2d out;
  for (int i = 0; i < 4; ++i) {
    // The bits of i pick the corners of a square around the ring: 0 is (-1.1, -1.1), 1 is (1.1,
    // -1.1), 2 is (-1.1, 1.1) and 3 is (1.1, 1.1).
    const KvGePoint3d q = M * KvGePoint3d(i & 1 ? kRadius : -kRadius, i & 2 ? kRadius : -kRadius, -0.5);
    addExtents2d(out, KvNaviBox2d{{q.x, q.y}, {q.x, q.y}});
  }
  box = out;
  return true;
}

// Must use the same slot table as drawArrow does when storing; arrow 5, for example, is kept in
// slot 4.
const KvNaviBox2d& KvDirIndicator::arrowBox(int arrow) const { return m_boxes[kSlotOfArrow[arrow]]; }

// Builds a near equilateral triangle of side s with its tip at p. For s = 20, arrow 0 spans 10 to
// either side and 17.32 upward from p, so it points down. The box leaves out z.
void KvDirIndicator::drawArrow(KvGiViewportDraw& draw, const KvGePoint2d& p, double s, int k) const {
  const double h = s / 2, r3 = 1.732;
  const double z = 0.5 * size();
  KvGePoint3d second, third;
  KvNaviBox2d box;
  switch (k) {
    case 0:
      second = {p.x - h, p.y + r3 * h, 0}, third = {p.x + h, p.y + r3 * h, 0};
      box = {{p.x - h, p.y}, {p.x + h, p.y + r3 * h}};
      break;
    case 1:
      second = {p.x - h, p.y - r3 * h, 0}, third = {p.x + h, p.y - r3 * h, 0};
      box = {{p.x - h, p.y - r3 * h}, {p.x + h, p.y}};
      break;
    case 2:
      second = {p.x - r3 * h, p.y + h, 0}, third = {p.x - r3 * h, p.y - h, 0};
      box = {{p.x - r3 * h, p.y - h}, {p.x, p.y + h}};
      break;
    case 3:
      second = {p.x + r3 * h, p.y + h, 0}, third = {p.x + r3 * h, p.y - h, 0};
      box = {{p.x, p.y - h}, {p.x + r3 * h, p.y + h}};
      break;
    default: {
      const KvGeVector3d u = k == 4   ? KvGeVector3d(-1, 1, 0)
                             : k == 5 ? KvGeVector3d(1, 1, 0)
                             : k == 6 ? KvGeVector3d(-1, -1, 0)
                                      : KvGeVector3d(1, -1, 0);
      // The two sides lie 30 degrees to either side of u. For arrow 5, u points to 45 degrees, a
      // to 75 and b to 15, so second is the higher corner and third the one farther right, which
      // the box below relies on.
      const KvGeVector3d a = rotatedAboutZ(u, 30).normal();
      const KvGeVector3d b = rotatedAboutZ(a, -60).normal();
      second = {p.x + s * a.x, p.y + s * a.y, 0};
      third = {p.x + s * b.x, p.y + s * b.y, 0};
      if (k == 5)
        box = {{p.x, p.y}, {third.x, second.y}};
      else if (k == 4)
        box = {{second.x, p.y}, {p.x, third.y}};
      else if (k == 6)
        box = {{third.x, second.y}, {p.x, p.y}};
      else
        box = {{p.x, third.y}, {second.x, p.y}};
      break;
    }
  }
  second.z = third.z = z;
  const std::array<KvGePoint3d, 3> triangle{KvGePoint3d(p.x, p.y, z), second, third};
  m_boxes[kSlotOfArrow[k]] = box;
  if (hoverId() == kvNaviHitId(KvNaviCubeHitKind::kArrow, static_cast<uint32_t>(k)))
    drawHoverHighlight(draw, triangle, true);
  else
    kvNaviPolygonInPlane(draw, triangle);
}

void KvDirIndicator::subViewportDraw(KvGiViewportDraw* draw) const {
  if (!draw)
    return;
  KvGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setTrueColor(kvNaviInterfaceColor(static_cast<int32_t>(CJnInterfaceElement::kNaviCubeRing)));
  traits.setTransparency(KvCmTransparency::fromAlphaPercent(opacity()));
  traits.setFillType(KvGiFillType::kFillAlways);
  const double x = position().x, y = position().y;
  // For size 100 the axis tips lie 77 from the centre, the diagonal ones about 68.07 away in both
  // x and y, and the side is 20.
  const double a = 0.77 * size(), b = 0.884 * a, s = 0.2 * size();
  const struct {
    int arrow;
    KvGePoint2d anchor;
  } arrows[8] = {{0, {x, y + a}},     {1, {x, y - a}},     {2, {x - a, y}},     {3, {x + a, y}},
                 {5, {x + b, y + b}}, {7, {x + b, y - b}}, {4, {x - b, y + b}}, {6, {x - b, y - b}}};
  for (const auto& arrow : arrows)
    drawArrow(*draw, arrow.anchor, s, arrow.arrow);
  traits.setFillType(KvGiFillType::kFillNever);
  traits.setTransparency(KvCmTransparency(uint8_t(255)));
}

uint32_t KvDirIndicator::hitTest(const KvGePoint2d& point, KvGiViewportDraw& draw) const {
  if (!kvNaviArrowsShown(kvNaviViewDir(draw.viewport()), true))
    return 0;
  // The boxes are tested, not the triangles, so a point beside a slanted edge also counts as a
  // hit.
  const double tol = KvGeContext::gTol.equalPoint();
  for (int k : {0, 1, 2, 3, 5, 4, 6, 7}) {
    const KvNaviBox2d& box = arrowBox(k);
    if (box.isValid() && pointInBox2d(box, point, tol))
      return kvNaviHitId(KvNaviCubeHitKind::kArrow, static_cast<uint32_t>(k));
  }
  return 0;
}

bool KvDirIndicator::screenExtents(KvNaviBox2d& box, KvGiViewportDraw& draw) const {
  if (!kvNaviArrowsShown(kvNaviViewDir(draw.viewport()), false))
    return false;
  // The four axis arrows suffice: at size 100 they reach 77 + 17.32 = 94.32 in x and y, the
  // diagonal ones only 68.07 + 19.32 = 87.39. The boxes are added to what box already holds,
  // whereas the compass replaces it.
  for (int k = 0; k < 4; ++k)
    addExtents2d(box, arrowBox(k));
  return true;
}
