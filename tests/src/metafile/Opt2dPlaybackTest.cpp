// Recorded entities played back through the Opt2d player, against what drawing them directly would send: the
// simplifier's pieces mapped by the view's world-to-device matrix and rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "Metafile2dFixture.h"
#include "support/gi/KvGiRecordingGeometry.h"
#include "metafile/record2d/KvMfGeometryRecords2d.h"
#include "metafile/record2d/KvMfWidePolylineRecord2d.h"

namespace {

using mftest::Opt2dBench;
using mftest::OutputCall;

// Runs primitives through a fresh bench and inspects the logged calls by name, number, pixels and
// path. Most tests record through a callback and play the container; playWide puts a hand-made
// record into an empty container instead, and direct polylines need no container. Where several
// plays are compared, the later ones call playCached on the metafiler, because the bench's play()
// would empty the log. Expected pixels come from the helper here, which applies a matrix and
// rounds each coordinate to the nearest integer. The figures rest on the plan view: 10 pixels a
// unit, the world origin at (200, 150), y downwards.
std::vector<KvddPoint> toPixels(const KvGeMatrix3d& m, const std::vector<KvGePoint3d>& points) {
  std::vector<KvddPoint> pixels;
  for (const KvGePoint3d& p : points) {
    const KvGePoint3d q = m * p;
    pixels.push_back({int32_t(std::nearbyint(q.x)), int32_t(std::nearbyint(q.y))});
  }
  return pixels;
}

// The x values start at -scale / 2 and stop one step short of +scale / 2, since i never reaches n:
// wave(2, 10) has x = -5 and 0. The y values stay within 3 units of the axis.
std::vector<KvGePoint3d> wave(int n, double scale) {
  std::vector<KvGePoint3d> points;
  for (int i = 0; i < n; ++i)
    points.push_back({scale * i / n - scale / 2, 3.0 * std::sin(i * 0.7), 0.0});
  return points;
}

TEST(Opt2dPlayback, PolylinesAndPolygonsReachTheOutputAsTheDirectPiecesInPixels) {
  // Sizes run from a single segment to 2000 points. Even the last covers about 190 x 60 pixels,
  // far too large to collapse to a short line, so every point must come back.
  const std::vector<KvGePoint3d> shapes[] = {wave(2, 10), wave(3, 10), wave(10, 18), wave(40, 18), wave(2000, 19)};
  const KvGePoint3d pentagon[5] = {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}};
  const auto draw = [&](KvGiGeometrySimplifier& g) {
    for (const auto& shape : shapes)
      g.polylineProc(shape.size(), shape.data());
    g.polylineProc(shapes[3].size(), shapes[3].data(), nullptr, nullptr, 4);
    g.polygonProc(5, pentagon);
  };
  for (bool filled : {false, true}) {
    KvGiRecordingGeometry direct;
    // The direct geometry needs the same fill mode as the recording, or the simplifier would cut
    // the pentagon into other pieces than those being compared.
    direct.forceFill(filled);
    draw(direct);
    Opt2dBench bench;
    KvGiSubEntityTraitsData traits;
    traits.setFillType(filled ? KvGiFillType::kFillAlways : KvGiFillType::kFillNever);
    auto container = bench.record([&](auto& p) { draw(p); }, traits);
    const std::vector<OutputCall> played = bench.play(*container);

    std::vector<std::vector<KvddPoint>> expected, actual;
    const KvGeMatrix3d toDevice = bench.view.worldToDeviceMatrix();
    for (const KvGiRecord& r : direct.records)
      expected.push_back(toPixels(toDevice, r.points));
    // Playback also sends trait calls, which have no counterpart among the direct pieces, so only
    // the geometry is collected. The comparison then covers order as well as pixels.
    for (const OutputCall& call : played)
      if (call.what == "polyline" || call.what == "polygon")
        actual.push_back(call.pixels);
    EXPECT_EQ(actual, expected) << (filled ? "filled" : "outlines");
    // Only the pentagon can be filled. Without fill it arrives as an outline among the polylines.
    EXPECT_EQ(bench.output.only("polygon").size(), filled ? 1u : 0u);
  }
}

