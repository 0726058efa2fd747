// The culling prism of a view, against an independent answer: box corners taken through the view's own
// world-to-device matrix and compared with the screen rectangle in pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "TestView.h"
#include "kvbase/rx/KvFeatureMgr.h"
#include "renderer/scenegraph/KvSiFrustum.h"

namespace {

using Pt = std::pair<long double, long double>;

// The viewport is 400 by 300 pixels with y running downwards. With the 80 by 60 field that
// aimRandomly sets, one world unit is 5 pixels both ways.
struct ViewFixture {
  ViewFixture() { view->setViewport(KvGsDCRect(0, 400, 300, 0)); }
  KvSmartPtr<KvGsViewImpl> view = newTestView();
};

// Bit k of i picks the box's upper or lower bound on axis k, so i = 5 is upper x, lower y, upper
// z. Column 3 of the matrix is the translation the sums start from. There is no division by a
// fourth coordinate, so the result holds for parallel projections alone.
std::vector<Pt> pixelsOf(const KvGsViewImpl& view, const KvGeExtents3d& box) {
  const KvGeMatrix3d m = view.worldToDeviceMatrix();
  std::vector<Pt> out;
  for (int i = 0; i < 8; ++i) {
    const long double p[3] = {i & 1 ? box.maxPoint().x : box.minPoint().x, i & 2 ? box.maxPoint().y : box.minPoint().y,
                              i & 4 ? box.maxPoint().z : box.minPoint().z};
    long double x = m(0, 3), y = m(1, 3);
    for (int k = 0; k < 3; ++k) {
      x += m(0, k) * p[k];
      y += m(1, k) * p[k];
    }
    out.push_back({x, y});
  }
  return out;
}

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the line from o
// to a, zero when the three are in line. hull and meets both depend on this sign.
long double cross(const Pt& o, const Pt& a, const Pt& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The convex hull of the projected corners, counter-clockwise.
std::vector<Pt> hull(std::vector<Pt> p) {
  // The chain below needs the points in order of x, then y. Sorting also puts equal points side by
  // side, where the zero cross product drops them.
  std::sort(p.begin(), p.end());
  std::vector<Pt> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    // Popping on zero as well as on a right turn removes points in the middle of an edge: of
    // (0,0), (1,0), (2,0) the middle one goes. A flat set of points therefore shrinks to its two
    // ends, which meets handles separately.
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
      --k;
    h[k++] = p[i];
  }
  // The way back adds the upper chain, starting beside the last point, which is already stored.
  // The bound t keeps the popping from eating into the finished lower chain. The input must hold
  // at least one point, as p.size() - 1 is unsigned.
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
      --k;
    h[k++] = p[i - 1];
  }
  // The upper chain ends on the point the lower one began with, so the last entry is a duplicate
  // and is cut off.
  h.resize(k > 1 ? k - 1 : k);
  return h;
}

// Whether the hull meets the rectangle: the rectangle clipped by each hull edge keeps something.
bool meets(const std::vector<Pt>& h, long double x0, long double y0, long double x1, long double y1) {
  // The corners run in the same turning sense as the hull, given x0 <= x1 and y0 <= y1, which the
  // caller ensures by swapping.
  std::vector<Pt> poly = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (h.size() < 3) {
    // A flat box projects to a segment or a point: test its points and its crossing of the rectangle's edges.
    for (const Pt& p : h)
      if (p.first >= x0 && p.first <= x1 && p.second >= y0 && p.second <= y1)
        return true;
    if (h.size() < 2)
      return false;
    for (size_t i = 0; i < 4; ++i) {
      const Pt& a = poly[i];
      const Pt& b = poly[(i + 1) % 4];
      const long double d1 = cross(h[0], h[1], a), d2 = cross(h[0], h[1], b);
      const long double d3 = cross(a, b, h[0]), d4 = cross(a, b, h[1]);
      // The segment and the edge cross when each has its ends on different sides of the other. A
      // zero product counts too, so a mere touch is a meeting.
      if (d1 * d2 <= 0 && d3 * d4 <= 0)
        return true;
    }
    return false;
  }
  // Each pass cuts the remaining polygon down to the left side of one hull edge. That is the
  // inside only because the hull runs counter-clockwise; the opposite order would keep the
  // outside.
  for (size_t i = 0; i < h.size() && !poly.empty(); ++i) {
    const Pt& a = h[i];
    const Pt& b = h[(i + 1) % h.size()];
    std::vector<Pt> next;
    for (size_t j = 0; j < poly.size(); ++j) {
      const Pt& p = poly[j];
      const Pt& q = poly[(j + 1) % poly.size()];
      const long double dp = cross(a, b, p), dq = cross(a, b, q);
      // Points exactly on the hull edge stay, so a hull that shares just a border with the
      // rectangle still meets it.
      if (dp >= 0)
        next.push_back(p);
      if ((dp >= 0) != (dq >= 0)) {
        // The signs differ here, so the divisor cannot be zero. With dp = 3 and dq = -1, t is
        // 0.75: the cut lies three quarters of the way from p to q.
        const long double t = dp / (dp - dq);
        next.push_back({p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)});
      }
    }
    poly = std::move(next);
  }
  return !poly.empty();
}

