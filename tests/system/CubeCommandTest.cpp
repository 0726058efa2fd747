// kvhost cube on the command line: a click on the cube of a 1000 x 800 window prints the view it leaves as one
// JSON line; a hover writes the picture; bad input exits non-zero with one line.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "lib/KvHostMain.h"
#include "support/process/ChildProcess.h"

namespace {

using ::testing::HasSubstr;

TEST(CubeCommand, AClickOnTheFrontFacePrintsTheFrontView) {
  // From the south-east above, the front face lies left of the cube's centre (922, 105 at the size percent 100).
  const ChildResult run = runChild(L"kvhost.exe", L"cube parts --size 1000x800 --view iso --click 905,120");
  ASSERT_TRUE(run.started) << run.output;
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("\"hit\":262401,"));  // 0x0101 + (4 << 16)
  EXPECT_THAT(run.output, HasSubstr("\"direction\":[0,-1,0],\"up\":[0,0,1]"));
}

TEST(CubeCommand, AHoverWritesThePictureAndBadInputIsRefused) {
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "kvhost-cube-hover.png";
  std::filesystem::remove(png);
  const ChildResult hover =
      runChild(L"kvhost.exe", L"cube parts --size 1000x800 --hover 922,105 -o \"" + png.wstring() + L"\"");
  EXPECT_EQ(hover.exitCode, 0u) << hover.output;
  EXPECT_THAT(hover.output, HasSubstr("\"hit\":0,\"part\":16843009"));  // the top face under the cursor
  EXPECT_TRUE(std::filesystem::exists(png));
  std::filesystem::remove(png);
  for (const wchar_t* arguments : {L"cube parts", L"cube parts --click 400,10", L"cube parts --click 1;1"}) {
    const ChildResult run = runChild(L"kvhost.exe", arguments);
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

}  // namespace
