// Triangulation of polygons with holes: the triangles cover exactly the polygon's area (outer area minus holes),
// run counter-clockwise about the normal, use only valid indices, and degenerate input gives no triangles. Every
// platform runs its own tessellator and the ear-clipping one; a seeded random test compares areas of star-shaped
// polygons with holes.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "kvbase/gi/simplifier/KvGiTessellator.h"

namespace {

using Factory = std::unique_ptr<KvGiTessellator> (*)();

struct Contours {
  std::vector<KvGePoint3d> points;
  std::vector<std::vector<uint32_t>> loops;

  void add(const std::vector<std::pair<double, double>>& loop) {
    std::vector<uint32_t> indices;
    for (const auto& [x, y] : loop) {
      indices.push_back(uint32_t(points.size()));
      points.emplace_back(x, y, 0.0);
    }
    loops.push_back(indices);
  }
};

double signedArea(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c) {
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
}

class Tessellation : public ::testing::TestWithParam<Factory> {
 protected:
  // Tessellates about +z and answers the total area, checking indices and orientation on the way.
  double area(const Contours& contours, size_t* triangleCount = nullptr) {
    auto tessellator = GetParam()();
    const KvGeVector3d normal = KvGeVector3d::kZAxis;
    tessellator->begin(&normal);
    for (const auto& loop : contours.loops)
      tessellator->addContour(loop);
    EXPECT_TRUE(tessellator->tessellate(contours.points));
    const auto vertices = tessellator->vertices();
    const auto triangles = tessellator->triangles();
    EXPECT_EQ(triangles.size() % 3, 0u);
    double total = 0.0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
      for (int k = 0; k < 3; ++k)
        EXPECT_LT(triangles[i + k], vertices.size());
      const double a = signedArea(vertices[triangles[i]], vertices[triangles[i + 1]], vertices[triangles[i + 2]]);
      EXPECT_GE(a, -1e-12) << "triangle " << i / 3 << " runs clockwise";
      total += a;
    }
    if (triangleCount)
      *triangleCount = triangles.size() / 3;
    return total;
  }
};