// Three normal deviates give a direction without a preferred axis; uniform coordinates would crowd
// towards the corners of a cube.
KvGeVector3d randomUnit(std::mt19937& random) {
  std::normal_distribution<double> n(0.0, 1.0);
  return KvGeVector3d(n(random), n(random), n(random)).normal();
}

void aimRandomly(KvGsViewImpl& view, std::mt19937& random) {
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  const KvGePoint3d target{u(random), u(random), u(random)};
  const KvGeVector3d towardsCamera = randomUnit(random);
  KvGeVector3d up = randomUnit(random);
  // Subtracting the part of up that lies along the viewing direction leaves a vector perpendicular
  // to it, which is then brought back to unit length.
  up = (up - towardsCamera * up.dotProduct(towardsCamera)).normal();
  view.setView(target + towardsCamera * 100.0, target, up, 80.0, 60.0);
}

TEST(Frustum, AgreesWithTheViewsOwnProjectionOnRandomBoxes) {
  const uint32_t seed = 4242;
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> u(-80.0, 80.0);
  std::uniform_real_distribution<double> size(0.1, 30.0);
  ViewFixture f;
  int inside = 0, touching = 0, outside = 0;
  for (int round = 0; round < 40; ++round) {
    aimRandomly(*f.view, random);
    std::uniform_int_distribution<int> px(0, 399), py(0, 299);
    int x0 = px(random), x1 = px(random), y0 = py(random), y1 = py(random);
    // Corners are put in order because a reversed rectangle means something else to the frustum,
    // as a later test shows, and because meets expects them ordered.
    if (x1 < x0)
      std::swap(x0, x1);
    if (y1 < y0)
      std::swap(y0, y1);
    KvSiFrustum frustum;
    frustum.setFromView(*f.view, x0, y0, x1, y1);
    for (int b = 0; b < 200; ++b) {
      const KvGePoint3d c{u(random), u(random), u(random)};
      KvGeVector3d h{size(random), size(random), size(random)};
      // Every fourth box is wide-range: one extent fifty binary orders below the others.
      if (b % 4 == 0)
        (b % 8 == 0 ? h.x : h.z) = 1e-30;
      const KvGeExtents3d box(c - h, c + h);
      const std::vector<Pt> pixels = pixelsOf(*f.view, box);
      // The comparisons are strict, so a corner lying on the rectangle's border makes the box
      // touching rather than contained. Depth is not looked at: the prism has no near or far end.
      const bool allIn = std::all_of(pixels.begin(), pixels.end(), [&](const Pt& p) {
        return p.first > x0 && p.first < x1 && p.second > y0 && p.second < y1;
      });
      const bool touches = meets(hull(pixels), x0, y0, x1, y1);
      EXPECT_EQ(frustum.contains(box, false, 0.0), allIn) << "round " << round << " box " << b;
      EXPECT_EQ(frustum.intersects(box, false, 0.0), touches) << "round " << round << " box " << b;
      (allIn ? inside : touches ? touching : outside)++;
    }
  }
  // Agreement would mean little if the random boxes all fell in one class, so each of the three
  // must occur.
  EXPECT_GT(inside, 0);
  EXPECT_GT(touching, 0);
  EXPECT_GT(outside, 0);
}

