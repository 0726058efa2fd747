// What the Opt2d geometry processor records for each kind of primitive, and which trait records it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Metafile2dFixture.h"
#include "kvbase/gi/KvGiPrimitiveData.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "metafile/record2d/KvMfGradientRecord2d.h"
#include "metafile/record2d/KvMfCurveRecords2d.h"
#include "metafile/record2d/KvMfGeometryRecords2d.h"
#include "metafile/record2d/KvMfTraitRecords2d.h"

namespace {

using mftest::Opt2dBench;
using Types = std::vector<int32_t>;

// The points alternate between y = 0 and y = 1, so no three neighbours lie on one straight line
// and none could be dropped as redundant.
std::vector<KvGePoint3d> zigzag(int n) {
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < n; ++i)
    points.push_back({double(i), double(i % 2), 0.0});
  return points;
}

// Without a marker, 2 and 3 points have record kinds of their own and longer polylines share 1001.
// With a marker the type is 2035 at either length tested.
TEST(Opt2dRecording, PolylinesBecomeRecordsByTheirLengthAndMarker) {
  const struct {
    int points;
    KvGsMarker marker;
    Types types;
  } cases[] = {
      {2, kKvGiNoMarker, {1, 1012}},
      {3, kKvGiNoMarker, {1, 1023}},
      {16, kKvGiNoMarker, {1, 1001}},
      {17, kKvGiNoMarker, {1, 1001}},
      {2, 5, {1, 2035}},
      {17, 5, {1, 2035}},
  };
  for (const auto& c : cases) {
    Opt2dBench bench;
    const std::vector<KvGePoint3d> points = zigzag(c.points);
    auto container =
        bench.record([&](auto& p) { p.polylineProc(points.size(), points.data(), nullptr, nullptr, c.marker); });
    EXPECT_EQ(Opt2dBench::types(*container), c.types) << c.points << " points, marker " << c.marker;
    const KvMfGeoRecord2d* geometry = container->firstRecord()->next;
    // From 17 points a polyline also carries its extents. The type number does not show this: 16
    // and 17 points both give 1001, so the class has to be asked by dynamic_cast.
    const bool withExtents = c.points >= 17;
    if (c.marker > 0 && withExtents) {
      EXPECT_TRUE(dynamic_cast<const KvMfBaseGsMaker<KvMfPolylineRecordOpt2d>*>(geometry));
    } else if (c.marker <= 0 && c.points > 3) {
      // Checks both directions: 17 points must have the class with extents and 16 points must not.
      EXPECT_EQ(dynamic_cast<const KvMfPolylineRecordOpt2d*>(geometry) != nullptr, withExtents);
    }
  }
}

// The caller announces how many segments follow, and the processor answers through the same
// integer: -1 means that it will batch them, an unchanged value means that it will not. The limit
// lies between 16 and 17.
TEST(Opt2dRecording, AnnouncedRunsOfSeventeenSegmentsShareOneRecord) {
  for (int announced : {16, 17}) {
    Opt2dBench bench;
    int32_t value = announced;
    auto container = bench.record([&](auto& p) {
      p.drawOperatorProc(KvGiDrawOperator::kSegmentsBegin, &value);
      for (int i = 0; i < announced; ++i) {
        const KvGePoint3d segment[2] = {{double(i), 0, 0}, {double(i), 1, 0}};
        p.polylineProc(2, segment);
      }
      // A marked piece is never batched.
      const KvGePoint3d marked[2] = {{0, 5, 0}, {1, 5, 0}};
      // The marked line is drawn inside the announced run, before its end, and must still come out
      // as a record of its own (2035) behind the batch.
      p.polylineProc(2, marked, nullptr, nullptr, 9);
      p.drawOperatorProc(KvGiDrawOperator::kSegmentsEnd);
    });
    const Types types = Opt2dBench::types(*container);
    if (announced == 16) {
      EXPECT_EQ(value, 16);
      // One traits record, 16 single lines and the marked line: 1 + 16 + 1 = 18.
      EXPECT_EQ(types.size(), 18u);
    } else {
      EXPECT_EQ(value, -1);
      EXPECT_EQ(types, (Types{1, 1006, 2035}));
      const auto* batch = static_cast<const KvMfLineSegsRecordOpt2d*>(container->firstRecord()->next);
      // 17 segments of two points each make 34. The segments stand at x = 0 to 16, so the extents
      // must have grown up to the last one.
      EXPECT_EQ(batch->points.size(), 34);
      EXPECT_DOUBLE_EQ(batch->extents.maxX, 16.0);
    }
  }
}

