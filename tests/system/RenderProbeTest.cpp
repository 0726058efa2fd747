// kvhost render drawing the probe scene on a real window: each entity in its colour where its geometry lies, and the
// black background beside it and elsewhere.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb/stb_image.h"

#include "ChildProcess.h"

namespace {

struct Rgb {
  int r, g, b;
};

// The probe's window is 400 x 300 pixels showing (0,0)-(400,300): a world point (x, y) is the pixel at column x,
// row 300 - y. The window device and the bitmap device must show the same picture.
class RenderedProbe : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "kvhost-render-probe.png";
    std::filesystem::remove(out);
    const ChildResult run = runChild(L"kvhost.exe",
                                     L"render probe --device " + std::wstring(GetParam()) + L" -o \"" + out.wstring() + L"\"");
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    int channels = 0;
    pixels.reset(stbi_load(out.string().c_str(), &width, &height, &channels, 3));
    ASSERT_TRUE(pixels) << "no PNG at " << out;
    std::filesystem::remove(out);
  }
  Rgb at(int x, int y) const {
    const unsigned char* p = pixels.get() + (size_t(300 - y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
  static bool alike(Rgb p, Rgb colour) {
    return std::abs(p.r - colour.r) < 40 && std::abs(p.g - colour.g) < 40 && std::abs(p.b - colour.b) < 40;
  }
  // An entity's colour: some pixel within one of the world point has it. The background: every pixel there has it.
  bool shows(int x, int y, Rgb colour) const {
    const bool background = colour.r == 0 && colour.g == 0 && colour.b == 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (alike(at(x + dx, y + dy), colour) != background)
          return !background;
    return background;
  }

  struct Free {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
  };
  std::unique_ptr<unsigned char, Free> pixels;
  int width = 0, height = 0;
};

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

TEST_P(RenderedProbe, EachEntityInItsColourOnTheBlackBackground) {
  ASSERT_EQ(width, 400);
  ASSERT_EQ(height, 300);
  const struct {
    const char* what;
    int x, y;
    Rgb colour;
  } samples[] = {
      {"the red line", 100, 250, kRed},
      {"above the line", 100, 260, kBlack},
      {"the circle's right", 340, 200, kGreen},
      {"the circle's top", 300, 240, kGreen},
      {"inside the circle", 300, 200, kBlack},
      {"outside the circle", 350, 200, kBlack},
      {"the solid's middle", 100, 100, kBlue},
      {"the solid's corner", 55, 55, kBlue},
      {"right of the solid", 165, 100, kBlack},
      {"the wide polyline", 290, 65, kYellow},
      {"the wide polyline's edge", 290, 63, kYellow},
      {"above the wide polyline", 290, 75, kBlack},
      {"the middle of the window", 200, 150, kBlack},
  };
  for (const auto& s : samples)
    EXPECT_TRUE(shows(s.x, s.y, s.colour)) << s.what << " at (" << s.x << "," << s.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderedProbe, ::testing::Values(L"window", L"preview"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::wstring(info.param) == L"window" ? "Window" : "Preview";
                         });

}  // namespace
