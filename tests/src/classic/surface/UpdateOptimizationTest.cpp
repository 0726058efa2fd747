// The optimisation level an update hands to the device, from the change record of the current model.
#include "surface/KvGsUpdateOptimization.h"

#include <gtest/gtest.h>

namespace {

// The full flag wins over everything, even light. Otherwise a count of 10 or more gives kFull and
// 1 to 9 give kFewEntities, so 9 and 10 mark the border. The light flag matters only at count 0:
// with count 1 it is ignored. No record at all is treated like a few entities.
TEST(UpdateOptimization, LevelFollowsTheChangeRecord) {
  using L = KvGsUpdateOptimization;
  struct Case {
    KvGsChangeRecord record;
    L level;
  } cases[] = {
      {{5, false, false}, L::kFewEntities}, {{1, true, false}, L::kFewEntities}, {{9, false, false}, L::kFewEntities},
      {{10, false, false}, L::kFull},       {{3, false, true}, L::kFull},        {{0, false, true}, L::kFull},
      {{0, true, false}, L::kLight},        {{0, true, true}, L::kFull},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kvUpdateOptimizationFor(&c.record), c.level)
        << "count " << c.record.count << " light " << c.record.light << " full " << c.record.full;
  EXPECT_EQ(kvUpdateOptimizationFor(nullptr), L::kFewEntities);
}

TEST(UpdateOptimization, ARecordIsEmptyOnlyWithoutCountAndFlags) {
  EXPECT_TRUE((KvGsChangeRecord{0, false, false}.isEmpty()));
  // A negative count is as empty as zero, so a test for exactly 0 would fail here.
  EXPECT_TRUE((KvGsChangeRecord{-2, false, false}.isEmpty()));
  EXPECT_FALSE((KvGsChangeRecord{1, false, false}.isEmpty()));
  EXPECT_FALSE((KvGsChangeRecord{0, true, false}.isEmpty()));
  EXPECT_FALSE((KvGsChangeRecord{0, false, true}.isEmpty()));
}

}  // namespace
