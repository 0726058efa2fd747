// kvhost.exe as a user runs it: the modules command's listing, and bad input answered with one line that names it.
#include <gmock/gmock.h>

#include <algorithm>

#include "ChildProcess.h"
#include "lib/KvHostMain.h"

namespace {

using ::testing::HasSubstr;

constexpr const wchar_t* kHost = L"kvhost.exe";

TEST(HostCommandLine, ModulesListsEachLoadAndNothingLeftAfterEachUnload) {
  const ChildResult run = runChild(kHost, L"modules");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  const std::string cycle =
      "load kvgs.dll\n"
      "  class KvGsModuleEx : KvGsBaseModule\n"
      "  class KvixGraphicSystemServiceImpl : KvRxObject\n"
      "  class KvGsBaseTraditionalDevice : KvGsBaseDevice\n"
      "  registry KvixGraphicsSystemService : KvixGraphicSystemServiceImpl\n"
      "  graphics service held by the host\n"
      "unload kvgs.dll\n"
      "  nothing left\n";
  EXPECT_EQ(run.output, cycle + cycle);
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
  };
  for (const auto& c : cases) {
    const ChildResult run = runChild(kHost, c.arguments);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.named));
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

}  // namespace
