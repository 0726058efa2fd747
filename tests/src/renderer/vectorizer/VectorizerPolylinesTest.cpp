// Lightweight polylines drawn through the renderer vectorizer: wide ones land in the storage as band strips, thin
// ones as polylines and native arcs.
#include "VectorizerFixture.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"

namespace {

class Pline : public KvGiPolyline {
 public:
  std::vector<KvGePoint2d> points;
  std::vector<double> bulges;
  double width = 0.0;

  uint32_t numVerts() const override { return uint32_t(points.size()); }
  bool isClosed() const override { return false; }
  KvGeVector3d normal() const override { return KvGeVector3d::kZAxis; }
  double getConstantWidth() const override { return width; }
  bool hasWidth() const override { return false; }
  bool hasBulges() const override { return !bulges.empty(); }
  KvGePoint2d getPointAt(uint32_t i) const override { return points[i]; }
  double getBulgeAt(uint32_t i) const override { return i < bulges.size() ? bulges[i] : 0.0; }
  void getWidthsAt(uint32_t, double& s, double& e) const override { s = e = width; }
};

constexpr uint8_t kStripChunk = 34;
constexpr uint8_t kArc2d = 57;         // the plane has no elevation
constexpr uint8_t kStripChunk3d = 11;  // a polyline of five points, the first repeated

TEST_F(VectorizerFixture, AWidePolylineIsPackedAsOneMitredStrip) {
  Pline pline;
  pline.points = {{0, 0}, {10, 0}, {10, 10}};
  pline.width = 1.0;
  EXPECT_EQ(codesOf([&](KvGiWorldDraw& draw) { draw.geometry().pline(pline); }), std::vector<uint8_t>{kStripChunk});
}

TEST_F(VectorizerFixture, AThinPolylineWithAnArcKeepsTheArcNative) {
  Pline pline;
  pline.points = {{0, 0}, {1, 0}, {3, 0}};
  pline.bulges = {0.0, 1.0};
  const std::vector<uint8_t> found = codesOf([&](KvGiWorldDraw& draw) { draw.geometry().pline(pline); });
  EXPECT_NE(std::find(found.begin(), found.end(), kArc2d), found.end());
}

// Faces drawn while a polyline's outline is collected are not packed: their outer edges go out as one closed
// polyline, without line weight in 2D-optimized mode, and the traits keep their line weight.
TEST_F(VectorizerFixture, FacesDrawnWhileAnOutlineIsCollectedLeaveOnlyTheOutline) {
  const KvGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
  // Bit 0 of an attribute record's block byte: its line weight is not zero.
  auto lastRecordHasWeight = [&] { return (vectorizer->packager().attributeHandles().back().block & 1) != 0; };
  bool weightBefore = false;
  bool weightOfOutline = true;
  KvGiLineWeight after = KvGiLineWeight::kByDefault;
  const auto metafile = record(
      [&](KvGiWorldDraw& draw) {
        draw.subEntityTraits().setLineWeight(KvGiLineWeight::k035);
        draw.geometry().polyline(2, square);
        weightBefore = lastRecordHasWeight();
        vectorizer->contourCollector().beginPolyline();
        draw.geometry().shell(4, square, 8, faces);
        EXPECT_EQ(vectorizer->contourCollector().segmentCount(), 4u) << "the shared edge cancels";
        vectorizer->plineContourOut(true);
        vectorizer->contourCollector().endCollecting();
        weightOfOutline = lastRecordHasWeight();
        after = draw.subEntityTraits().lineWeight();
      },
      KvGiFillType::kFillAlways);
  const std::vector<uint8_t> codes = codesOf(*metafile);
  ASSERT_EQ(codes.size(), 2u) << "the line, then the outline";
  EXPECT_EQ(codes[1], kStripChunk3d);
  EXPECT_TRUE(weightBefore);
  EXPECT_FALSE(weightOfOutline);
  EXPECT_EQ(after, KvGiLineWeight::k035);
}

// A shell of furniture drawn over the drawing is packed even while an outline is collected.
TEST_F(VectorizerFixture, FacesThatAskToBeKeptAreNotCollected) {
  const KvGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
  size_t collected = 1;
  const auto codes = codesOf(
      [&](KvGiWorldDraw& draw) {
        draw.subEntityTraits().setDrawFlags(static_cast<uint32_t>(KvGiDrawFlag::kDrawOverlay));
        vectorizer->contourCollector().beginPolyline();
        draw.geometry().shell(4, square, 8, faces);
        collected = vectorizer->contourCollector().segmentCount();
        vectorizer->contourCollector().endCollecting();
      },
      KvGiFillType::kFillAlways);
  EXPECT_EQ(collected, 0u);
  EXPECT_FALSE(codes.empty());
}

}  // namespace
