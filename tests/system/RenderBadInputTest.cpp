// kvhost render refusing bad input: one line naming what is wrong, a non-zero exit and no file written.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/process/ChildProcess.h"
#include "lib/KvHostMain.h"

namespace {

using ::testing::HasSubstr;

// Each row runs kvhost in its own child process, and the same four checks apply to all rows: exit
// code, offending text, line count and no picture left behind.
TEST(RenderCommand, BadInputExitsNonZeroWithOneLineAndWritesNoFile) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "kvhost-render-bad-input.png";
  // The leading space separates this from the arguments it is appended to, and the quotes keep a
  // temporary folder with spaces in its path one argument.
  const std::wstring o = L" -o \"" + out.wstring() + L"\"";
  const struct {
    std::wstring arguments;
    // Text the output must contain: the rejected value itself, or the option at fault, as
    // "--threads" for "--threads 0".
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
      {L"render plan --layout Nope" + o, "Nope"},
      {L"render plan --layout Sheet --device preview" + o, "--device window"},
      {L"render probe", "--output"},
      {L"render probe -o /no/such/folder/probe.png", "/no/such/folder/probe.png"},
  };
  for (const auto& c : cases) {
    // The rows share one output path, so a picture left by an earlier row or run would otherwise
    // fail the existence check below.
    std::filesystem::remove(out);
    const ChildResult run = runChild(L"kvhost.exe", c.arguments);
    ASSERT_TRUE(run.started) << run.output;
    EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.named));
    // Counting newlines demands one terminated line: a message without its newline gives 0, a
    // second line gives 2.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out)) << run.output;
  }
}

// A device that takes no byte: fclose alone would answer success; the flush says what happened.
TEST(RenderCommand, AFailedWriteIsReportedAsBadOutput) {
  const ChildResult run = runChild(L"kvhost.exe", L"render probe -o /dev/full");
  ASSERT_TRUE(run.started) << run.output;
  // The exit code is the same as for refused arguments, so only the text below shows that the
  // write failed.
  EXPECT_EQ(run.exitCode, static_cast<uint32_t>(kKvHostBadInput)) << run.output;
  EXPECT_THAT(run.output, HasSubstr("cannot write /dev/full"));
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

// File names come from the wide command line: a scene and a picture named outside the ANSI code page are read and
// written, and the scene is named by its own spelling.
TEST(RenderCommand, PathsOutsideTheCodePageAreReadAndWritten) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"kvhost-\u00fcnicode";
  std::filesystem::create_directories(folder);
  // U+4E00 has no place in a Western code page such as 1252, so a narrowing conversion would lose
  // it even where the umlauts survive.
  const std::filesystem::path scene = folder / L"pl\u00e4n-\u4e00.json";
  const std::filesystem::path picture = folder / L"bild-\u00fc.png";
  // A run that stopped at an assertion leaves the folder behind, and its old picture would satisfy
  // the size check.
  std::filesystem::remove(picture);
  {
    // The inner block closes the stream, so the whole scene is on disk before the child opens it.
    std::ofstream file(scene, std::ios::binary);
    file << R"({"settings": {"extents": {"min": [0, 0], "max": [40, 30]}},
               "entities": [{"kind": "line", "from": [0, 0], "to": [40, 30]}]})";
  }
  const ChildResult read = runChild(L"kvhost.exe", L"scene \"" + scene.wstring() + L"\"");
  ASSERT_TRUE(read.started) << read.output;
  EXPECT_EQ(read.exitCode, 0u) << read.output;
  // The output is UTF-8: U+00E4 becomes c3 a4 and U+4E00 becomes e4 b8 80. The name appears
  // without folder or extension.
  EXPECT_THAT(read.output, HasSubstr("\"scene\":\"pl\xc3\xa4n-\xe4\xb8\x80\""));
  const ChildResult drawn =
      runChild(L"kvhost.exe", L"render \"" + scene.wstring() + L"\" --size 40x30 -o \"" + picture.wstring() + L"\"");
  EXPECT_EQ(drawn.exitCode, 0u) << drawn.output;
  // file_size throws when the file is missing, so this fails for an absent picture as well as an
  // empty one.
  EXPECT_GT(std::filesystem::file_size(picture), 0u);
  std::filesystem::remove_all(folder);
}

}  // namespace
