/*
 * Builds the five slab intervals of a view's prism and tests boxes against them on each slab's
 * axis. setFromView and transformBy fix the direction and the up vector first, then hand the
 * centre, the half sizes and the four corners to setSlabs, which derives the slabs. contains and
 * intersects turn a box into an interval per slab through project and compare it with the stored
 * one; covers does the like with the corners of another frustum. Both box tests also ask a global
 * feature switch on each call.
 */
#include "renderer/scenegraph/KvSiFrustum.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvFeatureMgr.h"

namespace {

struct Interval {
  double low;
  double high;
};

// frexp returns the exponent for a mantissa in [0.5, 1), so 8 gives 4 and 1 gives 1. For zero it
// would give 0, which ranks a flat side with numbers near one; -1024 puts it below ordinary
// extents.
int exponentOf(double v) {
  if (v == 0.0)
    return -1024;
  int e = 0;
  std::frexp(v, &e);
  return e;
}

// A box whose half extents differ by fifty binary orders or more: the centre-and-radius projection would lose the small
// extents in the rounding of the large ones.
bool isWideRange(const KvGeVector3d& half) {
  // A flat box counts as wide too: half extents 8, 1 and 0 give 4, 1 and -1024, a spread of 1028.
  // A single point gives -1024 three times, a spread of 0.
  const int ex = exponentOf(half.x);
  const int ey = exponentOf(half.y);
  const int ez = exponentOf(half.z);
  return std::max({ex, ey, ez}) - std::min({ex, ey, ez}) >= 50;
}

// d.q with the two smaller products added first and the rounding error of that sum taken back.
double compensatedDot(const KvGeVector3d& d, const KvGePoint3d& q) {
  double p[3] = {d.x * q.x, d.y * q.y, d.z * q.z};
  // The order matters: the error term below is exact only when p[1] is at least as large in
  // magnitude as p[0]. With 1e-20 and 1 the sum is 1 and the error -1e-20, the lost part with its
  // sign turned.
  std::sort(p, p + 3, [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  const double sum = p[0] + p[1];
  const double error = (sum - p[1]) - p[0];
  return p[2] - error + sum;
}

Interval project(const KvGeVector3d& d, const KvGeExtents3d& box) {
  const KvGePoint3d c = box.center();
  const KvGeVector3d e = box.diagonal() * 0.5;
  if (!isWideRange(e)) {
    // The centre lands on p, and r is the farthest a corner can lie from it. For d = (1, -1, 0)
    // and a box of 0..2 by 0..4 by 0..1, p is 1 - 2 = -1 and r is 1 + 2 = 3, so the interval is
    // [-4, 2].
    const double p = d.dotProduct(c.asVector());
    const double r = std::fabs(d.x) * e.x + std::fabs(d.y) * e.y + std::fabs(d.z) * e.z;
    return {p - r, p + r};
  }
  Interval out{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  const KvGePoint3d& lo = box.minPoint();
  const KvGePoint3d& hi = box.maxPoint();
  // Bits 0, 1 and 2 of i choose the high or low x, y and z: i = 5 is the corner (hi.x, lo.y,
  // hi.z).
  for (int i = 0; i < 8; ++i) {
    const KvGePoint3d q{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    const double v = compensatedDot(d, q);
    out.low = std::min(out.low, v);
    out.high = std::max(out.high, v);
  }
  return out;
}

bool cullingOff() { return KvFeatureMgr::instance().isEnabled(KvSiFrustum::kCullingOffFeature); }

}  // namespace

KvSiFrustum::KvSiFrustum(const KvSiFrustum& other) : KvSiShape() { *this = other; }

KvSiFrustum& KvSiFrustum::operator=(const KvSiFrustum& other) {
  if (this == &other)
    return *this;
  if (other.isEmpty()) {
    m_centre = KvGePoint3d(0, 0, 0);
    m_direction = m_up = KvGeVector3d(0, 0, 0);
    std::fill(m_slabDir, m_slabDir + kSlabs, KvGeVector3d(0, 0, 0));
    std::fill(m_slabLow, m_slabLow + kSlabs, 0.0);
    std::fill(m_slabHigh, m_slabHigh + kSlabs, 0.0);
    return *this;
  }
  m_centre = other.m_centre;
  m_direction = other.m_direction;
  m_up = other.m_up;
  std::copy(other.m_slabDir, other.m_slabDir + kSlabs, m_slabDir);
  std::copy(other.m_slabLow, other.m_slabLow + kSlabs, m_slabLow);
  std::copy(other.m_slabHigh, other.m_slabHigh + kSlabs, m_slabHigh);
  return *this;
}

bool KvSiFrustum::isEmpty() const { return m_direction.isZeroLength(KvGeContext::gTol); }

bool KvSiFrustum::slabUsed(int k) const { return !m_slabDir[k].isZeroLength(KvGeContext::gTol); }

// The caller must have set m_direction and m_up to their new values, since slabs 1 to 4 are
// derived from them.
void KvSiFrustum::setSlabs(const KvGePoint3d& centre, double halfWidth, double halfHeight, const Corners& corners,
                           const KvGeVector3d& screenX) {
  m_centre = centre;
  m_slabDir[0] = screenX;
  m_slabDir[1] = m_up;
  const double px = centre.asVector().dotProduct(screenX);
  const double py = centre.asVector().dotProduct(m_up);
  m_slabLow[0] = px - halfWidth;
  m_slabHigh[0] = px + halfWidth;
  m_slabLow[1] = py - halfHeight;
  m_slabHigh[1] = py + halfHeight;
  const KvGeVector3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // D x axis is perpendicular to D, so the endless extrusion adds nothing to the extent there and
  // the four corners bound the whole prism. With D = (0, 0, -1), D x X is (0, -1, 0), while D x Z
  // is zero and slab 4 drops out of the tests.
  for (int k = 2; k < kSlabs; ++k) {
    m_slabDir[k] = m_direction.crossProduct(axes[k - 2]);
    m_slabLow[k] = 0.0;
    m_slabHigh[k] = 0.0;
    if (!slabUsed(k))
      continue;
    m_slabLow[k] = std::numeric_limits<double>::max();
    m_slabHigh[k] = std::numeric_limits<double>::lowest();
    for (const KvGePoint3d& c : corners.c) {
      const double v = c.asVector().dotProduct(m_slabDir[k]);
      m_slabLow[k] = std::min(m_slabLow[k], v);
      m_slabHigh[k] = std::max(m_slabHigh[k], v);
    }
  }
}

void KvSiFrustum::setFromView(const KvGsViewImpl& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The viewing direction points from the target to the camera; the prism runs the other way.
  m_direction = (view.target() - view.position()).normal();
  m_up = view.upVector().normal();
  // up x D points to the left of the screen, hence the minus: D = (0, 0, -1) and up = (0, 1, 0)
  // give (-1, 0, 0), so screenX is (1, 0, 0).
  const KvGeVector3d screenX = -(m_up.crossProduct(m_direction));
  if (x1 < x0)
    x0 = y0 = x1 = y1 = 0;

  const KvGeMatrix3d projection = view.projectionMatrix();
  const double sx = projection(0, 0);
  const double tx = projection(0, 3);
  const double sy = projection(1, 1);
  const double ty = projection(1, 3);
  const KvGePoint3d eye = view.position();
  const KvGsDCRect rect = view.screenRect();
  const double xmin = std::min(rect.m_min.x, rect.m_max.x);
  const double xmax = std::max(rect.m_min.x, rect.m_max.x);
  const double ymin = std::min(rect.m_min.y, rect.m_max.y);
  const double ymax = std::max(rect.m_min.y, rect.m_max.y);
  // The projection takes the field to [-1, 1]: a pixel's fraction of the viewport goes to that range first.
  auto eyeX = [&](double x) { return (2.0 * (x - xmin) / (xmax - xmin) - 1.0 - tx) / sx; };
  // Measured from ymax because pixels grow downwards: in a viewport from 0 to 600, pixel 150 gives
  // 2 * 450 / 600 - 1 = 0.5, above the middle. The projection's offset and scale are then undone.
  auto eyeY = [&](double y) { return (2.0 * (ymax - y) / (ymax - ymin) - 1.0 - ty) / sy; };
  // The corners lie in the plane through the eye; no depth is needed, as the prism is unbounded
  // along its direction.
  auto world = [&](double x, double y) { return eye + screenX * eyeX(x) + m_up * eyeY(y); };

  Corners c{{world(x0, y0), world(x1, y0), world(x0, y1), world(x1, y1)}};
  const double halfWidth = std::fabs(eyeX(x1) - eyeX(x0)) / 2.0;
  const double halfHeight = std::fabs(eyeY(y1) - eyeY(y0)) / 2.0;
  const KvGePoint3d centre = c.c[0] + (c.c[3] - c.c[0]) * 0.5;
  setSlabs(centre, halfWidth, halfHeight, c, screenX);
}

// Rebuilds the rectangle from the centre and the widths of slabs 0 and 1. c[0] to c[1] runs along
// slab 0 and c[0] to c[2] along slab 1, the two edges transformBy measures.
KvSiFrustum::Corners KvSiFrustum::corners() const {
  const double hw = (m_slabHigh[0] - m_slabLow[0]) / 2.0;
  const double hh = (m_slabHigh[1] - m_slabLow[1]) / 2.0;
  const KvGeVector3d x = m_slabDir[0] * hw;
  const KvGeVector3d y = m_slabDir[1] * hh;
  return {{m_centre - x - y, m_centre + x - y, m_centre - x + y, m_centre + x + y}};
}

void KvSiFrustum::transformBy(const KvGeMatrix3d& matrix) {
  if (isEmpty())
    return;
  // Taken from the old centre and slabs, which setSlabs overwrites below.
  Corners c = corners();
  m_direction = matrix * m_direction;
  m_up = matrix * m_up;
  const KvGePoint3d centre = matrix * m_centre;
  const KvGeVector3d screenX = m_up.crossProduct(m_direction);
  for (KvGePoint3d& p : c.c)
    p = matrix * p;
  const double hw = (c.c[1] - c.c[0]).length() / 2.0;
  const double hh = (c.c[2] - c.c[0]).length() / 2.0;
  setSlabs(centre, hw, hh, c, screenX);
}

bool KvSiFrustum::contains(const KvGeExtents3d& box, bool, double tolerance) const {
  if (cullingOff())
    return true;
  // Two slabs are enough, since the prism has no bounds along its direction. With a slab of [0,
  // 10] and a tolerance of 1, a box on [1.5, 8] passes and one on [1, 8] does not.
  for (int k = 0; k < kScreenSlabs; ++k) {
    if (!slabUsed(k))
      continue;
    const Interval p = project(m_slabDir[k], box);
    if (!(p.low > m_slabLow[k] + tolerance && m_slabHigh[k] - tolerance > p.high))
      return false;
  }
  return true;
}

bool KvSiFrustum::intersects(const KvGeExtents3d& box, bool, double tolerance) const {
  if (cullingOff())
    return true;
  for (int k = 0; k < kSlabs; ++k) {
    if (!slabUsed(k))
      continue;
    const Interval p = project(m_slabDir[k], box);
    // A box that just touches is kept: against [0, 10], a box on [12, 15] is separated at
    // tolerance 1 (11 > 10) but not at tolerance 2 (10 > 10 fails).
    if (m_slabLow[k] > p.high + tolerance || p.low - tolerance > m_slabHigh[k])
      return false;
  }
  return true;
}

bool KvSiFrustum::covers(const KvSiFrustum* other, double fraction, const double* tolerance) const {
  if (!other || isEmpty() || other->isEmpty() || m_direction.dotProduct(other->m_direction) < kCoverDirection)
    return false;
  const double t = tolerance ? *tolerance : 0.0;
  const Corners c = other->corners();
  double coverage = 0.0;
  for (int k = 0; k < kScreenSlabs; ++k) {
    if (!slabUsed(k))
      continue;
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const KvGePoint3d& p : c.c) {
      const double v = p.asVector().dotProduct(m_slabDir[k]);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    if (!(low > m_slabLow[k] + t && m_slabHigh[k] - t > high))
      return false;
    // The better filled slab decides: a rectangle taking 90 of 100 in x and 20 of 100 in y has a
    // coverage of 0.9.
    coverage = std::max(coverage, (high - low) / (m_slabHigh[k] - m_slabLow[k]));
  }
  return coverage >= fraction;
}
