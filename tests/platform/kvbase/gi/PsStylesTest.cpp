// The plot-style fill patterns repeat from the origin they are given: a pattern moved by one pixel starts with the
// pixel that stood left of (or above) its first one.
#include <gmock/gmock.h>

#include "kvbase/gi/KvGiPsStyles.h"

namespace {

using ::testing::ElementsAre;

TEST(PsFillstyles, APatternRepeatsFromItsOrigin) {
  constexpr int32_t kCheckerboard = 65;
  const KvGiPsFillstyles& fills = *kvgiGetPsFillstylesManager();
  constexpr uint8_t X = KvGiPsFillstyles::kDrawn;
  EXPECT_THAT(fills.rasterizeFillstyle(kCheckerboard, 0, 0, 3, 2, 0), ElementsAre(X, 0, X, 0, X, 0));
  EXPECT_THAT(fills.rasterizeFillstyle(kCheckerboard, 1, 0, 3, 2, 0), ElementsAre(0, X, 0, X, 0, X));
  EXPECT_THAT(fills.rasterizeFillstyle(kCheckerboard, 0, 1, 3, 2, 0), ElementsAre(0, X, 0, X, 0, X));
  EXPECT_EQ(fills.rasterizeFillstyle(kCheckerboard, 8, 8, 3, 2, 0),
            fills.rasterizeFillstyle(kCheckerboard, 0, 0, 3, 2, 0));
}

}  // namespace
