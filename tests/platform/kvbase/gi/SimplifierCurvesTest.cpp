// Curves, lightweight polylines and wide polylines through the simplifier: the pieces stay on the curve and within
// the deviation, arcs close as their type says, bulges bend to the right side and widths fill the right area;
// construction lines and rays are cut to the clip rectangle.
#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "GiTestSupport.h"
#include "kvbase/ge/curves/KvGeEllipArc3d.h"
#include "kvbase/ge/curves/KvGeNurbCurve3d.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"

namespace {

constexpr double kPi = std::numbers::pi;

class CircleDeviation : public ::testing::TestWithParam<double> {};

TEST_P(CircleDeviation, PiecesLieOnTheCircleAndStayWithinTheDeviation) {
  const double deviation = GetParam();
  Recorder recorder(deviation);
  const KvGePoint3d center(3, -2, 1);
  const double radius = 5.0;
  recorder.geometry.circleProc(center, radius, KvGeVector3d(0, 0, 1));

  ASSERT_EQ(recorder.geometry.records.size(), 1u);
  const auto& points = recorder.geometry.records[0].points;
  ASSERT_GE(points.size(), 9u);
  EXPECT_TRUE(points.front().isEqualTo(points.back())) << "a circle's polyline closes";
  double worst = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].distanceTo(center), radius, 1e-9);
    if (i > 0)
      worst = std::max(worst, sagitta(radius, points[i - 1], points[i]));
  }
  EXPECT_LE(worst, deviation * (1 + 1e-9));
  // Not wastefully fine either: twice the chords would have been enough for a quarter of the deviation.
  EXPECT_GT(worst, deviation / 4.5);
}

INSTANTIATE_TEST_SUITE_P(Deviations, CircleDeviation, ::testing::Values(0.5, 0.05, 0.001),
                         [](const auto& info) { return "dev" + std::to_string(info.index); });

TEST(SimplifierCurves, SmallerDeviationGivesMoreChords) {
  size_t previous = 0;
  for (double deviation : {1.0, 0.1, 0.01, 0.001}) {
    Recorder recorder(deviation);
    recorder.geometry.circleProc(KvGePoint3d(), 10.0, KvGeVector3d(0, 0, 1));
    const size_t count = recorder.geometry.records.at(0).points.size();
    EXPECT_GT(count, previous) << "deviation " << deviation;
    previous = count;
  }
}

TEST(SimplifierCurves, ArcRunsCounterClockwiseFromItsStartVectorAndClosesByType) {
  struct Case {
    KvGiArcType type;
    bool filled;
    KvGiRecord::Kind kind;
    bool closed;
  };
  const Case cases[] = {
      {KvGiArcType::kSimple, false, KvGiRecord::Kind::kPolyline, false},
      {KvGiArcType::kSimple, true, KvGiRecord::Kind::kPolyline, false},  // a simple arc never fills
      {KvGiArcType::kSector, false, KvGiRecord::Kind::kPolyline, true},
      {KvGiArcType::kChord, false, KvGiRecord::Kind::kPolyline, true},
      {KvGiArcType::kSector, true, KvGiRecord::Kind::kPolygon, false},
  };
  for (const Case& c : cases) {
    Recorder recorder(0.01, c.filled);
    const KvGePoint3d center(1, 1, 0);
    recorder.geometry.circularArcProc(center, 2.0, KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), kPi / 2, c.type);
    ASSERT_EQ(recorder.geometry.records.size(), 1u);
    const KvGiRecord& record = recorder.geometry.records[0];
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_TRUE(record.points.front().isEqualTo(KvGePoint3d(3, 1, 0)));
    if (c.kind == KvGiRecord::Kind::kPolyline) {
      EXPECT_EQ(record.points.front().isEqualTo(record.points.back()), c.closed);
      const KvGePoint3d& end =
          record.points[record.points.size() - (c.closed ? (c.type == KvGiArcType::kSector ? 3 : 2) : 1)];
      EXPECT_TRUE(end.isEqualTo(KvGePoint3d(1, 3, 0))) << "the quarter arc ends above the centre";
    }
  }
}