// The processor records only into a container of its own kind. Given another, an announced run of segments is not
// batched, and the segments that follow reach no record that was dropped (a use after free under the sanitizers).
TEST(Opt2dRecording, AnnouncedSegmentsIntoAnotherKindOfContainerAreNotBatched) {
  // A container of the three-dimensional kind, which holds no two-dimensional records.
  struct OtherContainer : KvMfGeometryContainer {
    // The kind is what matters here; the other overrides are stubs that only make the class
    // concrete.
    int32_t containerKind() const override { return k3d; }
    void endRecord() override {}
    void clear() override {}
    bool isEmpty() const override { return true; }
    bool hasGeometry() const override { return false; }
    bool play(KvMfMetafilerBase&, KvMfPlayMode) override { return false; }
    bool select(KvMfMetafilerBase&) override { return false; }
  };
  Opt2dBench bench;
  KvMfGeometryProcessorOpt2d& p = bench.processor();
  auto other = KvRxObjectImpl<OtherContainer>::createObject();
  // Hands the container straight to the processor instead of going through the bench's record,
  // whose containers are of the two-dimensional kind.
  p.beginContainer(other.get());
  // 20 is above the limit of 17, so that the kind of container, not the length of the run, is what
  // prevents the batch.
  int32_t value = 20;
  p.drawOperatorProc(KvGiDrawOperator::kSegmentsBegin, &value);
  for (int i = 0; i < 20; ++i) {
    const KvGePoint3d segment[2] = {{double(i), 0, 0}, {double(i), 1, 0}};
    p.polylineProc(2, segment);
  }
  p.drawOperatorProc(KvGiDrawOperator::kSegmentsEnd);
  p.endContainer();
  EXPECT_EQ(value, 20) << "nothing was batched";
}

// The fill type and the selection flags decide the record. Unfilled, the outline is kept; filled
// without the flag, a triangle becomes 1024; filled with the flag, it becomes the fill 1003, which
// plays unhighlighted.
TEST(Opt2dRecording, PolygonsBecomeOutlinesTrianglesOrFills) {
  const KvGePoint3d pentagon[5] = {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}};
  const KvGePoint3d triangle[3] = {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}};
  KvGiSubEntityTraitsData filled;
  filled.setFillType(KvGiFillType::kFillAlways);
  KvGiSubEntityTraitsData solid = filled;
  solid.setSelectionFlags(1);
  {
    Opt2dBench bench;
    auto container = bench.record([&](auto& p) { p.polygonProc(5, pentagon); });
    ASSERT_EQ(Opt2dBench::types(*container), (Types{1, 1001}));
    const auto* outline = static_cast<const KvMfPolylineRecord2d*>(container->firstRecord()->next);
    // The outline is closed by repeating the first point, so five corners give six points.
    EXPECT_EQ(outline->numPoints(), 6);
    EXPECT_TRUE(outline->points()[5].isEqualTo(pentagon[0]));
  }
  {
    Opt2dBench bench;
    auto container = bench.record([&](auto& p) { p.polygonProc(3, triangle); }, filled);
    EXPECT_EQ(Opt2dBench::types(*container), (Types{1, 1024}));
  }
  {
    Opt2dBench bench;
    auto container = bench.record([&](auto& p) { p.polygonProc(3, triangle); }, solid);
    ASSERT_EQ(Opt2dBench::types(*container), (Types{1, 1003}));
    // Type 1003 is also used for a fill of several loops, so the class is checked and not just the
    // number.
    const auto* fill = dynamic_cast<const KvMfPolygonRecordSI2d*>(container->firstRecord()->next);
    ASSERT_TRUE(fill);
    // The fill points at the traits record in the same chain and does not hold a copy. A change to
    // how records are chained or freed must keep that record in place for as long as the fill.
    EXPECT_EQ(fill->traits, container->firstRecord());  // the all-traits record just before it
  }
}

