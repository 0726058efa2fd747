// kvhost render drawing the parts scene in the render modes through OpenGL: on the classic window device, which
// switches to its OpenGL output for the shaded modes, and on the OpenGL kernel's own window device. Shaded solids
// are filled and lit, hidden-line solids show only their visible edges, the optimized 2D mode their isolines.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "support/process/RenderedPicture.h"

namespace {

// The parts scene seen from above in a 400 x 300 window: the sphere (orange, 200, 120, 40) shows as a disk about
// (265, 150) of radius 40 pixels (rows from the top), the box's top (red) as the square (15..110, 103..197).
constexpr int kSphereX = 265, kSphereY = 150, kSphereRadius = 30;

class RenderedParts : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  // Fails the test with kvhost's output when it draws no picture: call it inside ASSERT_NO_FATAL_FAILURE, since
  // the pixels are not there to read afterwards.
  void render(int mode, const std::wstring& view = L"top") {
    picture = RenderedPicture::render(L"parts --device " + std::wstring(GetParam()) + L" --mode " +
                                      std::to_wstring(mode) + L" --view " + view);
    ASSERT_EQ(picture.error(), "");
    ASSERT_EQ(picture.width(), 400);
    ASSERT_EQ(picture.height(), 300);
  }
  Rgb at(int x, int row) const { return picture.pixel(x, row); }
  static bool orange(Rgb p) { return p.r > 120 && p.g > 50 && p.g < p.r && p.b < p.g; }
  static int brightness(Rgb p) { return p.r + p.g + p.b; }
  // The share of the sphere's inner disk that shows the sphere's colour.
  double sphereCover() const {
    int inside = 0, coloured = 0;
    for (int dy = -kSphereRadius; dy <= kSphereRadius; ++dy)
      for (int dx = -kSphereRadius; dx <= kSphereRadius; ++dx) {
        if (dx * dx + dy * dy > kSphereRadius * kSphereRadius)
          continue;
        ++inside;
        coloured += orange(at(kSphereX + dx, kSphereY + dy));
      }
    return double(coloured) / inside;
  }

  RenderedPicture picture;
};

TEST_P(RenderedParts, ShadedSolidsAreFilledAndLitTowardsTheLights) {
  ASSERT_NO_FATAL_FAILURE(render(4));
  EXPECT_GT(sphereCover(), 0.95);
  // The default lights come from the upper left: the sphere is brighter there than at its lower right.
  const int upperLeft = brightness(at(kSphereX - 20, kSphereY - 20));
  const int lowerRight = brightness(at(kSphereX + 20, kSphereY + 20));
  EXPECT_GT(upperLeft, lowerRight + 10);
  EXPECT_GT(brightness(at(kSphereX, kSphereY)), upperLeft + 30) << "brightest where it faces the viewer";
  const Rgb top = at(60, 150);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.g + top.b, 40) << "the box's top face in its own colour";
}

TEST_P(RenderedParts, SeenFromAboveAtAnAngleTheBoxFacesAreLitEachByItsOwnAngle) {
  ASSERT_NO_FATAL_FAILURE(render(4, L"iso"));
  // The box's top (red), left side (yellow) and right side (green), each darker than its full colour and lit
  // differently from the others.
  const Rgb top = at(110, 80), left = at(70, 120), right = at(130, 140);
  EXPECT_GT(top.r, 120);
  EXPECT_LT(top.r, 250);
  EXPECT_LT(top.g + top.b, 30);
  EXPECT_GT(left.r, 120);
  EXPECT_NEAR(left.r, left.g, 10);
  EXPECT_LT(left.b, 30);
  EXPECT_GT(right.g, 120);
  EXPECT_LT(right.g, 250);
  EXPECT_LT(right.r + right.b, 30);
  EXPECT_NE(left.r, right.g);
}

TEST_P(RenderedParts, HiddenLineAndTheTwoDimensionalModeLeaveTheSolidsOpen) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(render(mode));
    EXPECT_LT(sphereCover(), 0.5) << "isolines or visible edges only";
    const Rgb inside = at(60, 150);
    EXPECT_LT(inside.r, 100) << "the box's top is not filled";
  }
}

// A face 5000 units above the working plane, seen from above with the grid and the UCS icon on: the shaded view's
// depth range reaches down to the plane, so the grid around the face and the icon show as in the 2D mode.
TEST(RenderedDepthRange, TheWorkingPlaneStaysInsideTheRangeOfAFaceFarAboveIt) {
  constexpr const char* kScene = R"({
    "settings": { "extents": { "min": [0, 0], "max": [400, 300] } },
    "entities": [
      { "kind": "face", "color": 1, "points": [[100, 100, 5000], [300, 100, 5000], [300, 200, 5000], [100, 200, 5000]] }
    ] })";
  for (int mode : {0, 4}) {
    SCOPED_TRACE(mode);
    const RenderedPicture picture =
        RenderedPicture::renderScene(kScene, L"--decorations --mode " + std::to_wstring(mode));
    ASSERT_EQ(picture.error(), "");
    // Above the face, left of the navigation cube, only grid lines are drawn.
    int grid = 0;
    for (int row = 10; row < 90; ++row)
      for (int x = 20; x < 300; ++x) {
        const Rgb p = picture.pixel(x, row);
        grid += p.r > 20 && std::abs(p.r - p.g) < 10 && std::abs(p.g - p.b) < 10;
      }
    EXPECT_GT(grid, 1000);
    // The icon's green Y axis rises from the lower-left corner.
    int green = 0;
    for (int row = 230; row < 295; ++row)
      for (int x = 5; x < 20; ++x) {
        const Rgb p = picture.pixel(x, row);
        green += p.g > 120 && p.r < 100 && p.b < 100;
      }
    EXPECT_GT(green, 10);
    EXPECT_GT(picture.pixel(200, 150).r, 200) << "the face itself";
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderedParts, ::testing::Values(L"window", L"opengl"),
                         [](const auto& info) { return info.param[0] == L'w' ? "Window" : "OpenGL"; });

}  // namespace
