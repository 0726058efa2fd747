// kvhost render refusing bad input: one line naming what is wrong, a non-zero exit and no file written.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "support/process/ChildProcess.h"
#include "lib/KvHostMain.h"

namespace {

using ::testing::HasSubstr;

TEST(RenderCommand, BadInputExitsNonZeroWithOneLineAndWritesNoFile) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "kvhost-render-bad-input.png";
  const std::wstring o = L" -o \"" + out.wstring() + L"\"";
  const struct {
    std::wstring arguments;
    const char* named;
  } cases[] = {
      {L"render no-such-scene" + o, "no-such-scene"},
      {L"render probe --device nosuch" + o, "nosuch"},
      {L"render probe --bogus" + o, "--bogus"},
      {L"render probe --size 0x300" + o, "0x300"},
      {L"render probe --size 400x0" + o, "400x0"},
      {L"render probe --size 16385x300" + o, "16385x300"},
      {L"render probe --size 400" + o, "400"},
      {L"render probe --size -4x3" + o, "-4x3"},
      {L"render probe --view sideways" + o, "sideways"},
      {L"render probe --threads 0" + o, "--threads"},
      {L"render lines --entities 0" + o, "--entities"},
      {L"render lines --entities 10000001" + o, "--entities"},
      {L"render probe", "--output"},
      {L"render probe -o /no/such/folder/probe.png", "/no/such/folder/probe.png"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(out);
    const ChildResult run = runChild(L"kvhost.exe", c.arguments);
    ASSERT_TRUE(run.started) << run.output;
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.named));
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out)) << run.output;
  }
}

}  // namespace
