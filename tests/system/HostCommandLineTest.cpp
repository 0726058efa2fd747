// kvhost.exe as a user runs it: the modules command's listing, and bad input answered with one line that names it.
#include <gmock/gmock.h>

#include <algorithm>

#include "support/process/ChildProcess.h"
#include "lib/KvHostMain.h"

namespace {

using ::testing::HasSubstr;

constexpr const wchar_t* kHost = L"kvhost.exe";

// The classes grow as the module grows; the listing's shape does not: the traditional view first (the first row of
// the classic table), every class with its parent, the registry entry and the host's service after the classes, and
// nothing left after each unload.
TEST(HostCommandLine, ModulesListsEachLoadAndNothingLeftAfterEachUnload) {
  const ChildResult run = runChild(kHost, L"modules");
  ASSERT_TRUE(run.started) << run.output;
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  const std::string head =
      "load kvgs.dll\n"
      "  class KvGsBaseTraditionalView : KvGsBaseVectorizeViewMT\n";
  const std::string tail =
      "  registry KvixGraphicsSystemService : KvixGraphicSystemServiceImpl\n"
      "  graphics service held by the host\n"
      "unload kvgs.dll\n"
      "  nothing left\n";
  const size_t half = run.output.size() / 2;
  const std::string cycle = run.output.substr(0, half);
  EXPECT_EQ(run.output.substr(half), cycle) << "the second load lists what the first did";
  EXPECT_THAT(cycle, ::testing::StartsWith(head));
  EXPECT_THAT(cycle, ::testing::EndsWith(tail));
  EXPECT_THAT(cycle, HasSubstr("  class KvGsModuleEx : KvGsBaseModule\n"
                               "  class KvixGraphicSystemServiceImpl : KvRxObject\n"));
  EXPECT_THAT(cycle, HasSubstr("  class KvGsBaseTraditionalDevice : KvGsBaseDevice\n"));
  // The shader module's classes, after the classic module's.
  size_t previous = cycle.find("  class KvGsBaseTraditionalDevice");
  for (const char* line :
       {"  class KvGsBaseTrDevice : KvGsBaseDevice\n", "  class KvGsBaseTrView : KvGsBaseVectorizeView\n",
        "  class KvTrVecMaterialTextureData : KvGiMaterialTextureData\n", "  class KvixGsModel3d : KvixGsModel\n",
        "  class KvTrMfElementStorage : KvMfStorage\n"}) {
    const size_t at = cycle.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_GT(at, previous) << line;
    previous = at;
  }
}

TEST(HostCommandLine, BadInputExitsNonZeroWithOneLineNamingIt) {
  const struct {
    const wchar_t* arguments;
    const char* named;
  } cases[] = {
      {L"bogus", "bogus"},
      {L"modules --bogus", "--bogus"},
      {L"--verbose modules", "--verbose"},
      {L"modules extra", "extra"},
      {L"", "no command"},
      {L"scene /no/such/scene.json", "/no/such/scene.json"},
  };
  for (const auto& c : cases) {
    const ChildResult run = runChild(kHost, c.arguments);
    ASSERT_TRUE(run.started) << run.output;
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.named));
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

// A child that outlives its time limit is ended and reported, so that a run that hangs fails the test that started
// it instead of holding the whole leg; the next child runs as usual.
TEST(HostCommandLine, AChildPastItsTimeLimitIsEndedAndReported) {
  const ChildResult hung = runChild(kHost, L"modules", 1);
  ASSERT_TRUE(hung.started) << hung.output;
  EXPECT_TRUE(hung.timedOut);
  EXPECT_EQ(hung.exitCode, kChildTimedOutExitCode);
  EXPECT_THAT(hung.output, HasSubstr("was still running after 1 ms and was ended"));
  const ChildResult next = runChild(kHost, L"bogus");
  EXPECT_FALSE(next.timedOut);
  EXPECT_EQ(next.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << next.output;
}

}  // namespace
