// Regeneration on worker threads draws the picture that one thread draws: kvhost render of the plan on a real
// window with "EnableMultithread" and 4 regeneration threads gives exactly the pixels of a single-threaded run, on
// every classic device kvhost can draw with; the generated lines take their segment count from the command line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb/stb_image.h"

#include "ChildProcess.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
  size_t bytes() const { return size_t(width) * height * 3; }

  size_t drawn() const {
    size_t count = 0;
    for (size_t i = 0; i < bytes(); i += 3)
      count += pixels.get()[i] || pixels.get()[i + 1] || pixels.get()[i + 2];
    return count;
  }
};

Picture renderScene(const std::wstring& arguments) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "kvhost-threads.png";
  std::filesystem::remove(out);
  const ChildResult run = runChild(L"kvhost.exe", L"render " + arguments + L" -o \"" + out.wstring() + L"\"");
  Picture picture;
  EXPECT_TRUE(run.started) << run.output;
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  int channels = 0;
  picture.pixels.reset(stbi_load(out.string().c_str(), &picture.width, &picture.height, &channels, 3));
  std::filesystem::remove(out);
  EXPECT_TRUE(picture.pixels) << "no PNG at " << out << "; kvhost said: " << run.output;
  return picture;
}

Picture render(const std::wstring& device, int threads) {
  return renderScene(L"plan --device " + device + L" --threads " + std::to_wstring(threads));
}

class RegenThreads : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(RegenThreads, FourWorkersDrawThePixelsOfOne) {
  const Picture one = render(GetParam(), 1);
  const Picture four = render(GetParam(), 4);
  ASSERT_TRUE(one.pixels && four.pixels);
  ASSERT_EQ(one.width, four.width);
  ASSERT_EQ(one.height, four.height);
  EXPECT_GT(one.drawn(), one.bytes() / 3 / 20) << "the plan covers a good part of the window";
  size_t differing = 0;
  for (size_t i = 0; i < one.bytes(); ++i)
    differing += one.pixels.get()[i] != four.pixels.get()[i];
  EXPECT_EQ(differing, 0u);
}

// More segments of the generated lines cover more of the window, and four workers draw them as one does.
TEST(RegenThreadsOfLines, TheSegmentCountComesFromTheCommandLine) {
  const Picture few = renderScene(L"lines --entities 50");
  const Picture many = renderScene(L"lines --entities 20000");
  const Picture manyOnFour = renderScene(L"lines --entities 20000 --threads 4");
  ASSERT_TRUE(few.pixels && many.pixels && manyOnFour.pixels);
  EXPECT_GT(few.drawn(), 0u);
  EXPECT_GT(many.drawn(), 10 * few.drawn());
  ASSERT_EQ(many.bytes(), manyOnFour.bytes());
  EXPECT_EQ(std::memcmp(many.pixels.get(), manyOnFour.pixels.get(), many.bytes()), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, RegenThreads, ::testing::Values(L"window", L"preview"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::string(info.param[0] == L'w' ? "Window" : "Preview");
                         });

}  // namespace