// A curve record has type 1018 or 1019. The cases that must not become one are a radius of 1e-7,
// an extrusion, and a sector, whose outline is more than the arc itself.
TEST(Opt2dRecording, CirclesAndArcsStayCurvesUnlessTinyExtrudedOrFilled) {
  const KvGeVector3d z(0, 0, 1), x(1, 0, 0), extrusion(0, 0, 2);
  const struct {
    const char* name;
    std::function<void(KvMfGeometryProcessorOpt2d&)> draw;
    bool curve;
  } cases[] = {
      {"circle",
       [&](auto& p) {
         p.circleProc({0, 0, 0}, 5.0, z);
       },
       true},
      {"tiny circle",
       [&](auto& p) {
         p.circleProc({0, 0, 0}, 1e-7, z);
       },
       false},
      {"extruded circle",
       [&](auto& p) {
         p.circleProc({0, 0, 0}, 5.0, z, &extrusion);
       },
       false},
      {"arc",
       [&](auto& p) {
         p.circularArcProc({0, 0, 0}, 5.0, z, x, 1.0);
       },
       true},
      {"sector",
       [&](auto& p) {
         p.circularArcProc({0, 0, 0}, 5.0, z, x, 1.0, KvGiArcType::kSector);
       },
       false},
      {"ellipse",
       [&](auto& p) {
         p.ellipArcProc(KvGeEllipArc3d({0, 0, 0}, x, {0, 1, 0}, 5.0, 2.0));
       },
       true},
  };
  for (const auto& c : cases) {
    Opt2dBench bench;
    auto container = bench.record(c.draw);
    const Types types = Opt2dBench::types(*container);
    // Guards types[1] below and also shows that the shapes that are not curves, the tiny circle
    // included, still leave a record behind the traits.
    ASSERT_GE(types.size(), 2u) << c.name;
    const bool curve = types[1] == 1018 || types[1] == 1019;
    EXPECT_EQ(curve, c.curve) << c.name;
  }
  // An arc short of a full turn by less than 1e-6 is a full circle.
  Opt2dBench bench;
  // The sweep is 1e-7 short of a full turn, inside the tolerance of 1e-6, so the recorded angles
  // must span exactly two pi and leave no gap at the seam.
  auto container = bench.record([&](auto& p) { p.circularArcProc({0, 0, 0}, 5.0, z, x, 2 * std::numbers::pi - 1e-7); });
  const auto* arc = static_cast<const KvMfCircArcRecord2d*>(container->firstRecord()->next);
  EXPECT_DOUBLE_EQ(arc->curve.endAng() - arc->curve.startAng(), 2 * std::numbers::pi);
}

// Two conditions guard a trait record: its flag must be raised, and for the colour the value must
// differ from the one recorded last. The flag for all traits skips the comparison.
TEST(Opt2dRecording, TraitRecordsOnlyForTraitsThatChanged) {
  Opt2dBench bench;
  KvGiSubEntityTraitsData red;
  // The recording starts with red, so the first colour change below, which passes red again, has
  // nothing to write.
  red.setTrueColor(KvCmEntityColor(255, 0, 0));
  KvGiSubEntityTraitsData blue = red;
  blue.setTrueColor(KvCmEntityColor(0, 0, 255));
  blue.setLineWeight(KvGiLineWeight::k050);
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 1, 0}};
  auto container = bench.record(
      [&](KvMfGeometryProcessorOpt2d& p) {
        p.polylineProc(2, line);
        p.setPendingTraits(kKvMfColorChanged, &red, nullptr, nullptr, nullptr);  // the same colour: nothing
        p.polylineProc(2, line);
        p.setPendingTraits(kKvMfColorIndexChanged | kKvMfMarkerChanged, &blue, nullptr, nullptr, nullptr);
        p.polylineProc(2, line);
        p.setPendingTraits(kKvMfAllTraitsChanged, &blue, nullptr, nullptr, nullptr);  // always written
      },
      red);
  // Reads from left to right: the starting traits, two lines with nothing between them, the two
  // records (2 and 5) for the two flags raised with blue, the third line, and the final all-traits
  // record although blue was already set.
  EXPECT_EQ(Opt2dBench::types(*container), (Types{1, 1012, 1012, 2, 5, 1012, 1}));
}

