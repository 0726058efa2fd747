// kvhost render drawing the materials scene through OpenGL in a shaded mode: a diffuse map laid on a face at full
// blend and at half blend, a translucent material and an opacity map drawn through stipples, and a spot light that
// lights only its cone on a finely meshed floor, and the silhouettes that the view's visual style asks for.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gi/CrowdedLoop.h"
#include "support/process/RenderedPicture.h"

namespace {

// The scene seen from above in a 400 x 300 window: one drawing unit is one pixel, rows from the top.
// The quadrants texture: red top left, green top right, blue bottom left, white bottom right.
constexpr int kFullX = 10, kHalfX = 140, kTextureRow = 20;
constexpr Rgb kTextureRed{230, 30, 30}, kTextureWhite{240, 240, 240};

class RenderedMaterials : public ::testing::Test {
 protected:
  void render(const std::wstring& options) {
    picture = RenderedPicture::render(L"materials --device opengl --view top " + options);
    ASSERT_EQ(picture.error(), "");
    ASSERT_EQ(picture.width(), 400);
    ASSERT_EQ(picture.height(), 300);
  }
  // The centre of a texture quadrant (0 top left, 1 top right, 2 bottom left, 3 bottom right) of the face at x.
  Rgb quadrant(int faceX, int which) const {
    return picture.pixel(faceX + 30 + 60 * (which % 2), kTextureRow + 30 + 60 * (which / 2));
  }
  static int brightness(Rgb p) { return p.r + p.g + p.b; }

