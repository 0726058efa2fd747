// The spatial index against a brute-force scan: every query finds exactly the boxes the shape touches, and prunes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gs/spatial/KvGsSpatialQuery.h"
#include "kvbase/ge/KvGeClipUtils.h"
#include "kvbase/si/KvSiEntity.h"
#include "kvbase/si/KvSiLineReach.h"
#include "kvbase/si/KvSiLineTest.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiSpatialIndex.h"
#include "kvbase/si/KvSiVisitor.h"

namespace {

// A whole turn, in radians.
constexpr double kTurn = 2 * std::numbers::pi;

// A fresh seed per run, or the one in KV_TEST_SEED to replay a failure.
unsigned testSeed() {
  if (const char* fixed = std::getenv("KV_TEST_SEED"))
    return static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
  return std::random_device{}();
}

struct Box : KvSiEntity {
  KvGeExtents3d box;
  bool hasExtents = true;
  bool extents(KvGeExtents3d& out) const override {
    out = box;
    return hasExtents;
  }
};

struct Collector : KvSiVisitor {
  std::vector<KvSiEntity*> found;
  std::vector<KvSiEntity*> inside;
  std::vector<KvSiSpatialIndex::Found> visits;
  void visit(KvSiEntity* entity, bool completelyInside) override {
    visits.push_back({entity, completelyInside});
    found.push_back(entity);
    if (completelyInside)
      inside.push_back(entity);
  }
};

std::vector<Box> randomScene(std::mt19937& random, int count, double worldSize, double maxBox) {
  std::uniform_real_distribution<double> position(0.0, worldSize);
  std::uniform_real_distribution<double> size(0.0, maxBox);
  std::vector<Box> boxes(count);
  for (Box& b : boxes) {
    const KvGePoint3d min(position(random), position(random), position(random) * 0.01);
    b.box.set(min, min + KvGeVector3d(size(random), size(random), size(random) * 0.01));
  }
  return boxes;
}

TEST(SpatialIndex, QueriesEqualABruteForceScanOnRandomScenes) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  for (int scene = 0; scene < 20; ++scene) {
    std::vector<Box> boxes = randomScene(random, 1 + scene * 150, 1000.0, 40.0);
    KvSiSpatialIndex index;
    KvGeExtents3d expectedAll;
    for (Box& b : boxes) {
      index.insert(&b);
      expectedAll.addExt(b.box);
    }
    KvGeExtents3d all;
    ASSERT_TRUE(index.extents(all));
    EXPECT_TRUE(all.isEqualTo(expectedAll, KvGeTol(0.0, 0.0))) << "the root's box is the union of the scene's";
    std::uniform_real_distribution<double> position(0.0, 1000.0);
    std::uniform_real_distribution<double> size(0.0, 300.0);
    for (int query = 0; query < 25; ++query) {
      const KvGePoint3d min(position(random), position(random), -1.0);
      const KvGeExtents3d window(min, min + KvGeVector3d(size(random), size(random), 30.0));
      const KvSiBoxShape shape(window);
      Collector collector;
      index.query(shape, collector, 0.0);

      std::multiset<KvSiEntity*> expected;
      std::multiset<KvSiEntity*> expectedInside;
      for (Box& b : boxes) {
        if (!b.box.isDisjoint(window, KvGeTol(0.0, 0.0)))
          expected.insert(&b);
        if (window.contains(b.box, KvGeTol(0.0, 0.0)))
          expectedInside.insert(&b);
      }
      ASSERT_EQ(std::multiset<KvSiEntity*>(collector.found.begin(), collector.found.end()), expected)
          << "scene " << scene << " query " << query;
      // Entities reported as inside are inside; the index may report fewer of them than a scan would.
      for (KvSiEntity* entity : collector.inside)
        ASSERT_EQ(expectedInside.count(entity), 1u) << "scene " << scene << " query " << query;
      // What collect gathers is what the query visits, in the same order and with the same answer for inside.
      std::vector<KvSiSpatialIndex::Found> collected;
      index.collect(shape, collected, 0.0);
      ASSERT_EQ(collected.size(), collector.visits.size()) << "scene " << scene << " query " << query;
      for (size_t i = 0; i < collected.size(); ++i) {
        ASSERT_EQ(collected[i].entity, collector.visits[i].entity) << "scene " << scene << " query " << query;
        ASSERT_EQ(collected[i].whollyInside, collector.visits[i].whollyInside)
            << "scene " << scene << " query " << query;
      }
    }
  }
}

TEST(SpatialIndex, SmallQueriesTestFarFewerBoxesThanTheScene) {
  std::mt19937 random(7);
  std::vector<Box> boxes = randomScene(random, 20000, 10000.0, 10.0);
  KvSiSpatialIndex index;
  for (Box& b : boxes)
    index.insert(&b);
  const KvSiBoxShape shape(KvGeExtents3d({500.0, 500.0, -1.0}, {520.0, 520.0, 1.0}));
  Collector collector;
  index.query(shape, collector, 0.0);
  EXPECT_LT(index.lastQueryBoxTests(), 2000u) << "a query of a small window must not test every box";
}

TEST(SpatialIndex, EntitiesWithoutExtentsAndChangesAfterBuilding) {
  Box a;
  a.box.set({0, 0, 0}, {1, 1, 0});
  Box none;
  none.hasExtents = false;
  Box invalid;  // the empty markers
  KvSiSpatialIndex index;
  index.insert(&a);
  index.insert(&none);
  index.insert(&invalid);
  KvGeExtents3d all;
  ASSERT_TRUE(index.extents(all));
  EXPECT_TRUE(all.isEqualTo(a.box));

  const KvSiBoxShape everywhere(KvGeExtents3d({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}));
  Collector first;
  index.query(everywhere, first);
  EXPECT_EQ(first.found, std::vector<KvSiEntity*>{&a});

  // A moved box is found at its new place once the index is told.
  a.box.set({50, 50, 0}, {51, 51, 0});
  index.setDirty();
  Collector moved;
  index.query(KvSiBoxShape(KvGeExtents3d({49, 49, -1}, {52, 52, 1})), moved);
  EXPECT_EQ(moved.found, std::vector<KvSiEntity*>{&a});

  EXPECT_TRUE(index.remove(&a));
  EXPECT_FALSE(index.remove(&a));
  Collector empty;
  index.query(everywhere, empty);
  EXPECT_TRUE(empty.found.empty());
  EXPECT_FALSE(index.extents(all));
}

}  // namespace

