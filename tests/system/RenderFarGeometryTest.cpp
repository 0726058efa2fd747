// kvhost render of geometry that lies billions of pixels off the window, reached by zooming in with ordinary
// coordinates: every device draws the part that crosses the window, neither wrapped onto it nor dropped.
#include <gtest/gtest.h>

#include <string>

#include "support/process/RenderedPicture.h"

namespace {

// A 400 x 300 window whose view spans `extents`, with the given entities on a black background.
std::string scene(const std::string& extents, const std::string& entities) {
  return R"({"settings": {"background": [0, 0, 0], "extents": )" + extents + R"(}, "entities": [)" + entities + "]}";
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
  for (const char* leg : {"1e6", "1e7", "1e8", "1e9"}) {
    const std::string legs = leg;
    const RenderedPicture picture =
        render(scene(R"({"min": [-0.002, -0.0015], "max": [0.002, 0.0015]})",
                     R"({"kind": "solid", "color": 7, "points": [[0, 0], [)" + legs + R"(, 0], [0, )" + legs + "]]}"));
    ASSERT_EQ(picture.width(), 400);
    EXPECT_TRUE(lit(picture, 300, 75)) << "legs " << leg;
    EXPECT_FALSE(lit(picture, 100, 225)) << "legs " << leg;
    EXPECT_FALSE(lit(picture, 100, 75)) << "legs " << leg;
    EXPECT_FALSE(lit(picture, 300, 225)) << "legs " << leg;
  }
}

// A solid hatch from -10^9 to 10^9 seen through 400 units covers the whole window.
TEST_P(FarGeometry, AHatchFarLargerThanTheViewCoversIt) {
  const RenderedPicture picture = render(scene(R"({"min": [0, 0], "max": [400, 300]})",
                                               R"({"kind": "hatch", "color": 7, "fill": {"type": "solid"},
                       "loops": [[[-1e9, -1e9], [1e9, -1e9], [1e9, 1e9], [-1e9, 1e9]]]})"));
  ASSERT_EQ(picture.width(), 400);
  for (auto [column, row] : {std::pair{5, 5}, std::pair{200, 150}, std::pair{394, 294}})
    EXPECT_TRUE(lit(picture, column, row)) << column << "," << row;
}

using FarLines = FarGeometry;

// Lines through the centre of a view 0.004 units wide whose ends lie 10^6 units, 10^11 pixels, away, level and
// slanted, and lines under extents of 10^-300 (a view 10^-9 units wide, the least the host shows), their ends up to
// 10^17 pixels away: each runs across the window, through its centre.
TEST_P(FarLines, ALineWithFarEndsCrossesTheWindow) {
  struct Case {
    const char* extents;
    const char* line;
    bool level;
  };
  const Case cases[] = {
      {R"({"min": [-0.002, -0.0015], "max": [0.002, 0.0015]})", R"("from": [-1e6, 0], "to": [1e6, 0])", true},
      {R"({"min": [-0.002, -0.0015], "max": [0.002, 0.0015]})", R"("from": [-1e6, -1e6], "to": [1e6, 1e6])", false},
      {R"({"min": [-1e-300, -1e-300], "max": [1e-300, 1e-300]})", R"("from": [-1e3, -1e3], "to": [1e3, 1e3])", false},
      {R"({"min": [-1e-300, -1e-300], "max": [1e-300, 1e-300]})", R"("from": [-1e6, 0], "to": [1e6, 0])", true},
  };
  for (const Case& c : cases) {
    const RenderedPicture picture =
        render(scene(c.extents, R"({"kind": "line", "color": 7, )" + std::string(c.line) + "}"));
    ASSERT_EQ(picture.width(), 400);
    // A pixel is lit near the line in every stretch of ten columns (a slanted line at 45 degrees, through the
    // centre, covers the columns 50 to 349).
    const int first = c.level ? 0 : 50, last = c.level ? 400 : 350;
    int stretchesMissed = 0;
    for (int column = first; column < last; column += 10) {
      const int row = c.level ? 150 : 150 - (column - 200);
      bool found = false;
      for (int dx = 0; dx < 10 && !found; ++dx)
        for (int dy = -3; dy <= 3 && !found; ++dy) {
          const int x = column + dx, y = (c.level ? row : row - dx) + dy;
          found = x < 400 && y >= 0 && y < 300 && lit(picture, x, y);
        }
      stretchesMissed += !found;
    }
    EXPECT_EQ(stretchesMissed, 0) << c.extents << " " << c.line;
    EXPECT_FALSE(lit(picture, 0, 0)) << c.extents << " " << c.line;
  }
}

std::string deviceName(const ::testing::TestParamInfo<const wchar_t*>& info) {
  std::string name;
  for (const wchar_t* c = info.param; *c; ++c)
    name += char(*c);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Devices, FarGeometry, ::testing::Values(L"window", L"preview", L"wireframe", L"opengl"),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, FarLines, ::testing::Values(L"window", L"preview", L"wireframe", L"opengl"),
                         deviceName);

}  // namespace
