// Temporary vectors drawn through the base library's vectorizer: one two-point polyline per segment, in the
// colour index given, or in the host's background colour for index 0.
#include <gtest/gtest.h>

#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "support/ScopeExit.h"
#include "support/gi/KvGiRecordingVectorizer.h"
#include "util/KvGsGrVector.h"

namespace {

// Draws two fixed segments through a vectorizer whose output is recorded, then checks the
// polylines and colours that arrive. The constructor starts the recording before a test draws, so
// geometry.records holds just what that test produced, in segment order. The colour index is set
// by the test that needs one.
struct GrVectorDraw : ::testing::Test {
  KvStaticRxObject<KvGiDefaultContext> context;
  KvStaticRxObject<KvGiBaseVectorizer> vectorizer;
  KvGiRecordingGeometry geometry;
  KvSmartPtr<KvGsGrVector> vectors = KvRxObjectImpl<KvGsGrVector>::createObject();

  GrVectorDraw() {
    kvtestStartRecording(vectorizer, &context, geometry, 0.01);
    vectors->segments().append({{0, 0, 0}, {10, 0, 0}});
    vectors->segments().append({{10, 0, 0}, {10, 5, 2}});
  }
};

TEST_F(GrVectorDraw, EachSegmentIsATwoPointPolylineInTheGivenColourIndex) {
  vectors->setColorIndex(3);
  vectorizer.draw(vectors.get());
  ASSERT_EQ(geometry.records.size(), 2u);
  for (const KvGiRecord& record : geometry.records) {
    EXPECT_EQ(record.kind, KvGiRecord::Kind::kPolyline);
    EXPECT_EQ(record.points.size(), 2u);
    EXPECT_EQ(record.color, KvCmEntityColor::fromIndex(3));
  }
  EXPECT_TRUE(geometry.records[1].points[1].isEqualTo({10, 5, 2}));
}

TEST_F(GrVectorDraw, ColourIndexZeroTakesTheHostsBackgroundColour) {
  CJnDisplayColors* colors = CJnSystem::instance()->displayColors();
  ASSERT_NE(colors, nullptr);
  {
    // The display colours belong to a shared instance, so the old value is captured here, before
    // the change, and put back when the block ends, even if drawing throws.
    const ScopeExit restore(
        [colors, previous = colors->backgroundColor(0)] { colors->setBackgroundColor(0, previous); });
    colors->setBackgroundColor(0, 0x00332211);
    vectorizer.draw(vectors.get());
  }
  ASSERT_EQ(geometry.records.size(), 2u);
  // Red sits in the lowest byte: 0x00332211 splits into red 0x11, green 0x22 and blue 0x33.
  EXPECT_EQ(geometry.records[0].color, KvCmEntityColor(0x11, 0x22, 0x33));
}

TEST_F(GrVectorDraw, WithoutAWorldDrawNothingIsDrawn) { EXPECT_FALSE(vectors->worldDraw(nullptr)); }

}  // namespace
