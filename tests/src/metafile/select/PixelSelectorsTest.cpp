// The pixel-space selectors: a table of small shapes against each selector, and seeded random segments against a
// plain reference (clipping against the box; sampling against the polygon).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "metafile/select/KvMfGeometrySelector.h"

namespace {

using Points = std::vector<KvddPointD>;

class Owner final : public KvMfGeometrySelectorOwner {
 public:
  uint32_t options = 0;
  bool area = false;
  std::vector<std::pair<int32_t, KvddPoint>> crossings;
  uint32_t selectionOptions() const override { return options; }
  bool kvMfIsAreaSelectableEntity() const override { return area; }
  void addFenceCrossing(int32_t segment, KvddPoint pixel) override { crossings.push_back({segment, pixel}); }
};

const Points kBox = {{10, 10}, {10, 20}, {30, 20}, {30, 10}};
// A U: the notch between x 14 and 26 reaches down to y 14.
const Points kU = {{10, 10}, {30, 10}, {30, 30}, {26, 30}, {26, 14}, {14, 14}, {14, 30}, {10, 30}};

struct Case {
  const char* what;
  uint32_t mode;
  Points shape;
  enum Kind { kPolyline, kPolygon, kPoints, kSegments } kind;
  Points geometry;
  bool hit;
};

TEST(PixelSelectors, AnswerEachShapeAsTheSelectionModeSays) {
  const Case cases[] = {
      {"window holds a line inside", 0, kBox, Case::kPolyline, {{12, 12}, {28, 18}}, true},
      {"window holds a line on its edge", 0, kBox, Case::kPolyline, {{10, 12}, {30, 12}}, true},
      {"window rejects a line leaving it", 0, kBox, Case::kPolyline, {{12, 12}, {35, 18}}, false},
      {"crossing takes a line through it", 1, kBox, Case::kPolyline, {{0, 15}, {40, 15}}, true},
      {"crossing takes a line across a corner", 1, kBox, Case::kPolyline, {{5, 15}, {15, 25}}, true},
      {"crossing ignores a line beside it", 1, kBox, Case::kPolyline, {{0, 25}, {40, 25}}, false},
      {"crossing inside an empty circle misses", 1, kBox, Case::kPolygon, {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, false},
      {"crossing takes a point inside", 1, kBox, Case::kPoints, {{50, 50}, {20, 15}}, true},
      {"window rejects points partly outside", 0, kBox, Case::kPoints, {{50, 50}, {20, 15}}, false},
      {"crossing takes a segment through it", 1, kBox, Case::kSegments, {{0, 0}, {1, 1}, {20, 0}, {20, 40}}, true},
      {"window polygon holds a chord of its base", 3, kU, Case::kPolyline, {{11, 11}, {29, 12}}, true},
      {"window polygon rejects a chord through its notch", 3, kU, Case::kPolyline, {{12, 25}, {28, 25}}, false},
      {"window polygon rejects geometry on its boundary", 3, kU, Case::kPolyline, {{10, 12}, {20, 12}}, false},
      {"crossing polygon takes geometry on its boundary", 4, kU, Case::kPolyline, {{5, 12}, {10, 12}}, true},
      {"crossing polygon misses the notch", 4, kU, Case::kPolyline, {{16, 20}, {24, 28}}, false},
      {"crossing polygon takes a point inside", 4, kU, Case::kPoints, {{12, 28}}, true},
      {"fence crosses a line", 2, {{0, 0}, {40, 40}}, Case::kPolyline, {{0, 40}, {40, 0}}, true},
      {"fence misses a parallel line", 2, {{0, 0}, {40, 40}}, Case::kPolyline, {{0, 5}, {35, 40}}, false},
      {"fence picks a point on it", 2, {{0, 0}, {40, 40}}, Case::kPoints, {{7, 7}}, true},
      {"fence passes a point beside it", 2, {{0, 0}, {40, 40}}, Case::kPoints, {{7, 9}}, false},
      {"point on a vertex pixel", 16, {{20.3, 15.2}}, Case::kPolygon, {{20, 15}, {30, 15}, {30, 25}}, true},
      {"point on an edge", 16, {{25, 15}}, Case::kPolyline, {{20, 15}, {30, 15}}, true},
      {"point beside an edge", 16, {{25, 17}}, Case::kPolyline, {{20, 15}, {30, 15}}, false},
      {"point inside an outline only", 16, {{25, 17}}, Case::kPolygon, {{20, 15}, {30, 15}, {30, 25}}, false},
      {"aperture converted to a crossing", 16, {{19, 14}, {21, 16}}, Case::kPolyline, {{20, 0}, {20, 40}}, true},
  };
  for (const Case& c : cases) {
    Owner owner;
    auto selector = kvMfCreateGeometrySelector(&owner, c.mode, c.shape);
    ASSERT_TRUE(selector) << c.what;
    int32_t answer = -1;
    switch (c.kind) {
      case Case::kPolyline:
        answer = selector->selectPolyline(c.geometry);
        break;
      case Case::kPolygon:
        answer = selector->selectPolygon(c.geometry);
        break;
      case Case::kPoints:
        answer = selector->selectPoints(c.geometry);
        break;
      case Case::kSegments:
        answer = selector->selectSegments(c.geometry);
        break;
    }
    EXPECT_EQ(answer >= 0, c.hit) << c.what;
  }
}

TEST(PixelSelectors, ModesWithoutASelectorGiveNone) {
  for (uint32_t mode : {5u, 9u, 15u, 17u, 32u})
    EXPECT_FALSE(kvMfCreateGeometrySelector(nullptr, mode, kBox)) << mode;
  EXPECT_FALSE(kvMfCreateGeometrySelector(nullptr, 16, Points{}));
}

TEST(PixelSelectors, AreaSelectionPicksTheInsideOfTopLevelFillsOnly) {
  const Points fill = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  for (bool optionSet : {false, true}) {
    for (bool topLevel : {false, true}) {
      Owner owner;
      owner.options = optionSet ? uint32_t(KvGsSelectOption::kAreaSelection) : 0;
      owner.area = topLevel;
      auto crossing = kvMfCreateGeometrySelector(&owner, 1, kBox);
      auto point = kvMfCreateGeometrySelector(&owner, 16, Points{{20, 20}});
      const bool expected = optionSet && topLevel;
      EXPECT_EQ(crossing->selectPolygon(fill) >= 0, expected) << optionSet << topLevel;
      EXPECT_EQ(point->selectPolygon(fill) >= 0, expected) << optionSet << topLevel;
    }
  }
}

TEST(PixelSelectors, FenceReportsEveryCrossingAndItsEndRuleFollowsThePreciseBit) {
  Owner owner;
  auto fence = kvMfCreateGeometrySelector(&owner, 2, Points{{0, 10}, {100, 10}});
  const Points zigzag = {{5, 0}, {15, 20}, {25, 0}, {35, 20}};
  EXPECT_EQ(fence->selectPolyline(zigzag), 2);
  ASSERT_EQ(owner.crossings.size(), 3u);
  EXPECT_EQ(owner.crossings[0].first, 0);
  EXPECT_EQ(owner.crossings[0].second, (KvddPoint{10, 10}));
  EXPECT_EQ(owner.crossings[2].second, (KvddPoint{30, 10}));

  // A crossing 1.2 pixels before a segment end counts as that end when coarse, as the crossing itself when precise.
  const Points nearEnd = {{50, 0}, {50, 11.2}};
  for (bool precise : {false, true}) {
    Owner o;
    o.options = precise ? uint32_t(KvGsSelectOption::kPreciseFence) : 0;
    auto f = kvMfCreateGeometrySelector(&o, 2, Points{{0, 10}, {100, 10}});
    EXPECT_EQ(f->selectPolyline(nearEnd), 0);
    ASSERT_EQ(o.crossings.size(), 1u);
    EXPECT_EQ(o.crossings[0].second, (KvddPoint{50, 10}));
  }
}

// The point-in-polygon test counts crossings of a ray in a fixed direction: answers do not depend on the run, and
// the C library's generator is left alone.
TEST(PixelSelectors, PointInPolygonIsDeterministicAndAgreesWithTheScanTest) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> coordinate(0.0, 100.0);
  Owner owner;
  const GeoSelect::KvMfPointSelector tests(&owner, {0, 0}, false);
  std::srand(77);
  const int expectedRand = std::rand();
  std::srand(77);
  int compared = 0;
  for (int polygonIndex = 0; polygonIndex < 50; ++polygonIndex) {
    Points polygon;
    for (int i = 0; i < 7; ++i)
      polygon.push_back({std::round(coordinate(random)), std::round(coordinate(random))});
    for (int i = 0; i < 200; ++i) {
      const KvddPointD p{coordinate(random) + 0.37, coordinate(random) + 0.61};
      const int32_t scan = kvMfPointInPolygonByScan(p, polygon, 1e-10);
      if (scan == 0)
        continue;
      const int32_t ray = tests.kvMfPointInPolygonByRay(p, polygon, false);
      if (ray == 0)
        continue;
      EXPECT_EQ(ray, scan) << "polygon " << polygonIndex << " point " << p.x << "," << p.y;
      EXPECT_EQ(tests.kvMfPointInPolygonByRay(p, polygon, false), ray);
      ++compared;
    }
  }
  EXPECT_GT(compared, 5000);
  EXPECT_EQ(std::rand(), expectedRand);
}

// Liang-Barsky clipping of a segment to the box: the reference for the crossing window.
bool segmentTouchesBox(KvddPointD a, KvddPointD b, double x0, double y0, double x1, double y1) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0)
        return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t0 <= t1;
}

