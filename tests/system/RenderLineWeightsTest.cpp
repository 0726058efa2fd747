// kvhost render of lines with line weights on each device: with the drawing's line-weight display on, a line takes
// the width of its weight on the host's display scale (0.5: 0.50 mm five pixels, 0.70 mm seven, 0.13 mm one); with
// it off every line is one pixel wide.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "stb/stb_image.h"

#include "ChildProcess.h"

namespace {

// 400 x 300 pixels show (0,0)-(400,300): the world point (x, y) is the pixel at column x, row 300 - y. The wall
// takes its layer's weight, the rail its own; the hairline is on a layer of 0.13 mm.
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
    const std::string device = narrow(GetParam().device);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kvhost-lineweights-" + device + (GetParam().lineweightDisplay ? "-on" : "-off"));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "lineweights.json";
    std::ofstream(file) << scene(GetParam().lineweightDisplay);
    const std::filesystem::path out = folder / "lineweights.png";
    std::filesystem::remove(out);
    const ChildResult run = runChild(L"kvhost.exe", L"render \"" + file.wstring() + L"\" --device " +
                                                        std::wstring(GetParam().device) + L" -o \"" + out.wstring() +
                                                        L"\"");
    ASSERT_TRUE(run.started) << run.output;
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    int channels = 0;
    pixels.reset(stbi_load(out.string().c_str(), &width, &height, &channels, 3));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(pixels) << "no PNG at " << out << "; kvhost said: " << run.output;
    ASSERT_EQ(width, 400);
    ASSERT_EQ(height, 300);
  }
  static std::string narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }
  bool lit(int x, int y) const {
    const unsigned char* p = pixels.get() + (size_t(300 - y) * width + x) * 3;
    return p[0] > 128 && p[1] > 128 && p[2] > 128;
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

  struct Free {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
  };
  std::unique_ptr<unsigned char, Free> pixels;
  int width = 0, height = 0;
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
                                           Case{L"window", false}, Case{L"preview", false},
                                           Case{L"wireframe", false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.device, info.param.device + std::wcslen(info.param.device)) +
                                  (info.param.lineweightDisplay ? "Shown" : "Hidden");
                         });

}  // namespace
