/*
 * Represents a circle or arc by its centre, radius and a counter-clockwise angle range from
 * m_start to m_end, measured from m_refVector. The constructors bring their input into that form,
 * with a sweep of at most 2 pi; a clockwise arc keeps the same kind of range and sets m_clockwise,
 * which getSamplePoints uses to reverse its walk. evalPoint turns an angle into a point, and
 * containsAngleOf tests a direction against the range for isOn and intersectWith.
 */
#include "kvbase/ge/curves/KvGeCircArc2d.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// An angle brought into [0, 2 pi).
double wrapAngle(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0.0 ? angle + kTwoPi : angle;
}

}  // namespace

KvGeCircArc2d::KvGeCircArc2d(const KvGePoint2d& center, double radius) : KvGeCircArc2d(center, radius, 0.0, kTwoPi) {}

KvGeCircArc2d::KvGeCircArc2d(const KvGePoint2d& center, double radius, double startAngle, double endAngle,
                             const KvGeVector2d& refVector, bool clockwise)
    : m_center(center), m_radius(std::fabs(radius)), m_refVector(refVector.normal()), m_clockwise(clockwise) {
  // normal() leaves a too short vector unchanged, so a zero reference direction is still
  // recognisable here and falls back to the x axis.
  if (m_refVector.isZeroLength())
    m_refVector = {1.0, 0.0};
  double sweep = endAngle - startAngle;
  if (sweep > kTwoPi)
    sweep = kTwoPi;
  // An end angle below the start means the arc passes through angle 0: from 3 pi/2 to pi/2 the
  // sweep -pi becomes pi, and m_end is stored as 5 pi/2, beyond 2 pi.
  if (sweep < 0.0)
    sweep = wrapAngle(sweep);
  m_start = startAngle;
  m_end = startAngle + sweep;
}

KvGeCircArc2d::KvGeCircArc2d(const KvGePoint2d& start, const KvGePoint2d& point, const KvGePoint2d& end)
    : m_center(start), m_radius(0.0), m_start(0.0), m_end(0.0), m_refVector(1.0, 0.0), m_clockwise(false) {
  // The centre is where the perpendicular bisectors of start-point and point-end meet.
  const KvGeVector2d a = point - start;
  const KvGeVector2d b = end - point;
  const double cross = a.crossProduct(b);
  // Collinear points, equal neighbours or an end equal to the start fix no circle; the arc then
  // stays a point at start with radius 0.
  if (std::fabs(cross) <= KvGeContext::gTol.equalVector() * a.length() * b.length() || a.isZeroLength() ||
      b.isZeroLength())
    return;
  // Equal distance from start and point means a.c = a.(start + point) / 2. For (2, 0), (1, 1), (0,
  // 0), aa and bb are both -1 and cross is 2, which gives the centre (1, 0).
  const double aa = a.dotProduct(start.asVector() + point.asVector()) / 2.0;
  const double bb = b.dotProduct(point.asVector() + end.asVector()) / 2.0;
  // Solve a.c = aa, b.c = bb for the centre c.
  m_center = {(aa * b.y - bb * a.y) / cross, (a.x * bb - b.x * aa) / cross};
  m_radius = m_center.distanceTo(start);
  const double startAngle = std::atan2((start - m_center).y, (start - m_center).x);
  const double endAngle = std::atan2((end - m_center).y, (end - m_center).x);
  // A left turn (cross > 0) runs counter-clockwise from start to end; a right turn runs clockwise, which is the
  // counter-clockwise arc from end to start.
  if (cross > 0.0) {
    m_start = startAngle;
    m_end = startAngle + wrapAngle(endAngle - startAngle);
  } else {
    m_clockwise = true;
    m_start = endAngle;
    m_end = endAngle + wrapAngle(startAngle - endAngle);
  }
}

bool KvGeCircArc2d::isClosed() const { return m_end - m_start >= kTwoPi - 1e-12; }

KvGePoint2d KvGeCircArc2d::evalPoint(double angle) const {
  const KvGeVector2d x = m_refVector;
  const KvGeVector2d y = m_refVector.perpVector();
  return m_center + x * (m_radius * std::cos(angle)) + y * (m_radius * std::sin(angle));
}