namespace {

// The part of a box's rectangle inside a polygon, by clipping: an independent answer for the query's tests.
double insideArea(const KvGeExtents3d& box, const KvGeClipUtils::Polygon& polygon) {
  const KvGePoint3d& a = box.minPoint();
  const KvGePoint3d& b = box.maxPoint();
  const KvGeClipUtils::Polygon rect = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
  std::vector<KvGeClipUtils::Polygon> pieces;
  KvGeClipUtils::clipClosedPolylineBySimplePolygon(rect, polygon, pieces, KvGeTol(0.0, 0.0));
  double area = 0.0;
  for (const auto& piece : pieces)
    area += std::fabs(KvGeClipUtils::signedArea(piece));
  return area;
}

TEST(SpatialQuery, PolygonAndFenceQueriesThroughTheIndexEqualABruteForceScan) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::vector<Box> boxes = randomScene(random, 3000, 1000.0, 30.0);
  KvSiSpatialIndex index;
  for (Box& b : boxes)
    index.insert(&b);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 30; ++round) {
    // A star-shaped (mostly concave) selection polygon, or an open fence through its points.
    KvGeClipUtils::Polygon points;
    const KvGePoint2d center(200 + 600 * unit(random), 200 + 600 * unit(random));
    const int count = 3 + round % 9;
    for (int i = 0; i < count; ++i) {
      const double angle = 2 * 3.141592653589793 * i / count;
      const double r = 40 + 160 * unit(random);
      points.push_back({center.x + r * std::cos(angle), center.y + r * std::sin(angle)});
    }
    const bool fence = round % 3 == 2;
    const KvGsSpatialQuery query(fence ? KvGsSpatialQuery::Kind::kFence : KvGsSpatialQuery::Kind::kPolygon,
                                 KvGeMatrix3d::kIdentity, points);
    Collector collector;
    index.query(query, collector, 0.0);
    std::multiset<KvSiEntity*> expected;
    for (Box& b : boxes) {
      if (query.intersects(b.box, false, 0.0))
        expected.insert(&b);
    }
    ASSERT_EQ(std::multiset<KvSiEntity*>(collector.found.begin(), collector.found.end()), expected)
        << "round " << round;
    if (fence)
      continue;
    // The shape's own answers agree with clipping each box by the polygon.
    for (Box& b : boxes) {
      const double area = insideArea(b.box, points);
      const KvGeVector3d size = b.box.diagonal();
      const double boxArea = size.x * size.y;
      if (area > 1e-9) {
        ASSERT_TRUE(query.intersects(b.box, false, 0.0)) << "round " << round;
      }
      if (boxArea > 1e-6 && area < boxArea - 1e-9) {
        ASSERT_FALSE(query.contains(b.box, false, 0.0))
            << "round " << round << " box " << b.box.minPoint().x << ", " << b.box.minPoint().y << " to "
            << b.box.maxPoint().x << ", " << b.box.maxPoint().y << " area inside " << area << " of " << boxArea;
      }
      if (boxArea > 1e-6 && query.contains(b.box, false, 0.0)) {
        ASSERT_NEAR(area, boxArea, 1e-6 * boxArea);
      }
    }
  }
}

