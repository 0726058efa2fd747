// The conveyor's nodes: the transform keeps curves as curves where it can and scales deviations back, the
// connector joins sources to a destination, the perspective preprocessor breaks curves and cuts at the near plane,
// and the hidden-line remover draws only what no surface covers.
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "GiTestSupport.h"
#include "kvbase/gi/vectorizer/KvGiHLRemover.h"
#include "kvbase/gi/vectorizer/KvGiPerspectivePreprocessor.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/ge/KvGeScale3d.h"
#include "kvbase/gi/KvGiXform.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"

namespace {

class FixedDeviation : public KvGiDeviation {
 public:
  double deviation(KvGiDeviationType, const KvGePoint3d&) const override { return 0.5; }
};

TEST(Xform, UniformScaleKeepsCirclesAndScalesDeviationBack) {
  KvGiRecordingGeometry primitives(KvGiRecordingGeometry::Mode::kPrimitives);
  KvGiXform xform;
  xform.output().setDestinationGeometry(primitives);
  KvGeMatrix3d scale;
  scale.setToScaling(4.0);
  xform.setTransform(scale);
  FixedDeviation downstream;
  xform.setDownstreamDeviation(&downstream);
  xform.circleProc(KvGePoint3d(1, 0, 0), 2.0, KvGeVector3d::kZAxis, nullptr);
  ASSERT_EQ(primitives.records.size(), 1u);
  EXPECT_EQ(primitives.records[0].name, "circle");
  EXPECT_TRUE(primitives.records[0].points[0].isEqualTo(KvGePoint3d(4, 0, 0)));
  EXPECT_NEAR(primitives.records[0].points[0].distanceTo(primitives.records[0].points[1]), 8.0, 1e-12);
  EXPECT_NEAR(xform.deviation(KvGiDeviationType::kMaxDevForCircle, KvGePoint3d()), 0.5 / 4, 1e-15);
}

// An arc from 0 to 120 degrees through a mirroring matrix: every point drawn maps back into the arc's own sweep,
// where an arc that kept its normal would run the other way round from the mirrored start.
TEST(Xform, MirroredArcsRunTheMirroredWay) {
  KvGeMatrix3d mirrorX, mirrorY, turn;
  mirrorX.setToScaling(KvGeScale3d(-1, 1, 1));
  mirrorY.setToScaling(KvGeScale3d(1, -1, 1));
  turn.setToRotation(20 * std::numbers::pi / 180, KvGeVector3d::kZAxis);
  for (const KvGeMatrix3d& transform : {mirrorX, mirrorY, turn * mirrorX}) {
    KvGiRecordingGeometry drawn;
    KvGiXform xform;
    xform.output().setDestinationGeometry(drawn);
    xform.setTransform(transform);
    xform.circularArcProc(KvGePoint3d::kOrigin, 1.0, KvGeVector3d::kZAxis, KvGeVector3d::kXAxis,
                          2 * std::numbers::pi / 3, KvGiArcType::kSimple, nullptr);
    const KvGeMatrix3d back = transform.inverse();
    size_t points = 0;
    for (const KvGiRecord& record : drawn.records)
      for (const KvGePoint3d& p : record.points) {
        const KvGePoint3d q = back * p;
        EXPECT_NEAR(std::atan2(q.y, q.x), std::numbers::pi / 3, std::numbers::pi / 3 + 1e-9);
        ++points;
      }
    EXPECT_GE(points, 3u);
  }
}

TEST(Conveyor, ConnectorJoinsSourcesToItsDestinationAndLetsGo) {
  KvGiRecordingGeometry sink(KvGiRecordingGeometry::Mode::kPrimitives);
  KvGiConveyorConnector connector;
  KvGiXform source;
  connector.input().addSourceNode(source.output());
  connector.output().setDestinationGeometry(sink);
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 1, 0}};
  source.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  EXPECT_EQ(sink.records.size(), 1u);
  connector.input().removeSourceNode(source.output());
  source.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  EXPECT_EQ(sink.records.size(), 1u) << "a removed source draws into the void";
}