bool KvGeCircArc2d::containsAngleOf(const KvGeVector2d& fromCenter, double angularTol) const {
  if (isClosed())
    return true;
  const KvGeVector2d y = m_refVector.perpVector();
  const double angle = std::atan2(fromCenter.dotProduct(y), fromCenter.dotProduct(m_refVector));
  // Measuring from m_start lets ranges beyond 2 pi work: with the range 3 pi/2 to 5 pi/2, angle 0
  // has offset pi/2, inside the sweep of pi.
  const double offset = wrapAngle(angle - m_start);
  const double sweep = m_end - m_start;
  // A direction just before the start wraps to an offset near 2 pi, so the second test applies the
  // tolerance at that end.
  return offset <= sweep + angularTol || offset >= kTwoPi - angularTol;
}

bool KvGeCircArc2d::isOn(const KvGePoint2d& point, const KvGeTol& tol) const {
  const KvGeVector2d v = point - m_center;
  if (std::fabs(v.length() - m_radius) > tol.equalPoint())
    return false;
  // On so small an arc the direction means nothing, and returning here also avoids dividing by a
  // zero radius.
  if (m_radius <= tol.equalPoint())
    return true;
  return containsAngleOf(v, tol.equalPoint() / m_radius);
}

void KvGeCircArc2d::getSamplePoints(int count, std::vector<KvGePoint2d>& points) const {
  points.clear();
  // One point would make count - 1 zero in the division below. Both ends are sampled: 3 points
  // over 0 to pi fall at 0, pi/2 and pi.
  if (count < 2)
    return;
  for (int i = 0; i < count; ++i) {
    // A clockwise arc is sampled from its given start, which is the angular end.
    const double t =
        m_clockwise ? m_end - (m_end - m_start) * i / (count - 1) : m_start + (m_end - m_start) * i / (count - 1);
    points.push_back(evalPoint(t));
  }
}

// Tests the whole disc, whatever the arc's angle range.
bool KvGeCircArc2d::isInside(const KvGePoint2d& point, const KvGeTol& tol) const {
  return point.distanceTo(m_center) <= m_radius + tol.equalPoint();
}

int KvGeCircArc2d::intersectWith(const KvGeLinearEnt2d& line, KvGePoint2d& first, KvGePoint2d& second,
                                 const KvGeTol& tol) const {
  const KvGeVector2d d = line.direction();
  const double dd = d.lengthSqrd();
  if (dd == 0.0)
    return 0;
  // |p + t d - c|^2 = r^2 for the carrier line, as a quadratic in t.
  const KvGeVector2d f = line.pointOnLine() - m_center;
  const double b = f.dotProduct(d);
  const double c = f.lengthSqrd() - m_radius * m_radius;
  // b is half the usual linear coefficient, so the factors 4 and 2 drop out. For a unit circle at
  // the origin and a line from (-2, 0) with direction (4, 0), b = -8, dd = 16 and c = 3 give 16,
  // and the parameters 0.25 and 0.75.
  double discriminant = b * b - dd * c;
  const double distance = std::fabs(f.crossProduct(d)) / std::sqrt(dd);
  if (discriminant < 0.0) {
    // A tangent within tolerance counts as one touching point.
    if (distance > m_radius + tol.equalPoint())
      return 0;
    discriminant = 0.0;
  }
  const double root = std::sqrt(discriminant);
  const double params[2] = {(-b - root) / dd, (-b + root) / dd};
  const int candidates = root == 0.0 ? 1 : 2;
  int found = 0;
  KvGePoint2d* out[2] = {&first, &second};
  // Line parameters count in lengths of d, so the distance tolerance is divided by that length.
  const double paramTol = tol.equalPoint() / std::sqrt(dd);
  for (int i = 0; i < candidates; ++i) {
    const double t = params[i];
    if (t < line.startParam() - paramTol || t > line.endParam() + paramTol)
      continue;
    const KvGePoint2d p = line.evalPoint(t);
    if (m_radius > 0.0 && !containsAngleOf(p - m_center, tol.equalPoint() / m_radius))
      continue;
    *out[found++] = p;
  }
  // Hits are stored in order of rising t; a lone hit goes into first even if it is the later root,
  // and outputs beyond the count stay untouched.
  return found;
}
