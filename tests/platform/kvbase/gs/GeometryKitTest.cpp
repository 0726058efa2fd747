// The pickers' geometry kit against independent answers: hand-worked intersections, a winding-number scan for
// point in polygon, area sampling for clipping, and dense sampling of arcs for their chords and extents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "kvbase/ge/curves/KvGeCircArc2d.h"
#include "kvbase/ge/KvGeClipUtils.h"
#include "kvbase/ge/curves/KvGeCurve3d.h"
#include "kvbase/ge/curves/KvGeLinearEnt2d.h"

namespace {

// A fresh seed per run, or the one in KV_TEST_SEED to replay a failure.
unsigned testSeed() {
  // A text that does not start with a number gives seed 0, since strtoul reports no error here.
  if (const char* fixed = std::getenv("KV_TEST_SEED"))
    return static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
  return std::random_device{}();
}

using Polygon = KvGeClipUtils::Polygon;
constexpr double kPi = std::numbers::pi;

TEST(LineIntersection, TableOfCases) {
  struct Case {
    const char* name;
    KvGePoint2d a0, a1, b0, b1;
    bool hit;
    // Read only when hit is true, so the rows without a crossing leave it empty.
    KvGePoint2d at;
  };
  // In "short of each other" the carrying lines do meet, at (2, 0), but the first segment ends at
  // x = 1. In the last row the first segment is y = 1000x, which reaches the height 500 at x =
  // 0.5.
  const Case cases[] = {
      {"crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}},
      {"touching at an end", {0, 0}, {2, 0}, {2, -1}, {2, 1}, true, {2, 0}},
      {"sharing an end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}},
      {"short of each other", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},
      {"collinear overlap has no single point", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
      {"T junction inside", {0, 0}, {10, 0}, {3, 5}, {3, 0}, true, {3, 0}},
      {"steep against shallow", {0, 0}, {1, 1000}, {0, 500}, {1, 500}, true, {0.5, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvGePoint2d at;
    const bool hit = KvGeLineSeg2d(c.a0, c.a1).intersectWith(KvGeLineSeg2d(c.b0, c.b1), at);
    // A wrong flag ends the whole test at this row, because the point compared below would mean
    // nothing.
    ASSERT_EQ(hit, c.hit);
    if (hit) {
      EXPECT_NEAR(at.x, c.at.x, 1e-9);
      EXPECT_NEAR(at.y, c.at.y, 1e-9);
    }
    // The answer does not depend on which entity is asked.
    KvGePoint2d back;
    // Only the flag is compared for the swapped call; the point in back is not looked at.
    EXPECT_EQ(KvGeLineSeg2d(c.b0, c.b1).intersectWith(KvGeLineSeg2d(c.a0, c.a1), back), c.hit);
  }
}

TEST(LineIntersection, RaysAndLinesExtendTheirRange) {
  // Upright at x = 5 and halved by the x axis, so whatever runs along that axis can meet it only
  // at (5, 0).
  const KvGeLineSeg2d edge({5, -1}, {5, 1});
  KvGePoint2d at;
  EXPECT_TRUE(KvGeRay2d({0, 0}, {1, 0}).intersectWith(edge, at));
  EXPECT_NEAR(at.x, 5.0, 1e-12);
  EXPECT_FALSE(KvGeRay2d({0, 0}, {-1, 0}).intersectWith(edge, at)) << "behind the ray's base";
  // Base and direction are those of the ray that just missed; only the range of the entity
  // differs.
  EXPECT_TRUE(KvGeLine2d({0, 0}, {-1, 0}).intersectWith(edge, at)) << "a line runs both ways";
  // The directions are (1, 0) and (-2, 0): opposite senses still count as parallel.
  EXPECT_TRUE(KvGeLineSeg2d({0, 0}, {1, 0}).isParallelTo(KvGeLineSeg2d({3, 3}, {1, 3})));
  EXPECT_TRUE(KvGeLineSeg2d({0, 0}, {4, 0}).isOn({2, 1e-12}));
  // The point is on the carrying line but one unit past the segment's end.
  EXPECT_FALSE(KvGeLineSeg2d({0, 0}, {4, 0}).isOn({5, 0}));
}

// Points of a star-shaped polygon around (0, 0): simple, and concave for most draws.
Polygon randomStar(std::mt19937& random, int vertices, double minRadius, double maxRadius, KvGePoint2d center) {
  std::uniform_real_distribution<double> radius(minRadius, maxRadius);
  Polygon polygon;
  for (int i = 0; i < vertices; ++i) {
    // Even steps of angle keep the edges from crossing whatever radii are drawn. It takes at least
    // three vertices: the step is then at most 120 degrees, below the half turn at which the
    // centre would no longer lie inside.
    const double angle = 2.0 * kPi * i / vertices;
    const double r = radius(random);
    polygon.push_back({center.x + r * std::cos(angle), center.y + r * std::sin(angle)});
  }
  return polygon;
}

// The winding number of the polygon around a point: an independent inside test.
int windingNumber(const Polygon& polygon, const KvGePoint2d& p) {
  // Counts the edges that pass to the right of p: one going up adds 1, one going down takes 1
  // away. For the unit square given counterclockwise and p = (0.5, 0.5), the right edge goes up
  // with side = 0.5 and adds 1, while the left edge goes down with side = 0.5 and is skipped,
  // which leaves 1.
  int winding = 0;
  for (size_t i = 0, n = polygon.size(); i < n; ++i) {
    const KvGePoint2d& a = polygon[i];
    const KvGePoint2d& b = polygon[(i + 1) % n];
    // Positive when p lies to the left of the direction from a to b, negative when it lies to the
    // right.
    const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    // One end is compared with <= and the other with >, so a vertex exactly at p's height is not
    // counted twice where two rising edges join, and a horizontal edge is not counted at all.
    if (a.y <= p.y && b.y > p.y && side > 0)
      ++winding;
    else if (a.y > p.y && b.y <= p.y && side < 0)
      --winding;
  }
  return winding;
}

TEST(PointInPolygon, AgreesWithTheWindingNumberAndCountsTheBoundary) {
  const unsigned seed = testSeed();
  // The seed is printed with a failure, which gives the value to put in KV_TEST_SEED.
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(-12.0, 12.0);
  for (int polygonIndex = 0; polygonIndex < 50; ++polygonIndex) {
    // Gives 3 to 19 vertices. The radii stop at 10 while the points reach 12 on each axis, so both
    // inside and outside answers come up.
    const Polygon polygon = randomStar(random, 3 + polygonIndex % 17, 2.0, 10.0, {0, 0});
    for (int i = 0; i < 400; ++i) {
      const KvGePoint2d p(coordinate(random), coordinate(random));
      ASSERT_EQ(KvGeClipUtils::isPointBelongPoly(p, polygon), windingNumber(polygon, p) != 0)
          << "polygon " << polygonIndex << " point " << p.x << ", " << p.y;
    }
    // Every vertex and every edge midpoint belongs to the polygon.
    for (size_t i = 0; i < polygon.size(); ++i) {
      const KvGePoint2d& a = polygon[i];
      const KvGePoint2d& b = polygon[(i + 1) % polygon.size()];
      EXPECT_TRUE(KvGeClipUtils::isPointBelongPoly(a, polygon));
      // A computed midpoint may be rounded slightly off its edge, hence the explicit tolerance;
      // the vertices above are passed exactly as stored.
      EXPECT_TRUE(KvGeClipUtils::isPointBelongPoly({(a.x + b.x) / 2, (a.y + b.y) / 2}, polygon, KvGeTol(1e-9)));
    }
  }
  EXPECT_FALSE(KvGeClipUtils::isPointBelongPoly({0, 0}, {}));
}

// The area of the intersection of two polygons by sampling a grid with the winding-number test.
double sampledIntersectionArea(const Polygon& a, const Polygon& b, double extent, int steps) {
  const double cell = 2.0 * extent / steps;
  int inside = 0;
  for (int i = 0; i < steps; ++i) {
    for (int j = 0; j < steps; ++j) {
      // Samples the middle of each cell. With extent 14 and 700 steps a cell is 0.04 wide, and
      // each hit stands for an area of 0.0016.
      const KvGePoint2d p(-extent + (i + 0.5) * cell, -extent + (j + 0.5) * cell);
      if (windingNumber(a, p) != 0 && windingNumber(b, p) != 0)
        ++inside;
    }
  }
  return inside * cell * cell;
}

TEST(PolygonClipping, ClippedAreaMatchesSamplingForConcaveClipPolygons) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> offset(-4.0, 4.0);
  for (int round = 0; round < 12; ++round) {
    const Polygon subject = randomStar(random, 5 + round, 3.0, 8.0, {offset(random), offset(random)});
    const Polygon clip = randomStar(random, 4 + 2 * round, 2.0, 9.0, {offset(random), offset(random)});
    std::vector<Polygon> pieces;
    const bool left = KvGeClipUtils::clipClosedPolylineBySimplePolygon(subject, clip, pieces);
    // Absolute areas are summed, so the pieces may run either way round, but pieces that overlap
    // would count twice and show up as a mismatch.
    double area = 0.0;
    for (const Polygon& piece : pieces)
      area += std::fabs(KvGeClipUtils::signedArea(piece));
    // The grid has to cover both polygons: a centre is at most 4 off on each axis and a radius at
    // most 9, so 13 is the farthest coordinate and 14 is enough.
    const double sampled = sampledIntersectionArea(subject, clip, 14.0, 700);
    // One sampling cell along the boundaries is the sampling's own error.
    EXPECT_NEAR(area, sampled, 1.0 + 0.02 * sampled) << "round " << round;
    EXPECT_EQ(left, area > 0.0);
  }
}

TEST(PolygonClipping, DisjointTouchingAndDegenerateInput) {
  const Polygon square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Shared by all the calls below; the area summed at the end is right only if no piece of an
  // earlier call is left in it.
  std::vector<Polygon> pieces;
  EXPECT_FALSE(KvGeClipUtils::clipClosedPolylineBySimplePolygon(square, {{2, 0}, {3, 0}, {3, 1}}, pieces));
  EXPECT_FALSE(KvGeClipUtils::clipClosedPolylineBySimplePolygon(square, {{1, 0}, {2, 0}, {2, 1}, {1, 1}}, pieces))
      << "sharing only an edge leaves nothing of positive area";
  EXPECT_FALSE(KvGeClipUtils::clipClosedPolylineBySimplePolygon(square, {{0, 0}, {1, 1}, {2, 2}}, pieces))
      << "a collinear clip polygon has no inside";
  EXPECT_FALSE(KvGeClipUtils::clipClosedPolylineBySimplePolygon({}, square, pieces));
  // A clip polygon given clockwise clips the same.
  ASSERT_TRUE(
      KvGeClipUtils::clipClosedPolylineBySimplePolygon(square, {{0.5, 0.5}, {0.5, 2}, {2, 2}, {2, 0.5}}, pieces));
  double area = 0.0;
  for (const Polygon& piece : pieces)
    area += std::fabs(KvGeClipUtils::signedArea(piece));
  // The clip square starts at (0.5, 0.5) and reaches past the unit square, so a corner of 0.5 x
  // 0.5 remains.
  EXPECT_NEAR(area, 0.25, 1e-12);
}

// The largest distance from dense points of a curve to the polyline through its samples.
double maxChordError(const std::vector<KvGePoint3d>& samples, const std::vector<KvGePoint3d>& dense) {
  double worst = 0.0;
  for (const KvGePoint3d& p : dense) {
    // With fewer than two samples there is no chord and this value stands, so a sampling that
    // yields no polyline fails the caller's check.
    double best = 1e300;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
      const KvGeVector3d d = samples[i + 1] - samples[i];
      // The clamp keeps the nearest point on the chord itself rather than on its extension. Two
      // equal samples would divide by zero, so their chord is taken as its start point.
      const double t = d.lengthSqrd() > 0 ? std::clamp((p - samples[i]).dotProduct(d) / d.lengthSqrd(), 0.0, 1.0) : 0.0;
      best = std::min(best, p.distanceTo(samples[i] + d * t));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(Arcs, ThreePointArcsPassThroughTheirPointsInOrder) {
  struct Case {
    KvGePoint2d start, mid, end;
  };
  // The first two rows run over the same half circle in opposite directions, so the sense of
  // rotation has to come from the middle point. Each row is a half circle.
  const Case cases[] = {
      {{1, 0}, {0, 1}, {-1, 0}}, {{-1, 0}, {0, 1}, {1, 0}}, {{3, 1}, {5, 3}, {3, 5}}, {{0, -2}, {2, 0}, {0, 2}}};
  for (const Case& c : cases) {
    const KvGeCircArc2d arc(c.start, c.mid, c.end);
    EXPECT_TRUE(arc.isOn(c.start, KvGeTol(1e-9)));
    EXPECT_TRUE(arc.isOn(c.mid, KvGeTol(1e-9)));
    EXPECT_TRUE(arc.isOn(c.end, KvGeTol(1e-9)));
    std::vector<KvGePoint2d> samples;
    arc.getSamplePoints(9, samples);
    ASSERT_EQ(samples.size(), 9u);
    EXPECT_TRUE(samples.front().isEqualTo(c.start, KvGeTol(1e-9)));
    EXPECT_TRUE(samples.back().isEqualTo(c.end, KvGeTol(1e-9)));
    // The point opposite the middle is not on the arc.
    const KvGePoint2d opposite = arc.center() + (arc.center() - c.mid);
    EXPECT_FALSE(arc.isOn(opposite, KvGeTol(1e-9)));

    const KvGeCircArc3d arc3d({c.start.x, c.start.y, 0}, {c.mid.x, c.mid.y, 0}, {c.end.x, c.end.y, 0});
    EXPECT_TRUE(arc3d.isOn({c.mid.x, c.mid.y, 0}, KvGeTol(1e-9)));
    EXPECT_TRUE(arc3d.startPoint().isEqualTo({c.start.x, c.start.y, 0}, KvGeTol(1e-9)));
    EXPECT_TRUE(arc3d.endPoint().isEqualTo({c.end.x, c.end.y, 0}, KvGeTol(1e-9)));
  }
  const KvGeCircArc2d collinear({0, 0}, {1, 1}, {2, 2});
  // No circle passes through three points on a line, and a radius of exactly 0 is how the arc
  // shows it.
  EXPECT_EQ(collinear.radius(), 0.0);
}

TEST(Arcs, DeviationSamplingKeepsEveryChordWithinTheDeviation) {
  const KvGeCircArc3d arc({1, 2, 3}, KvGeVector3d(1, 1, 1), KvGeVector3d(1, -1, 0), 50.0, 0.3, 4.0);
  // The plane is tilted out of XY and the radii are far apart, so the curvature changes strongly
  // along the curve.
  const KvGeEllipArcData ellipse{{0, 0, 0}, {1, 0, 0}, {0, 0.6, 0.8}, 80.0, 5.0, -1.0, 2.5};
  std::vector<KvGePoint3d> dense;
  for (double deviation : {1.0, 0.1, 0.01}) {
    SCOPED_TRACE(deviation);
    std::vector<KvGePoint3d> samples;
    arc.getSamplePoints(deviation, samples);
    arc.getSamplePoints(4001, dense);
    EXPECT_LE(maxChordError(samples, dense), deviation * 1.0001);
    // Both vectors are filled again with the ellipse's points, so the arc has to be checked before
    // this call.
    kvgeEllipArcSamplePoints(ellipse, deviation, samples);
    kvgeEllipArcSamplePoints(ellipse, 4001, dense);
    EXPECT_LE(maxChordError(samples, dense), deviation * 1.0001);
  }
  // A finer deviation never gives fewer points.
  std::vector<KvGePoint3d> coarse, fine;
  arc.getSamplePoints(1.0, coarse);
  arc.getSamplePoints(0.01, fine);
  EXPECT_GT(fine.size(), coarse.size());
}

TEST(Arcs, ExtentsAreThoseOfTheCurveItself) {
  // The range from -0.5 to 2 radians passes 0 and a quarter turn, so x and y both reach 2 between
  // the ends. The end points alone would give only about 1.76 and 1.82.
  const KvGeCircArc3d arc({0, 0, 0}, KvGeVector3d::kZAxis, KvGeVector3d::kXAxis, 2.0, -0.5, 2.0);
  const KvGeEllipArcData ellipse{{5, 5, 0}, {1, 1, 0}, {-1, 1, 1}, 3.0, 1.0, 0.5, 5.5};
  auto denseBox = [](const std::vector<KvGePoint3d>& points) {
    KvGeExtents3d box;
    for (const KvGePoint3d& p : points)
      box.addPoint(p);
    return box;
  };
  std::vector<KvGePoint3d> dense;
  // Over 2.5 radians these points are 2.5e-5 apart, so at radius 2 their box misses an extreme by
  // less than 1e-9, far below the tolerance of 1e-6.
  arc.getSamplePoints(100001, dense);
  EXPECT_TRUE(arc.geomExtents().isEqualTo(denseBox(dense), KvGeTol(1e-6)));
  kvgeEllipArcSamplePoints(ellipse, 100001, dense);
  EXPECT_TRUE(kvgeEllipArcExtents(ellipse).isEqualTo(denseBox(dense), KvGeTol(1e-6)));
}

TEST(Arcs, InsideTestsAndLineCrossings) {
  const KvGeCircArc3d circle({0, 0, 0}, KvGeVector3d::kZAxis, 1.0);
  EXPECT_TRUE(circle.isInside({0.5, 0.5, 9.0})) << "projected along the normal";
  // Both coordinates are below the radius, but the distance is about 1.13.
  EXPECT_FALSE(circle.isInside({0.8, 0.8, 0.0}));
  const KvGeEllipArcData ellipse{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 1.0};
  EXPECT_TRUE(kvgeEllipseContains(ellipse, {1.9, 0.0, 0.0}));
  EXPECT_FALSE(kvgeEllipseContains(ellipse, {0.0, 1.1, 0.0}));

  // The upper half circle: a horizontal line through y = 0.5 meets it twice, y = -0.5 never, the tangent once.
  const KvGeCircArc2d upper({0, 0}, 1.0, 0.0, kPi);
  KvGePoint2d first, second;
  EXPECT_EQ(upper.intersectWith(KvGeLine2d({-5, 0.5}, {1, 0}), first, second), 2);
  // The crossings come in the order of the line's direction; the arc itself starts at x = 1 and
  // would meet the other one first.
  EXPECT_NEAR(first.x, -std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(second.x, std::sqrt(0.75), 1e-12);
  // The full circle would be crossed twice here; both points lie outside the arc's range of
  // angles.
  EXPECT_EQ(upper.intersectWith(KvGeLine2d({-5, -0.5}, {1, 0}), first, second), 0);
  EXPECT_EQ(upper.intersectWith(KvGeLine2d({-5, 1.0}, {1, 0}), first, second), 1);
  // The segment starts at x = 0, so the crossing at about -0.866 is behind it and only the one at
  // 0.866 counts.
  EXPECT_EQ(upper.intersectWith(KvGeLineSeg2d({0, 0.5}, {5, 0.5}), first, second), 1) << "a segment is bounded";
}

}  // namespace