TEST(Opt2dRecording, AContainerOfTraitRecordsOnlyEndsEmpty) {
  Opt2dBench bench;
  // Even an empty drawing leaves the starting all-traits record in the chain, so emptiness has to
  // be judged by geometry and not by whether a first record exists.
  auto container = bench.record([](auto&) {});
  EXPECT_TRUE(container->isEmpty());
  EXPECT_FALSE(container->hasGeometry());
  // Two trait records and no geometry: the entity drew nothing, and the container says so.
  KvGiSubEntityTraitsData blue;
  blue.setTrueColor(KvCmEntityColor(0, 0, 255));
  auto traitsOnly =
      bench.record([&](auto& p) { p.setPendingTraits(kKvMfColorChanged, &blue, nullptr, nullptr, nullptr); });
  EXPECT_TRUE(traitsOnly->isEmpty());
  EXPECT_FALSE(traitsOnly->hasGeometry());
  // Without a container nothing is recorded and nothing leaks.
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 1, 0}};
  // The recordings above have ended, so the processor has no container and must drop the line.
  bench.processor().polylineProc(2, line);
  // The return value tells the caller that the traits went nowhere. All data pointers are null
  // here, so they must not be read before the container is checked.
  EXPECT_FALSE(bench.metafiler->setPendingTraits(kKvMfAllTraitsChanged, nullptr, nullptr, nullptr));
}

// The metafiler gives each container room in its own block for what the last container's small records took: a run
// of alike entities keeps each one's traits and lines beside its container, a larger one spills the rest into
// blocks of their own, and either way the records play as those of a container without room do.
TEST(Opt2dRecording, SmallRecordsShareTheirContainersBlockAsFarAsItHasRoom) {
  Opt2dBench bench;
  const KvGePoint3d line[2] = {{0, 0, 0}, {5, 3, 0}};
  const KvGePoint3d other[2] = {{-4, 2, 0}, {1, -3, 0}};
  auto drawLines = [&](int count) {
    // The count is copied because it is a parameter of the outer lambda and is gone when the inner
    // one runs. The two lines are captured by reference, as they live as long as the test.
    return [&, count](KvMfGeometryProcessorOpt2d& p) {
      // Even pieces draw the first line and odd ones the other, so the drawing of one line is a
      // prefix of the drawing of two; the comparison with oneLine below rests on that.
      for (int i = 0; i < count; ++i)
        p.polylineProc(2, i % 2 ? other : line);
    };
  };
  // Walks the chain in playing order and notes for each record whether it lies in the container's
  // own block.
  auto inlineFlags = [](const KvMfGeoContainerOpt2d& container) {
    std::vector<bool> flags;
    for (const KvMfGeoRecord2d* r = container.firstRecord(); r; r = r->next)
      flags.push_back(container.holdsInline(r));
    return flags;
  };
  // Turns a playback into text with name, pixels and value, so that two containers can be compared
  // whatever the memory their records lie in.
  auto played = [&](KvMfGeoContainerOpt2d& container) {
    std::vector<std::string> calls;
    for (const mftest::OutputCall& call : bench.play(container)) {
      std::string text = call.what;
      for (const KvddPoint& pixel : call.pixels)
        text += " " + std::to_string(pixel.x) + "," + std::to_string(pixel.y);
      calls.push_back(text + " #" + std::to_string(call.value));
    }
    return calls;
  };

  // The order of the recordings matters from here on: each container's room follows from the one
  // recorded before it, so a recording added in between would shift the flags expected below.
  auto first = bench.record(drawLines(2));
  EXPECT_EQ(first->inlineCapacity(), 0u) << "the metafiler's first container has no last one to go by";
  EXPECT_EQ(inlineFlags(*first), (std::vector<bool>{false, false, false}));

  auto alike = bench.record(drawLines(2));
  EXPECT_EQ(Opt2dBench::types(*alike), (Types{1, 1012, 1012}));
  EXPECT_EQ(inlineFlags(*alike), (std::vector<bool>{true, true, true}));
  // The traits and the two lines take exactly what the same three records took before, so nothing
  // is left over.
  EXPECT_EQ(alike->inlineUsed(), alike->inlineCapacity());
  EXPECT_EQ(played(*alike), played(*first));

  auto larger = bench.record(drawLines(3));
  // The room is that of three records. The traits and two lines fit, and the third line is the
  // first to go into a block of its own.
  EXPECT_EQ(inlineFlags(*larger), (std::vector<bool>{true, true, true, false}));
  auto moreWithoutRoom = bench.record(drawLines(3));
  EXPECT_EQ(played(*larger), played(*moreWithoutRoom));

  // A smaller entity after a larger one leaves room unused; the Windows thread heaps give it back when recording
  // ends, the C allocator keeps it.
  auto smaller = bench.record(drawLines(1));
  EXPECT_EQ(inlineFlags(*smaller), (std::vector<bool>{true, true}));
#ifdef _WIN32
  EXPECT_EQ(smaller->inlineCapacity(), smaller->inlineUsed());
#else
  EXPECT_GT(smaller->inlineCapacity(), smaller->inlineUsed());
#endif
  std::vector<std::string> oneLine = played(*first);
  // Drops the call for the second line, which leaves what a container with one line plays.
  oneLine.pop_back();
  EXPECT_EQ(played(*smaller), oneLine);

  // Cleared, the container's room takes the next recording's records again.
  larger->clear();
  EXPECT_TRUE(larger->isEmpty());
  EXPECT_EQ(larger->inlineUsed(), 0u);
  // Recorded step by step instead of through the bench, because this has to go into the cleared
  // container and not a new one: begin, set the traits, draw, end.
  bench.metafiler->beginRecording(larger.get());
  KvGiSubEntityTraitsData traits;
  bench.metafiler->setPendingTraits(kKvMfAllTraitsChanged, &traits, nullptr, nullptr);
  bench.processor().polylineProc(2, line);
  bench.metafiler->endRecording(larger.get());
  EXPECT_EQ(inlineFlags(*larger), (std::vector<bool>{true, true}));
  EXPECT_EQ(played(*larger), oneLine);
}