  RenderedPicture picture;
};

TEST_F(RenderedMaterials, DiffuseMapsShowTheirTexelsModulatedAtFullBlendAndHalfOverTheFaceAtHalfBlend) {
  ASSERT_NO_FATAL_FAILURE(render(L"--mode 4"));
  // Full blend: the texture lit like a white face, so every quadrant keeps the texture's proportions.
  const Rgb red = quadrant(kFullX, 0), white = quadrant(kFullX, 3);
  EXPECT_GT(red.r, 100) << describe(red);
  EXPECT_NEAR(double(red.r) / white.r, double(kTextureRed.r) / kTextureWhite.r, 0.06);
  EXPECT_NEAR(double(red.g) / white.g, double(kTextureRed.g) / kTextureWhite.g, 0.06);
  const Rgb green = quadrant(kFullX, 1), blue = quadrant(kFullX, 2);
  EXPECT_GT(green.g, green.r + 80) << describe(green);
  EXPECT_GT(blue.b, blue.g + 80) << describe(blue);
  // Half blend: half the unlit texel over half the lit face colour, so two quadrants differ by half their texels.
  const Rgb halfRed = quadrant(kHalfX, 0), halfWhite = quadrant(kHalfX, 3);
  EXPECT_NEAR(halfRed.r - halfWhite.r, (kTextureRed.r - kTextureWhite.r) / 2, 8);
  EXPECT_NEAR(halfRed.g - halfWhite.g, (kTextureRed.g - kTextureWhite.g) / 2, 8);
  EXPECT_NEAR(halfRed.b - halfWhite.b, (kTextureRed.b - kTextureWhite.b) / 2, 8);
  EXPECT_NE(halfRed, red);
}

TEST_F(RenderedMaterials, TranslucencyAndOpacityMapsDrawThroughTheirStipples) {
  ASSERT_NO_FATAL_FAILURE(render(L"--mode 4"));
  // Opacity 0.5 over the red face: every other pixel shows the red face beneath, in a checkerboard.
  int red = 0, total = 0;
  for (int row = 100; row < 130; ++row)
    for (int x = 300; x < 360; ++x, ++total)
      red += picture.pixel(x, row).g < 40 && picture.pixel(x, row).r > 120;
  EXPECT_NEAR(double(red) / total, 0.5, 0.05);
  for (int x = 300; x < 360; ++x)
    EXPECT_LT(picture.pixel(x, 40).g, 40) << "above the translucent face the red face shows whole";
  // The opacity map's stripes, two texels wide in a texture of sixteen, cover every other column.
  for (int x = 40; x < 60; ++x) {
    EXPECT_NE(picture.pixel(x, 250), picture.pixel(x + 1, 250)) << x;
    EXPECT_EQ(picture.pixel(x, 250), picture.pixel(x + 2, 250)) << x;
  }
}

TEST_F(RenderedMaterials, ASpotLightLightsOnlyItsCone) {
  ASSERT_NO_FATAL_FAILURE(render(L"--mode 4"));
  // The spot stands 80 units above (295, 80) with a 40-degree cone: a disk of about 29 units on the floor.
  const int inside = brightness(picture.pixel(295, 220));
  for (const auto& [x, row] : {std::pair{230, 220}, {360, 220}, {295, 170}, {295, 270}})
    EXPECT_GT(inside, brightness(picture.pixel(x, row)) + 150) << x << "," << row;
  EXPECT_NEAR(brightness(picture.pixel(230, 220)), brightness(picture.pixel(360, 250)), 6)
      << "outside the cone only the distant light shines";
}

// A visual style that shows no materials draws a translucent material's face as an opaque face of its own colour.
TEST_F(RenderedMaterials, AStyleWithoutMaterialsShowsThePlainFaces) {
  for (const bool materials : {true, false}) {
    SCOPED_TRACE(materials);
    const std::string scene = std::string(R"({
      "settings": { "extents": { "min": [0, 0], "max": [400, 300] }, "visualStyle": "Plain" },
      "visualStyles": [ { "name": "Plain", "type": "realistic", "materials": )") +
                              (materials ? "true" : "false") + R"( } ],
      "materials": [ { "name": "Glass", "opacity": 0.5 } ],
      "entities": [
        { "kind": "face", "color": 1, "points": [[100, 100, 0], [300, 100, 0], [300, 200, 0], [100, 200, 0]] },
        { "kind": "face", "color": 3, "material": "Glass",
          "points": [[100, 100, 5], [300, 100, 5], [300, 200, 5], [100, 200, 5]] } ] })";
    picture = RenderedPicture::renderScene(scene, L"--device opengl --view top --mode 4");
    ASSERT_EQ(picture.error(), "");
    int red = 0;
    for (int x = 180; x < 220; ++x)
      red += picture.pixel(x, 150).r > picture.pixel(x, 150).g;
    EXPECT_EQ(red, materials ? 20 : 0);
  }
}

// Filled polygons of entities with a material (two-dimensional solids) are faces in the shaded modes: the material's
// colour and texture show on them, lit, while a solid without one keeps its own colour; the 2D mode draws them all in
// their entity colour.
TEST_F(RenderedMaterials, SolidsWithAMaterialShowItsColourAndTexture) {
  constexpr const char* kScene = R"({
    "settings": { "extents": { "min": [0, 0], "max": [400, 300] } },
    "materials": [ { "name": "Red", "diffuse": [255, 0, 0], "ambient": [255, 0, 0] },
                   { "name": "Quadrants", "diffuseMap": { "file": "quadrants.png", "blend": 1 } } ],
    "entities": [
      { "kind": "solid", "color": 7, "points": [[20, 150], [120, 150], [20, 250], [120, 250]] },
      { "kind": "solid", "color": 7, "material": "Red", "points": [[150, 150], [250, 150], [150, 250], [250, 250]] },
      { "kind": "solid", "color": 7, "material": "Quadrants",
        "points": [[280, 150], [380, 150], [280, 250], [380, 250]] } ] })";
  const std::filesystem::path texture = std::filesystem::path(L"scenes") / L"quadrants.png";
  picture = RenderedPicture::renderScene(kScene, L"--device opengl --view top --mode 4", {texture});
  ASSERT_EQ(picture.error(), "");
  EXPECT_EQ(picture.pixel(70, 100), (Rgb{255, 255, 255})) << "no material: the solid's own colour, unlit";
  const Rgb red = picture.pixel(200, 100);
  EXPECT_GT(red.r, 150) << describe(red);
  EXPECT_LT(red.g + red.b, 90) << describe(red);
  // The texture's quadrants: red top left, green top right, blue bottom left, white bottom right.
  const Rgb topLeft = picture.pixel(305, 75), topRight = picture.pixel(355, 75);
  const Rgb bottomLeft = picture.pixel(305, 125), bottomRight = picture.pixel(355, 125);
  EXPECT_GT(topLeft.r, topLeft.g + 80) << describe(topLeft);
  EXPECT_GT(topRight.g, topRight.r + 80) << describe(topRight);
  EXPECT_GT(bottomLeft.b, bottomLeft.g + 80) << describe(bottomLeft);
  EXPECT_GT(std::min({bottomRight.r, bottomRight.g, bottomRight.b}), 150) << describe(bottomRight);

  picture = RenderedPicture::renderScene(kScene, L"--device opengl --view top --mode 0", {texture});
  ASSERT_EQ(picture.error(), "");
  for (const int x : {70, 200, 305, 355})
    EXPECT_EQ(picture.pixel(x, 75), (Rgb{255, 255, 255})) << x;
}

