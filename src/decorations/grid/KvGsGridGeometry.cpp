// The grid computation: the grid context of a view, the adaptive spacing, the visible area on the grid plane, and
// the dotted and line builders with their colours.
//
// Sections: context; spacing and area; dotted grid; line grid and its colours; the entry.
#include "decorations/grid/KvGsGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

#include "decorations/KvGsDecorationSupport.h"
#include "views/KvGsBaseTraditionalView.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvcore/CJnDecorationSettings.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/layouts/KvDbViewport.h"

namespace {

constexpr double kZero = 1e-10;
constexpr double kZeroSpacing = 1e-6;
constexpr double kDefaultSpacing = 5.0;
// A view within 5 degrees of the grid plane shows no grid.
constexpr double kEdgeOnAngle = 0.08726646259971647;
constexpr double kEdgeOnAreaAngle = 0.08726646249971648;
constexpr double kSmallPixels = 10.0;
constexpr double kLargePixels = 30.0;
constexpr double kMargin = 0.05;
constexpr double kPlaneTol = 5e-7;
constexpr double kMaxLines = 1000.0;
constexpr size_t kMaxSetPoints = 1000;
constexpr size_t kReservedDots = 512;
// The fixed background of a layout's own viewport (red, green, blue).
constexpr uint32_t kLayoutViewportBackground = 234 | 236 << 8 | 238 << 16;
constexpr uint32_t kTintX = 127 | 35 << 8 | 35 << 16;
constexpr uint32_t kTintY = 35 | 127 << 8 | 35 << 16;
constexpr int32_t kBlockEditorContext = static_cast<int32_t>(CJnColorContext::kBlockEditor);

enum GridStyleBit : int16_t { kDottedInModel = 0x1, kDottedInBlockEditor = 0x2 };

// What one grid update needs to know about its view. The other functions rely on init having
// returned true: only then are the viewport, the database and the UCS matrix set.
struct GridContext {
  KvGsBaseTraditionalView* view = nullptr;
  KvDbDatabase* database = nullptr;
  KvGsOpenViewport viewport;
  KvGeMatrix3d ucsMatrix;
  bool layoutViewport = false;
  int32_t renderMode = 0;
  int32_t colorContext = 0;

  const KvDbViewParams& params() const { return viewport.params(); }

  bool init(KvGsBaseTraditionalView* gridView) {
    view = gridView;
    if (!view)
      return false;
    viewport = KvGsOpenViewport::open(view->getClientViewInfo().viewportObjectId);
    if (!viewport)
      return false;
    database = viewport.object->database();
    if (!database || !params().gridOn)
      return false;
    KvGePoint3d origin;
    KvGeVector3d x, y;
    viewport.data->getUcs(viewport.object.get(), origin, x, y);
    // Z is normalised, so an elevation multiplied by it is a true distance along the plane's
    // normal even if the X and Y axes are not of unit length.
    ucsMatrix.setCoordSystem(origin, x, y, x.crossProduct(y).normal());
    if (CJnHostAppService* host = CJnHostAppService::get()) {
      const KvResBufPtr blockEditor = host->getSysVar(database, L"BLOCKEDITOR");
      if (blockEditor && blockEditor->getInt32() != 0)
        colorContext = kBlockEditorContext;
    }
    renderMode = static_cast<int32_t>(view->mode());
    const KvDbHostApplicationServices* services = kvdbHostApplicationServices();
    // Only an object of exactly this class counts, not one of a derived class. The flag does
    // nothing but select the fixed background that the line colours are blended with.
    layoutViewport =
        viewport.object->isA() == KvDbViewport::desc() && services && services->databaseMode(database) == 0;
    return true;
  }
};

// Saturating conversion of a floor or ceiling to a 32-bit integer.
int32_t toInt32(double value) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here
  // instead of reaching the cast, where it would be undefined behaviour.
  if (!(value >= lo))
    return std::numeric_limits<int32_t>::min();
  return value >= hi ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

bool withinZero(double value, double tol) { return value >= -tol && value <= tol; }

// The angle between the grid plane's normal and the eye's Z axis, measured from the plane (0: edge-on).
double edgeOnAngle(const GridContext& c) {
  const KvGeMatrix3d eyeToWorld = c.view->eyeToWorldMatrix();
  const KvGeVector3d ucsZ(c.ucsMatrix(0, 2), c.ucsMatrix(1, 2), c.ucsMatrix(2, 2));
  const KvGeVector3d eyeZ(eyeToWorld(0, 2), eyeToWorld(1, 2), eyeToWorld(2, 2));
  // Looking straight at the plane, from either side, gives pi/2; a line of sight lying in the
  // plane gives 0.
  return std::fabs(ucsZ.angleTo(eyeZ) - std::numbers::pi / 2);
}

}  // namespace

