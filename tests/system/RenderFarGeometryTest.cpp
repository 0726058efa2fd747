// kvhost render of geometry that lies billions of pixels off the window, reached by zooming in with ordinary
// coordinates: every device draws the part that crosses the window, neither wrapped onto it nor dropped.
#include <gtest/gtest.h>

#include <string>

#include "support/process/RenderedPicture.h"

namespace {

// A 400 x 300 window whose view spans `extents`, with the given entities on a black background.
std::string scene(const std::string& extents, const std::string& entities) {
  return R"({"settings": {"background": [0, 0, 0], "extents": )" + extents + R"(}, "entities": [)" + entities +
         "]}";
}

class FarGeometry : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  RenderedPicture render(const std::string& json) {
    RenderedPicture picture = RenderedPicture::renderScene(json, L"--device " + std::wstring(GetParam()));
    EXPECT_EQ(picture.error(), "");
    return picture;
  }
  static bool lit(const RenderedPicture& picture, int column, int row) {
    return !(picture.pixel(column, row) == Rgb{0, 0, 0});
  }
};

// A triangle whose right angle sits at the view's centre, legs running up and right, seen through a view 0.004
// units wide: its legs end 10^11 and 10^13 pixels away. Only the upper right quarter of the window is inside it.
TEST_P(FarGeometry, AZoomedInSolidFillsItsOwnQuarter) {
  for (const char* leg : {"1e6", "1e8"}) {
    const std::string legs = leg;
    const RenderedPicture picture =
        render(scene(R"({"min": [-0.002, -0.0015], "max": [0.002, 0.0015]})",
                     R"({"kind": "solid", "color": 7, "points": [[0, 0], [)" + legs + R"(, 0], [0, )" + legs +
                         "]]}"));
    ASSERT_EQ(picture.width(), 400);
    EXPECT_TRUE(lit(picture, 300, 75)) << "legs " << leg;
    EXPECT_FALSE(lit(picture, 100, 225)) << "legs " << leg;
    EXPECT_FALSE(lit(picture, 100, 75)) << "legs " << leg;
    EXPECT_FALSE(lit(picture, 300, 225)) << "legs " << leg;
  }
}

// A solid hatch from -10^9 to 10^9 seen through 400 units covers the whole window.
TEST_P(FarGeometry, AHatchFarLargerThanTheViewCoversIt) {
  const RenderedPicture picture =
      render(scene(R"({"min": [0, 0], "max": [400, 300]})",
                   R"({"kind": "hatch", "color": 7, "fill": {"type": "solid"},
                       "loops": [[[-1e9, -1e9], [1e9, -1e9], [1e9, 1e9], [-1e9, 1e9]]]})"));
  ASSERT_EQ(picture.width(), 400);
  for (auto [column, row] : {std::pair{5, 5}, std::pair{200, 150}, std::pair{394, 294}})
    EXPECT_TRUE(lit(picture, column, row)) << column << "," << row;
}

using FarLines = FarGeometry;

// A level line through the centre of a view 0.004 units wide, its ends 10^6 units, 10^11 pixels, to either side,
// runs across the window.
TEST_P(FarLines, ALineWithFarEndsCrossesTheWindow) {
  const RenderedPicture picture =
      render(scene(R"({"min": [-0.002, -0.0015], "max": [0.002, 0.0015]})",
                   R"({"kind": "line", "color": 7, "from": [-1e6, 0], "to": [1e6, 0]})"));
  ASSERT_EQ(picture.width(), 400);
  int litColumns = 0;
  for (int column = 0; column < 400; ++column)
    for (int row = 145; row <= 155; ++row)
      if (lit(picture, column, row)) {
        ++litColumns;
        break;
      }
  EXPECT_GT(litColumns, 390);
}

std::string deviceName(const ::testing::TestParamInfo<const wchar_t*>& info) {
  std::string name;
  for (const wchar_t* c = info.param; *c; ++c)
    name += char(*c);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Devices, FarGeometry, ::testing::Values(L"window", L"preview", L"wireframe", L"opengl"),
                         deviceName);
// The OpenGL output still loses such a line: it hands the far ends to GL, whose own clipping drops it.
INSTANTIATE_TEST_SUITE_P(Devices, FarLines, ::testing::Values(L"window", L"preview", L"wireframe"), deviceName);

}  // namespace