struct Perspective : ::testing::Test {
  TestDrawContext context;
  KvGiRecordingGeometry primitives{KvGiRecordingGeometry::Mode::kPrimitives};
  KvGiPerspectivePreprocessor node;

  Perspective() {
    node.output().setDestinationGeometry(primitives);
    node.setDrawContext(&context);
    const double deviations[5] = {0.01, 0.01, 0.01, 0.01, 0.01};
    node.setDeviation(deviations);
    // Camera at z = 10 looking down -z, near plane 1 in front of it (z = 9).
    node.setPerspective(KvGePoint3d(0, 0, 10), KvGeVector3d(0, 0, -1), 1.0);
  }
};

TEST_F(Perspective, CurvesArriveAsLinesAndLinesAreCutAtTheNearPlane) {
  node.circleProc(KvGePoint3d(), 1.0, KvGeVector3d::kZAxis);
  ASSERT_EQ(primitives.records.size(), 1u);
  EXPECT_EQ(primitives.records[0].name, "polyline");
  EXPECT_GT(primitives.records[0].points.size(), 8u);

  primitives.clear();
  const KvGePoint3d through[2] = {{0, 0, 0}, {0, 0, 20}};
  node.polylineProc(2, through, nullptr, nullptr, 4);
  ASSERT_EQ(primitives.records.size(), 1u);
  EXPECT_TRUE(primitives.records[0].points[1].isEqualTo(KvGePoint3d(0, 0, 9)));
  EXPECT_EQ(primitives.records[0].marker, 4);

  primitives.clear();
  const KvGePoint3d behind[2] = {{0, 0, 12}, {1, 0, 15}};
  node.polylineProc(2, behind, nullptr, nullptr, kKvGiNoMarker);
  EXPECT_TRUE(primitives.records.empty());
}

TEST_F(Perspective, ParallelViewsPassEverythingUnchanged) {
  node.setParallel();
  node.circleProc(KvGePoint3d(), 1.0, KvGeVector3d::kZAxis);
  const KvGePoint3d behind[2] = {{0, 0, 12}, {1, 0, 15}};
  node.polylineProc(2, behind, nullptr, nullptr, kKvGiNoMarker);
  ASSERT_EQ(primitives.records.size(), 2u);
  EXPECT_EQ(primitives.records[0].name, "circle");
}

TEST_F(Perspective, FilledPolygonsLoseThePartBehindTheNearPlane) {
  KvGiRecordingGeometry filled;
  TestDrawContext fillContext;
  fillContext.traits.setFillType(KvGiFillType::kFillAlways);
  filled.setDrawContext(&fillContext);
  node.output().setDestinationGeometry(filled);
  node.setDrawContext(&fillContext);
  // A 2 x 2 square standing in the plane y = 0 from z = 8 to z = 10: the part above z = 9 is cut.
  const KvGePoint3d square[4] = {{0, 0, 8}, {2, 0, 8}, {2, 0, 10}, {0, 0, 10}};
  node.polygonProc(4, square, nullptr, nullptr);
  EXPECT_NEAR(filled.filledArea(), 2.0, 1e-12);
}

struct HiddenLines : ::testing::Test {
  TestDrawContext context;
  KvGiRecordingGeometry lines;
  KvGiHLRemover remover;
  int sinkCalls = 0;

  HiddenLines() {
    remover.output().setDestinationGeometry(lines);
    remover.setDrawContext(&context);
    remover.setEnabled(true);
    remover.setTraitsSink([this](const KvGiSubEntityTraitsData&) { ++sinkCalls; });
  }
  // A unit-height square face at depth z from x 0..2, y 0..2, as a shell.
  void face(double z) {
    const KvGePoint3d vertices[4] = {{0, 0, z}, {2, 0, z}, {2, 2, z}, {0, 2, z}};
    const int32_t faces[5] = {4, 0, 1, 2, 3};
    remover.shellProc(4, vertices, 5, faces, nullptr, nullptr, nullptr);
  }
};