TEST(SpatialQuery, WindowsAndPointsInEyeCoordinates) {
  // A view that looks along -x: eye x is world y, eye y is world z.
  KvGeMatrix3d worldToEye;
  worldToEye.setCoordSystem(KvGePoint3d::kOrigin, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  worldToEye = worldToEye.inverse();
  const KvGsSpatialQuery window(KvGsSpatialQuery::Kind::kWindow, worldToEye, {{0, 0}, {10, 10}});
  const KvGeExtents3d inside({-100, 2, 2}, {100, 3, 3});
  const KvGeExtents3d across({0, 8, 8}, {0, 12, 9});
  const KvGeExtents3d beside({0, 20, 0}, {0, 21, 1});
  EXPECT_TRUE(window.contains(inside, false, 0.0));
  EXPECT_TRUE(window.intersects(across, false, 0.0));
  EXPECT_FALSE(window.contains(across, false, 0.0));
  EXPECT_FALSE(window.intersects(beside, false, 0.0));
  const KvGsSpatialQuery point(KvGsSpatialQuery::Kind::kPoint, worldToEye, {{2.5, 2.5}});
  EXPECT_TRUE(point.intersects(inside, false, 0.0));
  EXPECT_FALSE(point.contains(inside, false, 0.0));
  EXPECT_FALSE(point.intersects(beside, false, 0.0));
}

// A turned, scaled and moved view: the eye rectangle of a box from its two extreme corners is the one the walk over
// its eight corners finds, to the bit, and a window query through the index finds (and calls inside) exactly the
// boxes that a plain scan finds with the corner walk.
TEST(SpatialQuery, WindowsInATurnedViewEqualAScanOverTheCorners) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Box> boxes = randomScene(random, 3000, 1000.0, 30.0);
  KvSiSpatialIndex index;
  for (Box& b : boxes)
    index.insert(&b);
  for (int round = 0; round < 20; ++round) {
    // Axes of a random rotation (every third one a plan view, whose matrix has zeros), a scale and a shift.
    KvGeMatrix3d turn;
    if (round % 3 != 0) {
      const KvGeVector3d axis = KvGeVector3d(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5).normal();
      turn.setToRotation(kTurn * unit(random), axis);
    }
    KvGeMatrix3d scale, shift;
    scale.setToScaling(0.5 + 2 * unit(random));
    shift.setToTranslation(KvGeVector3d(-1000 * unit(random), -1000 * unit(random), 0));
    const KvGeMatrix3d worldToEye = scale * turn * shift;
    for (const Box& b : boxes) {
      const KvGsSpatialQuery::EyeRect walked = KvGsSpatialQuery::eyeRectOfCorners(worldToEye, b.box);
      const KvGsSpatialQuery::EyeRect fast = KvGsSpatialQuery::eyeRectOfAffine(worldToEye, b.box);
      ASSERT_TRUE(walked.min.x == fast.min.x && walked.min.y == fast.min.y && walked.max.x == fast.max.x &&
                  walked.max.y == fast.max.y)
          << "round " << round;
    }
    const KvGePoint2d a(-400 + 800 * unit(random), -400 + 800 * unit(random));
    const KvGePoint2d c(a.x + 300 * unit(random), a.y + 300 * unit(random));
    const KvGsSpatialQuery query(KvGsSpatialQuery::Kind::kWindow, worldToEye, {a, c});
    Collector collector;
    const double tolerance = 1e-10;
    index.query(query, collector, tolerance);
    std::multiset<KvSiEntity*> touching, inside;
    for (Box& b : boxes) {
      const KvGsSpatialQuery::EyeRect r = KvGsSpatialQuery::eyeRectOfCorners(worldToEye, b.box);
      if (r.max.x < a.x - tolerance || r.min.x > c.x + tolerance || r.max.y < a.y - tolerance ||
          r.min.y > c.y + tolerance)
        continue;
      touching.insert(&b);
      if (r.min.x >= a.x - tolerance && r.max.x <= c.x + tolerance && r.min.y >= a.y - tolerance &&
          r.max.y <= c.y + tolerance)
        inside.insert(&b);
    }
    ASSERT_EQ(std::multiset<KvSiEntity*>(collector.found.begin(), collector.found.end()), touching)
        << "round " << round;
    ASSERT_EQ(std::multiset<KvSiEntity*>(collector.inside.begin(), collector.inside.end()), inside)
        << "round " << round;
  }
}

}  // namespace

namespace {

// A box that keeps its place in the index, as the graphics system's entity nodes do.
struct PlacedBox : Box {
  int place = -1;
  bool keepsIndexPlace() const override { return true; }
  int indexPlace() const override { return place; }
  void setIndexPlace(int p) override { place = p; }
};

}  // namespace

// Boxes moved, emptied and given extents again one at a time after the build are taken alone (the tree stays as it
// was built until the refreshed ones outgrow their list) and every query and the extents still equal a scan.
TEST(SpatialIndex, RefreshedBoxesAnswerAsAFreshBuild) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> position(0.0, 1000.0);
  std::uniform_real_distribution<double> size(0.0, 40.0);
  std::vector<PlacedBox> boxes(3000);
  for (PlacedBox& b : boxes) {
    const KvGePoint3d min(position(random), position(random), 0.0);
    b.box.set(min, min + KvGeVector3d(size(random), size(random), 1.0));
  }
  KvSiSpatialIndex index;
  for (PlacedBox& b : boxes)
    index.insert(&b);
  KvGeExtents3d all;
  ASSERT_TRUE(index.extents(all));
  std::uniform_int_distribution<size_t> pick(0, boxes.size() - 1);
  for (int step = 0; step < 400; ++step) {
    // Moves, the boxes on the scene's rim among them so that the extents shrink, and boxes losing or regaining extents.
    PlacedBox& b = step % 7 == 0 ? *std::min_element(boxes.begin(), boxes.end(),
                                                     [](const PlacedBox& x, const PlacedBox& y) {
                                                       return x.hasExtents && (!y.hasExtents ||
                                                                               x.box.minPoint().x < y.box.minPoint().x);
                                                     })
                                 : boxes[pick(random)];
    if (step % 5 == 1) {
      b.hasExtents = !b.hasExtents;
    } else {
      const KvGePoint3d min(100.0 + position(random) * 0.8, 100.0 + position(random) * 0.8, 0.0);
      b.box.set(min, min + KvGeVector3d(size(random), size(random), 1.0));
    }
    index.refresh(&b);
    KvGeExtents3d expectedAll;
    for (const PlacedBox& x : boxes)
      if (x.hasExtents)
        expectedAll.addExt(x.box);
    ASSERT_TRUE(index.extents(all));
    ASSERT_TRUE(all.isEqualTo(expectedAll, KvGeTol(0.0, 0.0))) << "step " << step;
    const KvGePoint3d min(position(random), position(random), -1.0);
    const KvSiBoxShape shape(KvGeExtents3d(min, min + KvGeVector3d(150.0, 150.0, 3.0)));
    Collector collector;
    index.query(shape, collector);
    std::set<KvSiEntity*> expected;
    for (PlacedBox& x : boxes)
      if (x.hasExtents && shape.intersects(x.box, false, 1e-10))
        expected.insert(&x);
    ASSERT_EQ(std::set<KvSiEntity*>(collector.found.begin(), collector.found.end()), expected) << "step " << step;
    ASSERT_EQ(collector.found.size(), expected.size()) << "each entity is reported once, step " << step;
  }
  // Removing a refreshed box and one still in the tree leaves them out of every later answer.
  ASSERT_TRUE(index.remove(&boxes[0]));
  ASSERT_TRUE(index.remove(&boxes[1]));
  boxes[0].hasExtents = boxes[1].hasExtents = true;
  Collector collector;
  index.query(KvSiBoxShape(KvGeExtents3d(KvGePoint3d(-1e9, -1e9, -1e9), KvGePoint3d(1e9, 1e9, 1e9))), collector);
  EXPECT_EQ(std::count(collector.found.begin(), collector.found.end(), &boxes[0]), 0);
  EXPECT_EQ(std::count(collector.found.begin(), collector.found.end(), &boxes[1]), 0);
}