TEST(Opt2dRecording, ColouredShellsBecomeGradientsWithExtentsFrom65Vertices) {
  // Two rows give an even number of vertices, so the sizes are 64 and 66, one on each side of the
  // limit of 65.
  for (int columns : {32, 33}) {
    // Two rows of vertices: 2 * columns vertices, quads between them.
    std::vector<KvGePoint3d> vertices;
    std::vector<KvCmEntityColor> colors;
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < columns; ++column) {
        vertices.push_back({double(column), double(row), 0.0});
        // Red grows by 7 a column and reaches at most 32 * 7 = 224, which still fits in a byte, so
        // no colour wraps round.
        colors.push_back(KvCmEntityColor(uint8_t(column * 7), uint8_t(row * 200), 9));
      }
    std::vector<int32_t> faces;
    // Each quad is its corner count followed by its corners in a loop round it. With 32 columns
    // the first one is 4, 0, 1, 33, 32: two vertices of the lower row, then the two above them in
    // reverse.
    for (int column = 0; column + 1 < columns; ++column)
      faces.insert(faces.end(), {4, column, column + 1, columns + column + 1, columns + column});
    KvGiVertexData vertexData;
    vertexData.setTrueColors(colors.data());
    KvGiSubEntityTraitsData filled;
    filled.setFillType(KvGiFillType::kFillAlways);
    Opt2dBench bench;
    auto container = bench.record(
        [&](auto& p) {
          p.shellProc(vertices.size(), vertices.data(), faces.size(), faces.data(), nullptr, nullptr, &vertexData);
        },
        filled);
    const Types types = Opt2dBench::types(*container);
    ASSERT_EQ(types.back(), 1031) << columns;
    // The gradient is looked for at the end of the chain, since the expectation above fixes only
    // the last type and not what comes before it.
    const KvMfGeoRecord2d* last = container->firstRecord();
    while (last->next)
      last = last->next;
    const auto* gradient = static_cast<const KvMfGradientRecord2d*>(last);
    EXPECT_EQ(gradient->vertexCount(), 2 * columns);
    // Each quad is split into two triangles: 32 columns have 31 quads and so 62 triangles.
    EXPECT_EQ(gradient->triangleCount(), 2 * (columns - 1));
    EXPECT_EQ(dynamic_cast<const KvMfGradientRecordOpt2d*>(gradient) != nullptr, 2 * columns >= 65);
    // Colour channels are 16 bits wide with the byte in the upper half. Vertex 1 has a red of 7,
    // stored as 7 * 256 = 1792.
    EXPECT_EQ(gradient->colors()[1].red, uint16_t(7 << 8));
  }
}

