// Cutting contours into cells: every point away from the cuts is inside the cells by the odd rule exactly when it is
// inside the whole polygon, no cell holds more edges than asked where cutting helps, and the cells together hold a
// number of edges in proportion to the input (the work a tessellator does after them), so that a polygon of many
// edges costs in proportion to its size. Seeded random polygons print their seed when they fail.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <random>

#include "kvbase/gi/simplifier/KvGiContourCells.h"

namespace {

constexpr size_t kCellEdges = 256;

// What cutting may add to an input of the given edges: eight times as many and a floor, and the last cut's
// halves, each smaller than the input.
size_t budget(size_t inputEdges) { return inputEdges + 8 * inputEdges + 65536 + 2 * inputEdges; }

struct Polygon {
  std::vector<std::pair<double, double>> points;  // by index: the input's points, then those the cuts made
  KvGiCellContours contours;

  void addLoop(const std::vector<std::pair<double, double>>& loop) {
    contours.emplace_back();
    for (const auto& [x, y] : loop) {
      contours.back().push_back({x, y, uint32_t(points.size())});
      points.emplace_back(x, y);
    }
  }

  KvGiContourCutting cut() {
    const KvGiCellSplit split = [this](uint32_t from, uint32_t to, double t) {
      const auto [ax, ay] = points[from];
      const auto [bx, by] = points[to];
      points.emplace_back(ax + t * (bx - ax), ay + t * (by - ay));
      return uint32_t(points.size() - 1);
    };
    return kvgiCutContours(contours, kCellEdges, split);
  }
};

// Whether the contours wind an odd number of times around (x, y), by crossings of a ray to +x.
bool oddInside(const KvGiCellContours& contours, double x, double y) {
  bool inside = false;
  for (const auto& contour : contours)
    for (size_t i = 0, n = contour.size(); i < n; ++i) {
      const KvGiCellPoint& a = contour[i];
      const KvGiCellPoint& b = contour[(i + 1) % n];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x))
        inside = !inside;
    }
  return inside;
}

// Samples the box and compares the whole with the cells; each sample lies in at most one cell's interior.
void expectSameCover(const KvGiCellContours& whole, const KvGiContourCutting& cutting, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(-1.0, 401.0);
  for (int sample = 0; sample < 2000; ++sample) {
    const double x = coordinate(random), y = coordinate(random);
    int cellsInside = 0;
    for (const KvGiCellContours& cell : cutting.cells)
      cellsInside += oddInside(cell, x, y) ? 1 : 0;
    ASSERT_LE(cellsInside, 1) << "seed " << seed << " at " << x << ", " << y;
    ASSERT_EQ(cellsInside == 1, oddInside(whole, x, y)) << "seed " << seed << " at " << x << ", " << y;
  }
}

// The loop of a plan's outline: a wavy ring of many points.
TEST(ContourCells, ALargeSimpleLoopBecomesSmallCellsOfLinearTotalSize) {
  for (int n : {1000, 20000}) {
    const uint32_t seed = 7 + uint32_t(n);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    Polygon polygon;
    std::vector<std::pair<double, double>> loop;
    for (int i = 0; i < n; ++i) {
      const double angle = 2 * std::numbers::pi * i / n, r = 120 + 40 * std::sin(7 * angle) + noise(random);
      loop.emplace_back(200 + r * std::cos(angle), 200 + r * std::sin(angle));
    }
    polygon.addLoop(loop);
    const KvGiContourCutting cutting = polygon.cut();
    ASSERT_GT(cutting.cells.size(), 1u);
    for (const KvGiCellContours& cell : cutting.cells)
      EXPECT_LE(kvgiCellEdgeCount(cell), kCellEdges) << "seed " << seed;
    // Each cut adds only the edges it crosses: the cells hold a little more than the loop, never its square.
    EXPECT_LE(cutting.edges, 2u * size_t(n)) << "seed " << seed;
    expectSameCover(polygon.contours, cutting, seed);
  }
}

// A ring of needle-thin spikes, each crossing many cells: the cells' edges stay within the budget.
TEST(ContourCells, SpikesCrossingManyCellsStayWithinTheBudget) {
  const int n = 20000;
  const uint32_t seed = 11;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> radius(60.0, 140.0);
  Polygon polygon;
  std::vector<std::pair<double, double>> loop;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * std::numbers::pi * i / n, r = radius(random);
    loop.emplace_back(200 + r * std::cos(angle), 200 + r * std::sin(angle));
  }
  polygon.addLoop(loop);
  const KvGiContourCutting cutting = polygon.cut();
  EXPECT_GT(cutting.cells.size(), 100u);
  EXPECT_LE(cutting.edges, budget(size_t(n))) << "seed " << seed;
  expectSameCover(polygon.contours, cutting, seed);
}

TEST(ContourCells, SelfCrossingLoopsAndHolesKeepTheirOddCover) {
  const uint32_t seed = 20261229;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(0.0, 400.0);
  Polygon polygon;
  for (int loop = 0; loop < 3; ++loop) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 600; ++i)
      points.emplace_back(coordinate(random), coordinate(random));
    polygon.addLoop(points);
  }
  const KvGiContourCutting cutting = polygon.cut();
  ASSERT_GT(cutting.cells.size(), 1u);
  expectSameCover(polygon.contours, cutting, seed);
  // Long edges cross many cells; the cells stop growing at the budget of eight times the input plus its floor.
  EXPECT_LE(cutting.edges, budget(1800));
}

TEST(ContourCells, SmallOrUncuttableInputStaysWhole) {
  Polygon square;
  square.addLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const KvGiContourCutting kept = square.cut();
  ASSERT_EQ(kept.cells.size(), 1u);
  EXPECT_EQ(kept.edges, 4u);
  EXPECT_EQ(square.points.size(), 4u);

  // A fan of a thousand spikes through one centre: halves through the centre keep all the spikes' edges, so the
  // fan is not cut past the point where cutting stops helping.
  Polygon fan;
  std::vector<std::pair<double, double>> loop;
  for (int i = 0; i < 1000; ++i) {
    const double angle = 2 * std::numbers::pi * i / 1000;
    loop.emplace_back(200 + 150 * std::cos(angle), 200 + 150 * std::sin(angle));
    loop.emplace_back(200.0, 200.0);
  }
  fan.addLoop(loop);
  const KvGiContourCutting cutting = fan.cut();
  EXPECT_LE(cutting.edges, budget(2000));
  expectSameCover(fan.contours, cutting, 1);

  const KvGiContourCutting nothing = Polygon().cut();
  EXPECT_TRUE(nothing.cells.empty());
  EXPECT_EQ(nothing.edges, 0u);
}

}  // namespace