// A hatch loop of 1,200 vertices that wanders round the centre crosses itself thousands of times and is filled as
// spans of rows instead of triangles; with a textured material each span's corners take the mapper's coordinates of
// their own points, so the texture still fits the loop's extents: its quadrants lie where they belong over the
// inside (by the odd rule, away from the loop and from the quadrants' borders), and nothing is drawn outside.
TEST_F(RenderedMaterials, ATexturedLoopThatCrossesItselfThousandsOfTimesShowsItsTexture) {
  const std::vector<LoopPoint> loop = wanderingLoop(1200, 200, 150, 40, 140, 2024);
  std::string points;
  double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
  for (const LoopPoint& p : loop) {
    points += (points.empty() ? "[" : ", [") + std::to_string(p.x) + ", " + std::to_string(p.y) + "]";
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  const std::string scene = R"({"settings": {"background": [0, 0, 0], "extents": {"min": [0, 0], "max": [400, 300]}},
    "materials": [{"name": "Quadrants", "diffuseMap": {"file": "quadrants.png", "blend": 1}}],
    "entities": [{"kind": "hatch", "color": 7, "material": "Quadrants", "fill": {"type": "solid"}, "loops": [[)" +
                            points + "]]}]}";
  const std::filesystem::path texture = std::filesystem::path(L"scenes") / L"quadrants.png";
  picture = RenderedPicture::renderScene(scene, L"--device opengl --view top --mode 4", {texture});
  ASSERT_EQ(picture.error(), "");
  const double middleX = (left + right) / 2, middleY = (bottom + top) / 2;
  int checked = 0, wrong = 0;
  for (int row = 0; row < picture.height(); ++row)
    for (int column = 0; column < picture.width(); ++column) {
      const double x = column + 0.5, y = picture.height() - row - 0.5;
      bool nearTheLoop = false;
      const bool inside = insideByTheOddRule({loop}, x, y, 1.5, nearTheLoop);
      if (nearTheLoop || std::abs(x - middleX) < 3 || std::abs(y - middleY) < 3)
        continue;
      const Rgb p = picture.pixel(column, row);
      bool expected = brightness(p) < 60;
      if (inside && x < middleX && y > middleY)
        expected = p.r > p.g + 80;
      else if (inside && y > middleY)
        expected = p.g > p.r + 80;
      else if (inside && x < middleX)
        expected = p.b > p.g + 80;
      else if (inside)
        expected = std::min({p.r, p.g, p.b}) > 150;
      ++checked;
      wrong += !expected;
    }
  EXPECT_GT(checked, 60000);
  EXPECT_LE(wrong, 20) << wrong << " of " << checked << " pixels away from the loop show the wrong texel";
}

// A style's mono face colour stands for the faces' own colours, lit; its edge colour for the edges' in a mode with
// edges.
TEST_F(RenderedMaterials, AStylesMonoFaceColourAndEdgeColourOverrideTheEntities) {
  const std::string scene = R"({
    "settings": { "extents": { "min": [0, 0], "max": [400, 300] }, "visualStyle": "Mono" },
    "visualStyles": [ { "name": "Mono", "type": "gouraudWithEdges", "faceColor": "mono", "monoColor": [0, 0, 255],
                        "edgeColor": 3 } ],
    "entities": [
      { "kind": "face", "color": 1, "points": [[100, 100, 0], [300, 100, 0], [300, 200, 0], [100, 200, 0]] } ] })";
  picture = RenderedPicture::renderScene(scene, L"--device opengl --view top --mode 6");
  ASSERT_EQ(picture.error(), "");
  const Rgb face = picture.pixel(200, 150);
  EXPECT_GT(face.b, 100) << describe(face);
  EXPECT_LT(face.r + face.g, 40) << describe(face);
  Rgb edge = picture.pixel(200, 98);
  for (int row = 99; row <= 102; ++row)
    if (picture.pixel(200, row).g > edge.g)
      edge = picture.pixel(200, row);
  EXPECT_GT(edge.g, 150) << describe(edge);
  EXPECT_LT(edge.r + edge.b, 60) << describe(edge);
}

// The scene's visual style draws silhouettes three pixels wide in the foreground colour around each shell.
TEST_F(RenderedMaterials, TheViewsVisualStyleDrawsSilhouettesAroundTheShells) {
  ASSERT_NO_FATAL_FAILURE(render(L"--mode 4"));
  for (int row : {40, 80, 120}) {
    const Rgb edge = picture.pixel(kFullX - 1, row);
    EXPECT_GT(std::min({edge.r, edge.g, edge.b}), 200) << describe(edge);
    EXPECT_EQ(picture.pixel(kFullX - 4, row), (Rgb{33, 40, 48})) << "the background beyond the outline";
  }
}

}  // namespace

namespace {

// A grey face seen from above in a shaded mode, lit by the default lights at the intensity that the viewport's
// lighting traits give: brightness / 120, or specular / 400 + brightness / 90 under a style with a specular highlight.
Rgb litFace(const std::string& lighting, const std::string& specular) {
  const std::string scene = R"({
    "settings": { "extents": { "min": [0, 0], "max": [400, 300] }, "visualStyle": "Lit")" +
                            (lighting.empty() ? "" : ", \"lighting\": " + lighting) + R"( },
    "visualStyles": [ { "name": "Lit", "type": "gouraud")" +
                            (specular.empty() ? "" : ", \"specular\": " + specular) + R"( } ],
    "entities": [ { "kind": "face", "color": [100, 100, 100],
                    "points": [[100, 100, 0], [300, 100, 0], [300, 200, 0], [100, 200, 0]] } ] })";
  const RenderedPicture picture = RenderedPicture::renderScene(scene, L"--device opengl --view top --mode 4");
  EXPECT_EQ(picture.error(), "");
  return picture.error().empty() ? picture.pixel(200, 150) : Rgb{};
}

TEST(RenderedViewportLighting, BrightnessAndTheStylesSpecularRuleSetTheDefaultLightsIntensity) {
  const Rgb full = litFace("", "");
  const Rgb half = litFace(R"({ "brightness": 60 })", "");
  const Rgb specular = litFace(R"({ "brightness": 45 })", "200");
  const Rgb same = litFace(R"({ "brightness": 120 })", "");
  // The default ambient light (colour 250) adds the same to each; the diffuse part halves at half intensity.
  const int ambient = full.r - 2 * (full.r - half.r);
  EXPECT_GT(full.r, half.r + 30) << describe(full) << " " << describe(half);
  EXPECT_GT(ambient, 5) << describe(full) << " " << describe(half);
  EXPECT_NEAR(specular.r, full.r, 3) << "200 / 400 + 45 / 90 is full intensity: " << describe(specular);
  EXPECT_NEAR(same.r, full.r, 3) << "brightness 120 is full intensity: " << describe(same);
  // The viewport's ambient light takes the place of the default one.
  const Rgb blue = litFace(R"({ "brightness": 120, "ambient": [0, 0, 255] })", "");
  EXPECT_GT(blue.b, blue.r + 40) << describe(blue);
  EXPECT_LT(blue.r, full.r) << describe(blue);
}

}  // namespace
