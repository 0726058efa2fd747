// `kvhost scene`: one JSON line of what the scene holds, or one line of error and the bad-input exit code.
#include <gmock/gmock.h>

#include <new>
#include <sstream>

#include <nlohmann/json.hpp>

#include "commands/KvHostCommandErrors.h"
#include "commands/SceneCommand.h"
#include "lib/KvHostMain.h"

using ::testing::StartsWith;

namespace {

TEST(SceneCommand, PrintsOneJsonLineOfWhatTheSceneHolds) {
  std::ostringstream out, err;
  ASSERT_EQ(runSceneCommand("lines", 250, L"scenes", out, err), 0);
  const std::string line = out.str();
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  const nlohmann::json summary = nlohmann::json::parse(line);
  EXPECT_EQ(summary["scene"], "lines");
  EXPECT_EQ(summary["total"], 250);
  EXPECT_TRUE(err.str().empty());
}

TEST(SceneCommand, ABadSceneIsOneLineOfErrorAndBadInput) {
  std::ostringstream out, err;
  EXPECT_EQ(runSceneCommand("no-such-scene", 1, L"scenes", out, err), kKvHostBadInput);
  EXPECT_THAT(err.str(), StartsWith("kvhost: no-such-scene: "));
  EXPECT_EQ(err.str().find('\n'), err.str().size() - 1);
  EXPECT_TRUE(out.str().empty());
}

// A failed allocation anywhere below a command ends it as a host failure with one line that says so.
TEST(SceneCommand, RunningOutOfMemoryIsOneLineAndAFailure) {
  std::ostringstream err;
  int code = 0;
  try {
    throw std::bad_alloc();
  } catch (...) {
    code = kvhostReportCurrentError(err);
  }
  EXPECT_EQ(code, kKvHostFailure);
  EXPECT_EQ(err.str(), std::string("kvhost: ") + kKvHostOutOfMemory + "\n");
}

}  // namespace
