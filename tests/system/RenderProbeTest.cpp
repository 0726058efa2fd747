// kvhost render drawing the probe scene on each of its devices (the window device, the bitmap device and the
// self-draw kernel's window device): each entity in its colour where its geometry lies, the black background beside
// it and elsewhere, and the three pictures alike.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb/stb_image.h"

#include "ChildProcess.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// What kvhost render wrote for the probe scene on one device: 400 x 300 pixels showing (0,0)-(400,300), so that a
// world point (x, y) is the pixel at column x, row 300 - y.
struct ProbePicture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  std::string error;

  Rgb at(int x, int y) const { return pixels[size_t(300 - y) * width + x]; }
  Rgb atPixel(int column, int row) const { return pixels[size_t(row) * width + column]; }
};

// Each device draws the probe once per test program; the tests share the pictures.
const ProbePicture& probePicture(const std::wstring& device) {
  static std::map<std::wstring, ProbePicture> pictures;
  auto found = pictures.find(device);
  if (found != pictures.end())
    return found->second;
  ProbePicture& picture = pictures[device];
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("kvhost-render-probe-" + std::string(device.begin(), device.end()) + ".png");
  std::filesystem::remove(out);
  const ChildResult run = runChild(L"kvhost.exe", L"render probe --device " + device + L" -o \"" + out.wstring() + L"\"");
  if (!run.started || run.exitCode != 0) {
    picture.error = "kvhost render failed with exit code " + std::to_string(run.exitCode) + ": " + run.output;
    return picture;
  }
  int channels = 0;
  unsigned char* rgb = stbi_load(out.string().c_str(), &picture.width, &picture.height, &channels, 3);
  std::filesystem::remove(out);
  if (!rgb) {
    picture.error = "no PNG at " + out.string() + "; kvhost said: " + run.output;
    return picture;
  }
  for (size_t i = 0, n = size_t(picture.width) * picture.height; i < n; ++i)
    picture.pixels.push_back({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
  stbi_image_free(rgb);
  return picture;
}

bool alike(Rgb p, Rgb colour) {
  return std::abs(p.r - colour.r) < 40 && std::abs(p.g - colour.g) < 40 && std::abs(p.b - colour.b) < 40;
}

class RenderedProbe : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    picture = &probePicture(GetParam());
    ASSERT_EQ(picture->error, "");
  }
  // An entity's colour: some pixel within one of the world point has it. The background: every pixel there has it.
  bool shows(int x, int y, Rgb colour) const {
    const bool background = colour == Rgb{0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (alike(picture->at(x + dx, y + dy), colour) != background)
          return !background;
    return background;
  }

  const ProbePicture* picture = nullptr;
};

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

TEST_P(RenderedProbe, EachEntityInItsColourOnTheBlackBackground) {
  ASSERT_EQ(picture->width, 400);
  ASSERT_EQ(picture->height, 300);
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

INSTANTIATE_TEST_SUITE_P(Devices, RenderedProbe, ::testing::Values(L"window", L"preview", L"wireframe"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           const std::wstring name = info.param;
                           return std::string(name.begin(), name.end());
                         });

// Pixels of `picture` that are not background and have no pixel of the same colour within one pixel in `other`.
int strayPixels(const ProbePicture& picture, const ProbePicture& other) {
  int stray = 0;
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      const Rgb p = picture.atPixel(column, row);
      if (p == Rgb{0, 0, 0})
        continue;
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int c = column + dx, r = row + dy;
          matched = c >= 0 && r >= 0 && c < other.width && r < other.height && other.atPixel(c, r) == p;
        }
      stray += matched ? 0 : 1;
    }
  }
  return stray;
}

// The window devices draw with the software rasteriser, the same pixels; the bitmap device draws with GDI, whose
// lines and pens may put an edge pixel one step aside, and nothing further.
TEST(ProbeOnThreeDevices, TheirPicturesAgree) {
  const ProbePicture& window = probePicture(L"window");
  const ProbePicture& wireframe = probePicture(L"wireframe");
  const ProbePicture& preview = probePicture(L"preview");
  ASSERT_EQ(window.error, "");
  ASSERT_EQ(wireframe.error, "");
  ASSERT_EQ(preview.error, "");
  EXPECT_TRUE(window.pixels == wireframe.pixels) << "the two window devices draw the same picture";
  EXPECT_EQ(strayPixels(window, preview), 0);
  EXPECT_EQ(strayPixels(preview, window), 0);
}

}  // namespace
