// The guard that puts process-wide state back also runs when a failed assertion returns from the test first, which
// is the case that restoring by hand at a test's end misses.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/ScopeExit.h"

namespace {

int g_hostSetting = 0;

void changeThenFailAnAssertion() {
  g_hostSetting = 7;
  const ScopeExit restore([] { g_hostSetting = 0; });
  ASSERT_TRUE(false) << "an assertion that fails before the end of the test";
  g_hostSetting = 0;  // what a test that restores by hand would do, never reached
}

TEST(ScopeExit, RestoresWhenAnAssertionEndsTheTestEarly) {
  EXPECT_FATAL_FAILURE(changeThenFailAnAssertion(), "an assertion that fails");
  EXPECT_EQ(g_hostSetting, 0);
}

}  // namespace
