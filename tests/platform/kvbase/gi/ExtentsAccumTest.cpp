// The extents accumulator passes primitives on unchanged and, while collecting, widens its box by what they cover:
// curves within the deviation, shells by their vertices, text by its box from the baseline to its height; infinite
// lines add nothing, and an inner collection keeps the outer one's box.
#include <gmock/gmock.h>

#include "GiTestSupport.h"
#include "kvbase/gi/vectorizer/KvGiExtentsAccum.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

namespace {

struct Accum : ::testing::Test {
  TestDrawContext context;
  KvGiRecordingGeometry sink{KvGiRecordingGeometry::Mode::kPrimitives};
  KvGiExtentsAccum accum;

  Accum() {
    accum.output().setDestinationGeometry(sink);
    accum.setDrawContext(&context);
    const double deviations[5] = {0.01, 0.01, 0.01, 0.01, 0.01};
    accum.setDeviation(deviations);
  }
  void line(double x0, double y0, double x1, double y1) {
    const KvGePoint3d points[2] = {{x0, y0, 0}, {x1, y1, 0}};
    accum.polylineProc(2, points);
  }
};

void expectBox(const KvGeExtents3d& box, KvGePoint3d min, KvGePoint3d max, double tolerance) {
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_NEAR(box.minPoint().x, min.x, tolerance);
  EXPECT_NEAR(box.minPoint().y, min.y, tolerance);
  EXPECT_NEAR(box.minPoint().z, min.z, tolerance);
  EXPECT_NEAR(box.maxPoint().x, max.x, tolerance);
  EXPECT_NEAR(box.maxPoint().y, max.y, tolerance);
  EXPECT_NEAR(box.maxPoint().z, max.z, tolerance);
}

TEST_F(Accum, PassesEveryPrimitiveOnAndCollectsOnlyWhileAsked) {
  line(-100, -100, 100, 100);
  const KvGiExtentsAccum::Saved outer = accum.beginCollecting();
  accum.circleProc(KvGePoint3d(10, 0, 0), 5.0, KvGeVector3d::kZAxis);
  accum.xlineProc(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0));
  accum.rayProc(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 1, 0));
  const KvGePoint3d corners[4] = {{0, 0, -2}, {4, 0, -2}, {4, 3, 7}, {0, 3, 7}};
  const int32_t faces[5] = {4, 0, 1, 2, 3};
  accum.shellProc(4, corners, 5, faces, nullptr, nullptr, nullptr);
  const KvGeExtents3d box = accum.endCollecting(outer);
  EXPECT_FALSE(accum.isCollecting());
  line(500, 500, 600, 600);

  expectBox(box, {0, -5, -2}, {15, 5, 7}, 0.01);
  // The output sees the primitives as they came (the recorder names no infinite lines), not their pieces.
  ASSERT_EQ(sink.records.size(), 6u);
  EXPECT_EQ(sink.records[1].name, "circle");
  EXPECT_EQ(sink.records[4].name, "shell");
  EXPECT_EQ(sink.records[5].name, "polyline");
}

TEST_F(Accum, InnerCollectionsKeepTheOuterBox) {
  const KvGiExtentsAccum::Saved outer = accum.beginCollecting();
  line(0, 0, 1, 1);
  const KvGiExtentsAccum::Saved inner = accum.beginCollecting();
  line(10, 10, 11, 12);
  expectBox(accum.endCollecting(inner), {10, 10, 0}, {11, 12, 0}, 0.0);
  EXPECT_TRUE(accum.isCollecting());
  expectBox(accum.endCollecting(outer), {0, 0, 0}, {11, 12, 0}, 0.0);

  const KvGiExtentsAccum::Saved empty = accum.beginCollecting();
  accum.xlineProc(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0));
  EXPECT_FALSE(accum.endCollecting(empty).isValidExtents()) << "an infinite line has no extents";
}

// A text two units high: its box runs from the baseline to the height along the advance, whatever its glyphs reach
// below the baseline.
TEST_F(Accum, TextCoversItsBoxFromTheBaselineToItsHeight) {
  KvGiTextStyle style;
  style.setFont(L"DejaVu Sans", false, false);
  const KvGiExtentsAccum::Saved outer = accum.beginCollecting();
  accum.textProc(KvGePoint3d(10, 20, 0), KvGeVector3d(2, 0, 0), KvGeVector3d(0, 2, 0), L"Hg", -1, false, style);
  const KvGeExtents3d box = accum.endCollecting(outer);
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_DOUBLE_EQ(box.minPoint().y, 20.0);
  EXPECT_DOUBLE_EQ(box.maxPoint().y, 22.0);
  EXPECT_DOUBLE_EQ(box.minPoint().x, 10.0);
  EXPECT_GT(box.maxPoint().x, 10.0 + 2 * 1.0) << "two characters advance more than one text height";
  EXPECT_LT(box.maxPoint().x, 10.0 + 2 * 2.0);
}

}  // namespace