TEST(SimplifierCurves, ThreePointArcPassesThroughItsMiddlePointSide) {
  Recorder recorder(0.001);
  // A clockwise arc from (1, 0) over (0, -1) to (-1, 0): its points lie below the x axis.
  recorder.geometry.circularArcProc(KvGePoint3d(1, 0, 0), KvGePoint3d(0, -1, 0), KvGePoint3d(-1, 0, 0));
  const auto& points = recorder.geometry.records.at(0).points;
  EXPECT_TRUE(points.front().isEqualTo(KvGePoint3d(1, 0, 0)));
  EXPECT_TRUE(points.back().isEqualTo(KvGePoint3d(-1, 0, 0)));
  for (const KvGePoint3d& p : points) {
    EXPECT_LE(p.y, 1e-9);
    EXPECT_NEAR(p.distanceTo(KvGePoint3d()), 1.0, 1e-9);
  }
}

TEST(SimplifierCurves, EllipseStaysWithinTheDeviationOfTheTrueCurve) {
  const double deviation = 0.01;
  Recorder recorder(deviation);
  const KvGeEllipArc3d ellipse(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 10.0, 1.0);
  recorder.geometry.ellipArcProc(ellipse);
  const auto& points = recorder.geometry.records.at(0).points;
  for (const KvGePoint3d& p : points)
    EXPECT_NEAR(p.x * p.x / 100.0 + p.y * p.y, 1.0, 1e-9);
  // The curve between consecutive points stays near the chord: check the parameter midpoint of each piece.
  for (size_t i = 1; i < points.size(); ++i) {
    const double t0 = std::atan2(points[i - 1].y, points[i - 1].x / 10.0);
    double t1 = std::atan2(points[i].y, points[i].x / 10.0);
    if (t1 < t0)
      t1 += 2 * kPi;
    const KvGePoint3d mid = ellipse.evalPoint((t0 + t1) / 2);
    const KvGeVector3d chord = points[i] - points[i - 1];
    const double t = std::clamp((mid - points[i - 1]).dotProduct(chord) / chord.lengthSqrd(), 0.0, 1.0);
    EXPECT_LE(mid.distanceTo(points[i - 1] + chord * t), deviation * 1.001);
  }
}

TEST(SimplifierCurves, EllipseEndPointOverridesReplaceTheEnds) {
  Recorder recorder(0.01);
  const KvGeEllipArc3d arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0, 0.0, kPi);
  const KvGePoint3d ends[2] = {KvGePoint3d(2.1, 0, 0), KvGePoint3d(-2.1, 0, 0)};
  recorder.geometry.ellipArcProc(arc, ends);
  const auto& points = recorder.geometry.records.at(0).points;
  EXPECT_TRUE(points.front().isEqualTo(ends[0]));
  EXPECT_TRUE(points.back().isEqualTo(ends[1]));
}

// A quarter circle as a rational quadratic spline: every point must lie on the circle, which checks the spline
// evaluation against an independent answer.
TEST(SimplifierCurves, RationalSplineQuarterCircleLiesOnTheCircle) {
  const double w = std::sqrt(0.5);
  const KvGeNurbCurve3d quarter(2, {0, 0, 0, 1, 1, 1},
                                {KvGePoint3d(1, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(0, 1, 0)}, {1.0, w, 1.0});
  Recorder recorder(1e-4);
  recorder.geometry.nurbsProc(quarter);
  const auto& points = recorder.geometry.records.at(0).points;
  ASSERT_GE(points.size(), 8u);
  EXPECT_TRUE(points.front().isEqualTo(KvGePoint3d(1, 0, 0)));
  EXPECT_TRUE(points.back().isEqualTo(KvGePoint3d(0, 1, 0)));
  double worst = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].distanceTo(KvGePoint3d()), 1.0, 1e-12);
    if (i > 0)
      worst = std::max(worst, sagitta(1.0, points[i - 1], points[i]));
  }
  EXPECT_LE(worst, 1e-4);
}

TEST(SimplifierCurves, MalformedSplineDrawsNothing) {
  Recorder recorder;
  recorder.geometry.nurbsProc(KvGeNurbCurve3d(3, {0, 1}, {KvGePoint3d(), KvGePoint3d(1, 0, 0)}));
  recorder.geometry.nurbsProc(KvGeNurbCurve3d(1, {0, 0, 1, 1}, {KvGePoint3d(), KvGePoint3d(1, 0, 0)}, {1.0, -1.0}));
  EXPECT_TRUE(recorder.geometry.records.empty());
}