// A top view of the field x in [-5, 5], y in [-5, 5] on 100 x 100 pixels.
struct TopView : ViewFixture {
  // One world unit is 10 pixels: x = 5 falls on pixel column 100 and y = 5 on pixel row 0. The
  // frustum is set last, as it is derived from the viewport and the view.
  TopView() {
    view->setViewport(KvGsDCRect(0, 100, 100, 0));
    view->setView({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 10.0, 10.0);
    frustum.setFromView(*view, 0, 0, 100, 100);
  }
  KvSiFrustum frustum;
};

TEST(Frustum, BoxesAtTheScreenEdgesAndWideRangeBoxes) {
  TopView top;
  struct Case {
    const char* name;
    KvGeExtents3d box;
    bool contained;
    bool touching;
  };
  // The first box reaches z = 100, far behind the camera at z = 10, and is still contained, since
  // just the four screen sides bound the prism. The last one is longer than the screen is wide, so
  // it touches without being contained.
  const Case cases[] = {
      {"inside", {{-1, -1, -100}, {1, 1, 100}}, true, true},
      {"touching the right edge", {{5, 0, 0}, {6, 1, 1}}, false, true},
      {"across the top edge", {{0, 4, 0}, {1, 6, 1}}, false, true},
      {"beyond the left edge", {{-7, 0, 0}, {-6, 1, 1}}, false, false},
      {"wide-range, left of the screen", {{-10 - 1e-30, -1e-30, -1e30}, {-10 + 1e-30, 1e-30, 1e30}}, false, false},
      {"wide-range, on the screen", {{-1e-30, -1e-30, -1e30}, {1e-30, 1e-30, 1e30}}, true, true},
      {"wide-range, along x", {{-1e30, 2 - 1e-30, -1e-30}, {1e30, 2 + 1e-30, 1e-30}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(top.frustum.contains(c.box, false, 0.0), c.contained);
    EXPECT_EQ(top.frustum.intersects(c.box, false, 0.0), c.touching);
  }
  // The tolerance widens the slabs for touching and narrows them for containment.
  const KvGeExtents3d near{{5.05, 0, 0}, {6, 1, 1}};
  // The box starts 0.05 beyond the side at x = 5. A tolerance of 0.1 moves that side to 5.1 for
  // touching; for containment the left side moves in from -5 to -4.9, which shuts out -4.95.
  EXPECT_FALSE(top.frustum.intersects(near, false, 0.0));
  EXPECT_TRUE(top.frustum.intersects(near, false, 0.1));
  EXPECT_FALSE(top.frustum.contains({{-4.95, 0, 0}, {0, 1, 1}}, false, 0.1));
}

TEST(Frustum, EmptyFrustumsAndTheCullingSwitchHoldEveryBox) {
  const KvGeExtents3d far{{1e6, 1e6, 1e6}, {1e6 + 1, 1e6 + 1, 1e6 + 1}};
  KvSiFrustum empty;
  EXPECT_TRUE(empty.contains(far, false, 0.0));
  EXPECT_TRUE(empty.intersects(far, false, 0.0));
  TopView top;
  // This shows the box lies outside a set frustum, so the later acceptances can come from nothing
  // but the switch.
  EXPECT_FALSE(top.frustum.intersects(far, false, 0.0));
  // The switch belongs to a shared instance, so the answers are stored and it is turned off again
  // before they are checked. Left on, it would change what later tests in the process see.
  KvFeatureMgr::instance().setEnabled(KvSiFrustum::kCullingOffFeature, true);
  const bool contained = top.frustum.contains(far, false, 0.0);
  const bool touching = top.frustum.intersects(far, false, 0.0);
  KvFeatureMgr::instance().setEnabled(KvSiFrustum::kCullingOffFeature, false);
  EXPECT_TRUE(contained);
  EXPECT_TRUE(touching);
  // A copy of an empty frustum is empty; a copy of a set one answers alike.
  KvSiFrustum copyOfEmpty(empty);
  EXPECT_TRUE(copyOfEmpty.isEmpty());
  KvSiFrustum copy(top.frustum);
  EXPECT_FALSE(copy.intersects(far, false, 0.0));
  EXPECT_TRUE(copy.contains({{-1, -1, 0}, {1, 1, 0}}, false, 0.0));
}

TEST(Frustum, AReversedRectangleIsThePrismThroughTheViewsCorner) {
  TopView top;
  KvSiFrustum corner;
  // Only x is reversed, 50 to 10, while y is in order: one reversed side is enough.
  corner.setFromView(*top.view, 50, 50, 10, 60);
  // Pixel (0, 0) is the top left corner of the field: world (-5, 5).
  EXPECT_TRUE(corner.intersects({{-5.5, 4.5, 0}, {-4.5, 5.5, 0}}, false, 0.0));
  EXPECT_FALSE(corner.intersects({{-1, -1, 0}, {1, 1, 0}}, false, 0.0));
  // The box straddles the corner, but a prism without width cannot contain a box that has some.
  EXPECT_FALSE(corner.contains({{-5.5, 4.5, 0}, {-4.5, 5.5, 0}}, false, 0.0));
}

TEST(Frustum, CoversNeedsTheSameDirectionAndEnoughOfTheScreen) {
  TopView top;
  KvSiFrustum inner;
  inner.setFromView(*top.view, 10, 10, 90, 90);
  const double tol = 1e-9;
  // The inner rectangle spans 80 of 100 pixels each way, which clears a required share of 0.5 but
  // not one of 0.9.
  EXPECT_TRUE(top.frustum.covers(&inner, 0.5, &tol));
  EXPECT_FALSE(top.frustum.covers(&inner, 0.9, &tol)) << "the inner rectangle fills 80 % of the screen";
  EXPECT_FALSE(inner.covers(&top.frustum, 0.5, &tol));
  EXPECT_FALSE(top.frustum.covers(nullptr, 0.5, &tol));
  KvSiFrustum empty;
  // An empty frustum holds every box, yet it does not count as covered, even with a required share
  // of 0.
  EXPECT_FALSE(top.frustum.covers(&empty, 0.0, &tol));
  // Tilted by 0.5 degrees (dot product above 0.9999) the inner prism still counts; by 1 degree it never does.
  for (const double degrees : {0.5, 1.0}) {
    SCOPED_TRACE(degrees);
    const double a = degrees * std::numbers::pi / 180.0;
    ViewFixture tilted;
    tilted.view->setViewport(KvGsDCRect(0, 100, 100, 0));
    // The camera moves on a circle of radius 10 about the target in the xz plane, so distance and
    // field stay the same and the direction alone changes. The cosines are about 0.99996 for 0.5
    // degrees and 0.99985 for 1 degree, on either side of 0.9999.
    tilted.view->setView({10 * std::sin(a), 0, 10 * std::cos(a)}, {0, 0, 0}, {0, 1, 0}, 10.0, 10.0);
    KvSiFrustum other;
    other.setFromView(*tilted.view, 10, 10, 90, 90);
    EXPECT_EQ(top.frustum.covers(&other, 0.5, &tol), degrees < 0.81);
  }
}

TEST(Frustum, TransformedFrustumMovesWithItsMatrix) {
  TopView top;
  KvSiFrustum moved(top.frustum);
  KvGeMatrix3d shift;
  // Entry [0][3] is the translation along x: the field from -5 to 5 moves to 15 to 25, which takes
  // in the box around x = 20 and leaves the origin outside.
  shift.entry[0][3] = 20.0;
  moved.transformBy(shift);
  EXPECT_TRUE(moved.contains({{19, -1, 0}, {21, 1, 0}}, false, 0.0));
  EXPECT_FALSE(moved.intersects({{-1, -1, 0}, {1, 1, 0}}, false, 0.0));
}

}  // namespace
