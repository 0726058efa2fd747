// The navigation cube's part base: the host settings and colours the parts read, and the routines they share.
#include "decorations/navicube/KvNavicubeDrawable.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvcore/CJnDecorationSettings.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbHostApplicationServices.h"

// Answers the settings, colour and plane-geometry questions that come up while the cube's parts
// are drawn or hit-tested. The settings readers ask CJnSystem on each call and keep nothing, so a
// changed setting counts from the next call. The polygon test works in stages: distanceToSegment
// settles the boundary, then castRay shoots rays at points of the edges until one gives a clean
// count, whose parity tells inside from outside. drawHoverHighlight borrows the caller's traits
// and puts them back.
KVGS_DEFINE_MEMBERS(KvNavicubeDrawable)

namespace {

constexpr double kZeroInterval = 1e-10;
// A distance in drawing units; castRay divides it by the edge length before comparing it with an
// edge parameter.
constexpr double kEndPointTolerance = 1e-6;
// Caps the rays per edge, so a point whose rays keep meeting vertices ends as undecided after the
// last edge.
constexpr int kRayTries = 300;
constexpr double kShortRange = 0.001;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;

double distanceToSegment(const KvGePoint2d& p, const KvGePoint2d& a, const KvGePoint2d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double lengthSqrd = dx * dx + dy * dy;
  // A zero-length edge gives t = 0, which measures the distance to a; the clamp measures to the
  // nearer end for points beyond the segment.
  double t = lengthSqrd > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSqrd : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool zeroWithin(double a, double b) {
  const double d = std::fabs(b - a);
  // The absolute test comes first and so keeps two zeros from dividing 0 by 0. Against a = 0 the
  // ratio is 1, so there only the absolute limit counts.
  return d <= kZeroInterval || d / std::max(std::fabs(a), std::fabs(b)) <= kZeroInterval;
}

// The classifier tries another ray after kAmbiguous and after kMissed; only kCrossings carries a
// count it can use.
enum class RayAnswer { kAmbiguous, kMissed, kCrossings };

// Casts the ray from p through target against every edge; the crossings count only when no crossing touches an
// edge's end, where one crossing could be counted twice or not at all.
RayAnswer castRay(const KvGePoint2d& p, const KvGePoint2d& target, std::span<const KvGePoint2d> v, int& crossings) {
  const double dx = target.x - p.x, dy = target.y - p.y;
  crossings = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const KvGePoint2d& a = v[i];
    const KvGePoint2d& b = v[(i + 1) % v.size()];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double denominator = dx * ey - dy * ex;
    // A parallel or zero-length edge has no single crossing point, and its denominator cannot be
    // divided by.
    if (std::fabs(denominator) <= 1e-300)
      continue;
    // p + s (dx, dy) = a + u (ex, ey)
    const double s = ((a.x - p.x) * ey - (a.y - p.y) * ex) / denominator;
    const double u = ((a.x - p.x) * dy - (a.y - p.y) * dx) / denominator;
    const double edgeLength = std::hypot(ex, ey);
    // The widened range of u keeps crossings just past an end, so that the distance test below can
    // call them ambiguous instead of losing them. On an edge of length 10 the margin is 1e-6 / 10
    // = 1e-7.
    const double uTol = edgeLength > 0.0 ? kEndPointTolerance / edgeLength : 0.0;
    // A negative s lies behind the point. There is no upper limit, since edges beyond the target
    // count for the parity too.
    if (s < 0.0 || u < -uTol || u > 1.0 + uTol)
      continue;
    const KvGePoint2d at(p.x + s * dx, p.y + s * dy);
    if (std::hypot(at.x - a.x, at.y - a.y) <= kEndPointTolerance ||
        std::hypot(at.x - b.x, at.y - b.y) <= kEndPointTolerance)
      return RayAnswer::kAmbiguous;
    ++crossings;
  }
  return crossings ? RayAnswer::kCrossings : RayAnswer::kMissed;
}

// The r-th retry's parameter in 0.025..1.025 of the range: an even spread by the golden ratio, so that the same
// point always gets the same answer.
double retryFraction(int r) {
  constexpr double kGolden = 0.6180339887498949;
  // r = 1 gives 0.618 + 0.025 = 0.643, r = 2 gives 0.236 + 0.025 = 0.261.
  const double f = r * kGolden;
  return f - std::floor(f) + 0.025;
}

}  // namespace

double KvNavicubeDrawable::opacity() const {
  return m_active ? 1.0 : kvNaviCubeSettings().inactiveOpacityPercent / 100.0;
}

KvGeVector3d kvNaviViewDir(const KvGiViewport& viewport) { return viewport.viewDir().normal(); }

CJnNaviCubeSettings kvNaviCubeSettings() {
  const CJnNaviCubeSettings* settings = CJnSystem::instance()->naviCubeSettings();
  return settings ? *settings : CJnNaviCubeSettings();
}

bool kvNaviProfileSwitch(const wchar_t* key, bool defaultValue) {
  return CJnSystem::instance()->profile()->readInt(kCJnProfileGeneral, key, defaultValue ? 1 : 0) != 0;
}

double kvNaviBevel(int16_t step) {
  // Any step other than small and large, unknown numbers included, takes the middle value; the two
  // functions below do the same.
  switch (static_cast<CJnNaviCubeStep>(step)) {
    case CJnNaviCubeStep::kSmall:
      return 0.1;
    case CJnNaviCubeStep::kLarge:
      return 0.2;
    default:
      return 0.15;
  }
}