// A refresh that finds the box the index holds for an entity, in the tree or in the loose list, changes nothing: the
// entity keeps its place and the loose list does not grow. A box that differs in one bit, or lost extents, is taken.
TEST(SpatialIndex, ARefreshOfAnUnchangedBoxKeepsItsPlace) {
  std::vector<PlacedBox> boxes(200);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const KvGePoint3d min(double(i % 20) * 10.0, double(i / 20) * 10.0, 0.0);
    boxes[i].box.set(min, min + KvGeVector3d(5.0, 5.0, 1.0));
  }
  KvSiSpatialIndex index;
  for (PlacedBox& b : boxes)
    index.insert(&b);
  KvGeExtents3d all;
  ASSERT_TRUE(index.extents(all));
  const size_t room = index.changesTaken();
  const int place = boxes[7].place;
  ASSERT_GE(place, 0);
  EXPECT_TRUE(index.holdsBoxOf(&boxes[7]));
  index.refresh(&boxes[7]);
  EXPECT_EQ(boxes[7].place, place);
  EXPECT_EQ(index.changesTaken(), room);

  // One bit of one bound moves the entity to the loose list; refreshed again unchanged, it stays there.
  boxes[7].box.set(boxes[7].box.minPoint(),
                   KvGePoint3d(std::nextafter(boxes[7].box.maxPoint().x, 1e9), boxes[7].box.maxPoint().y, 1.0));
  EXPECT_FALSE(index.holdsBoxOf(&boxes[7]));
  index.refresh(&boxes[7]);
  EXPECT_LE(boxes[7].place, -2);
  EXPECT_TRUE(index.holdsBoxOf(&boxes[7]));
  const int loosePlace = boxes[7].place;
  index.refresh(&boxes[7]);
  EXPECT_EQ(boxes[7].place, loosePlace);
  EXPECT_EQ(index.changesTaken(), room - 1);

  // An entity without extents is held as nothing once it has left; gaining them again is a change.
  boxes[9].hasExtents = false;
  EXPECT_FALSE(index.holdsBoxOf(&boxes[9]));
  index.refresh(&boxes[9]);
  EXPECT_EQ(boxes[9].place, -1);
  EXPECT_TRUE(index.holdsBoxOf(&boxes[9]));
  boxes[9].hasExtents = true;
  EXPECT_FALSE(index.holdsBoxOf(&boxes[9]));
  index.refresh(&boxes[9]);
  EXPECT_TRUE(index.holdsBoxOf(&boxes[9]));

  Collector collector;
  index.query(KvSiBoxShape(KvGeExtents3d(KvGePoint3d(-1e9, -1e9, -1e9), KvGePoint3d(1e9, 1e9, 1e9))), collector);
  EXPECT_EQ(std::set<KvSiEntity*>(collector.found.begin(), collector.found.end()).size(), boxes.size());
  EXPECT_EQ(collector.found.size(), boxes.size());
}

namespace {

// The same shape with its eye window hidden, so that the index asks its virtual tests for every box.
class OpaqueShape : public KvSiShape {
 public:
  explicit OpaqueShape(const KvSiShape& shape) : m_shape(shape) {}
  bool contains(const KvGeExtents3d& box, bool planar, double tolerance) const override {
    return m_shape.contains(box, planar, tolerance);
  }
  bool intersects(const KvGeExtents3d& box, bool planar, double tolerance) const override {
    return m_shape.intersects(box, planar, tolerance);
  }

 private:
  const KvSiShape& m_shape;
};

// Coordinates on a grid of halves, so that many boxes end exactly on a query's edge, a share of them moved off the
// grid by less than single precision can tell at that size, and a share of boxes of no size.
KvGeExtents3d gridBox(std::mt19937& random, double offset, bool nudged = true) {
  std::uniform_int_distribution<int> cell(0, 400);
  std::uniform_int_distribution<int> extent(0, 12);
  std::uniform_int_distribution<int> nudge(-3, 3);
  const auto off = [&] { return nudged && extent(random) < 4 ? nudge(random) * 1e-8 : 0.0; };
  const KvGePoint3d min(offset + cell(random) * 0.5 + off(), offset + cell(random) * 0.5 + off(), cell(random) * 0.01);
  if (extent(random) < 2)
    return KvGeExtents3d(min, min);
  return KvGeExtents3d(
      min, min + KvGeVector3d(extent(random) * 0.5 + off(), extent(random) * 0.5 + off(), extent(random) * 0.01));
}

}  // namespace

