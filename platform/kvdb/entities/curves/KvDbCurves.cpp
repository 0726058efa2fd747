/*
 * Stores, bounds and draws the simple curves. Each setter asserts write access first; those for
 * radii, angles and directions then check the value, and a refused one leaves the field as it was.
 * Bounds and drawing only read the fields, so they rely on what the setters keep: unit normals and
 * directions, positive finite radii, arc angles brought into one turn. Circle and arc share
 * addArcExtents for their boxes, the circle as a full sweep, and the arc uses sweepAngle for both
 * its box and its drawing.
 */
#include "kvdb/entities/curves/KvDbCurves.h"

#include <cmath>
#include <numbers>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvdb/entities/KvDbEntityGeometry.h"

// A drawing is mostly lines: with the heap's 8-byte header a line of at most 136 bytes fills a 144-byte block.
static_assert(sizeof(KvDbLine) <= 136, "a line has outgrown its heap block");

// Ray and construction line name KvDbEntity here although they derive from KvDbBaseAndDirection,
// because that shared base has no KVRX_DECLARE_MEMBERS of its own.
KVRX_DEFINE_MEMBERS(KvDbLine, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbRay, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbXline, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbPoint, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbCircle, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbArc, KvDbEntity, nullptr)

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// An angle brought into [0, 2 pi).
double normalizedAngle(double angle) {
  // fmod keeps the sign of its first argument, so a negative angle needs one more turn: -pi/2
  // stays -pi/2 here and becomes 3 pi/2 below.
  double a = std::fmod(angle, kTwoPi);
  return a < 0.0 ? a + kTwoPi : a;
}

// Adds the extreme points of an arc along each world axis that lie within its sweep, and its two ends. Along axis i
// the arc's coordinate is c_i + r (cos t X_i + sin t Y_i), which is extreme where tan t = Y_i / X_i.
void addArcExtents(KvGeExtents3d& extents, const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                   double start, double sweep) {
  // The ends are needed because a short arc may contain no axis extreme at all.
  extents.addPoint(KvDbGeometry::pointOnCircle(center, radius, normal, start));
  extents.addPoint(KvDbGeometry::pointOnCircle(center, radius, normal, start + sweep));
  const KvGeVector3d xAxis = KvDbGeometry::planeXAxis(normal);
  // The normal is scaled to unit length so that both in-plane axes are unit vectors, as the
  // formula above assumes.
  const KvGeVector3d yAxis = normal.normal().crossProduct(xAxis);
  const double xs[3] = {xAxis.x, xAxis.y, xAxis.z};
  const double ys[3] = {yAxis.x, yAxis.y, yAxis.z};
  for (int axis = 0; axis < 3; ++axis) {
    // atan2 gives the angle of the largest coordinate, and half a turn further lies the smallest.
    // For a quarter arc from 0 to pi/2 about (0, 0, 1), x yields 0 and pi, y yields pi/2 and 3
    // pi/2; only 0 and pi/2 pass the test below.
    const double t0 = std::atan2(ys[axis], xs[axis]);
    for (double t : {t0, t0 + std::numbers::pi}) {
      // Measuring from the start angle lets the sweep run through angle 0: with start 3 pi/2 and
      // sweep pi, the extreme at 0 is pi/2 past the start and counts.
      if (normalizedAngle(t - start) <= sweep)
        extents.addPoint(KvDbGeometry::pointOnCircle(center, radius, normal, t));
    }
  }
}

}  // namespace

// --- line, ray, construction line, point

Kvix::ErrorStatus KvDbLine::setStartPoint(const KvGePoint3d& point) {
  assertWriteEnabled();
  m_start = point;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLine::setEndPoint(const KvGePoint3d& point) {
  assertWriteEnabled();
  m_end = point;
  return Kvix::eOk;
}

bool KvDbLine::bounds(KvGeExtents3d& extents) const {
  // The box starts as a single point, replacing whatever the caller passed in, and then grows.
  extents = KvGeExtents3d(m_start, m_start);
  extents.addPoint(m_end);
  return true;
}

bool KvDbLine::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  const KvGePoint3d points[2] = {m_start, m_end};
  worldDraw->geometry().polyline(2, points);
  return true;
}

Kvix::ErrorStatus KvDbBaseAndDirection::setBasePoint(const KvGePoint3d& point) {
  assertWriteEnabled();
  m_base = point;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbBaseAndDirection::setUnitDir(const KvGeVector3d& direction) {
  assertWriteEnabled();
  // Checked before normalizing, since a zero vector has no unit vector.
  if (!KvDbGeometry::isUsableDirection(direction))
    return Kvix::eInvalidInput;
  m_direction = direction.normal();
  return Kvix::eOk;
}

bool KvDbRay::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  // The second argument is a point one unit along the ray, not a direction.
  worldDraw->geometry().ray(m_base, m_base + m_direction);
  return true;
}