TEST(Opt2dPlayback, TinyPolylinesCollapseToAShortLineByTheirVertexCount) {
  // A pixel is 0.1 world units; each polyline spans 0.25 world units (2.5 pixels) or 0.35 (3.5 pixels).
  const struct {
    // The cases bracket a limit that grows with the number of points. At 17 and 1000 points a span
    // of 1.9 pixels collapses, and at 1000 points 2.5 does not; at 1001 points 2.5 collapses and
    // 3.5 does not; at 5001 points 3.5 does.
    int points;
    double span;
    bool collapsed;
  } cases[] = {{1000, 0.19, true},  {1000, 0.25, false}, {1001, 0.25, true},
               {1001, 0.35, false}, {5001, 0.35, true},  {17, 0.19, true}};
  for (const auto& c : cases) {
    std::vector<KvGePoint3d> points;
    // Dividing by points - 1 puts the last x exactly one span from the first. The y values jump
    // between 11 levels from 0 to the full span, all of them reached even with 17 points, so the
    // bounding box is a square of that span.
    for (int i = 0; i < c.points; ++i)
      points.push_back({1.02 + c.span * i / (c.points - 1), 1.02 + c.span * ((i * 37) % 11) / 10.0, 0.0});
    Opt2dBench bench;
    auto container = bench.record([&](auto& p) { p.polylineProc(points.size(), points.data()); });
    bench.play(*container);
    const auto lines = bench.output.only("polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pixels.size() == 2, c.collapsed) << c.points << " points over " << c.span;
  }
}

TEST(Opt2dPlayback, CirclesAreSymmetricAndSampledInEighths) {
  Opt2dBench bench;
  auto container = bench.record([](auto& p) { p.circleProc({1, 2, 0}, 7.3, {0, 0, 1}); });
  bench.play(*container);
  const auto lines = bench.output.only("polyline");
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<KvddPoint>& pixels = lines[0].pixels;
  ASSERT_EQ(pixels.size() % 32, 0u);  // 8 m points, m a multiple of 4
  // Every pixel is on the circle; the picture is symmetric about the centre's axes and diagonals.
  const KvGePoint3d center = bench.view.worldToDeviceMatrix() * KvGePoint3d(1, 2, 0);
  const double radius = 73.0;
  std::map<std::pair<int, int>, int> offsets;
  for (const KvddPoint& p : pixels) {
    // Rounding moves a point by at most half a pixel along each axis, about 0.71 in all, so a
    // tolerance of 1 allows for rounding and little more.
    EXPECT_NEAR(std::hypot(p.x - center.x, p.y - center.y), radius, 1.0);
    // The centre falls on the whole pixel (210, 130), so offsets from it are integers and mirror
    // images can be looked up exactly.
    offsets[{p.x - int(center.x), p.y - int(center.y)}]++;
  }
  for (const auto& [offset, count] : offsets) {
    const auto [dx, dy] = offset;
    // One diagonal and two axis reflections are enough: every offset found is tested in its turn,
    // so together they demand all eight mirror images.
    EXPECT_TRUE(offsets.count({dy, dx}) && offsets.count({-dx, dy}) && offsets.count({dx, -dy})) << dx << "," << dy;
  }
}

// The corners of the field are 25 units from the centre, well inside a radius of 1000, so no part
// of the big outline crosses the screen. The small circle recorded after it shows that playback
// goes on past the skipped one; it is the single polyline expected.
TEST(Opt2dPlayback, ACircleAroundTheWholeScreenDrawsNothing) {
  Opt2dBench bench;
  auto container = bench.record([](auto& p) {
    p.circleProc({0, 0, 0}, 1000.0, {0, 0, 1});
    p.circleProc({0, 0, 0}, 5.0, {0, 0, 1});
  });
  bench.play(*container);
  EXPECT_EQ(bench.output.only("polyline").size(), 1u);
}

TEST(Opt2dPlayback, AHugeCircleIsClippedToTheScreenBeforeSampling) {
  Opt2dBench bench;
  // Centred far below the screen, its top arc crosses the viewport.
  auto container = bench.record([](auto& p) { p.circleProc({0, -1e7 - 10, 0}, 1e7, {0, 0, 1}); });
  bench.play(*container);
  const auto lines = bench.output.only("polyline");
  ASSERT_FALSE(lines.empty());
  for (const OutputCall& line : lines)
    for (const KvddPoint& p : line.pixels) {
      // The screen is 400 pixels wide; the clipped ends may overshoot it by 2 pixels.
      EXPECT_GE(p.x, -2);
      EXPECT_LE(p.x, 402);
    }
}

TEST(Opt2dPlayback, PlayModesSplitFillsFromTheRest) {
  KvGiSubEntityTraitsData solid;
  solid.setFillType(KvGiFillType::kFillAlways);
  solid.setSelectionFlags(1);
  const KvGePoint3d square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const KvGePoint3d line[2] = {{0, 0, 0}, {5, 5, 0}};
  const struct {
    uint32_t state;
    size_t polygons;
    // With 0x40 only the fill is drawn and with 0x80 only the line. With both bits set the result
    // is that of 0x40 alone.
    size_t polylines;
  } cases[] = {{0, 1, 1}, {0x40, 1, 0}, {0x80, 0, 1}, {0xC0, 1, 0}};
  for (const auto& c : cases) {
    Opt2dBench bench;
    auto container = bench.record(
        [&](auto& p) {
          p.polygonProc(4, square);
          // The solid traits make record() force filling before the callback runs. The square
          // needs that; the line is recorded with the forcing lifted.
          p.unforceFill();
          p.polylineProc(2, line);
        },
        solid);
    // Set after recording, so every case plays the same recorded content and only the playback
    // filters it.
    bench.view.state = c.state;
    bench.play(*container);
    EXPECT_EQ(bench.output.only("polygon").size(), c.polygons) << c.state;
    EXPECT_EQ(bench.output.only("polyline").size(), c.polylines) << c.state;
    EXPECT_EQ(bench.output.only("color").size(), 1u) << "traits play in every mode";
  }
}

TEST(Opt2dPlayback, PlayingFromInsideAPlaybackOrWhileRecordingDrawsNothing) {
  Opt2dBench bench;
  const KvGePoint3d line[2] = {{0, 0, 0}, {5, 5, 0}};
  auto container = bench.record([&](auto& p) { p.polylineProc(2, line); });
  // Starts as true so that the check below fails if the hook never runs.
  bool nested = true;
  bench.output.onPolyline = [&] { nested = bench.metafiler->playCached(container.get(), &bench.view); };
  bench.play(*container);
  EXPECT_FALSE(nested);
  EXPECT_EQ(bench.output.only("polyline").size(), 1u);
  // Removed before the second part, so that no later polyline can start another play through it.
  bench.output.onPolyline = nullptr;
  auto other = bench.metafiler->newContainer();
  bench.metafiler->beginRecording(other.get());
  // During a recording playCached answers true, unlike the nested call above, which answered
  // false.
  EXPECT_TRUE(bench.metafiler->playCached(container.get(), &bench.view));
  bench.metafiler->endRecording(other.get());
}

// A polyline reaching past the 32-bit pixel range takes the double path, whether or not the view's scene extents
// made the player check the range: held at the range's edge, its far end would turn it. One within range stays on
// the integer path.
TEST(Opt2dPlayback, OffRangePolylinesTakeTheDoublePath) {
  std::vector<KvGePoint3d> far = wave(20, 10);
  // A signed 32-bit pixel ends near 2.147e9, so this one vertex is enough to take the polyline out
  // of range.
  far.back().x = 5e8;  // 5e9 pixels
  const std::vector<KvGePoint3d> near = wave(20, 10);
  for (bool checked : {false, true}) {
    Opt2dBench bench;
    if (checked) {
      bench.view.scene = KvGeExtents3d({-5e8, -1, 0}, {5e8, 1, 0});
      // The view is attached again after its extents change, so that the metafiler works with the
      // new box. In the unchecked round the default box of 10 units gives no hint of the far
      // vertex.
      bench.metafiler->attachView(&bench.view);
    }
    auto container = bench.record([&](auto& p) {
      p.polylineProc(far.size(), far.data());
      p.polylineProc(near.size(), near.data());
    });
    bench.play(*container);
    const auto lines = bench.output.only("polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].viaDoubles) << "checked " << checked;
    EXPECT_FALSE(lines[1].viaDoubles) << "checked " << checked;
  }
}

TEST(Opt2dPlayback, TheRangeTestLooksAtEveryCornerOfTheExtents) {
  // Along (1, -1), turned by 45 degrees: the extents' minimum and maximum corners stay within 1.5e9 pixels, while
  // the polyline's far end reaches 2.8e9.
  const double L = 2e8;
  // Unturned, the line ends at (2e8, -2e8), which is 2e9 pixels along each axis and just fits 32
  // bits.
  std::vector<KvGePoint3d> line;
  for (int i = 0; i <= 20; ++i)
    line.emplace_back(L * i / 20, -L * i / 20, 0.0);
  Opt2dBench bench;
  bench.view.scene = KvGeExtents3d({-5e8, -5e8, 0}, {5e8, 5e8, 0});
  bench.metafiler->attachView(&bench.view);
  auto container = bench.record([&](auto& p) { p.polylineProc(line.size(), line.data()); });
  // Unturned, the extents span 2e9 pixels each way: within range.
  bench.play(*container);
  KvGeMatrix3d turn;
  turn.setToRotation(std::numbers::pi / 4, {0, 0, 1});
  // Turning by 45 degrees brings the far end onto the x axis at about 2.83e8 units, or 2.83e9
  // pixels, which no longer fits.
  bench.metafiler->setModelTransform(turn, 1, 1);
  // Played without the bench's play(), so the log keeps both results: the unturned line first, the
  // turned one second.
  bench.metafiler->playCached(container.get(), &bench.view);
  const auto lines = bench.output.only("polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FALSE(lines[0].viaDoubles);
  EXPECT_TRUE(lines[1].viaDoubles);
}

TEST(Opt2dPlayback, BlockTransformsCombineWithTheViewAndPopBackToIt) {
  Opt2dBench bench;
  const KvGePoint3d dot[2] = {{1, 1, 0}, {2, 1, 0}};
  auto container = bench.record([&](auto& p) { p.polylineProc(2, dot); });
  bench.play(*container);
  KvGeMatrix3d block;
  block.setToRotation(std::numbers::pi / 2, {0, 0, 1});
  // Writes the x translation, applied after the quarter turn: (1, 1) turns to (-1, 1) and moves to
  // (2, 1), pixel (220, 140).
  block(0, 3) = 3.0;
  bench.metafiler->setModelTransform(block, 1, 1);
  bench.metafiler->playCached(container.get(), &bench.view);
  KvGeMatrix3d inner;
  inner.setToTranslation({0, 2, 0});
  // The nested transform is passed as the whole product, not as a step relative to the block. The
  // first-level matrix must still be the outer block afterwards.
  bench.metafiler->setModelTransform(block * inner, 1, 2);
  EXPECT_TRUE(bench.metafiler->transformSet().firstLevelModelMatrix.isEqualTo(block));
  bench.metafiler->setModelTransform(KvGeMatrix3d::kIdentity, 1, -1);
  bench.metafiler->playCached(container.get(), &bench.view);
  const auto lines = bench.output.only("polyline");
  ASSERT_EQ(lines.size(), 3u);
  const KvGeMatrix3d w = bench.view.worldToDeviceMatrix();
  EXPECT_EQ(lines[0].pixels, toPixels(w, {dot[0], dot[1]}));
  // The point goes through the block first and the view second, hence this order of the product.
  EXPECT_EQ(lines[1].pixels, toPixels(w * block, {dot[0], dot[1]}));
  EXPECT_EQ(lines[2].pixels, lines[0].pixels);
  EXPECT_TRUE(bench.metafiler->transformSet().currentModelMatrix.isIdentity());
}

// A wide polyline record with vertices in world units, played at 10 pixels a unit.
std::vector<OutputCall> playWide(std::vector<KvGePoint3d> vertices, double halfWidth, bool filled) {
  // The bench lives only for this call; play() returns its log by value, so the result outlasts
  // it.
  Opt2dBench bench;
  auto container = bench.metafiler->newContainer();
  auto* record = new KvMfCWPLineRecord2d();
  record->vertices = std::move(vertices);
  record->halfWidth = {halfWidth, 0, 0};
  record->filled = filled;
  // The record goes straight in as the head of the chain with no recording round it, so no trait
  // calls mix with the geometry and callers can count calls directly.
  static_cast<KvMfGeoContainerOpt2d*>(container.get())->setFirstRecord(record);
  return bench.play(*static_cast<KvMfGeoContainerOpt2d*>(container.get()));
}

TEST(Opt2dPlayback, WidePolylinesMitreRightAnglesAndSquareHairpins) {
  // A right-angle turn: the outer corner of the mitre lies w * sqrt(2) from the vertex.
  auto calls = playWide({{-5, 0, 0}, {0, 0, 0}, {0, 5, 0}}, 0.5, true);
  ASSERT_EQ(calls.size(), 2u);
  // The middle vertex (0, 0, 0) in pixels. A half width of 0.5 units is 5 pixels, so the mitred
  // corners below lie about 7.07 pixels from it.
  const KvddPointD vertex{200, 150};
  const auto distance = [&](const KvddPointD& p) { return std::hypot(p.x - vertex.x, p.y - vertex.y); };
  EXPECT_NEAR(distance(calls[0].doubles[1]), 5.0 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(distance(calls[0].doubles[2]), 5.0 * std::sqrt(2.0), 1e-9);
  // A 10 degree hairpin: square ends at the vertex, both at the half width.
  const double turn = 170.0 * std::numbers::pi / 180.0;
  // The second segment runs back to about (-4.92, 0.87), only 10 degrees from the first. A mitre
  // there would reach 5 / sin(5 degrees), about 57 pixels, which is why the ends are squared at 5
  // pixels instead.
  calls = playWide({{-5, 0, 0}, {0, 0, 0}, {-5 * std::cos(turn - std::numbers::pi), 5 * std::sin(turn), 0}}, 0.5, true);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NEAR(distance(calls[0].doubles[1]), 5.0, 1e-9);
  EXPECT_NEAR(distance(calls[1].doubles[0]), 5.0, 1e-9);
  // Under half a pixel it is a plain polyline.
  calls = playWide({{-5, 0, 0}, {0, 0, 0}, {0, 5, 0}}, 0.04, true);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "polyline");
  EXPECT_EQ(calls[0].pixels.size(), 3u);
  // Unfilled: each quad's outline, the first closed, the next without the shared mitre edge.
  calls = playWide({{-5, 0, 0}, {0, 0, 0}, {0, 5, 0}}, 0.5, false);
  ASSERT_EQ(calls.size(), 2u);
  // Five points are four edges with the first corner repeated; four points are three edges, left
  // open where the quads meet.
  EXPECT_EQ(calls[0].doubles.size(), 5u);
  EXPECT_EQ(calls[1].doubles.size(), 4u);
}

TEST(Opt2dPlayback, SegmentBatchesPlayAsSeparateSegments) {
  Opt2dBench bench;
  // The begin operator is given the number of segments to come, and the loop sends exactly that
  // many.
  int32_t announced = 20;
  auto container = bench.record([&](auto& p) {
    p.drawOperatorProc(KvGiDrawOperator::kSegmentsBegin, &announced);
    for (int i = 0; i < 20; ++i) {
      const KvGePoint3d segment[2] = {{double(i) - 10, -5, 0}, {double(i) - 10, 5, 0}};
      p.polylineProc(2, segment);
    }
    p.drawOperatorProc(KvGiDrawOperator::kSegmentsEnd);
  });
  bench.play(*container);
  const auto segments = bench.output.only("segments");
  ASSERT_EQ(segments.size(), 1u);
  // The batch arrives as one call with two pixels for each segment, 20 x 2 = 40. Index 2 is
  // therefore the start of the second segment, (-9, -5) in world units.
  EXPECT_EQ(segments[0].pixels.size(), 40u);
  EXPECT_EQ(segments[0].pixels[2], (KvddPoint{110, 200}));
}

TEST(Opt2dPlayback, DirectPolylinesUseTheViewsFastTransform) {
  Opt2dBench bench;
  // Direct drawing does not go through play(), so the target has to be set by hand.
  bench.metafiler->setPlayTarget(&bench.view);
  const KvGePoint3d points[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  bench.metafiler->drawPolylineDirect(points, 3, KvCmEntityColor(1, 2, 3), KvGiLineWeight::k000);
  EXPECT_TRUE(bench.output.only("direct").empty());  // no valid fast transform: nothing
  // Scales of 10 and -10 with offsets 200 and 150 match the plan view: (1, 1) becomes 10 + 200 =
  // 210 and -10 + 150 = 140.
  bench.view.fast = {true, true, 10.0, -10.0, 200.0, 150.0};
  bench.metafiler->drawPolylineDirect(points, 3, KvCmEntityColor(1, 2, 3), KvGiLineWeight::k000);
  const auto direct = bench.output.only("direct");
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0].pixels, (std::vector<KvddPoint>{{200, 150}, {210, 140}, {220, 150}}));
}

}  // namespace