// Clicks, windows, fences and polygons in plan and turned views, with boxes that end on the query's edges, boxes of
// no size, and moves and removals between the queries: the index finds exactly the boxes that the shape's own tests
// accept, and for a click or a window calls inside exactly those the shape contains, whether it tests the window
// inline or through the shape (with the same visits in the same order), and also where the coordinates are too large
// for its single-precision steering.
TEST(SpatialIndex, QueriesOfEveryKindEqualTheShapesOwnTestsThroughChanges) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const double offset : {0.0, -100.0, 1e37}) {
    SCOPED_TRACE(testing::Message() << "offset " << offset);
    std::vector<PlacedBox> boxes(2500);
    for (PlacedBox& b : boxes)
      b.box = gridBox(random, offset);
    KvSiSpatialIndex index;
    for (PlacedBox& b : boxes)
      index.insert(&b);
    std::vector<bool> indexed(boxes.size(), true);
    std::uniform_int_distribution<size_t> pick(0, boxes.size() - 1);
    for (int round = 0; round < 60; ++round) {
      // Moves, boxes losing their extents, removals and returns between the queries.
      for (int change = 0; change < 5; ++change) {
        const size_t k = pick(random);
        if (round % 4 == 3 && indexed[k]) {
          ASSERT_TRUE(index.remove(&boxes[k]));
          indexed[k] = false;
        } else if (!indexed[k]) {
          boxes[k].box = gridBox(random, offset);
          index.insert(&boxes[k]);
          indexed[k] = true;
        } else {
          boxes[k].box = gridBox(random, offset);
          boxes[k].hasExtents = change != 0;
          index.refresh(&boxes[k]);
        }
      }
      // A plan view shifted and scaled by powers of two (exact in both precisions), every other one mirrored along x
      // or y, or a turned view.
      KvGeMatrix3d worldToEye;
      if (round % 3 == 2) {
        worldToEye.setToRotation(kTurn * unit(random),
                                 KvGeVector3d(unit(random) - 0.5, unit(random) - 0.5, unit(random) + 0.1).normal());
      } else {
        KvGeMatrix3d scale, shift;
        scale.setToScaling(round % 2 ? 2.0 : 0.5);
        // (the kind of query below follows round % 4, so that each kind meets each view)
        const int mirroredAxis = round / 8 % 2;
        if (round / 4 % 2)
          scale(mirroredAxis, mirroredAxis) = -scale(mirroredAxis, mirroredAxis);
        shift.setToTranslation(KvGeVector3d(-offset - 50.0, -offset - 50.0, 0.0));
        worldToEye = scale * shift;
      }
      const KvGePoint3d from = worldToEye * gridBox(random, offset, false).minPoint();
      const KvGePoint3d to = worldToEye * gridBox(random, offset, false).minPoint();
      const KvGePoint2d a(std::min(from.x, to.x), std::min(from.y, to.y));
      const KvGePoint2d c(std::max(from.x, to.x) + 20.0, std::max(from.y, to.y) + 20.0);
      // (eye coordinates of grid points in a plan view are again on a grid, so the window's edges meet boxes' ends)
      const auto kind = static_cast<KvGsSpatialQuery::Kind>(round % 4);
      std::vector<KvGePoint2d> points;
      switch (kind) {
        case KvGsSpatialQuery::Kind::kPoint:
          points = {a};
          break;
        case KvGsSpatialQuery::Kind::kWindow:
          points = {a, c};
          break;
        case KvGsSpatialQuery::Kind::kPolygon:
          points = {a, {c.x, a.y}, {a.x + 5.0, c.y}};
          break;
        case KvGsSpatialQuery::Kind::kFence:
          points = {a, c, {c.x, a.y}};
          break;
      }
      const KvGsSpatialQuery query(kind, worldToEye, points);
      const double tolerance = round % 5 == 0 ? 0.0 : round % 5 == 1 ? 0.5 : 1e-10;
      std::vector<KvSiSpatialIndex::Found> found, plain;
      index.collect(query, found, tolerance);
      index.collect(OpaqueShape(query), plain, tolerance);
      SCOPED_TRACE(testing::Message() << "round " << round);

      std::multiset<KvSiEntity*> expected;
      for (size_t k = 0; k < boxes.size(); ++k)
        if (indexed[k] && boxes[k].hasExtents && query.intersects(boxes[k].box, false, tolerance))
          expected.insert(&boxes[k]);
      std::multiset<KvSiEntity*> got;
      for (const KvSiSpatialIndex::Found& f : found) {
        got.insert(f.entity);
        const bool contained = query.contains(static_cast<PlacedBox*>(f.entity)->box, false, tolerance);
        if (kind == KvGsSpatialQuery::Kind::kPoint || kind == KvGsSpatialQuery::Kind::kWindow) {
          ASSERT_EQ(f.whollyInside, contained);
        } else if (f.whollyInside) {
          ASSERT_TRUE(contained);
        }
      }
      ASSERT_EQ(got, expected);
      // The walk by levels against the plain depth-first descent, through both kinds of tests.
      std::vector<KvSiSpatialIndex::Found> descent, plainDescent;
      index.collectDepthFirst(query, descent, tolerance);
      index.collectDepthFirst(OpaqueShape(query), plainDescent, tolerance);
      for (const auto* other : {&plain, &descent, &plainDescent}) {
        ASSERT_EQ(other->size(), found.size());
        for (size_t i = 0; i < found.size(); ++i) {
          ASSERT_EQ((*other)[i].entity, found[i].entity) << "visit " << i;
          ASSERT_EQ((*other)[i].whollyInside, found[i].whollyInside) << "visit " << i;
        }
      }
    }
  }
}

