// kvhost pick on the command line: one JSON line per hit, nothing for an empty pick, and one line with a non-zero
// exit for bad input.
#include <gmock/gmock.h>

#include <algorithm>

#include "lib/KvHostMain.h"
#include "support/process/ChildProcess.h"

namespace {

using ::testing::HasSubstr;

TEST(PickCommand, PrintsOneLinePerHitAndNothingForAnEmptyPick) {
  // The probe scene's entities lie inside the sheet; a crossing over all of the window takes every one.
  const ChildResult all = runChild(L"kvhost.exe", L"pick probe --shape crossing 0,0 399,299");
  ASSERT_TRUE(all.started) << all.output;
  EXPECT_EQ(all.exitCode, 0u) << all.output;
  EXPECT_EQ(std::count(all.output.begin(), all.output.end(), '\n'), 4) << all.output;
  EXPECT_THAT(all.output, HasSubstr("{\"index\":0,\"class\":\"KvDb"));
  // The same corners given right to left make a window drag select as a crossing.
  const ChildResult dragged = runChild(L"kvhost.exe", L"pick probe --shape window 399,299 0,0");
  EXPECT_EQ(dragged.exitCode, 0u) << dragged.output;
  EXPECT_EQ(std::count(dragged.output.begin(), dragged.output.end(), '\n'), 4) << dragged.output;
  const ChildResult none = runChild(L"kvhost.exe", L"pick probe --shape window 1,1 3,3");
  EXPECT_EQ(none.exitCode, 0u) << none.output;
  EXPECT_EQ(none.output, "");
}

TEST(PickCommand, BadInputExitsNonZeroWithOneLine) {
  const struct {
    const wchar_t* arguments;
    const char* named;
  } cases[] = {
      {L"pick probe --shape point 1,1 2,2", "point"},
      {L"pick probe --shape window 1,1", "window"},
      {L"pick probe --shape window-polygon 1,1 5,5", "window-polygon"},
      {L"pick probe --shape point 400,10", "400,10"},
      {L"pick probe --shape point 10,-1", "10,-1"},
      {L"pick probe --shape lasso 1,1", "lasso"},
      {L"pick probe --shape point 1;1", "1;1"},
      {L"pick no-such-scene --shape point 1,1", "no-such-scene"},
  };
  for (const auto& c : cases) {
    const ChildResult run = runChild(L"kvhost.exe", c.arguments);
    ASSERT_TRUE(run.started) << run.output;
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.named));
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

}  // namespace
