// kvhost render drawing the probe scene on each of its devices (the window device, the bitmap device and the
// self-draw kernel's window device): each entity in its colour where its geometry lies, the black background beside
// it and elsewhere, and the three pictures alike.
#include <gmock/gmock.h>

#include <map>
#include <string>

#include "support/process/RenderedPicture.h"

namespace {

// Each device draws the probe once per test program; the tests share the pictures. The probe's extents fill the
// 400 x 300 window, so that its world points address the pixels.
const RenderedPicture& probePicture(const std::wstring& device) {
  static std::map<std::wstring, RenderedPicture> pictures;
  auto found = pictures.find(device);
  if (found == pictures.end())
    found = pictures.emplace(device, RenderedPicture::render(L"probe --device " + device)).first;
  return found->second;
}

bool alike(Rgb p, Rgb colour) { return closeTo(p, colour, 39); }

class RenderedProbe : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    picture = &probePicture(GetParam());
    ASSERT_EQ(picture->error(), "");
  }
  // An entity's colour: some pixel within one of the world point has it. The background: every pixel there has it.
  bool shows(int x, int y, Rgb colour) const {
    const bool background = colour == Rgb{0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (alike(picture->atPoint(x + dx, y + dy), colour) != background)
          return !background;
    return background;
  }

  const RenderedPicture* picture = nullptr;
};

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

TEST_P(RenderedProbe, EachEntityInItsColourOnTheBlackBackground) {
  ASSERT_EQ(picture->width(), 400);
  ASSERT_EQ(picture->height(), 300);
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
int strayPixels(const RenderedPicture& picture, const RenderedPicture& other) {
  int stray = 0;
  for (int row = 0; row < picture.height(); ++row) {
    for (int column = 0; column < picture.width(); ++column) {
      const Rgb p = picture.pixel(column, row);
      if (p == Rgb{0, 0, 0})
        continue;
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          const int c = column + dx, r = row + dy;
          matched = c >= 0 && r >= 0 && c < other.width() && r < other.height() && other.pixel(c, r) == p;
        }
      stray += matched ? 0 : 1;
    }
  }
  return stray;
}

// The window devices draw with the software rasteriser, the same pixels; the bitmap device draws with GDI, whose
// lines and pens may put an edge pixel one step aside, and nothing further.
TEST(ProbeOnThreeDevices, TheirPicturesAgree) {
  const RenderedPicture& window = probePicture(L"window");
  const RenderedPicture& wireframe = probePicture(L"wireframe");
  const RenderedPicture& preview = probePicture(L"preview");
  ASSERT_EQ(window.error(), "");
  ASSERT_EQ(wireframe.error(), "");
  ASSERT_EQ(preview.error(), "");
  EXPECT_EQ(window.differingPixels(wireframe), 0u) << "the two window devices draw the same picture";
  EXPECT_EQ(strayPixels(window, preview), 0);
  EXPECT_EQ(strayPixels(preview, window), 0);
}

}  // namespace