KvGeVector2d kvgsGridBaseSpacing(const KvDbViewParams& p) {
  double sx = p.gridIncrement.x;
  double sy = p.gridIncrement.y;
  // One zero component discards both: a grid spacing of (0, 10) with a snap spacing of (2, 3)
  // becomes (2, 3), not (2, 10).
  if (std::fabs(sx) <= kZero || std::fabs(sy) <= kZero) {
    sx = p.snapIncrement.x;
    sy = p.snapIncrement.y;
  }
  for (double* s : {&sx, &sy}) {
    if (withinZero(*s, kZero))
      *s = kDefaultSpacing;
    else if (*s < -kZero)
      *s = -*s;
  }
  // Isometric rows lie half a Y step apart. A Y spacing of 10 becomes 5 and X becomes 10 times the
  // root of 3, about 17.32; an X already within 1e-5 of that ratio is kept as it is. The division
  // is sound because the loop above has left both components positive.
  if (p.isometricSnap) {
    const double candidate = 2 * (sy * 0.5) * std::numbers::sqrt3;
    sy *= 0.5;
    if (std::fabs(candidate / sx - 1.0) > 1e-5)
      sx = candidate;
  }
  return {sx, sy};
}

namespace {

KvGeVector2d gridSpacing(const GridContext& c) {
  const KvDbViewParams& p = c.params();
  KvGeVector2d s = kvgsGridBaseSpacing(p);
  const double d = edgeOnAngle(c);
  // Both builders take a zero spacing to mean that there is no grid.
  if (d < kEdgeOnAngle)
    return {0.0, 0.0};
  KvGePoint2d density;
  c.view->getNumPixelsInUnitSquare(KvGePoint3d::kOrigin, density, true);
  // Density is in pixels per unit, so these are the lengths that cover 10 and 30 pixels: at 2
  // pixels per unit they are 5 and 15 units.
  KvGeVector2d small(kSmallPixels / density.x, kSmallPixels / density.y);
  KvGeVector2d large(kLargePixels / density.x, kLargePixels / density.y);
  const double halfPi = std::numbers::pi / 2;
  // A tilted plane looks foreshortened, so the limits are stretched to match. At 30 degrees to the
  // plane the sine is 0.5 and both limits double. Looking straight on the sine is 1 and the step
  // is skipped.
  if (!withinZero((d - halfPi) / std::max(std::fabs(d), halfPi), kZero)) {
    const double sinD = std::sin(d);
    small = small / sinD;
    large = large / sinD;
  }
  if (!p.gridAdaptive)
    return s;
  const int16_t m = p.gridMajor;
  // The loops below need a factor of at least 2: multiplying by 1 would never reach the smallest
  // spacing, and dividing by 0 is meaningless.
  if (m <= 1)
    return s;
  if (!p.gridSubdivisionRefused) {
    // Refines only while the lines are over 30 pixels apart and the finer ones would still be over
    // 10. With m 5 and limits of 5 and 15 units, a spacing of 100 becomes 20 and stops there,
    // because 20 is not above 5 * 5. Both directions are divided together, which keeps their
    // ratio.
    while (s.x > large.x && s.y > large.y && s.x > m * small.x && s.y > m * small.y)
      s = s / m;
  }
  // The spacing grows by the major frequency until lines are at least 10 pixels apart. A density that is not
  // finite (a degenerate view) leaves no grid rather than looping for ever.
  if (!std::isfinite(small.x) || !std::isfinite(small.y))
    return {0.0, 0.0};
  // With m 5 and a lower limit of 5 units, a spacing of 1 grows once, to 5. Both directions grow
  // until the tighter one is wide enough.
  while (s.x < small.x || s.y < small.y)
    s = s * m;
  return s;
}

// The line through a corner along the eye Z axis meets the grid plane; a line parallel to the plane leaves the
// corner where it is.
KvGePoint3d ontoPlane(const KvGePoint3d& corner, const KvGeVector3d& eyeZ, const KvGePoint3d& origin,
                      const KvGeVector3d& normal) {
  const double along = eyeZ.dotProduct(normal);
  if (std::fabs(along) <= kPlaneTol)
    return corner;
  // The corner's distance from the plane along the normal, divided by how far one unit of eyeZ
  // moves along that normal.
  const double t = (origin - corner).dotProduct(normal) / along;
  return corner + eyeZ * t;
}

struct GridArea {
  KvGeExtents3d clipped;
  KvGeExtents3d unclipped;
};

// Gives the part of the grid plane to cover, as a box in UCS coordinates, or nothing when no grid
// can be seen. The clipped box bounds the grid; the unclipped one is kept because the line builder
// starts the axis lines from it.
std::optional<GridArea> gridArea(const GridContext& c) {
  if (edgeOnAngle(c) < kEdgeOnAreaAngle)
    return std::nullopt;
  KvGePoint2d ll, ur;
  if (!kvgsViewEyeCorners(*c.view, ll, ur))
    return std::nullopt;
  const double w = ur.x - ll.x;
  const double h = ur.y - ll.y;
  // The view grows by 5 percent on each side, so a width of 100 becomes 110. The sizes are taken
  // before the corners move, which keeps the two sides equal.
  ll = {ll.x - kMargin * w, ll.y - kMargin * h};
  ur = {ur.x + kMargin * w, ur.y + kMargin * h};
  const KvGeMatrix3d eyeToWorld = c.view->eyeToWorldMatrix();
  const KvGeVector3d eyeZ = KvGeVector3d(eyeToWorld(0, 2), eyeToWorld(1, 2), eyeToWorld(2, 2)).normal();
  const KvGeVector3d ucsZ(c.ucsMatrix(0, 2), c.ucsMatrix(1, 2), c.ucsMatrix(2, 2));
  const KvGePoint3d ucsOrigin(c.ucsMatrix(0, 3), c.ucsMatrix(1, 3), c.ucsMatrix(2, 3));
  const KvGePoint3d planeOrigin = ucsOrigin + ucsZ * c.params().elevation;
  const KvGeMatrix3d worldToUcs = c.ucsMatrix.inverse();
  GridArea area;
  // All four corners are needed: after projection onto a turned or tilted plane, two opposite ones
  // would not bound the visible area.
  for (const KvGePoint2d& corner : {ll, KvGePoint2d(ll.x, ur.y), KvGePoint2d(ur.x, ll.y), ur}) {
    const KvGePoint3d world = eyeToWorld * KvGePoint3d(corner.x, corner.y, 0.0);
    area.unclipped.addPoint(worldToUcs * ontoPlane(world, eyeZ, planeOrigin, ucsZ));
  }
  area.clipped = area.unclipped;
  if (c.params().gridBoundToLimits) {
    const double z = c.params().elevation;
    // The limits are taken as UCS coordinates lying flat at the elevation. If they do not meet the
    // visible area there is no grid.
    const KvGePoint2d lo = c.database->limmin();
    const KvGePoint2d hi = c.database->limmax();
    const KvGeExtents3d limits(KvGePoint3d(lo.x, lo.y, z), KvGePoint3d(hi.x, hi.y, z));
    if (!area.unclipped.intersectWith(limits, area.clipped))
      return std::nullopt;
  }
  return area;
}

// Dotted grid.

void buildDottedGrid(const GridContext& c, KvGsGridGeomData& grid) {
  grid.mode = KvGsGridGeomData::kDotted;
  grid.valid = false;
  grid.transform = c.ucsMatrix;
  grid.dots.reserve(kReservedDots);
  const KvGeVector2d s = gridSpacing(c);
  if (withinZero(s.x, kZeroSpacing) || withinZero(s.y, kZeroSpacing))
    return;
  const std::optional<GridArea> area = gridArea(c);
  if (!area)
    return;
  const CJnInterfaceColors* colors = CJnSystem::instance()->interfaceColors();
  int32_t tint = 0;
  const uint32_t dot =
      colors->elementColor(colors->currentContext(0), static_cast<int32_t>(CJnInterfaceElement::kCrosshair), tint);
  grid.dotColor = kvgsColorWord(dot, 255);

  const KvDbViewParams& p = c.params();
  // Moves the snap base to the origin first and then turns by the negative snap angle, so the
  // lattice lines up with the axes. With base (10, 0) and an angle of 90 degrees, the UCS point
  // (10, 5) goes to (0, 5) and then to (5, 0).
  KvGeMatrix3d toSnap = KvGeMatrix3d().setToRotation(-p.snapAngle, KvGeVector3d(0, 0, 1)) *
                        KvGeMatrix3d().setToTranslation(KvGeVector3d(-p.snapBase.x, -p.snapBase.y, 0.0));
  const KvGeMatrix3d fromSnap = toSnap.inverse();
  KvGeExtents3d e = area->clipped;
  e.transformBy(toSnap);
  // The box is widened outwards to whole multiples of the spacing, so dots keep their places while
  // the view pans. With a spacing of 5, a range from 7.3 to 17.3 becomes 5 to 20.
  const double x0 = toInt32(std::floor(e.minPoint().x / s.x)) * s.x;
  const int32_t i0 = toInt32(std::floor(e.minPoint().y / s.y));
  const double y0 = i0 * s.y;
  const double x1 = toInt32(std::ceil(e.maxPoint().x / s.x)) * s.x;
  const double y1 = toInt32(std::ceil(e.maxPoint().y / s.y)) * s.y;
  // Parity comes from the row's absolute index, not from its place in the view; otherwise the
  // isometric stagger would flip as the view pans by one row. For a negative odd index fmod gives
  // -1, which counts as odd too.
  bool oddRow = !withinZero(std::fmod(double(i0), 2.0), kZero);
  // The budget is counted in 64 bits: rows times columns of a large lattice must not wrap past the check.
  const int64_t rows = toInt32(std::ceil((y1 - y0) / s.y));
  const int64_t columns = toInt32(std::floor((x1 - x0) / s.x));
  KvGsDCRect pixels;
  c.view->getViewport(pixels);
  const int64_t budget = std::llabs(int64_t(pixels.m_max.x - pixels.m_min.x) * (pixels.m_max.y - pixels.m_min.y));
  // A lattice with more points than the view has pixels is not drawn at all: a view of 1000 by 800
  // pixels allows 800000.
  if (std::llabs(rows * columns) > budget)
    return;
  // The slightly larger box keeps dots that lie on the border and are moved off it by the rounding
  // of the transforms; the test itself uses no tolerance.
  KvGeExtents3d inside = area->clipped;
  const double tol = KvGeContext::gTol.equalPoint();
  inside.expandBy(KvGeVector3d(tol, tol, tol));
  // A step lost in the rounding of far coordinates would never end a row.
  if (y0 + s.y == y0 || x0 + s.x == x0 || x1 + s.x == x1)
    return;
  for (double y = y0; y <= y1; y += s.y) {
    double x = x0;
    // Every second row starts half a step to the left, which gives the isometric pattern.
    if (p.isometricSnap && oddRow)
      x -= s.x * 0.5;
    oddRow = !oddRow;
    for (; x <= x1; x += s.x) {
      const KvGePoint3d point = fromSnap * KvGePoint3d(x, y, e.minPoint().z);
      // Under a snap angle the lattice box is larger than the area, so each dot is turned back to
      // UCS coordinates and tested against the area itself.
      if (inside.contains(point, KvGeTol(0.0, 0.0)))
        grid.dots.push_back(point);
    }
  }
  grid.valid = !grid.dots.empty();
}

// Line grid.

struct LineColors {
  uint32_t axisX, axisY, majorX, majorY, minorX, minorY;
};

LineColors lineColors(const GridContext& c) {
  const CJnInterfaceColors* colors = CJnSystem::instance()->interfaceColors();
  auto element = [&](CJnInterfaceElement which, uint32_t& x, uint32_t& y) {
    int32_t tint = 0;
    const uint32_t color = colors->elementColor(c.colorContext, static_cast<int32_t>(which), tint);
    // With a tint of 1 the X and Y lines get two different fixed colours in place of the host's;
    // otherwise both directions share the host's colour.
    x = tint == 1 ? kTintX : color;
    y = tint == 1 ? kTintY : color;
  };
  LineColors out{};
  element(CJnInterfaceElement::kGridAxis, out.axisX, out.axisY);
  element(CJnInterfaceElement::kGridMajor, out.majorX, out.majorY);
  element(CJnInterfaceElement::kGridMinor, out.minorX, out.minorY);
  return out;
}

void setLineColors(const GridContext& c, KvGsGridGeomData& grid) {
  const LineColors k = lineColors(c);
  // Above render mode 0 the lines keep their full colour and are made translucent instead of being
  // blended with a background. The limits rectangle is fainter than the lines: 0.8 * 0.35 gives
  // 0.28.
  if (c.renderMode > 0) {
    auto alpha = [](double fraction) { return KvCmTransparency::fromAlphaPercent(fraction).alpha(); };
    constexpr double kAxis = 0.8;
    constexpr double kLines = 0.35;
    grid.axisLineX.colorWord = kvgsColorWord(k.axisX, alpha(kAxis));
    grid.axisLineY.colorWord = kvgsColorWord(k.axisY, alpha(kAxis));
    grid.majorLinesX.colorWord = kvgsColorWord(k.majorX, alpha(kLines));
    grid.majorLinesY.colorWord = kvgsColorWord(k.majorY, alpha(kLines));
    grid.minorLinesX.colorWord = kvgsColorWord(k.minorX, alpha(kLines));
    grid.minorLinesY.colorWord = kvgsColorWord(k.minorY, alpha(kLines));
    grid.limitEdgesX.colorWord = kvgsColorWord(k.majorX, alpha(0.8 * kLines));
    grid.limitEdgesY.colorWord = kvgsColorWord(k.majorY, alpha(0.8 * kLines));
    return;
  }
  const uint32_t bg = c.layoutViewport ? kLayoutViewportBackground
                                       : CJnSystem::instance()->interfaceColors()->background(c.colorContext);
  auto blend = CJnInterfaceColors::blend;
  const uint32_t minorX = blend(65, k.minorX, bg);
  const uint32_t minorY = blend(65, k.minorY, bg);
  // Major colours are blended with the finished minor colours, not with the background, so the
  // minor ones have to be computed first. The limit edges in turn start from the finished major
  // colours.
  const uint32_t majorX = blend(65, k.majorX, minorX);
  const uint32_t majorY = blend(65, k.majorY, minorY);
  grid.axisLineX.colorWord = kvgsColorWord(blend(20, k.axisX, bg), 255);
  grid.axisLineY.colorWord = kvgsColorWord(blend(20, k.axisY, bg), 255);
  grid.minorLinesX.colorWord = kvgsColorWord(minorX, 255);
  grid.minorLinesY.colorWord = kvgsColorWord(minorY, 255);
  grid.majorLinesX.colorWord = kvgsColorWord(majorX, 255);
  grid.majorLinesY.colorWord = kvgsColorWord(majorY, 255);
  grid.limitEdgesX.colorWord = kvgsColorWord(blend(20, majorX, bg), 255);
  grid.limitEdgesY.colorWord = kvgsColorWord(blend(20, majorY, bg), 255);
}

void addSegment(KvGsGridLineSet& set, const KvGePoint3d& a, const KvGePoint3d& b) {
  set.points.push_back(a);
  set.points.push_back(b);
}

bool isMajor(int64_t k, int16_t m) {
  if (m == 0)
    return false;
  const double q = double(k) / m;
  return q == std::floor(q);
}

// The lines of one direction, both sides of the axis. along(v) gives the segment of the line at offset v; lo and
// hi bound the offsets; the guard set stops a side when it holds more than kMaxSetPoints points.
template <class Segment>
void addParallelLines(double s, double lo, double hi, int16_t m, KvGsGridLineSet& major, KvGsGridLineSet& minor,
                      bool guardMinorOnPositiveSide, Segment segment) {
  auto add = [&](int64_t k, double v) {
    auto [a, b] = segment(v);
    addSegment(isMajor(k, m) ? major : minor, a, b);
  };
  // Counting starts at 1, so the line at offset 0 is never added here; the caller draws it itself.
  // On both sides k counts steps away from the axis, which places major lines symmetrically.
  int64_t k = 1;
  double v = s;
  if (lo > 0) {
    // An area far from the axis is reached directly instead of step by step: with a spacing of 5
    // and lo 1003, k is 200 and v is 1000. k has to match v, or the wrong lines would become
    // major.
    k = std::max<int64_t>(std::llabs(int64_t(std::floor(lo / s))), 1);
    v = k * s;
  }
  while (hi > v) {
    add(k, v);
    ++k;
    if (major.points.size() > kMaxSetPoints || (guardMinorOnPositiveSide && minor.points.size() > kMaxSetPoints))
      break;
    v += s;
  }
  k = 1;
  v = -s;
  if (hi < 0) {
    // Floor rounds away from the axis on this side: hi -12 with a spacing of 5 gives -3, so k is 3
    // and the first line lies at -15, the first one below hi.
    k = std::max<int64_t>(std::llabs(int64_t(std::floor(hi / s))), 1);
    v = -k * s;
  }
  while (v > lo) {
    add(k, v);
    ++k;
    if (major.points.size() > kMaxSetPoints)
      break;
    v -= s;
  }
}

void buildLineGrid(const GridContext& c, KvGsGridGeomData& grid) {
  grid.mode = KvGsGridGeomData::kLines;
  grid.valid = false;
  grid.transform = c.ucsMatrix;
  const KvDbViewParams& p = c.params();
  // Lines are laid out from the UCS origin along its axes, so a turned snap gets no line grid; the
  // dotted builder does follow the snap angle.
  if (!withinZero(p.snapAngle, kZero))
    return;
  const KvGeVector2d s = gridSpacing(c);
  if (withinZero(s.x, kZeroSpacing) || withinZero(s.y, kZeroSpacing))
    return;
  const std::optional<GridArea> area = gridArea(c);
  if (!area)
    return;
  const KvGePoint3d lo = area->clipped.minPoint();
  const KvGePoint3d hi = area->clipped.maxPoint();
  const KvGePoint3d unclippedLo = area->unclipped.minPoint();
  // Needed because the spacing is not widened when adapting is off or the major frequency is 1 or
  // less; a dense grid is then left out whole.
  if ((hi.x - lo.x) / s.x > kMaxLines || (hi.y - lo.y) / s.y > kMaxLines)
    return;
  setLineColors(c, grid);
  const double z = lo.z;
  // The rectangle follows the clipped area, so where the limits reach past the view its edge lies
  // in the margin just outside the picture.
  if (p.gridBoundToLimits) {
    addSegment(grid.limitEdgesY, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z});
    addSegment(grid.limitEdgesY, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z});
    addSegment(grid.limitEdgesX, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z});
    addSegment(grid.limitEdgesX, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
  }
  const int16_t m = p.gridMajor;
  const bool yAxisInArea = lo.x <= 0 && 0 < hi.x;
  const bool xAxisInArea = lo.y <= 0 && 0 < hi.y;
  // The line through the origin is split at 0: its negative half is a major line and its positive
  // half is drawn as an axis further down. With Y from -50 to 80, the major part runs from -50 to
  // 0 and the axis from 0 to 80.
  if (yAxisInArea && lo.y <= 0)
    addSegment(grid.majorLinesY, {0, lo.y, z}, {0, std::min(hi.y, 0.0), z});
  addParallelLines(s.x, lo.x, hi.x, m, grid.majorLinesY, grid.minorLinesY, true, [&](double x) {
    return std::pair{KvGePoint3d(x, lo.y, z), KvGePoint3d(x, hi.y, z)};
  });
  if (xAxisInArea && lo.x <= 0)
    addSegment(grid.majorLinesX, {lo.x, 0, z}, {std::min(hi.x, 0.0), 0, z});
  addParallelLines(s.y, lo.y, hi.y, m, grid.majorLinesX, grid.minorLinesX, false, [&](double y) {
    return std::pair{KvGePoint3d(lo.x, y, z), KvGePoint3d(hi.x, y, z)};
  });
  // The start comes from the unclipped area, so the axis reaches back to the origin even if the
  // limits begin beyond it: with limits from x 10 and a view from x -20, it starts at 0.
  if (xAxisInArea && hi.x > 0)
    addSegment(grid.axisLineX, {std::max(0.0, unclippedLo.x), 0, z}, {hi.x, 0, z});
  if (yAxisInArea && hi.y > 0)
    addSegment(grid.axisLineY, {0, std::max(0.0, unclippedLo.y), z}, {0, hi.y, z});
  for (KvGsGridLineSet* set : grid.lineSets())
    grid.valid = grid.valid || !set->points.empty();
}

}  // namespace

void updateViewGridGeometry(KvGsView* view) {
  auto* classic = kvrxCast<KvGsBaseTraditionalView>(view);
  if (!classic)
    return;
  KvGsGridGeomData& grid = classic->gridGeomData();
  // Cleared before anything can fail, so a view whose grid has been turned off keeps no old lines.
  // The builders only append, so without this each update would add to the last one.
  grid.clear();
  GridContext context;
  if (!context.init(classic))
    return;
  const KvDbHostApplicationServices* services = kvdbHostApplicationServices();
  const int16_t style = services ? services->gridStyle(context.database) : 0;
  // In the block editor its own bit decides alone, while outside it dots also need render mode 0.
  // Any other case, a style of 0 included, gets lines.
  const bool dotted = style > 0 && ((context.colorContext == kBlockEditorContext && (style & kDottedInBlockEditor)) ||
                                    (context.colorContext == 0 && (style & kDottedInModel) && context.renderMode == 0));
  if (dotted)
    buildDottedGrid(context, grid);
  else
    buildLineGrid(context, grid);
}
