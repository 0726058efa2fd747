// Wide polylines built as bands by the renderer vectorizer, and the outline collected from faces and chained back
// into polylines.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "PackagerFixture.h"
#include "renderer/vectorizer/KvGiPlineContour.h"
#include "renderer/vectorizer/KvTrVecWidePolyline.h"

using ::testing::ElementsAre;

namespace {

// Feeds small hand-made polylines and face lists to the band builder and the contour collector and
// checks the corner points that come out. A TestPolyline goes through draw(), which hands it to
// drawWidePolyline with the fixture itself as the context, then flushes the packager so that
// strips() can read the bands back from the storage calls. A band's points come in pairs, one from
// each side, so 2k and 2k+1 belong to the same sample. The contour tests need no fixture: edges
// enter a collector and leave through a RecordingOutput.
class TestPolyline : public KvGiPolyline {
 public:
  std::vector<KvGePoint2d> points;
  std::vector<double> bulges;
  std::vector<std::pair<double, double>> widths;
  double constantWidth = 0.0;
  double thick = 0.0;
  bool closed = false;

  uint32_t numVerts() const override { return uint32_t(points.size()); }
  bool isClosed() const override { return closed; }
  KvGeVector3d normal() const override { return KvGeVector3d::kZAxis; }
  double thickness() const override { return thick; }
  double getConstantWidth() const override { return constantWidth; }
  // Tells of per-vertex widths only; a constant width leaves this false and is answered by
  // getConstantWidth().
  bool hasWidth() const override { return !widths.empty(); }
  bool hasBulges() const override { return !bulges.empty(); }
  KvGePoint2d getPointAt(uint32_t i) const override { return points[i]; }
  // A list shorter than the points is allowed: a vertex without an entry starts a straight
  // segment.
  double getBulgeAt(uint32_t i) const override { return i < bulges.size() ? bulges[i] : 0.0; }
  void getWidthsAt(uint32_t i, double& s, double& e) const override {
    // Vertices past the end of the list fall back to the constant width at both ends.
    s = i < widths.size() ? widths[i].first : constantWidth;
    e = i < widths.size() ? widths[i].second : constantWidth;
  }
};

struct WidePolylines : PackagerTest, KvTrVecWidePolylineContext {
  int byBase = 0;
  // This method hides the fixture's member of the same name, which is why the member is written
  // with its class here and in draw().
  KvMfGeomDataPackagerHelper& packager() override { return PackagerTest::packager; }
  double pixelsPerUnit() const override { return 10.0; }
  double curveDeviation(const KvGePoint3d&) const override { return 0.01; }
  bool needsMaterialFaces() const override { return false; }
  void drawPolylineByBase(const KvGiPolyline&, const KvGeMatrix3d*) override { ++byBase; }