TEST_F(HiddenLines, SurfaceInFrontHidesTheCoveredPartOnly) {
  face(1.0);
  const KvGePoint3d line[2] = {{-1, 1, 0}, {3, 1, 0}};
  remover.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  EXPECT_TRUE(lines.records.empty()) << "nothing is drawn before the flush";
  remover.flush();
  // The face's four edges stay (they lie in the face's own plane) and the line keeps its two ends.
  EXPECT_NEAR(lines.lineLength(), 8.0 + 1.0 + 1.0, 1e-9);
  EXPECT_EQ(remover.pendingLines(), 0u);
}

TEST_F(HiddenLines, LineInFrontOfTheSurfaceStaysWhole) {
  face(1.0);
  const KvGePoint3d line[2] = {{-1, 1, 2}, {3, 1, 2}};
  remover.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  remover.flush();
  EXPECT_NEAR(lines.lineLength(), 8.0 + 4.0, 1e-9);
}

TEST_F(HiddenLines, LinePiercingTheSurfaceIsHiddenFromThePiercingPointOn) {
  face(1.0);
  // From in front (z = 2 at x = -1) to behind (z = 0 at x = 3): it passes through the face at x = 1.
  const KvGePoint3d line[2] = {{-1, 1, 2}, {3, 1, 0}};
  remover.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  remover.flush();
  const double full = std::sqrt(16.0 + 4.0);
  // Depths within a billionth count as the same surface, which moves the cut by as much.
  EXPECT_NEAR(lines.lineLength(), 8.0 + full * (2.0 / 4.0) + full * (1.0 / 4.0), 1e-7);
}

TEST_F(HiddenLines, TraitsAreReplayedOncePerChangeAndOffPassesThrough) {
  const KvGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
  remover.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  remover.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  context.traits.setColor(3);
  remover.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  remover.flush();
  EXPECT_EQ(sinkCalls, 2);
  EXPECT_EQ(lines.records.size(), 3u);

  lines.clear();
  remover.setEnabled(false);
  remover.polylineProc(2, line, nullptr, nullptr, kKvGiNoMarker);
  EXPECT_EQ(lines.records.size(), 1u);
}

TEST(VectorizerLineweights, ConvertByTableOrScale) {
  KvStaticRxObject<KvGiBaseVectorizer> vectorizer;
  EXPECT_EQ(vectorizer.lineweightToPixels(KvGiLineWeight::k100), 0) << "no mapping, no width";
  vectorizer.setLineweightToDcScale(4.0);  // pixels per millimetre
  EXPECT_EQ(vectorizer.lineweightToPixels(KvGiLineWeight::k100), 4);
  EXPECT_EQ(vectorizer.lineweightToPixels(KvGiLineWeight::kByLayer), 0);
  EXPECT_DOUBLE_EQ(vectorizer.lineweightToPixels(0.35), 1.4);
  std::vector<uint8_t> table(24);
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = uint8_t(i);
  vectorizer.setLineweightTable(table);
  EXPECT_EQ(vectorizer.lineweightToPixels(KvGiLineWeight::k025), 7);
  EXPECT_EQ(vectorizer.lineweightToPixels(KvGiLineWeight::k211), 23);
  EXPECT_TRUE(kvrxCast<KvGiWorldDraw>(static_cast<KvGiWorldDraw*>(&vectorizer)) != nullptr);
  EXPECT_EQ(kvrxCast<KvGiSubEntityTraits>(static_cast<KvGiWorldDraw*>(&vectorizer)),
            static_cast<KvGiSubEntityTraits*>(&vectorizer))
      << "a query from one part answers the other part";
}

}  // namespace
