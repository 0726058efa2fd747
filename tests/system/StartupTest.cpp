// A class of another module that bears one of kvgs's class names stops kvgs's start-up with "Class mismatch".
// The start-up runs in a child process, whose exit code and output the test reads.
#include <gmock/gmock.h>

#include "support/process/ChildProcess.h"
#include "kvbase/rx/KvRxRegistry.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const wchar_t* kStartupHost = L"kvgs_startup_host.exe";

TEST(Startup, AForeignClassOfAKvgsNameStopsTheStartWithClassMismatch) {
  const ChildResult clean = runChild(kStartupHost, L"");
  ASSERT_TRUE(clean.started) << clean.output;
  EXPECT_EQ(clean.exitCode, 0u) << clean.output;
  EXPECT_THAT(clean.output, HasSubstr("started and stopped"));

  for (const wchar_t* name : {L"KvGsModuleEx", L"KvixGraphicSystemServiceImpl"}) {
    const ChildResult stopped = runChild(kStartupHost, name);
    EXPECT_EQ(stopped.exitCode, static_cast<uint32_t>(kKvRxAbortExitCode)) << stopped.output;
    EXPECT_THAT(stopped.output, HasSubstr("Class mismatch"));
    EXPECT_THAT(stopped.output, Not(HasSubstr("started and stopped")));
  }
}

}  // namespace
