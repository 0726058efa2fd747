// Counting where loops cross: the grid's count equals a plain count over every pair of edges, on small shapes whose
// answer is known and on seeded random loops, and a count stops at its limit. Seeded loops print their seed when
// they fail.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "kvbase/gi/simplifier/KvGiLoopCrossings.h"

namespace {

struct Loops {
  std::vector<KvGePoint2d> points;
  std::vector<uint32_t> sizes;

  void add(const std::vector<KvGePoint2d>& loop) {
    points.insert(points.end(), loop.begin(), loop.end());
    sizes.push_back(uint32_t(loop.size()));
  }
  KvGiLoopCrossingCount count(size_t limit = SIZE_MAX) const { return kvgiCountLoopCrossings(points, sizes, limit); }
};

double orientation(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Every pair of edges, crossing at a point inside both.
size_t plainCount(const Loops& loops) {
  std::vector<std::pair<KvGePoint2d, KvGePoint2d>> edges;
  size_t first = 0;
  for (const uint32_t size : loops.sizes) {
    for (uint32_t i = 0; i < size; ++i)
      edges.emplace_back(loops.points[first + i], loops.points[first + (i + 1) % size]);
    first += size;
  }
  size_t crossings = 0;
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const auto& [a, b] = edges[i];
      const auto& [c, d] = edges[j];
      const double o1 = orientation(a, b, c), o2 = orientation(a, b, d);
      const double o3 = orientation(c, d, a), o4 = orientation(c, d, b);
      if (((o1 < 0 && o2 > 0) || (o1 > 0 && o2 < 0)) && ((o3 < 0 && o4 > 0) || (o3 > 0 && o4 < 0)))
        ++crossings;
    }
  return crossings;
}

std::vector<KvGePoint2d> star(int tips, double inner, double outer, int step = 1) {
  std::vector<KvGePoint2d> loop;
  for (int i = 0; i < tips; ++i) {
    const double a = 2 * std::numbers::pi * double(i * step % tips) / tips;
    loop.emplace_back(outer * std::cos(a), outer * std::sin(a));
    if (inner > 0) {
      const double b = a + std::numbers::pi / tips;
      loop.emplace_back(inner * std::cos(b), inner * std::sin(b));
    }
  }
  return loop;
}

TEST(LoopCrossings, SmallShapesCrossAsOften) {
  struct Case {
    const char* name;
    std::vector<std::vector<KvGePoint2d>> loops;
    size_t crossings;
  };
  const Case cases[] = {
      {"square", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 0},
      {"bow-tie", {{{100, 100}, {300, 200}, {300, 100}, {100, 200}}}, 1},
      {"pentagram", {star(5, 0, 10, 2)}, 5},
      {"a square with a hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}}, 0},
      {"two squares overlapping", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}}, 2},
      // Touching at a corner, running along a shared side and meeting at a vertex are no crossings.
      {"squares touching", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}, 0},
      {"squares sharing a side", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}}, 0},
      {"a loop through one vertex twice", {{{0, 0}, {10, 10}, {20, 0}, {20, 20}, {10, 10}, {0, 20}}}, 0},
      {"a line and back", {{{0, 0}, {10, 0}, {5, 0}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loops loops;
    for (const auto& loop : c.loops)
      loops.add(loop);
    EXPECT_EQ(plainCount(loops), c.crossings);
    const KvGiLoopCrossingCount count = loops.count();
    EXPECT_EQ(count.crossings, c.crossings);
    EXPECT_TRUE(count.complete);
  }
}

// Loops that wander (each step turns a little from the last, as the loops of a scribbled hatch do), random points
// in a box, a star of spikes side by side, and several loops crossing each other.
TEST(LoopCrossings, RandomLoopsMatchThePlainCount) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = 50 + int(random() % 1500);
    Loops loops;
    switch (seed % 4) {
      case 0: {
        std::vector<KvGePoint2d> loop;
        double x = 0, y = 0, heading = 0;
        for (int i = 0; i < n; ++i) {
          heading += (unit(random) - 0.5) * 0.35;
          x += std::cos(heading);
          y += std::sin(heading);
          loop.emplace_back(x, y);
        }
        loops.add(loop);
        break;
      }
      case 1: {
        std::vector<KvGePoint2d> loop;
        for (int i = 0; i < n / 4; ++i)
          loop.emplace_back(400 * unit(random), 300 * unit(random));
        loops.add(loop);
        break;
      }
      case 2: {
        std::vector<KvGePoint2d> loop;
        for (int i = 0; i < n; ++i) {
          const double a = 2 * std::numbers::pi * i / n;
          const double r = i % 2 ? 60 + 80 * unit(random) : 60;
          loop.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        loops.add(loop);
        break;
      }
      default:
        for (int k = 0; k < 5; ++k) {
          std::vector<KvGePoint2d> loop;
          const double cx = 100 * unit(random), cy = 100 * unit(random), r = 10 + 40 * unit(random);
          for (int i = 0; i < n / 5; ++i) {
            const double a = 2 * std::numbers::pi * i / (n / 5);
            loop.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
          }
          loops.add(loop);
        }
    }
    const KvGiLoopCrossingCount count = loops.count();
    EXPECT_TRUE(count.complete);
    EXPECT_EQ(count.crossings, plainCount(loops));
  }
}

TEST(LoopCrossings, ACountStopsAtItsLimit) {
  Loops loops;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<KvGePoint2d> loop;
  for (int i = 0; i < 400; ++i)
    loop.emplace_back(unit(random), unit(random));
  loops.add(loop);
  ASSERT_GT(plainCount(loops), 1000u);
  EXPECT_EQ(loops.count(1000).crossings, 1000u);
  EXPECT_EQ(loops.count(0).crossings, 0u);
}

}  // namespace