// Distance from a point to the box's outline, to keep random cases out of the tolerance bands.
double distanceToSegment(KvddPointD p, KvddPointD a, KvddPointD b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The one segment of a line record goes to selectSegment, which a selector may answer without the polyline's loop: for
// every selection shape, random segments around it (many ending on its pixels or its border band, some on a single
// pixel) get the answer, and the fence the crossings, that the polyline of their two ends gets.
TEST(PixelSelectors, ASegmentAnswersAsThePolylineOfItsEnds) {
  const uint32_t seed = 1230;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(0.0, 40.0);
  struct Shape {
    uint32_t mode;
    Points points;
  };
  const Shape shapes[] = {{0, kBox},
                          {1, kBox},
                          {3, kU},
                          {4, kU},
                          {2, {{0, 0}, {40, 40}, {40, 0}}},
                          {16, {{20, 15}}},
                          {16, {{19, 14}, {21, 16}}},
                          {1, {{20, 15}, {20, 15}, {20, 15}, {20, 15}}}};
  int hits = 0, misses = 0;
  for (const Shape& shape : shapes) {
    Owner plainOwner, segmentOwner;
    auto plain = kvMfCreateGeometrySelector(&plainOwner, shape.mode, shape.points);
    auto segment = kvMfCreateGeometrySelector(&segmentOwner, shape.mode, shape.points);
    ASSERT_TRUE(plain && segment) << shape.mode;
    for (int n = 0; n < 4000; ++n) {
      // Ends on whole and half pixels meet the shapes' corners, edges and pixel rounding exactly.
      const auto end = [&] {
        const KvddPointD p{coordinate(random), coordinate(random)};
        return n % 3 == 0 ? KvddPointD{std::round(2 * p.x) / 2, std::round(2 * p.y) / 2} : p;
      };
      const KvddPointD a = end();
      const KvddPointD b = n % 17 == 0 ? KvddPointD{a.x + 0.2, a.y - 0.2} : end();
      const Points ends = {a, b};
      const int32_t expected = plain->selectPolyline(ends);
      ASSERT_EQ(segment->selectSegment(a, b), expected) << "seed " << seed << " mode " << shape.mode << " case " << n
                                                        << ": " << a.x << "," << a.y << " " << b.x << "," << b.y;
      ASSERT_EQ(segmentOwner.crossings, plainOwner.crossings) << "seed " << seed << " case " << n;
      (expected >= 0 ? hits : misses)++;
    }
  }
  EXPECT_GT(hits, 5000);
  EXPECT_GT(misses, 5000);
}

TEST(PixelSelectors, WindowsAndCrossingsAgreeWithClippingOnRandomPolylines) {
  const uint32_t seed = 20261229;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(0.0, 200.0);
  const double x0 = 60, y0 = 70, x1 = 140, y1 = 120;
  const Points box = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  const Points outline = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  auto window = kvMfCreateGeometrySelector(nullptr, 0, box);
  auto crossing = kvMfCreateGeometrySelector(nullptr, 1, box);
  int windows = 0, crossings = 0;
  for (int n = 0; n < 3000; ++n) {
    Points polyline(2 + n % 4);
    for (KvddPointD& p : polyline)
      p = {coordinate(random), coordinate(random)};
    bool nearEdge = false;
    for (size_t i = 0; i < polyline.size() && !nearEdge; ++i) {
      for (size_t k = 0; k + 1 < outline.size() && !nearEdge; ++k)
        nearEdge = distanceToSegment(polyline[i], outline[k], outline[k + 1]) < 0.01 ||
                   (i + 1 < polyline.size() && distanceToSegment(outline[k], polyline[i], polyline[i + 1]) < 0.01);
    }
    if (nearEdge)
      continue;
    bool touches = false, inside = true;
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
      touches |= segmentTouchesBox(polyline[i], polyline[i + 1], x0, y0, x1, y1);
    for (const KvddPointD& p : polyline)
      inside &= p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
    EXPECT_EQ(crossing->selectPolyline(polyline) >= 0, touches) << "seed " << seed << " case " << n;
    EXPECT_EQ(window->selectPolyline(polyline) >= 0, inside) << "seed " << seed << " case " << n;
    crossings += touches;
    windows += inside;
  }
  EXPECT_GT(crossings, 300);
  EXPECT_GT(windows, 10);
}

// The segment of `length` pixels on the line through `through` along the unit direction `along`, its middle `offset`
// pixels along the line from `through`.
struct Segment {
  KvddPointD a, b;
};
Segment segmentAround(const KvddPointD& through, const KvddPointD& along, double offset, double length) {
  return {{through.x + (offset - length / 2) * along.x, through.y + (offset - length / 2) * along.y},
          {through.x + (offset + length / 2) * along.x, through.y + (offset + length / 2) * along.y}};
}

// The far-side test rejects a segment before its intersections with the box's diagonals only where they would
// reject it too: segments passing at every distance from 0 to 4 pixels beside a corner, at every angle, short and
// long, against boxes of a pick box's size, a window's size and no size, answer as the plain form answers.
TEST(PixelSelectors, TheFarSideTestAnswersAsThePlainCrossingTest) {
  const uint32_t seed = 1229;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const Points boxes[] = {{{100, 100}, {107, 107}}, {{40, 60}, {232, 168}}, {{50, 50}, {50, 50}}};
  int rejected = 0, compared = 0;
  for (const Points& box : boxes) {
    GeoSelect::KvMfRectSelector tests(nullptr, box[0], box[1], true, false);
    const KvddPointD corners[] = {box[0], {box[0].x, box[1].y}, box[1], {box[1].x, box[0].y}};
    for (int n = 0; n < 20000; ++n) {
      // A line at a chosen distance from a corner, at a random angle; the segment on it around the corner's foot.
      const KvddPointD corner = corners[n % 4];
      // Every seventh runs along the box's diagonal, where the segment tests take their parallel case.
      const double diagonal = std::atan2(box[1].y - box[0].y, box[1].x - box[0].x);
      const double angle = n % 7 == 0 ? diagonal + (unit(random) - 0.5) * 1e-9 : 2 * std::numbers::pi * unit(random);
      const KvddPointD along{std::cos(angle), std::sin(angle)};
      const KvddPointD normal{-along.y, along.x};
      const double distance = (n % 3 == 0 ? 4.0 : 2.5) * unit(random) - (n % 5 == 0 ? 1.0 : 0.0);
      const double length = std::pow(10.0, -0.5 + 5.8 * unit(random));
      const double offset = (unit(random) - 0.5) * 1.5 * length;
      const KvddPointD foot{corner.x + distance * normal.x, corner.y + distance * normal.y};
      const auto [a, b] = segmentAround(foot, along, offset, length);
      const int32_t plain = kvMfSegmentRectHitWith(tests, a, b, box[0], box[1], false);
      ASSERT_EQ(kvMfSegmentRectHitWith(tests, a, b, box[0], box[1], true), plain)
          << "seed " << seed << " case " << n << ": " << a.x << "," << a.y << " " << b.x << "," << b.y;
      ++compared;
      rejected += plain < 0;
    }
  }
  EXPECT_EQ(compared, 60000);
  EXPECT_GT(rejected, 10000);
}

// A segment that clearly crosses a diagonal of the box is accepted without the segment tests only where they accept
// it too: segments through random points of the box and of its border band, at every angle and close to the angles
// of its diagonals, short and long, near the origin and far from it, answer as the plain form answers.
TEST(PixelSelectors, TheClearCrossingTestAnswersAsThePlainCrossingTest) {
  const uint32_t seed = 3001;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const Points boxes[] = {{{100, 100}, {102, 102}}, {{40, 60}, {232, 168}}, {{-9e5, 3e5}, {-9e5 + 3, 3e5 + 2}}};
  int crossing = 0, compared = 0;
  for (const Points& box : boxes) {
    GeoSelect::KvMfRectSelector tests(nullptr, box[0], box[1], true, false);
    const double width = box[1].x - box[0].x, height = box[1].y - box[0].y;
    for (int n = 0; n < 20000; ++n) {
      // A point of the box grown by a pixel, a line through it, and the segment on the line around it.
      const KvddPointD through{box[0].x - 1 + (width + 2) * unit(random), box[0].y - 1 + (height + 2) * unit(random)};
      const double diagonal = std::atan2(n % 2 ? height : -height, width);
      const double angle = n % 5 == 0 ? diagonal + (unit(random) - 0.5) * 0.05 : 2 * std::numbers::pi * unit(random);
      const KvddPointD along{std::cos(angle), std::sin(angle)};
      const double length = std::pow(10.0, 5.2 * unit(random));
      const double offset = (unit(random) - 0.5) * 1.2 * length;
      const auto [a, b] = segmentAround(through, along, offset, length);
      const int32_t plain = kvMfSegmentRectHitWith(tests, a, b, box[0], box[1], false);
      ASSERT_EQ(kvMfSegmentRectHitWith(tests, a, b, box[0], box[1], true), plain)
          << "seed " << seed << " case " << n << ": " << a.x << "," << a.y << " " << b.x << "," << b.y;
      ++compared;
      crossing += plain == 0 && kvMfPointInRect(a, box[0], box[1]) < 0 && kvMfPointInRect(b, box[0], box[1]) < 0;
    }
  }
  EXPECT_EQ(compared, 60000);
  EXPECT_GT(crossing, 10000);
}

}  // namespace
