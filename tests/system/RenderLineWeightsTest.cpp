// kvhost render of lines with line weights on each device: with the drawing's line-weight display on, a line takes
// the width of its weight on the host's display scale (0.5: 0.50 mm five pixels, 0.70 mm seven, 0.13 mm one); with
// it off every line is one pixel wide.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "support/process/RenderedPicture.h"

namespace {

// The extents fill the 400 x 300 window, so that world points address the pixels. The wall takes its layer's weight,
// the rail its own; the hairline is on a layer of 0.13 mm.
std::string scene(bool lineweightDisplay) {
  return std::string(R"({
  "settings": {"background": [0, 0, 0], "extents": {"min": [0, 0], "max": [400, 300]}, "lineweightDisplay": )") +
         (lineweightDisplay ? "true" : "false") + R"(},
  "layers": [{"name": "Walls", "color": 7, "lineweight": 50}, {"name": "Dims", "color": 7, "lineweight": 13}],
  "entities": [
    {"kind": "line", "layer": "Walls", "from": [50, 220], "to": [350, 220]},
    {"kind": "line", "layer": "Walls", "from": [100, 20], "to": [100, 180]},
    {"kind": "line", "color": 7, "from": [50, 150], "to": [350, 150], "lineweight": 70},
    {"kind": "line", "layer": "Dims", "from": [50, 80], "to": [350, 80]}
  ]
})";
}

struct Case {
  const wchar_t* device;
  bool lineweightDisplay;
};

class RenderedLineWeights : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    picture = RenderedPicture::renderScene(scene(GetParam().lineweightDisplay),
                                           L"--device " + std::wstring(GetParam().device));
    ASSERT_EQ(picture.error(), "");
    ASSERT_EQ(picture.width(), 400);
    ASSERT_EQ(picture.height(), 300);
  }
  bool lit(int x, int y) const {
    const Rgb p = picture.atPoint(x, y);
    return p.r > 128 && p.g > 128 && p.b > 128;
  }
  // The lit pixels of column x between the heights y - 15 and y + 15: the width of a horizontal line there.
  int widthAcrossRow(int x, int y) const {
    int count = 0;
    for (int row = y - 15; row <= y + 15; ++row)
      count += lit(x, row) ? 1 : 0;
    return count;
  }
  // The lit pixels of row y between the columns x - 15 and x + 15: the width of a vertical line there.
  int widthAcrossColumn(int x, int y) const {
    int count = 0;
    for (int column = x - 15; column <= x + 15; ++column)
      count += lit(column, y) ? 1 : 0;
    return count;
  }

  RenderedPicture picture;
};

TEST_P(RenderedLineWeights, EachLineIsAsWideAsItsWeightWhileTheDrawingShowsLineWeights) {
  const bool shown = GetParam().lineweightDisplay;
  for (int x : {120, 200, 300}) {
    EXPECT_EQ(widthAcrossRow(x, 220), shown ? 5 : 1) << "the wall of 0.50 mm (its layer's) at x = " << x;
    EXPECT_EQ(widthAcrossRow(x, 150), shown ? 7 : 1) << "the rail of 0.70 mm at x = " << x;
    EXPECT_EQ(widthAcrossRow(x, 80), 1) << "the hairline of 0.13 mm at x = " << x;
  }
  for (int y : {40, 120})
    EXPECT_EQ(widthAcrossColumn(100, y), shown ? 5 : 1) << "the upright wall at y = " << y;
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderedLineWeights,
                         ::testing::Values(Case{L"window", true}, Case{L"preview", true}, Case{L"wireframe", true},
                                           Case{L"window", false}, Case{L"preview", false}, Case{L"wireframe", false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.device, info.param.device + std::wcslen(info.param.device)) +
                                  (info.param.lineweightDisplay ? "Shown" : "Hidden");
                         });

}  // namespace