TEST_P(Tessellation, SquareWithTwoHolesLeavesTheHolesOpen) {
  Contours c;
  c.add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  c.add({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
  c.add({{6, 6}, {6, 9}, {9, 9}, {9, 6}});  // the other way round: holes count by nesting, not by direction
  EXPECT_NEAR(area(c), 100.0 - 4.0 - 9.0, 1e-9);
}

TEST_P(Tessellation, ClockwiseOuterContourStillFillsCounterClockwise) {
  Contours c;
  c.add({{0, 0}, {0, 2}, {3, 2}, {3, 0}});
  EXPECT_NEAR(area(c), 6.0, 1e-12);
}

TEST_P(Tessellation, ConcaveOutlineWithAHoleInItsArm) {
  Contours c;
  c.add({{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}});  // an L of area 20
  c.add({{0.5, 3}, {1.5, 3}, {1.5, 5}, {0.5, 5}});          // a 1 x 2 hole in the upright
  EXPECT_NEAR(area(c), 20.0 - 2.0, 1e-9);
}

TEST_P(Tessellation, IslandInsideAHoleIsFilledAgain) {
  Contours c;
  c.add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  c.add({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
  c.add({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
  EXPECT_NEAR(area(c), 100.0 - 36.0 + 4.0, 1e-9);
}

// Self-touching contours: an outline that meets itself at one vertex, and a hole that touches the outline.
TEST_P(Tessellation, SelfTouchingContours) {
  Contours bowtie;
  bowtie.add({{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}});  // two squares sharing (2, 2)
  EXPECT_NEAR(area(bowtie), 8.0, 1e-9);

  Contours touching;
  touching.add({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  touching.add({{0, 1}, {2, 1}, {2, 3}, {0, 3}});  // a hole whose left side lies on the outline's
  EXPECT_NEAR(area(touching), 16.0 - 4.0, 1e-9);
}

TEST_P(Tessellation, DegenerateInputGivesNothing) {
  const std::vector<std::vector<std::pair<double, double>>> cases = {
      {},
      {{1, 1}},
      {{0, 0}, {1, 1}},
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}},  // collinear
      {{0, 0}, {1, 0}, {1, 0}, {0, 0}},  // repeated points, no area
      {{0, 0}, {2, 0}, {1, 0}},          // a spike folding back on itself
      {{5, 5}, {5, 5}, {5, 5}},
  };
  for (const auto& loop : cases) {
    Contours c;
    c.add(loop);
    size_t triangles = 99;
    EXPECT_NEAR(area(c, &triangles), 0.0, 1e-12);
    EXPECT_EQ(triangles, 0u);
  }
}

TEST_P(Tessellation, PointsThatAreNotFiniteGiveNothing) {
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    Contours c;
    c.add({{0, 0}, {10, 0}, {bad, 5}, {0, 10}});
    size_t triangles = 99;
    EXPECT_EQ(area(c, &triangles), 0.0);
    EXPECT_EQ(triangles, 0u);
  }
}

TEST_P(Tessellation, IndicesOutsideThePointsAreRefused) {
  auto tessellator = GetParam()();
  const std::vector<KvGePoint3d> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<uint32_t> loop = {0, 1, 7};
  tessellator->begin(nullptr);
  tessellator->addContour(loop);
  EXPECT_FALSE(tessellator->tessellate(points));
  EXPECT_TRUE(tessellator->triangles().empty());
}

TEST_P(Tessellation, TiltedPlaneUsesTheGivenNormal) {
  auto tessellator = GetParam()();
  // A unit square in the plane x = 1, running counter-clockwise about +x.
  const std::vector<KvGePoint3d> points = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
  const std::vector<uint32_t> loop = {0, 1, 2, 3};
  const KvGeVector3d normal(1, 0, 0);
  tessellator->begin(&normal);
  tessellator->addContour(loop);
  ASSERT_TRUE(tessellator->tessellate(points));
  const auto t = tessellator->triangles();
  ASSERT_EQ(t.size(), 6u);
  double area = 0.0;
  for (size_t i = 0; i < t.size(); i += 3) {
    const KvGeVector3d n = (points[t[i + 1]] - points[t[i]]).crossProduct(points[t[i + 2]] - points[t[i]]);
    EXPECT_GT(n.x, 0.0);
    area += n.length() / 2;
  }
  EXPECT_NEAR(area, 1.0, 1e-12);
}

// Star-shaped polygons (radius varying with angle) with a scaled-down star hole around the same centre: the area is
// known in closed form from the vertices.
TEST_P(Tessellation, RandomStarsWithHolesMatchTheirShoelaceArea) {
  const uint32_t seed = 20261228;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> radius(2.0, 5.0);
  std::uniform_int_distribution<int> corners(5, 40);
  for (int round = 0; round < 50; ++round) {
    Contours c;
    const int n = corners(random);
    std::vector<double> radii(n);
    for (double& r : radii)
      r = radius(random);
    auto star = [&](double scale, bool reverse) {
      std::vector<uint32_t> loop;
      double shoelace = 0.0;
      std::vector<KvGePoint3d> ring;
      for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * i / n;
        ring.emplace_back(scale * radii[i] * std::cos(angle), scale * radii[i] * std::sin(angle), 0.0);
      }
      for (int i = 0; i < n; ++i)
        shoelace += (ring[i].x * ring[(i + 1) % n].y - ring[(i + 1) % n].x * ring[i].y) / 2.0;
      if (reverse)
        std::reverse(ring.begin(), ring.end());
      for (const KvGePoint3d& p : ring) {
        loop.push_back(uint32_t(c.points.size()));
        c.points.push_back(p);
      }
      c.loops.push_back(loop);
      return shoelace;
    };
    const double outer = star(1.0, false);
    const double hole = star(0.3, round % 2 == 0);
    EXPECT_NEAR(area(c), outer - hole, 1e-9 * outer) << "seed " << seed << " round " << round;
  }
}

// A star of thousands of corners with a hole of as many: more edges than one face may take at once, so the
// platform's tessellator works in cells, whose triangles must still cover exactly the ring.
TEST_P(Tessellation, LargeStarWithAHoleMatchesItsShoelaceArea) {
  const int n = 3000;
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> radius(2.0, 5.0);
  Contours c;
  double expected = 0.0;
  for (double scale : {1.0, -0.3}) {
    std::vector<uint32_t> loop;
    const size_t first = c.points.size();
    for (int i = 0; i < n; ++i) {
      // The hole runs clockwise (negative scale turns the angle back).
      const double angle = 2 * std::numbers::pi * i / n * (scale > 0 ? 1.0 : -1.0);
      const double r = std::fabs(scale) * radius(random);
      loop.push_back(uint32_t(c.points.size()));
      c.points.emplace_back(r * std::cos(angle), r * std::sin(angle), 0.0);
    }
    for (int i = 0; i < n; ++i) {
      const KvGePoint3d& a = c.points[first + i];
      const KvGePoint3d& b = c.points[first + (i + 1) % n];
      expected += (a.x * b.y - b.x * a.y) / 2.0;
    }
    c.loops.push_back(loop);
  }
  ASSERT_GT(expected, 0.0);
  EXPECT_NEAR(area(c), expected, 1e-9 * expected);
}

INSTANTIATE_TEST_SUITE_P(Tessellators, Tessellation,
                         ::testing::Values(&KvGiTessellator::create, &KvGiTessellator::createEarClipping),
                         [](const auto& info) { return info.index == 0 ? "Platform" : "EarClipping"; });

}  // namespace