TEST(SimplifierCurves, DegenerateCurvesDrawNothing) {
  Recorder recorder;
  recorder.geometry.circleProc(KvGePoint3d(), 0.0, KvGeVector3d(0, 0, 1));
  recorder.geometry.circleProc(KvGePoint3d(), 1.0, KvGeVector3d(0, 0, 0));
  recorder.geometry.circleProc(KvGePoint3d(), KvGePoint3d(1, 0, 0), KvGePoint3d(2, 0, 0));
  recorder.geometry.circularArcProc(KvGePoint3d(), 1.0, KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 0.0);
  recorder.geometry.circularArcProc(KvGePoint3d(), std::nan(""), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1.0);
  EXPECT_TRUE(recorder.geometry.records.empty());
}

// A lightweight polyline over plain vectors of vertices, bulges and widths.
class TestPolyline : public KvGiPolyline {
 public:
  std::vector<KvGePoint2d> points;
  std::vector<double> bulges;
  std::vector<std::pair<double, double>> widths;
  double constantWidth = 0.0;
  bool closed = false;
  KvGsMarker marker = kKvGiNoMarker;

  uint32_t numVerts() const override { return uint32_t(points.size()); }
  bool isClosed() const override { return closed; }
  KvGeVector3d normal() const override { return KvGeVector3d::kZAxis; }
  double getConstantWidth() const override { return constantWidth; }
  bool hasWidth() const override { return !widths.empty(); }
  bool hasBulges() const override { return !bulges.empty(); }
  KvGePoint2d getPointAt(uint32_t i) const override { return points[i]; }
  double getBulgeAt(uint32_t i) const override { return i < bulges.size() ? bulges[i] : 0.0; }
  void getWidthsAt(uint32_t i, double& s, double& e) const override {
    s = i < widths.size() ? widths[i].first : constantWidth;
    e = i < widths.size() ? widths[i].second : constantWidth;
  }
  KvGsMarker baseSubEntMarker() const override { return marker; }
};