bool KvDbXline::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  worldDraw->geometry().xline(m_base, m_base + m_direction);
  return true;
}

Kvix::ErrorStatus KvDbPoint::setPosition(const KvGePoint3d& point) {
  assertWriteEnabled();
  m_position = point;
  return Kvix::eOk;
}

bool KvDbPoint::bounds(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d(m_position, m_position);
  return true;
}

bool KvDbPoint::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  worldDraw->geometry().polypoint(1, &m_position);
  return true;
}

// --- circle and arc

Kvix::ErrorStatus KvDbCircle::setCenter(const KvGePoint3d& center) {
  assertWriteEnabled();
  m_center = center;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbCircle::setRadius(double radius) {
  assertWriteEnabled();
  // Written as a negated comparison so that NaN is refused too; isfinite then catches infinity.
  if (!(radius > 0.0) || !std::isfinite(radius))
    return Kvix::eInvalidInput;
  m_radius = radius;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbCircle::setNormal(const KvGeVector3d& normal) {
  assertWriteEnabled();
  if (!KvDbGeometry::isUsableDirection(normal))
    return Kvix::eInvalidInput;
  m_normal = normal.normal();
  return Kvix::eOk;
}

bool KvDbCircle::bounds(KvGeExtents3d& extents) const {
  // The centre can seed the box because it lies inside the full circle's extents and so never
  // enlarges them.
  extents = KvGeExtents3d(m_center, m_center);
  addArcExtents(extents, m_center, m_radius, m_normal, 0.0, kTwoPi);
  return true;
}

bool KvDbCircle::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  worldDraw->geometry().circle(m_center, m_radius, m_normal);
  return true;
}

Kvix::ErrorStatus KvDbArc::setCenter(const KvGePoint3d& center) {
  assertWriteEnabled();
  m_center = center;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbArc::setRadius(double radius) {
  assertWriteEnabled();
  if (!(radius > 0.0) || !std::isfinite(radius))
    return Kvix::eInvalidInput;
  m_radius = radius;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbArc::setNormal(const KvGeVector3d& normal) {
  assertWriteEnabled();
  if (!KvDbGeometry::isUsableDirection(normal))
    return Kvix::eInvalidInput;
  m_normal = normal.normal();
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbArc::setStartAngle(double angle) {
  assertWriteEnabled();
  // fmod of an infinite angle is NaN, which would spoil every later sweep and point.
  if (!std::isfinite(angle))
    return Kvix::eInvalidInput;
  m_startAngle = normalizedAngle(angle);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbArc::setEndAngle(double angle) {
  assertWriteEnabled();
  if (!std::isfinite(angle))
    return Kvix::eInvalidInput;
  m_endAngle = normalizedAngle(angle);
  return Kvix::eOk;
}

double KvDbArc::sweepAngle() const {
  // Wrapping the difference handles arcs that pass angle 0: from 3 pi/2 to pi/2 the difference is
  // -pi, which becomes a sweep of pi.
  const double sweep = normalizedAngle(m_endAngle - m_startAngle);
  // Equal angles make a whole circle, as the drawing format has it.
  return sweep == 0.0 ? kTwoPi : sweep;
}

KvGePoint3d KvDbArc::startPoint() const {
  return KvDbGeometry::pointOnCircle(m_center, m_radius, m_normal, m_startAngle);
}

KvGePoint3d KvDbArc::endPoint() const { return KvDbGeometry::pointOnCircle(m_center, m_radius, m_normal, m_endAngle); }

bool KvDbArc::bounds(KvGeExtents3d& extents) const {
  // Seeded with a point on the curve, unlike the circle, because the centre may lie outside a
  // partial arc's box.
  extents = KvGeExtents3d(startPoint(), startPoint());
  addArcExtents(extents, m_center, m_radius, m_normal, m_startAngle, sweepAngle());
  return true;
}

bool KvDbArc::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  // A radius of 1 makes the difference a unit vector from the centre towards the start point,
  // whatever the arc's own radius.
  const KvGeVector3d startVector = KvDbGeometry::pointOnCircle(m_center, 1.0, m_normal, m_startAngle) - m_center;
  worldDraw->geometry().circularArc(m_center, m_radius, m_normal, startVector, sweepAngle());
  return true;
}