// A visitor that stops wanting more after a number of visits ends the walk early, having visited the first entities
// of the whole walk in its order; one that queries the index again while it is visited gets the whole answer there.
TEST(SpatialIndex, StoppedAndNestedQueriesAnswerAsTheWholeWalk) {
  std::mt19937 random(11);
  std::vector<Box> boxes = randomScene(random, 5000, 1000.0, 40.0);
  KvSiSpatialIndex index;
  for (Box& b : boxes)
    index.insert(&b);
  const KvSiBoxShape shape(KvGeExtents3d({200.0, 200.0, -1.0}, {600.0, 500.0, 100.0}));
  std::vector<KvSiSpatialIndex::Found> whole;
  index.collect(shape, whole, 0.0);
  ASSERT_GT(whole.size(), 200u);

  struct Stopping : KvSiRecursiveVisitor {
    KvSiSpatialIndex& index;
    const KvSiShape& shape;
    size_t stopAfter;
    std::vector<KvSiSpatialIndex::Found> visits;
    std::vector<KvSiSpatialIndex::Found> nested;
    Stopping(KvSiSpatialIndex& i, const KvSiShape& s, size_t n) : index(i), shape(s), stopAfter(n) {}
    bool wantMore() const override { return visits.size() < stopAfter; }
    void visit(KvSiEntity* entity, bool inside) override {
      if (visits.empty())
        index.collect(shape, nested, 0.0);
      visits.push_back({entity, inside});
    }
  };
  for (const size_t stopAfter : {size_t{1}, size_t{37}, whole.size() / 2, whole.size() + 1}) {
    Stopping visitor(index, shape, stopAfter);
    index.query(shape, visitor, 0.0);
    ASSERT_GE(visitor.visits.size(), std::min(stopAfter, whole.size())) << "stop after " << stopAfter;
    if (stopAfter < whole.size() / 2) {
      ASSERT_LT(visitor.visits.size(), whole.size() / 2) << "stop after " << stopAfter;
    }
    for (size_t i = 0; i < visitor.visits.size(); ++i) {
      ASSERT_EQ(visitor.visits[i].entity, whole[i].entity) << "visit " << i;
      ASSERT_EQ(visitor.visits[i].whollyInside, whole[i].whollyInside) << "visit " << i;
    }
    ASSERT_EQ(visitor.nested.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
      ASSERT_EQ(visitor.nested[i].entity, whole[i].entity) << "nested visit " << i;
  }
}

// A tree large enough to be split on the pool's threads, its boxes on a coarse grid so that many centres tie, comes
// out the same on one thread as on several: every entity in the same place, and so the same visits of a query.
TEST(SpatialIndex, ABuildOnSeveralThreadsEqualsOneOnTheCallersThread) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::vector<PlacedBox> alone(60000);
  for (PlacedBox& b : alone)
    b.box = gridBox(random, 0.0, false);
  std::vector<PlacedBox> shared = alone;
  KvSiSpatialIndex one, several;
  one.setBuildThreads(1);
  several.setBuildThreads(6);
  for (size_t i = 0; i < alone.size(); ++i) {
    one.insert(&alone[i]);
    several.insert(&shared[i]);
  }
  KvGeExtents3d all;
  ASSERT_TRUE(one.extents(all));
  ASSERT_TRUE(several.extents(all));
  size_t moved = 0;
  for (size_t i = 0; i < alone.size(); ++i) {
    ASSERT_GE(alone[i].place, 0);
    moved += alone[i].place != int(i);
    ASSERT_EQ(shared[i].place, alone[i].place) << "entity " << i;
  }
  EXPECT_GT(moved, alone.size() / 2) << "the splits reorder the items";
}