TEST(SimplifierPolylines, BulgeOfOneIsAHalfCircleOnTheSideItsSignSays) {
  for (double bulge : {1.0, -1.0}) {
    Recorder recorder(0.001);
    TestPolyline pline;
    pline.points = {{0, 0}, {2, 0}};
    pline.bulges = {bulge};
    recorder.geometry.polylineProc(pline);
    const auto& points = recorder.geometry.records.at(0).points;
    EXPECT_TRUE(points.front().isEqualTo(KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(points.back().isEqualTo(KvGePoint3d(2, 0, 0)));
    for (const KvGePoint3d& p : points) {
      EXPECT_NEAR(p.distanceTo(KvGePoint3d(1, 0, 0)), 1.0, 1e-9);
      // A positive bulge turns counter-clockwise, so from (0,0) to (2,0) it passes below the chord.
      EXPECT_LE(p.y * bulge, 1e-9);
    }
  }
}

TEST(SimplifierPolylines, BaseMarkerGivesEverySegmentItsOwnMarker) {
  Recorder recorder;
  TestPolyline pline;
  pline.points = {{0, 0}, {1, 0}, {1, 1}};
  pline.closed = true;
  pline.marker = 0;
  recorder.geometry.polylineProc(pline);
  ASSERT_EQ(recorder.geometry.records.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(recorder.geometry.records[i].marker, KvGsMarker(i + 1));

  Recorder whole;
  pline.marker = kKvGiNoMarker;
  whole.geometry.polylineProc(pline);
  ASSERT_EQ(whole.geometry.records.size(), 1u);
  EXPECT_EQ(whole.geometry.records[0].points.size(), 4u) << "closed: back to the first vertex";
}

TEST(SimplifierPolylines, ConstantWidthFillsLengthTimesWidth) {
  Recorder recorder(0.001, true);
  TestPolyline pline;
  pline.points = {{0, 0}, {10, 0}, {10, 5}};
  pline.constantWidth = 0.5;
  recorder.geometry.polylineProc(pline);
  // Two bands of 10 x 0.5 and 5 x 0.5; the join triangles add the outer corner's gap (an eighth of 0.25 each side).
  const double bands = 15 * 0.5;
  EXPECT_NEAR(recorder.geometry.filledArea(), bands + 2 * (0.25 * 0.25 / 2), 1e-9);
}

TEST(SimplifierPolylines, ClosedWidePolylineJoinsItsLastSegmentToItsFirst) {
  Recorder recorder(0.001, true);
  TestPolyline pline;
  pline.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  pline.constantWidth = 1.0;
  pline.closed = true;
  recorder.geometry.polylineProc(pline);
  // Four bands of 10 x 1 and two triangles at each of the four corners, the closing corner included.
  EXPECT_NEAR(recorder.geometry.filledArea(), 40.0 + 8 * (0.5 * 0.5 / 2), 1e-9);
}

TEST(SimplifierPolylines, TaperedSegmentIsATrapezoidAndOutlinesWhenNotFilled) {
  Recorder filled(0.001, true);
  TestPolyline pline;
  pline.points = {{0, 0}, {4, 0}};
  pline.widths = {{2.0, 0.0}};
  filled.geometry.polylineProc(pline);
  EXPECT_NEAR(filled.geometry.filledArea(), 4.0, 1e-9);

  Recorder outline(0.001, false);
  outline.geometry.polylineProc(pline);
  ASSERT_EQ(outline.geometry.records.size(), 1u);
  EXPECT_NEAR(outline.geometry.lineLength(), 2 * std::sqrt(17.0) + 2.0, 1e-9);
}

TEST(SimplifierPolylines, WideArcSegmentIsAnAnnulusPiece) {
  Recorder recorder(1e-4, true);
  TestPolyline pline;
  pline.points = {{-1, 0}, {1, 0}};
  pline.bulges = {1.0};
  pline.constantWidth = 0.4;
  recorder.geometry.polylineProc(pline);
  // Half an annulus between radii 0.8 and 1.2.
  EXPECT_NEAR(recorder.geometry.filledArea(), kPi / 2 * (1.44 - 0.64), 1e-3);
}

TEST(SimplifierPolylines, ExtrusionDrawsBothEndsAndTheSides) {
  Recorder recorder;
  const KvGePoint3d points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const KvGeVector3d extrusion(0, 0, 2);
  recorder.geometry.polylineProc(3, points, nullptr, &extrusion, kKvGiNoMarker);
  EXPECT_EQ(recorder.geometry.records.size(), 2u + 3u);
  EXPECT_NEAR(recorder.geometry.lineLength(), 2 * 2.0 + 3 * 2.0, 1e-12);
}

TEST(SimplifierPolylines, MarkerTravelsWithThePieces) {
  Recorder recorder;
  const KvGePoint3d points[2] = {{0, 0, 0}, {1, 0, 0}};
  recorder.geometry.polylineProc(2, points, nullptr, nullptr, 7);
  recorder.geometry.polyPointsProc(2, points, 9);
  ASSERT_EQ(recorder.geometry.records.size(), 3u);
  EXPECT_EQ(recorder.geometry.records[0].marker, 7);
  EXPECT_EQ(recorder.geometry.records[1].marker, 9);
  EXPECT_EQ(recorder.geometry.records[2].points.size(), 1u);
}

}  // namespace

// A polyline's hasWidth and hasBulges may look at every vertex: the simplifier asks once per polyline, never once
// per segment, so that a long polyline costs in proportion to its length.
class CountingPolyline : public TestPolyline {
 public:
  mutable size_t wholeScans = 0;
  bool hasWidth() const override {
    ++wholeScans;
    return TestPolyline::hasWidth();
  }
  bool hasBulges() const override {
    ++wholeScans;
    return TestPolyline::hasBulges();
  }
};

TEST(SimplifierPolylines, LongPolylineLooksAtItsWholeVertexListOnlyOnce) {
  for (bool wide : {false, true}) {
    Recorder recorder(0.01, wide);
    CountingPolyline pline;
    for (int i = 0; i < 20000; ++i)
      pline.points.emplace_back(double(i), double(i % 2));
    if (wide)
      pline.widths.assign(pline.points.size(), {0.2, 0.3});
    recorder.geometry.polylineProc(pline);
    EXPECT_FALSE(recorder.geometry.records.empty());
    EXPECT_LE(pline.wholeScans, 2u) << (wide ? "wide" : "narrow");
  }
}

// The span of a parameter is found by search and the curve's checks are made once: a spline of many control
// points is drawn in time proportional to its size. The limit is far above the time this takes; a cost growing
// with the square of the control points would take minutes here.
TEST(SimplifierCurves, SplineOfManyControlPointsIsDrawnWholeInLinearTime) {
  const int count = 20000;
  std::vector<KvGePoint3d> control;
  std::vector<double> knots{0, 0, 0};
  for (int i = 0; i < count; ++i)
    control.emplace_back(double(i), (i % 2) ? 1.0 : -1.0, 0.0);
  for (int i = 1; i <= count - 3; ++i)
    knots.push_back(double(i));
  knots.insert(knots.end(), 3, double(count - 2));
  const KvGeNurbCurve3d curve(2, knots, control);
  ASSERT_TRUE(curve.isValid());
  Recorder recorder(0.01);
  const auto started = std::chrono::steady_clock::now();
  recorder.geometry.nurbsProc(curve);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(recorder.geometry.records.size(), 1u);
  const auto& points = recorder.geometry.records[0].points;
  EXPECT_TRUE(points.front().isEqualTo(KvGePoint3d(0, -1, 0)));
  EXPECT_TRUE(points.back().isEqualTo(control.back()));
  // Every point lies between its neighbouring control points along x: each span was evaluated from its own points.
  for (size_t i = 1; i < points.size(); ++i)
    ASSERT_GE(points[i].x, points[i - 1].x - 1e-9) << i;
  EXPECT_LT(seconds, 20.0);
}

namespace {

// Construction lines run through the whole clip rectangle, rays from their base to its edge; lines that miss it draw
// nothing, and without a rectangle both draw their defining segment.
TEST(SimplifierInfiniteLines, AreCutToTheClipRectangle) {
  struct Row {
    const char* name;
    KvGePoint3d first, second;
    bool ray;
    bool drawn;
    KvGePoint3d from, to;
  };
  // The rectangle is (-10, -5) to (10, 5) in clip space, which is the input moved by (1, 0, 0).
  const Row rows[] = {
      {"horizontal xline", {-1, 0, 0}, {0, 0, 0}, false, true, {-11, 0, 0}, {9, 0, 0}},
      {"xline given backwards", {0, 0, 0}, {-1, 0, 0}, false, true, {9, 0, 0}, {-11, 0, 0}},
      {"diagonal xline leaves by the short side", {-1, 0, 0}, {0, 1, 0}, false, true, {-6, -5, 0}, {4, 5, 0}},
      {"ray from the middle", {-1, 0, 0}, {-1, 2, 0}, true, true, {-1, 0, 0}, {-1, 5, 0}},
      {"ray pointing away from the rectangle", {-1, 7, 0}, {-1, 8, 0}, true, false, {}, {}},
      {"ray coming into the rectangle", {-1, -20, 0}, {-1, -19, 0}, true, true, {-1, -5, 0}, {-1, 5, 0}},
      {"xline beside the rectangle", {-1, 6, 0}, {0, 6, 0}, false, false, {}, {}},
      {"xline along the depth is a point", {2, 1, 0}, {2, 1, 5}, false, true, {2, 1, 0}, {2, 1, 0}},
  };
  KvGeMatrix3d toClip;
  toClip.setToTranslation({1, 0, 0});
  for (const Row& row : rows) {
    Recorder recorder;
    recorder.geometry.setInfiniteLineClip(toClip, {10, 5}, {-10, -5});
    if (row.ray)
      recorder.geometry.rayProc(row.first, row.second);
    else
      recorder.geometry.xlineProc(row.first, row.second);
    if (!row.drawn) {
      EXPECT_TRUE(recorder.geometry.records.empty()) << row.name;
      continue;
    }
    ASSERT_EQ(recorder.geometry.records.size(), 1u) << row.name;
    const auto& points = recorder.geometry.records[0].points;
    ASSERT_EQ(points.size(), 2u) << row.name;
    EXPECT_TRUE(points[0].isEqualTo(row.from)) << row.name << ": " << points[0].x << ", " << points[0].y;
    EXPECT_TRUE(points[1].isEqualTo(row.to)) << row.name << ": " << points[1].x << ", " << points[1].y;
  }
  Recorder plain;
  plain.geometry.rayProc({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(plain.geometry.records.size(), 1u);
  EXPECT_TRUE(plain.geometry.records[0].points[1].isEqualTo({1, 0, 0})) << "no rectangle: the defining segment";
}

}  // namespace