// A loop that wanders round a centre at random crosses itself about n^2 / 190 times; a tessellator would add a
// vertex at every crossing. The loop is recorded whole and played as one fill by the even-odd rule. A loop of as
// many vertices that crosses itself once (a long bow-tie) is still cut into triangles.
TEST(Opt2dRecording, AFaceThatCrossesItselfThousandsOfTimesIsRecordedWhole) {
  constexpr int kVertices = 1000;
  std::vector<KvGePoint3d> wandering;
  // A generator written out here with a fixed seed gives the same loop on each run and platform.
  // The unsigned arithmetic wraps by definition.
  uint32_t state = 12345;
  const auto unit = [&state] {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1.
    return double(state >> 8) / double(1u << 24);
  };
  for (int i = 0; i < kVertices; ++i) {
    // The angle strays by up to 0.17 either way while one step is only about 0.006, so neighbours
    // often change places round the centre. With 1000 vertices, n^2 / 190 comes to about 5300
    // crossings.
    const double a = 2 * std::numbers::pi * i / kVertices + (unit() - 0.5) * 0.34;
    const double r = 50 + 100 * unit();
    wandering.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
  }
  // One strand rises from y = 10 on the way right, the other rises to y = 20 on the way back. They
  // cross where 10 + 0.02i = 20 - 0.02i, at i = 250 and y = 15.
  std::vector<KvGePoint3d> bowTie;
  for (int i = 0; i < kVertices / 2; ++i)
    bowTie.emplace_back(i, 10.0 + 0.02 * i, 0.0);
  for (int i = kVertices / 2 - 1; i >= 0; --i)
    bowTie.emplace_back(i, 20.0 - 0.02 * i, 0.0);
  // One face: its vertex count, then the indices 0 to 999. Both loops have 1000 vertices and so
  // share this list.
  std::vector<int32_t> faceList = {kVertices};
  for (int i = 0; i < kVertices; ++i)
    faceList.push_back(i);
  KvGiSubEntityTraitsData solid;
  solid.setFillType(KvGiFillType::kFillAlways);
  solid.setSelectionFlags(1);
  const auto shell = [&](const std::vector<KvGePoint3d>& points) {
    return [&](KvMfGeometryProcessorOpt2d& p) {
      p.shellProc(uint32_t(points.size()), points.data(), uint32_t(faceList.size()), faceList.data(), nullptr, nullptr,
                  nullptr);
    };
  };

  Opt2dBench bench;
  auto container = bench.record(shell(wandering), solid);
  ASSERT_EQ(Opt2dBench::types(*container), (Types{1, 1003}));
  const auto* fill = dynamic_cast<const KvMfPolygonSetRecordSI2d*>(container->firstRecord()->next);
  ASSERT_TRUE(fill);
  // One loop with all its vertices and none added at a crossing.
  EXPECT_EQ(fill->counts, std::vector<int32_t>{kVertices});
  EXPECT_TRUE(fill->solidFill);
  EXPECT_EQ(fill->traits, container->firstRecord());
  int fills = 0;
  for (const mftest::OutputCall& call : bench.play(*container))
    if (call.what.starts_with("polypolygon")) {
      EXPECT_EQ(call.what, "polypolygon even-odd");
      // The loop reaches the output in doubles, one for each vertex, so the fill is not thinned
      // out on the way.
      EXPECT_EQ(call.doubles.size(), size_t(kVertices));
      ++fills;
    }
  EXPECT_EQ(fills, 1);

  auto triangles = bench.record(shell(bowTie), solid);
  // The exact number of triangles is left open; more than 500 records is enough to tell the cut
  // shape from the single fill above.
  EXPECT_GT(Opt2dBench::types(*triangles).size(), size_t(kVertices / 2));
}

}  // namespace