double kvNaviLabelSize(int16_t step) {
  switch (static_cast<CJnNaviCubeStep>(step)) {
    case CJnNaviCubeStep::kSmall:
      return 0.19;
    case CJnNaviCubeStep::kLarge:
      return 0.29;
    default:
      return 0.24;
  }
}

double kvNaviRingWidth(int16_t step) {
  switch (static_cast<CJnNaviCubeStep>(step)) {
    case CJnNaviCubeStep::kSmall:
      return 0.25;
    case CJnNaviCubeStep::kLarge:
      return 0.35;
    default:
      return 0.3;
  }
}

KvCmEntityColor kvNaviInterfaceColor(int32_t element) {
  const CJnInterfaceColors* colors = CJnSystem::instance()->interfaceColors();
  if (!colors)
    return KvCmEntityColor(0, 0, 0);
  int32_t tint = 0;
  const uint32_t bgr = colors->elementColor(colors->currentContext(0), element, tint);
  // Red sits in the low byte: 0x0000FF yields (255, 0, 0).
  return KvCmEntityColor(uint8_t(bgr), uint8_t(bgr >> 8), uint8_t(bgr >> 16));
}

bool pointInBox2d(const KvNaviBox2d& box, const KvGePoint2d& p, double tolerance) {
  return p.x + tolerance >= box.min.x && p.y + tolerance >= box.min.y && box.max.x >= p.x - tolerance &&
         box.max.y >= p.y - tolerance;
}

void addExtents2d(KvNaviBox2d& box, const KvNaviBox2d& other) {
  if (!other.isValid())
    return;
  if (!box.isValid()) {
    box = other;
    return;
  }
  box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y)};
  box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y)};
}

KvNaviPointClass classifyPointInPolygon2d(const KvGePoint2d& point, std::span<const KvGePoint2d> v, double tolerance) {
  if (v.size() < 2)
    return KvNaviPointClass::kUndecided;
  // The boundary goes first, because a crossing at the point itself would upset the parity. The
  // modulo closes the polygon, so the first vertex need not be repeated.
  for (size_t i = 0; i < v.size(); ++i)
    if (distanceToSegment(point, v[i], v[(i + 1) % v.size()]) <= tolerance)
      return KvNaviPointClass::kBoundary;
  for (size_t i = 0; i < v.size(); ++i) {
    const KvGePoint2d& a = v[i];
    const KvGePoint2d& b = v[(i + 1) % v.size()];
    // The edge's parameter runs along its length.
    const double hi = std::hypot(b.x - a.x, b.y - a.y);
    if (zeroWithin(0.0, hi))
      continue;
    const double range = 0.95 * hi;
    const int tries = range < kShortRange ? 1 : kRayTries;
    for (int r = 0; r < tries; ++r) {
      // The first target sits at 0.5 * 0.95 = 0.475 of the edge and the retries between about
      // 0.024 and 0.974, so a target stays clear of its own edge's vertices.
      const double t = (r == 0 ? 0.5 : retryFraction(r)) * range / hi;
      const KvGePoint2d target(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
      int crossings = 0;
      if (castRay(point, target, v, crossings) == RayAnswer::kCrossings)
        return crossings % 2 ? KvNaviPointClass::kInside : KvNaviPointClass::kOutside;
    }
  }
  return KvNaviPointClass::kUndecided;
}

void drawHoverHighlight(KvGiViewportDraw& draw, std::span<const KvGePoint3d> vertices, bool inCubePlane) {
  const KvDbHostApplicationServices* host = kvdbHostApplicationServices();
  if (!host)
    return;
  KvGiSubEntityTraits& traits = draw.subEntityTraits();
  // All three traits are read before the first change, or the highlight's look would pass to
  // whatever is drawn next.
  const KvCmTransparency transparency = traits.transparency();
  const KvCmEntityColor color = traits.trueColor();
  const KvGiFillType fill = traits.fillType();
  traits.setTransparency(KvCmTransparency(uint8_t(255)));
  traits.setColor(static_cast<uint16_t>(host->hoverColor()));
  traits.setFillType(KvGiFillType::kFillAlways);
  if (inCubePlane)
    kvNaviPolygonInPlane(draw, vertices);
  else
    draw.geometry().polygon(static_cast<uint32_t>(vertices.size()), vertices.data());
  traits.setTrueColor(color);
  traits.setFillType(fill);
  traits.setTransparency(transparency);
}

bool kvNaviUseDarkVariant(uint32_t paperSpace, KvGiViewportDraw&) {
  if (paperSpace > 1)
    return false;
  // The mask leaves the 24 colour bits, so anything in the top byte cannot spoil the comparison
  // with white.
  const uint32_t rgb = CJnSystem::instance()->displayColors()->backgroundColor(static_cast<int32_t>(
                           paperSpace ? CJnColorElement::kPaperSpace : CJnColorElement::kModelSpace)) &
                       kWhiteRgb;
  // Light outlines on a light background vanish, whichever space the database shows.
  const double luminance = 0.299 * (rgb & 0xFF) + 0.587 * (rgb >> 8 & 0xFF) + 0.114 * (rgb >> 16 & 0xFF);
  return rgb == kWhiteRgb || luminance > 160.0;
}

void kvNaviPolylineInPlane(KvGiViewportDraw& draw, std::span<const KvGePoint3d> points) {
  draw.geometry().polylineEye(static_cast<uint32_t>(points.size()), points.data());
}

void kvNaviPolygonInPlane(KvGiViewportDraw& draw, std::span<const KvGePoint3d> points) {
  draw.geometry().polygonEye(static_cast<uint32_t>(points.size()), points.data());
}