namespace {

// An entity that is one line from corner `corner` of its box to the opposite one, or a box of anything when corner
// is kNoLineCorner.
struct PlacedLine : PlacedBox {
  int8_t corner = KvSiEntity::kNoLineCorner;
  bool refreshed = false;
  bool extentsAndLine(KvGeExtents3d& out, int8_t& lineCorner) const override {
    lineCorner = corner;
    return extents(out);
  }
  KvGePoint3d end(int c) const {
    const KvGePoint3d& low = box.minPoint();
    const KvGePoint3d& high = box.maxPoint();
    return {(c & 1) ? high.x : low.x, (c & 2) ? high.y : low.y, (c & 4) ? high.z : low.z};
  }
};

double pointSegmentDistance(const KvGePoint2d& p, const KvGePoint2d& a, const KvGePoint2d& b) {
  const KvGeVector2d d = b - a;
  const double length2 = d.dotProduct(d);
  const double t = length2 > 0 ? std::clamp((p - a).dotProduct(d) / length2, 0.0, 1.0) : 0.0;
  return p.distanceTo(a + d * t);
}

// The distance from a segment to a rectangle: none when they meet, else the least of its ends' distances to the
// rectangle and the corners' distances to it.
double segmentRectDistance(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& low,
                           const KvGePoint2d& high) {
  const auto toRect = [&](const KvGePoint2d& p) {
    return std::hypot(std::max({low.x - p.x, 0.0, p.x - high.x}), std::max({low.y - p.y, 0.0, p.y - high.y}));
  };
  const KvGePoint2d corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
  const auto side = [](const KvGePoint2d& o, const KvGePoint2d& p, const KvGePoint2d& q) {
    const double c = (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
  };
  double distance = std::min(toRect(a), toRect(b));
  for (int k = 0; k < 4; ++k) {
    const KvGePoint2d& p = corners[k];
    const KvGePoint2d& q = corners[(k + 1) % 4];
    if (side(a, b, p) * side(a, b, q) < 0 && side(p, q, a) * side(p, q, b) < 0)
      return 0.0;
    distance = std::min(distance, pointSegmentDistance(p, a, b));
  }
  return distance;
}

}  // namespace

// A query given a line reach finds an entity that is one line only when the line comes within the reach of the
// window: every such line nearer than the margin is found and none much farther, boxes that are no line are found
// by their boxes alone, an entity that stops being a line within the same box is found by its box again, and the
// walk by levels visits what the depth-first descent visits, in plan and turned views, for clicks and windows.
TEST(SpatialIndex, LinesAreFoundOnlyWithinTheirReachOfAWindow) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<PlacedLine> lines(4000);
  const auto place = [&](PlacedLine& line) {
    const KvGePoint3d a(1000.0 * unit(random), 1000.0 * unit(random), 5.0 * unit(random));
    // Lengths from a hundredth to a few hundred units, some along an axis.
    const double length = std::pow(10.0, 4.5 * unit(random) - 2.0);
    const double angle = kTurn * unit(random);
    KvGeVector3d d(length * std::cos(angle), length * std::sin(angle), 2.0 * unit(random));
    if (unit(random) < 0.1)
      d.y = 0.0;
    const KvGePoint3d b = a + d;
    line.box = KvGeExtents3d();
    line.box.addPoint(a);
    line.box.addPoint(b);
    line.corner = static_cast<int8_t>((a.x > b.x ? 1 : 0) | (a.y > b.y ? 2 : 0) | (a.z > b.z ? 4 : 0));
    if (unit(random) < 0.2)
      line.corner = KvSiEntity::kNoLineCorner;
  };
  for (PlacedLine& line : lines)
    place(line);
  KvSiSpatialIndex index;
  for (PlacedLine& line : lines)
    index.insert(&line);
  KvGeExtents3d all;
  ASSERT_TRUE(index.extents(all));
  size_t leftOut = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // A few lines stop being lines in the same box, start being one, or move.
    for (int change = 0; change < 20; ++change) {
      PlacedLine& line = lines[random() % lines.size()];
      if (change % 3 == 0)
        place(line);
      else
        line.corner =
            line.corner == KvSiEntity::kNoLineCorner ? static_cast<int8_t>(random() % 8) : KvSiEntity::kNoLineCorner;
      line.refreshed = true;
      index.refresh(&line);
    }
    KvGeMatrix3d worldToEye;
    if (round % 3 == 2)
      worldToEye.setToRotation(kTurn * unit(random),
                               KvGeVector3d(unit(random) - 0.5, unit(random) - 0.5, unit(random) + 0.1).normal());
    else
      worldToEye.setToRotation(round % 2 ? 0.0 : kTurn * unit(random), KvGeVector3d::kZAxis);
    const KvGePoint3d centre = worldToEye * KvGePoint3d(1000.0 * unit(random), 1000.0 * unit(random), 0.0);
    const double half = round % 4 == 0 ? 0.0 : std::pow(10.0, 2.0 * unit(random) - 1.0);
    const KvGePoint2d low(centre.x - half, centre.y - half);
    const KvGePoint2d high(centre.x + half, centre.y + half * (round % 5 == 1 ? 3.0 : 1.0));
    // How far a point lies outside the window along the farther axis.
    const auto endAway = [&](const KvGePoint3d& p) {
      return std::max({low.x - p.x, p.x - high.x, low.y - p.y, p.y - high.y});
    };
    std::vector<KvGePoint2d> points = {low, high};
    if (half == 0.0)
      points = {low};
    const KvGsSpatialQuery query(half == 0.0 ? KvGsSpatialQuery::Kind::kPoint : KvGsSpatialQuery::Kind::kWindow,
                                 worldToEye, points);
    KvSiLineReach reach;
    reach.fixed = std::pow(10.0, 2.0 * unit(random) - 2.0);
    reach.perRootLength = round % 2 ? 0.0 : 0.01;
    reach.perLength = round % 3 ? 0.0 : 1e-3;
    reach.endReach = round % 4 == 1 ? 0.5 : 0.0;
    const double tolerance = 1e-10;
    std::vector<KvSiSpatialIndex::Found> found, byBoxes, descent;
    index.collect(query, found, tolerance, &reach);
    index.collect(query, byBoxes, tolerance);
    index.collectDepthFirst(query, descent, tolerance, &reach);
    ASSERT_EQ(descent.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) {
      ASSERT_EQ(descent[i].entity, found[i].entity) << "visit " << i;
      ASSERT_EQ(descent[i].whollyInside, found[i].whollyInside) << "visit " << i;
    }
    std::set<KvSiEntity*> foundSet;
    for (const KvSiSpatialIndex::Found& f : found)
      foundSet.insert(f.entity);
    // What the reach leaves out, the boxes alone find; in their order, less what is left out.
    std::vector<KvSiSpatialIndex::Found> kept;
    for (const KvSiSpatialIndex::Found& f : byBoxes)
      if (foundSet.count(f.entity))
        kept.push_back(f);
    ASSERT_EQ(kept.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i)
      ASSERT_EQ(kept[i].entity, found[i].entity) << "visit " << i;
    for (const KvSiSpatialIndex::Found& f : byBoxes) {
      const auto& line = *static_cast<PlacedLine*>(f.entity);
      if (foundSet.count(f.entity))
        continue;
      ++leftOut;
      ASSERT_NE(line.corner, KvSiEntity::kNoLineCorner) << "a box that is no line is found by its box";
      const KvGePoint3d a = worldToEye * line.end(line.corner);
      const KvGePoint3d b = worldToEye * line.end(line.corner ^ 7);
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      const double distance = segmentRectDistance({a.x, a.y}, {b.x, b.y}, low, high);
      ASSERT_GT(distance, reach.margin(length)) << "a line within the reach is found";
      ASSERT_GT(std::min(endAway(a), endAway(b)), reach.endReach) << "a line with an end within its reach is found";
    }
    // A line much farther than the margin whose box the window touches is left out, but for those refreshed since
    // the build, which may have joined the boxes beside the tree.
    for (const KvSiSpatialIndex::Found& f : found) {
      const auto& line = *static_cast<PlacedLine*>(f.entity);
      if (line.corner == KvSiEntity::kNoLineCorner || f.whollyInside || line.refreshed)
        continue;
      const KvGePoint3d a = worldToEye * line.end(line.corner);
      const KvGePoint3d b = worldToEye * line.end(line.corner ^ 7);
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      const double distance = segmentRectDistance({a.x, a.y}, {b.x, b.y}, low, high);
      if (std::min(endAway(a), endAway(b)) <= reach.endReach + 0.01)
        continue;
      ASSERT_LE(distance, 2.0 * reach.margin(length) + 0.01) << "a line far beyond the reach is left out";
    }
  }
  EXPECT_GT(leftOut, 100u) << "the reach leaves lines out";
}

