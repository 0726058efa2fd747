// Regeneration on worker threads draws the picture that one thread draws: kvhost render of the plan on a real
// window with "EnableMultithread" and 4 or 8 regeneration threads gives exactly the pixels of a single-threaded run, on
// every classic device kvhost can draw with; the generated lines take their segment count from the command line.
#include <gtest/gtest.h>

#include <string>

#include "support/process/RenderedPicture.h"

namespace {

RenderedPicture render(const std::wstring& device, int threads) {
  return RenderedPicture::render(L"plan --device " + device + L" --threads " + std::to_wstring(threads));
}

class RegenThreads : public ::testing::TestWithParam<const wchar_t*> {};

// The plan's circles, ellipses and TrueType text are recorded and replayed on every worker at once.
TEST_P(RegenThreads, FourAndEightWorkersDrawThePixelsOfOne) {
  const RenderedPicture one = render(GetParam(), 1);
  ASSERT_EQ(one.error(), "");
  EXPECT_GT(one.drawnPixels(), size_t(one.width()) * one.height() / 20) << "the plan covers a good part of the window";
  for (int threads : {4, 8}) {
    const RenderedPicture many = render(GetParam(), threads);
    ASSERT_EQ(many.error(), "") << threads;
    EXPECT_EQ(one.differingPixels(many), 0u) << threads << " threads";
  }
}

// More segments of the generated lines cover more of the window, and four workers draw them as one does.
TEST(RegenThreadsOfLines, TheSegmentCountComesFromTheCommandLine) {
  const RenderedPicture few = RenderedPicture::render(L"lines --entities 50");
  const RenderedPicture many = RenderedPicture::render(L"lines --entities 20000");
  const RenderedPicture manyOnFour = RenderedPicture::render(L"lines --entities 20000 --threads 4");
  ASSERT_EQ(few.error(), "");
  ASSERT_EQ(many.error(), "");
  ASSERT_EQ(manyOnFour.error(), "");
  EXPECT_GT(few.drawnPixels(), 0u);
  EXPECT_GT(many.drawnPixels(), 10 * few.drawnPixels());
  EXPECT_EQ(many.differingPixels(manyOnFour), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, RegenThreads, ::testing::Values(L"window", L"preview"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::string(info.param[0] == L'w' ? "Window" : "Preview");
                         });

}  // namespace