  void draw(const TestPolyline& pline) {
    drawWidePolyline(*this, KvGiPolylineEx(pline), nullptr);
    PackagerTest::packager.flush();
  }
  // The triangle strips packed, each as its points.
  std::vector<std::vector<KvGePoint3d>> strips() const {
    std::vector<std::vector<KvGePoint3d>> out;
    // Coded calls with another third word are passed over, so the size of the result counts strips
    // alone.
    for (const StorageCall& call : storage->callsOf("coded"))
      if (call.words[2] == 34)
        out.push_back(call.points);
    return out;
  }
};

TEST_F(WidePolylines, ARightAngleIsMitredIntoOneStripATwentyDegreeOneIsNot) {
  TestPolyline square;
  square.points = {{0, 0}, {10, 0}, {10, 10}};
  square.constantWidth = 2.0;
  draw(square);
  auto bands = strips();
  ASSERT_EQ(bands.size(), 1u);
  ASSERT_EQ(bands[0].size(), 6u);
  // With a half width of 1, the left sides y = 1 and x = 9 meet at (9, 1), and the right sides y =
  // -1 and x = 11 meet at (11, -1). Three vertices give three pairs, hence the 6 points.
  EXPECT_TRUE(bands[0][2].isEqualTo({9, 1, 0})) << "inner mitre corner";
  EXPECT_TRUE(bands[0][3].isEqualTo({11, -1, 0})) << "outer mitre corner";

  // The storage keeps the calls of earlier draws; without this, strips() would answer the square's
  // band as well and the count below would be 3.
  storage->calls.clear();
  TestPolyline sharp;
  // A heading of 160 degrees: the last point is about (0.60, 3.42), so the two segments enclose 20
  // degrees at (10, 0).
  const double back =
      std::numbers::pi - 20.0 * std::numbers::pi / 180.0;  // the second segment turns back, 20 degrees off the first
  sharp.points = {{0, 0}, {10, 0}, {10 + 10 * std::cos(back), 10 * std::sin(back)}};
  sharp.constantWidth = 2.0;
  draw(sharp);
  bands = strips();
  ASSERT_EQ(bands.size(), 2u);
  // Without a mitre the first band is cut square at its own end, half a width to the side of (10,
  // 0), and the second segment gets a strip of its own.
  EXPECT_TRUE(bands[0][2].isEqualTo({10, 1, 0})) << "plain end corners";
}

TEST_F(WidePolylines, AClosedSquareIsOneStripThatStartsWithItsClosingMitre) {
  TestPolyline square;
  square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  square.closed = true;
  square.constantWidth = 2.0;
  draw(square);
  const auto bands = strips();
  ASSERT_EQ(bands.size(), 1u);
  // Four corners and the first one again make five pairs. The first pair is already mitred against
  // the closing segment, which comes down x = 0: its inner side x = 1 meets y = 1 at (1, 1).
  ASSERT_EQ(bands[0].size(), 10u);
  EXPECT_TRUE(bands[0][0].isEqualTo({1, 1, 0}));
  EXPECT_TRUE(bands[0][1].isEqualTo({-1, -1, 0}));
  EXPECT_TRUE(bands[0][8].isEqualTo(bands[0][0])) << "ends where it began";
}

// Compares the two ends in either order, for joints where left and right swap between one band and
// the next.
bool sameEdge(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c, const KvGePoint3d& d) {
  return (a.isEqualTo(c) && b.isEqualTo(d)) || (a.isEqualTo(d) && b.isEqualTo(c));
}

// A line that meets an arc at an angle ends on the arc's radius, where the arc's band starts, and the line after the
// arc starts where the band ends: the runs meet edge to edge.
TEST_F(WidePolylines, LinesMeetArcsOnTheArcsRadius) {
  TestPolyline pline;
  pline.points = {{0, 0}, {10, 0}, {20, 10}, {30, 10}};
  // Bulge 0.5 over the chord from (10, 0) to (20, 10) is an arc of radius about 8.84 around
  // (11.25, 8.75). It leaves (10, 0) heading about 8 degrees below the x axis, so the line meets
  // it at an angle.
  pline.bulges = {0.0, 0.5, 0.0};
  pline.constantWidth = 2.0;
  draw(pline);
  const auto bands = strips();
  ASSERT_EQ(bands.size(), 3u);
  const auto& line = bands[0];
  const auto& arc = bands[1];
  const auto& after = bands[2];
  ASSERT_EQ(line.size(), 4u);
  EXPECT_TRUE(line[2].isEqualTo(arc[0])) << "left corners";
  EXPECT_TRUE(line[3].isEqualTo(arc[1])) << "right corners";
  // The left corner lies 1 from (10, 0) towards the arc's centre, at about (10.14, 0.99), instead
  // of straight above the vertex.
  EXPECT_FALSE(line[2].isEqualTo({10, 1, 0})) << "not cut square across the line";
  EXPECT_NEAR(line[2].distanceTo(line[3]), 2.0, 1e-9);
  // The arc turns sharply into the last line: the band's sides change over, its end pair is the same edge.
  EXPECT_TRUE(sameEdge(after[0], after[1], arc[arc.size() - 2], arc[arc.size() - 1]));
}

TEST_F(WidePolylines, AClosedOutlineEndingInAnArcStartsWhereTheArcEnds) {
  TestPolyline pline;
  pline.points = {{0, 0}, {10, 0}, {10, 10}};
  // The third bulge belongs to the closing segment from (10, 10) back to (0, 0), so the outline
  // begins at a joint between an arc and a line, which is not mitred.
  pline.bulges = {0.0, 0.0, 0.3};
  pline.closed = true;
  pline.constantWidth = 1.0;
  draw(pline);
  const auto bands = strips();
  ASSERT_EQ(bands.size(), 2u) << "the mitred corner, then the arc";
  const auto& arc = bands[1];
  EXPECT_TRUE(sameEdge(bands[0][0], bands[0][1], arc[arc.size() - 2], arc[arc.size() - 1]));
}

TEST_F(WidePolylines, AVariableWidthJointTooFarFromItsVertexIsNotMitred) {
  TestPolyline pline;
  // The segments enclose 0.3 radians. With a half width of 1 the mitre corner would lie 1 /
  // sin(0.15), about 6.7, from the vertex; at the right angle tried next it is only about 1.41
  // away.
  pline.points = {{0, 0}, {10, 0}, {10 - 10 * std::cos(0.3), 10 * std::sin(0.3)}};
  pline.widths = {{2, 2}, {2, 2}};
  draw(pline);
  EXPECT_EQ(strips().size(), 2u);
  storage->calls.clear();
  // Only the points change; the widths stay, so the angle alone decides between two strips and
  // one.
  pline.points = {{0, 0}, {10, 0}, {10, 10}};
  draw(pline);
  EXPECT_EQ(strips().size(), 1u);
}

TEST_F(WidePolylines, AnArcWiderThanItsDiameterTakesTheDiameter) {
  TestPolyline pline;
  pline.points = {{0, 0}, {2, 0}};
  pline.bulges = {1.0};
  // The half circle has radius 1 around (1, 0). Width 5 is cut to the diameter 2, so the band
  // reaches from the centre to radius 2; uncut, its outer side would lie at 3.5.
  pline.constantWidth = 5.0;
  draw(pline);
  const auto bands = strips();
  ASSERT_EQ(bands.size(), 1u);
  for (const KvGePoint3d& p : bands[0])
    EXPECT_LE(p.distanceTo({1, 0, 0}), 2.0 + 1e-9);
  // Each sample is a pair, so half the size is the number of samples. A half circle takes half of
  // 49.665, about 24.8, which rounds up to 25 chords.
  EXPECT_GE(bands[0].size() / 2, 25u) << "at least 49.665 segments a full circle";
}

TEST_F(WidePolylines, WithoutWidthPolylinesAndArcsStayNative) {
  TestPolyline plain;
  plain.points = {{0, 0}, {1, 0}, {2, 1}};
  draw(plain);
  EXPECT_THAT(mainCodes(), ElementsAre(ElementsAre(3, 3)));

  // Ends the first package so that its codes do not show up in the next expectation, which lists
  // the second polyline alone.
  endPackage();
  TestPolyline arcInside;
  arcInside.points = {{0, 0}, {1, 0}, {3, 0}, {4, 0}};
  arcInside.bulges = {0.0, 1.0, 0.0};
  draw(arcInside);
  // The arc splits the chain: the line before it, the arc and the line after it are three separate
  // entries, while the two joined segments above share one.
  EXPECT_THAT(mainCodes(), ElementsAre(ElementsAre(3), ElementsAre(57), ElementsAre(3)));
}

TEST_F(WidePolylines, AThicknessWithoutWidthExtrudesPairs) {
  TestPolyline pline;
  pline.points = {{0, 0}, {1, 0}, {2, 0}};
  pline.thick = 3.0;
  draw(pline);
  const auto bands = strips();
  ASSERT_EQ(bands.size(), 1u);
  ASSERT_EQ(bands[0].size(), 6u);
  // The pairs are now a vertex and the same vertex raised by the thickness, so even indices hold
  // the base points and index 4 is the third vertex.
  EXPECT_TRUE(bands[0][1].isEqualTo({0, 0, 3}));
  EXPECT_TRUE(bands[0][4].isEqualTo({2, 0, 0}));

  // An arc in the chain is sampled at the simplifier's deviation (0.01 here): a half circle of radius 1 needs 12
  // chords, 13 points with the start.
  storage->calls.clear();
  TestPolyline withArc;
  withArc.points = {{0, 0}, {2, 0}};
  withArc.bulges = {1.0};
  withArc.thick = 3.0;
  draw(withArc);
  const auto arcBands = strips();
  ASSERT_EQ(arcBands.size(), 1u);
  const auto& pairs = arcBands[0];
  // A chord on radius 1 may span 2 * acos(0.99), about 0.283 radians; pi / 0.283 is about 11.1,
  // rounded up to 12 chords. The 13 points in pairs give 26.
  EXPECT_EQ(pairs.size(), 26u);
  for (size_t k = 0; k + 1 < pairs.size(); k += 2)
    EXPECT_TRUE(pairs[k + 1].isEqualTo(pairs[k] + KvGeVector3d(0, 0, 3)));
  EXPECT_TRUE(pairs[pairs.size() - 2].isEqualTo({2, 0, 0}));
}

TEST_F(WidePolylines, OneVertexIsAPoint) {
  TestPolyline dot;
  dot.points = {{4, 5}};
  draw(dot);
  EXPECT_THAT(mainCodes(), ElementsAre(ElementsAre(13)));
}

// The arc samples of a full-width band: one pair a sample, and an arc of one sample keeps its start width.
TEST(ArcBands, ASingleSampleTakesTheStartWidth) {
  KvGiPolylineEx::Arc arc;
  arc.center = {0, 0};
  arc.radius = 1.0;
  arc.sweep = 1.0;
  // Half the start width 0.5 is 0.25 to either side of radius 1, with the side nearer the centre
  // first. The end width would have given 0.25 and 1.75.
  const auto pairs = arcBand({{1, 0}}, 0.5, 1.5, arc);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_TRUE(pairs[0].isEqualTo({0.75, 0}));
  EXPECT_TRUE(pairs[1].isEqualTo({1.25, 0}));
}

class RecordingOutput : public KvGiPlineContourOutput {
 public:
  KvGsMarker marker = 0;
  std::vector<std::pair<KvGsMarker, std::vector<KvGePoint3d>>> polylines;
  KvGsMarker currentSelectionMarker() const override { return marker; }
  void setSelectionMarker(KvGsMarker m) override { marker = m; }
  void contourPolylineOut(std::span<const KvGePoint3d> points) override {
    // The span is only a view, so its points are copied, together with the marker in force at this
    // moment.
    polylines.push_back({marker, {points.begin(), points.end()}});
  }
};

const std::vector<KvGePoint3d> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(PlineContour, ASharedEdgeCancelsAndTheOutlineChainsIntoOneClosedPolyline) {
  KvGiPlineContourCollector collector;
  collector.beginPolyline();
  // Each face is a corner count followed by that many indices into the points. The triangles run
  // along the diagonal in opposite directions, 2 to 0 and 0 to 2, so it drops out and 6 - 2 = 4
  // edges remain.
  const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
  collector.collectFaces(kSquare, faces, nullptr, 7);
  EXPECT_EQ(collector.segmentCount(), 4u);
  RecordingOutput output;
  collector.endPolyline(output);
  ASSERT_EQ(output.polylines.size(), 1u);
  EXPECT_EQ(output.polylines[0].first, 7);
  const auto& chain = output.polylines[0].second;
  // Four segments make five points, since a closed chain repeats its first point at the end.
  ASSERT_EQ(chain.size(), 5u);
  EXPECT_TRUE(chain.front().isEqualTo(chain.back()));
  EXPECT_EQ(collector.segmentCount(), 0u);
}

TEST(PlineContour, PointsWithinTheToleranceAreOnePoint) {
  KvGiPlineContourCollector collector;
  collector.collectEdge({0, 0, 0}, {1, 0, 0}, 1);
  collector.collectEdge({1 + 1e-12, 0, 0}, {0, 1e-12, 0}, 1);
  EXPECT_EQ(collector.segmentCount(), 0u) << "the reverse within the tolerance cancels";
  collector.collectEdge({0, 0, 0}, {1, 0, 0}, 1);
  // Same direction this time, so it is a duplicate and not a cancelling reverse; the different
  // marker does not make it another edge.
  collector.collectEdge({0, 0, 0}, {1, 0, 0}, 2);
  EXPECT_EQ(collector.segmentCount(), 1u) << "the same edge twice is kept once";
}

TEST(PlineContour, InvisibleEdgesAreNeitherCollectedNorCancel) {
  KvGiPlineContourCollector collector;
  const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
  // One flag per edge in face order. The third hides edge 2 to 0 of the first triangle, so the
  // second triangle's 0 to 2 finds no partner and stays.
  const uint8_t visible[] = {1, 1, 0, 1, 1, 1};
  collector.collectFaces(kSquare, faces, visible, 1);
  EXPECT_EQ(collector.segmentCount(), 5u) << "the shared edge is seen from one side only";
}

TEST(PlineContour, ChainsFollowSegmentsBackwardsAndEndWhereTheMarkerChanges) {
  KvGiPlineContourCollector collector;
  collector.collectEdge({0, 0, 0}, {1, 0, 0}, 1);
  collector.collectEdge({2, 0, 0}, {1, 0, 0}, 1);  // against the chain's direction
  collector.collectEdge({2, 0, 0}, {3, 0, 0}, 5);
  EXPECT_EQ(collector.chainContour(), 1);
  ASSERT_EQ(collector.chain().size(), 3u);
  EXPECT_TRUE(collector.chain()[2].isEqualTo({2, 0, 0}));
  // Chaining takes the used segments out of the collector. The edge of marker 5 touches the
  // chain's end at (2, 0, 0) but stays behind for the output below.
  EXPECT_EQ(collector.segmentCount(), 1u);

  RecordingOutput output;
  collector.outputContour(output, true);
  ASSERT_EQ(output.polylines.size(), 1u);
  EXPECT_EQ(output.polylines[0].first, 5);
}

TEST(PlineContour, WithoutCollectionNothingIsCollectedOrOutput) {
  KvGiPlineContourCollector collector;
  // The flags are cleared before beginPolyline(), so collecting does not start and endPolyline()
  // has nothing to chain.
  collector.setFlags(0);
  collector.beginPolyline();
  EXPECT_FALSE(collector.isCollecting());
  RecordingOutput output;
  collector.endPolyline(output);
  EXPECT_TRUE(output.polylines.empty());
}

}  // namespace