// The test of two lines at once answers as the test of one line at a time, lane for lane, for lines placed on the
// edge of the reach (found by halving the distance at which a line stops meeting it) and around it, from a
// hundredth of a pixel to ten million pixels long, far from the origin, in plan views, turned views and views
// that read z.
TEST(SpatialIndex, LinesTestedTwoAtATimeAnswerAsOneAtATime) {
  const unsigned seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto unitVector = [&] {
    const KvGeVector3d v(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
    return v.length() > 1e-3 ? v.normal() : KvGeVector3d::kXAxis;
  };
  size_t meeting = 0, missing = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // World units a pixel, and the map's rows: along z, turned about z, or turned so that it reads z.
    const double pixel = std::pow(10.0, 6.0 * unit(random) - 3.0);
    KvGeVector3d across = KvGeVector3d::kXAxis, up = KvGeVector3d::kYAxis;
    if (round % 3 == 1) {
      const double angle = kTurn * unit(random);
      across = KvGeVector3d(std::cos(angle), std::sin(angle), 0.0);
      up = KvGeVector3d(-std::sin(angle), std::cos(angle), 0.0);
    } else if (round % 3 == 2) {
      across = unitVector();
      up = unitVector();
      up = (up - across * up.dotProduct(across));
      up = up.length() > 1e-3 ? up.normal() : across.perpVector().normal();
    }
    // Ends far from the origin in some rounds.
    const double away = round % 2 ? std::pow(10.0, 8.0 * unit(random)) * pixel : 0.0;
    const KvGePoint3d anchor(away * (unit(random) - 0.5), away * (unit(random) - 0.5), away * (unit(random) - 0.5));
    KvSiEyeWindow window;
    const KvGeVector3d rows[2] = {across / pixel, up / pixel};
    for (int r = 0; r < 2; ++r) {
      window.row[r][0] = rows[r].x;
      window.row[r][1] = rows[r].y;
      window.row[r][2] = rows[r].z;
      window.row[r][3] = 1000.0 * (unit(random) - 0.5);
    }
    // A click (no size) or a few pixels around the anchor's eye point.
    const auto eyeOf = [&](const KvGePoint3d& p, int r) {
      return window.row[r][0] * p.x + window.row[r][1] * p.y + window.row[r][2] * p.z + window.row[r][3];
    };
    const double half = round % 4 == 0 ? 0.0 : 5.0 * unit(random);
    for (int r = 0; r < 2; ++r) {
      window.low[r] = eyeOf(anchor, r) - half;
      window.high[r] = eyeOf(anchor, r) + half;
    }
    window.holdsBoxes = half > 0.0;
    double windowSize = 0.0;
    for (int r = 0; r < 2; ++r)
      windowSize = std::max({windowSize, std::fabs(window.low[r]), std::fabs(window.high[r])});
    KvSiLineReach reach;
    reach.fixed = 3.0 * unit(random) + 1e-4;
    reach.perRootLength = round % 5 ? 0.01 * unit(random) : 0.0;
    reach.perLength = round % 7 ? 1e-7 * unit(random) : 0.0;
    reach.endReach = round % 3 ? 1.5 * unit(random) : 0.0;
    KvSiLineTest test;
    test.prepare(window, 1e-10, reach, windowSize);

    // Lines through the anchor, each moved aside by a multiple of a world vector: the multiple at which it stops
    // meeting the reach, found by halving, and multiples around it.
    std::vector<std::array<KvGePoint3d, 2>> lines;
    for (int line = 0; line < 8; ++line) {
      const double length = std::pow(10.0, 9.0 * unit(random) - 2.0) * pixel;
      const KvGeVector3d along = unitVector() * length;
      const KvGeVector3d aside = unitVector() * pixel;
      const double share = unit(random);
      const auto placed = [&](double s) {
        return std::array<KvGePoint3d, 2>{anchor - along * share + aside * s, anchor + along * (1 - share) + aside * s};
      };
      const auto meets = [&](double s) {
        const std::array<KvGePoint3d, 2> p = placed(s);
        const double ends[2][3] = {{p[0].x, p[0].y, p[0].z}, {p[1].x, p[1].y, p[1].z}};
        return test.meets(ends);
      };
      double near = 0.0, far = 1.0;
      while (meets(far) && far < 1e12)
        far *= 2.0;
      if (!meets(near) || meets(far))
        continue;
      for (int step = 0; step < 80 && far - near > 0.0; ++step) {
        const double middle = near + (far - near) / 2;
        if (middle <= near || middle >= far)
          break;
        (meets(middle) ? near : far) = middle;
      }
      for (const double s : {near, far, std::nextafter(near, 0.0), std::nextafter(far, 2 * far), near * (1 - 1e-12),
                             far * (1 + 1e-12), near * (1 - 1e-6), far * (1 + 1e-6), unit(random) * far, 2 * far})
        lines.push_back(placed(s));
    }
    while (lines.size() % 2 != 0)
      lines.push_back(lines.front());
    for (size_t first = 0; first < lines.size(); first += 2) {
      double ends[2][3][2];
      unsigned oneByOne = 0;
      for (int lane = 0; lane < 2; ++lane) {
        const std::array<KvGePoint3d, 2>& p = lines[first + size_t(lane)];
        double one[2][3];
        for (int end = 0; end < 2; ++end)
          for (int axis = 0; axis < 3; ++axis)
            ends[end][axis][lane] = one[end][axis] = p[size_t(end)][axis];
        oneByOne |= test.meets(one) ? 1u << lane : 0u;
      }
      ASSERT_EQ(oneByOne, test.meetsTwo(ends)) << "lines " << first;
      meeting += size_t(std::popcount(oneByOne));
      missing += size_t(2 - std::popcount(oneByOne));
    }
  }
  EXPECT_GT(meeting, 1000u);
  EXPECT_GT(missing, 1000u);
}
