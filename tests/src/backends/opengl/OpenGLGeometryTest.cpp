// The fixed-function OpenGL geometry drawing through real GL (Wine's OpenGL into a DIB section): shells and meshes
// lit by the default and user lights against a Lambert term computed here, face colours lit and unlit, hidden-line
// faces, lines, wide lines and points in their colours and widths, the viewport clipped to the device, the
// extension checks, the draw operations and the staging buffers.
//
// Sections: the OpenGLGeometry fixture (a GL context on a DIB section) and the Lambert term computed here; shaded,
// flat and Gouraud faces and meshes; hidden-line and wireframe modes; lines, points, wide and highlighted lines;
// translucent and background fills; the viewport, depth range and far coordinates; user lights; raster images;
// extensions and draw operations; staging leases (OpenGLStaging); face normals (OpenGLFaceNormal).
#include "output/opengl/KvGiOpenGLGeometry.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "output/opengl/KvGsDeviceContext.h"
#include "views/KvGsTraditionalViewOps.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "gdi/DibCanvas.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr COLORREF kBackground = RGB(20, 30, 40);
constexpr int kTolerance = 2;

class TestDevice : public KvGsBaseVectorizeDevice, public KvGiOutputDeviceQueries {
 public:
  bool isDrawDragging() const override { return false; }
  bool isRtdisplay() const override { return false; }
  bool isUpdateDraw() const override { return true; }
};

class TestView : public KvGsViewImpl, public KvGsTraditionalViewOps {
 public:
  void update() override {}
  void select(const KvGsDCPoint*, int, KvGsSelectionReactor*, SelectionMode) override {}
  // The scene's world extents, as a classic view answers them; none unless a test sets them.
  bool sceneWorldExtents(KvGeExtents3d& extents) const override {
    extents = scene;
    return scene.isValidExtents();
  }
  KvGsBaseVectorizeView* vectorizeView() override { return nullptr; }
  bool isPaperSpaceView() const override { return false; }
  bool adoptCompatibleViewState(KvGsTraditionalViewOps&) override { return false; }
  void cacheViewportParams() override {}
  bool hasCachedViewState() const override { return false; }
  void invalidateCachedViewportGeometry() override {}
  bool isOutputInEyeCoordinates() const override { return eyeInput; }
  KvGeExtents3d scene;
  bool eyeInput = false;
};

// The traits of the drawable being drawn; every change reaches the geometry, as the classic view hands them on.
class TestContext : public KvGiConveyorContext {
 public:
  KvGiLayerTraitsTaker traits;
  KvGiBaseGeometry* geometry = nullptr;
  KvGiContext* giContext() const override { return nullptr; }
  KvGiSubEntityTraits& subEntityTraits() const override { return const_cast<KvGiLayerTraitsTaker&>(traits); }
  const KvGiSubEntityTraitsData& effectiveTraits() const override { return traits.data(); }
  const KvGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
  bool regenAbort() const override { return false; }
  void onTraitsModified() override {
    if (geometry)
      geometry->setTraits(traits.data());
  }
};

int channelDistance(COLORREF a, COLORREF b) {
  return std::max({std::abs(int(GetRValue(a)) - GetRValue(b)), std::abs(int(GetGValue(a)) - GetGValue(b)),
                   std::abs(int(GetBValue(a)) - GetBValue(b))});
}

// The default lights: two directional lights in eye space, (-2, 1, 4) at 0.6 and (2, -1, 4) at 0.5 of full
// intensity; materials follow the colour, the ambient light is black here and there is no specular term. The
// faces drawn here face the eye, so their normals count as given.
double defaultLambert(const KvGeVector3d& normal) {
  const KvGeVector3d first = KvGeVector3d(-2, 1, 4).normal(), second = KvGeVector3d(2, -1, 4).normal();
  const KvGeVector3d n = normal.normal();
  return 0.6 * std::max(0.0, n.dotProduct(first)) + 0.5 * std::max(0.0, n.dotProduct(second));
}

COLORREF lit(COLORREF color, double factor) {
  auto channel = [&](int c) { return BYTE(std::min(255.0, std::round(c * factor))); };
  return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

class OpenGLGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.begin(canvas.dc()));
    palette.fill(RGB(255, 255, 255));
    palette[0] = kBackground;
    palette[1] = RGB(255, 0, 0);
    palette[3] = RGB(0, 255, 0);
    palette[5] = RGB(0, 0, 255);
    palette[250] = RGB(0, 0, 0);  // the ambient light's index: black, so that only the lights count
    device->setLogicalPalette(palette.data(), int(palette.size()));
    device->setBackgroundColor(kBackground);
    device->onSize(KvGsDCRect(0, kWidth, kHeight, 0));
    device->add(view.get());
    view->setViewport(KvGsDCRect(0, kWidth, kHeight, 0));
    // World x 0..64, y 0..48 fill the canvas: pixel (x, row) shows world (x + 0.5, 47.5 - row).
    view->setView({32, 24, 100}, {32, 24, 0}, KvGeVector3d(0, 1, 0), kWidth, kHeight);
    geometry.setPalette(palette.data(), uint16_t(palette.size()));
    geometry.setDeviceRect(KvGsDCRect(0, kWidth, kHeight, 0));
    context.geometry = &geometry;
    geometry.setDrawContext(&context);
  }
  void TearDown() override { gl.end(); }

  void begin(KvGsView::RenderMode mode, bool fill = true) {
    view->setMode(mode);
    context.traits.setFillType(fill ? KvGiFillType::kFillAlways : KvGiFillType::kFillNever);
    geometry.setupForView(device.get(), nullptr);
    geometry.beginViewport(view.get(), true, false);
    geometry.setTraits(context.traits.data());
  }
  void end() {
    geometry.endViewport();
    geometry.endView();
    glFinish();
    GdiFlush();
  }
  void setColor(COLORREF color) {
    context.traits.setTrueColor(KvCmEntityColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    context.onTraitsModified();
  }
  // The pixel showing world point (x, y).
  COLORREF at(double x, double y) const { return canvas.at(int(std::floor(x)), int(std::floor(kHeight - y))); }

  // A square of side 16 about (cx, cy), tilted by the angle about the X axis, counter-clockwise seen from above.
  static std::array<KvGePoint3d, 4> tiltedSquare(double cx, double cy, double degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(t) * 8.0, s = std::sin(t) * 8.0;
    return {{{cx - 8, cy - c, -s}, {cx + 8, cy - c, -s}, {cx + 8, cy + c, s}, {cx - 8, cy + c, s}}};
  }

  DibCanvas canvas{kWidth, kHeight, false, RGB(1, 2, 3)};
  KvGsOpenGLBitmapContext gl;
  std::array<uint32_t, 256> palette{};
  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  KvSmartPtr<TestView> view = KvRxObjectImpl<TestView>::createObject();
  TestContext context;
  KvGiOpenGLGeometry geometry;
};

TEST_F(OpenGLGeometry, ShadedFacesFollowTheLambertTermOfTheDefaultLights) {
  const COLORREF color = RGB(200, 120, 60);
  for (double degrees : {0.0, 35.0, 65.0}) {
    for (auto mode : {KvGsView::kFlatShaded, KvGsView::kGouraudShaded}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, render mode " << int(mode));
      begin(mode);
      setColor(color);
      const auto square = tiltedSquare(32, 24, degrees);
      const int32_t faces[] = {4, 0, 1, 2, 3};
      geometry.shellProc(4, square.data(), 5, faces, nullptr, nullptr, nullptr);
      end();
      const double t = degrees * std::numbers::pi / 180.0;
      const COLORREF expected = lit(color, defaultLambert({0.0, -std::sin(t), std::cos(t)}));
      EXPECT_LE(channelDistance(at(32, 24), expected), kTolerance) << std::hex << at(32, 24) << " against " << expected;
      EXPECT_EQ(at(2, 2), kBackground) << "the viewport is cleared to the background";
    }
  }
}

TEST_F(OpenGLGeometry, FaceColoursShowUnlitInFlatModesAndLitWhenShaded) {
  const KvGePoint3d vertices[] = {{4, 8, 0}, {28, 8, 0}, {52, 8, 0}, {4, 40, 0}, {28, 40, 0}, {52, 40, 0}};
  const int32_t faces[] = {4, 0, 1, 4, 3, 4, 1, 2, 5, 4};
  const uint16_t colors[] = {1, 3};
  KvGiFaceData data;
  data.setColors(colors);
  const double factor = defaultLambert({0, 0, 1});

  begin(KvGsView::k2DOptimized);
  geometry.shellProc(6, vertices, 10, faces, nullptr, &data, nullptr);
  end();
  EXPECT_EQ(at(16, 24), palette[1]);
  EXPECT_EQ(at(40, 24), palette[3]);

  begin(KvGsView::kGouraudShaded);
  geometry.shellProc(6, vertices, 10, faces, nullptr, &data, nullptr);
  end();
  EXPECT_LE(channelDistance(at(16, 24), lit(palette[1], factor)), kTolerance);
  EXPECT_LE(channelDistance(at(40, 24), lit(palette[3], factor)), kTolerance);
}

TEST_F(OpenGLGeometry, VertexNormalsShadeGouraudAndFollowTheirOrientation) {
  // One triangle fan whose vertex normals all lean the same way: Gouraud shading takes them, flat shading the face.
  const KvGePoint3d vertices[] = {{8, 8, 0}, {56, 8, 0}, {56, 40, 0}, {8, 40, 0}};
  const KvGeVector3d lean = KvGeVector3d(0.0, 1.0, 1.0).normal();
  const KvGeVector3d normals[] = {lean, lean, lean, lean};
  const int32_t faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
  const COLORREF color = RGB(250, 250, 250);
  struct Case {
    KvGsView::RenderMode mode;
    KvGiOrientation orientation;
    KvGeVector3d expectedNormal;
  } cases[] = {
      {KvGsView::kGouraudShaded, KvGiOrientation::kCounterClockwise, lean},
      {KvGsView::kGouraudShaded, KvGiOrientation::kClockwise, -lean},
      {KvGsView::kGouraudShaded, KvGiOrientation::kNoOrientation, lean},
      {KvGsView::kFlatShaded, KvGiOrientation::kCounterClockwise, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", orientation " << int(c.orientation));
    KvGiVertexData data;
    data.setNormals(normals);
    data.setOrientationFlag(c.orientation);
    begin(c.mode);
    setColor(color);
    geometry.shellProc(4, vertices, 8, faces, nullptr, nullptr, &data);
    end();
    EXPECT_LE(channelDistance(at(32, 24), lit(color, defaultLambert(c.expectedNormal))), kTolerance);
  }
}

TEST_F(OpenGLGeometry, MeshQuadsAreLitAsTwoTriangles) {
  // A 3 x 2 grid whose second row is raised: both quads tilt towards -y by the same angle.
  const KvGePoint3d vertices[] = {{4, 8, 0}, {30, 8, 0}, {56, 8, 0}, {4, 40, 20}, {30, 40, 20}, {56, 40, 20}};
  const COLORREF color = RGB(0, 220, 180);
  begin(KvGsView::kFlatShaded);
  setColor(color);
  geometry.meshProc(2, 3, vertices, nullptr, nullptr, nullptr);
  end();
  // The plane holds the X axis and (0, 32, 20): its normal is (0, -20, 32).
  const COLORREF expected = lit(color, defaultLambert({0, -20, 32}));
  EXPECT_LE(channelDistance(at(16, 20), expected), kTolerance);
  EXPECT_LE(channelDistance(at(44, 30), expected), kTolerance);
}

TEST_F(OpenGLGeometry, HiddenLineFacesTakeTheBackgroundAndHideWhatLiesBehind) {
  // Edges on pixel centres: x 24.5 to 40.5, y 16.5 to 32.5.
  const auto square = tiltedSquare(32.5, 24.5, 0);
  const int32_t faces[] = {4, 0, 1, 2, 3};
  begin(KvGsView::kHiddenLine);
  setColor(RGB(255, 255, 0));
  // A line below the face crosses it from side to side.
  const KvGePoint3d behind[] = {{2, 24.5, -10}, {62, 24.5, -10}};
  geometry.polylineOut(2, behind);
  setColor(RGB(0, 255, 255));
  geometry.shellProc(4, square.data(), 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_EQ(at(32, 20), kBackground) << "the face is filled with the background";
  EXPECT_EQ(at(32, 24.5), kBackground) << "the line behind the face is hidden";
  EXPECT_EQ(at(10, 24.5), RGB(255, 255, 0)) << "the line beside the face shows";
  EXPECT_EQ(at(32, 16.5), RGB(0, 255, 255)) << "the face's edges show";
}

TEST_F(OpenGLGeometry, WireframeShowsOnlyTheEdgesOfAShell) {
  const auto square = tiltedSquare(32.5, 24.5, 0);
  const int32_t faces[] = {4, 0, 1, 2, 3};
  begin(KvGsView::kWireframe, false);
  setColor(RGB(255, 0, 255));
  geometry.shellProc(4, square.data(), 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_EQ(at(32, 24), kBackground);
  EXPECT_EQ(at(24.5, 24), RGB(255, 0, 255));
  EXPECT_EQ(at(32, 16.5), RGB(255, 0, 255));
}

TEST_F(OpenGLGeometry, LinesAndPointsKeepTheirColoursAndWidths) {
  begin(KvGsView::k2DOptimized, false);
  setColor(RGB(255, 0, 0));
  const KvGePoint3d thin[] = {{4, 40.5, 0}, {60, 40.5, 0}};
  geometry.polylineOut(2, thin);
  geometry.setPenWidth(6);
  setColor(RGB(0, 0, 255));
  const KvGePoint3d wide[] = {{10, 24, 0}, {54, 24, 0}};
  geometry.polylineOut(2, wide);
  geometry.setPenWidth(0);
  const KvGePoint3d dots[] = {{20.5, 8.5, 0}, {44.5, 8.5, 0}};
  const KvCmEntityColor dotColors[] = {KvCmEntityColor(0, 255, 0), KvCmEntityColor::fromIndex(1)};
  geometry.polypointProc(2, dots, dotColors, nullptr, nullptr, nullptr, nullptr, 3);
  end();

  int thinRows = 0, wideRows = 0, thinColumns = 0;
  for (int row = 0; row < kHeight; ++row) {
    thinRows += canvas.at(32, row) == RGB(255, 0, 0);
    wideRows += canvas.at(32, row) == RGB(0, 0, 255);
  }
  for (int x = 0; x < kWidth; ++x)
    thinColumns += at(x, 40.5) == RGB(255, 0, 0);
  EXPECT_EQ(thinRows, 1);
  EXPECT_NEAR(thinColumns, 56, 1);
  EXPECT_NEAR(wideRows, 6, 1);
  EXPECT_EQ(at(5.5, 24), kBackground) << "the round cap ends half a width beyond the end point";
  EXPECT_EQ(at(8.5, 24), RGB(0, 0, 255));
  EXPECT_EQ(at(55.5, 24), RGB(0, 0, 255));
  EXPECT_EQ(canvas.count(RGB(0, 255, 0)), 9) << "a 3-pixel point";
  EXPECT_EQ(canvas.count(RGB(255, 0, 0)), thinColumns + 9);
}

TEST_F(OpenGLGeometry, AHighlightedWideLineShowsABackgroundCentreLine) {
  begin(KvGsView::k2DOptimized, false);
  geometry.setHighlight(true, 1);
  geometry.setPenWidth(7);
  setColor(RGB(255, 255, 255));
  const KvGePoint3d wide[] = {{10, 24.5, 0}, {54, 24.5, 0}};
  geometry.polylineOut(2, wide);
  geometry.setHighlight(false, 1);
  end();
  EXPECT_EQ(at(32, 24.5), kBackground);
  EXPECT_EQ(at(32, 22.5), RGB(255, 255, 255));
  EXPECT_EQ(at(32, 26.5), RGB(255, 255, 255));
}

TEST_F(OpenGLGeometry, HighlightStylesChooseTheLineWidthAndTheStipples) {
  const struct {
    int32_t style;
    float width;
    bool stippled;
  } styles[] = {{0, 1, true}, {1, 3, false}, {2, 3, true}, {3, 1, true}, {4, 1, true}, {5, 1, true}};
  begin(KvGsView::k2DOptimized, false);
  for (const auto& s : styles) {
    SCOPED_TRACE(s.style);
    geometry.setHighlight(true, s.style);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, s.width);
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE) != GL_FALSE, s.stippled);
    EXPECT_EQ(glIsEnabled(GL_POLYGON_STIPPLE) != GL_FALSE, s.stippled);
    geometry.setHighlight(false, s.style);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
  }
  end();
}

TEST_F(OpenGLGeometry, TranslucentFacesBlendWithWhatLiesBehind) {
  const KvGePoint3d quad[] = {{8, 8, 0}, {56, 8, 0}, {56, 40, 0}, {8, 40, 0}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  begin(KvGsView::k2DOptimized);
  setColor(RGB(255, 255, 255));
  geometry.shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
  setColor(RGB(0, 0, 0));
  geometry.setTransparencyAlpha(64);
  geometry.shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
  geometry.setTransparencyAlpha(kKvddOpaque);
  end();
  // A quarter of black over white.
  EXPECT_LE(channelDistance(at(32, 24), RGB(191, 191, 191)), kTolerance) << std::hex << at(32, 24);
}

TEST_F(OpenGLGeometry, FilledPolygonsInTheBackgroundOrFullyTransparentAreNotDrawn) {
  const KvGePoint3d quad[] = {{8, 8, 0}, {56, 8, 0}, {56, 40, 0}, {8, 40, 0}};
  begin(KvGsView::k2DOptimized);
  geometry.setFillOn(true);
  // Drawn over a red one, the background-coloured polygon leaves it red.
  setColor(RGB(255, 0, 0));
  geometry.polygonOut(4, quad);
  setColor(kBackground);
  geometry.polygonOut(4, quad);
  end();
  EXPECT_EQ(at(32, 24), RGB(255, 0, 0));
  EXPECT_EQ(canvas.count(RGB(255, 0, 0)), 48 * 32);
}

TEST_F(OpenGLGeometry, BackgroundShellsAndFramePolylinesDrawOnlyWhereTheyShould) {
  const KvGePoint3d quad[] = {{8, 8, 0}, {56, 8, 0}, {56, 40, 0}, {8, 40, 0}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  const KvGePoint3d frame[] = {{4, 44.5, 0}, {60, 44.5, 0}};
  for (bool highlighted : {false, true}) {
    SCOPED_TRACE(highlighted);
    canvas.fill(RGB(1, 2, 3));
    begin(KvGsView::kFlatShaded);
    setColor(RGB(255, 0, 0));
    geometry.shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
    // A shell in the background colour, without face or edge data, leaves what lies below it.
    setColor(kBackground);
    geometry.shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
    geometry.setHighlight(highlighted, 1);
    setColor(RGB(0, 255, 0));
    geometry.polylineExProc(2, frame, nullptr, nullptr, kKvGiNoMarker, 1);
    geometry.setHighlight(false, 1);
    end();
    EXPECT_NE(at(32, 24), kBackground);
    EXPECT_EQ(at(32, 44.5) == RGB(0, 255, 0), highlighted) << "a frame polyline shows only while highlighted";
  }
}

TEST_F(OpenGLGeometry, AViewportPartlyOffTheDeviceKeepsItsVisiblePartInPlace) {
  const KvGePoint3d quad[] = {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  begin(KvGsView::k2DOptimized);
  setColor(RGB(255, 255, 0));
  geometry.shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
  end();
  const std::string whole = canvas.picture({{RGB(255, 255, 0), '#'}, {kBackground, '.'}});

  // The same mapping of world to pixels through a view twice as wide whose left half lies off the device.
  view->setViewport(KvGsDCRect(-kWidth, kWidth, kHeight, 0));
  view->setView({0, 24, 100}, {0, 24, 0}, KvGeVector3d(0, 1, 0), 2 * kWidth, kHeight);
  canvas.fill(RGB(1, 2, 3));
  begin(KvGsView::k2DOptimized);
  setColor(RGB(255, 255, 0));
  geometry.shellProc(4, quad, 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_EQ(canvas.picture({{RGB(255, 255, 0), '#'}, {kBackground, '.'}}), whole);
  EXPECT_FALSE(geometry.isProjectionMirrored());
}

TEST_F(OpenGLGeometry, TheDepthRangeReachesAsFarAsTheSceneTheViewReports) {
  // A square far below the target: beyond the range taken when nothing tells the scene's depth.
  const KvGePoint3d deep[] = {{8, 8, -20000}, {56, 8, -20000}, {56, 40, -20000}, {8, 40, -20000}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  begin(KvGsView::kFlatShaded);
  setColor(RGB(255, 255, 255));
  geometry.shellProc(4, deep, 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_EQ(at(32, 24), kBackground);

  view->scene = KvGeExtents3d(KvGePoint3d(0, 0, -20000), KvGePoint3d(64, 48, 0));
  begin(KvGsView::kFlatShaded);
  setColor(RGB(255, 255, 255));
  geometry.shellProc(4, deep, 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_NE(at(32, 24), kBackground);
}

TEST_F(OpenGLGeometry, FarFromTheOriginAViewMaySendEyeCoordinates) {
  // A view of a drawing far from the origin sends its square in eye coordinates: about the view's target.
  view->setView({1e9 + 32, 1e9 + 24, 100}, {1e9 + 32, 1e9 + 24, 0}, KvGeVector3d(0, 1, 0), kWidth, kHeight);
  view->eyeInput = true;
  const KvGePoint3d eye[] = {{-8, -8, 0}, {8, -8, 0}, {8, 8, 0}, {-8, 8, 0}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  begin(KvGsView::k2DOptimized);
  setColor(RGB(255, 255, 0));
  geometry.shellProc(4, eye, 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_EQ(at(32, 24), RGB(255, 255, 0));
  EXPECT_EQ(canvas.count(RGB(255, 255, 0)), 16 * 16);
}

TEST_F(OpenGLGeometry, AUserDistantLightReplacesTheDefaultLightsUntilTheStateTurnsBack) {
  const auto square = tiltedSquare(32, 24, 0);
  const int32_t faces[] = {4, 0, 1, 2, 3};
  const COLORREF color = RGB(240, 200, 160);
  geometry.setDefaultLighting(false, 1);
  begin(KvGsView::kFlatShaded);
  KvGiDistantLightTraitsData light;
  light.direction = {0, 0, -1};
  light.intensity = 0.5;
  geometry.addDistantLight(light);
  EXPECT_EQ(geometry.userLightCount(), 1);
  setColor(color);
  geometry.shellProc(4, square.data(), 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_LE(channelDistance(at(32, 24), lit(color, 0.5)), kTolerance);

  // State 2 brings back the first default light alone (and switches the depth test off).
  begin(KvGsView::kFlatShaded);
  geometry.addDistantLight(light);
  geometry.setLightsState(2);
  setColor(color);
  geometry.shellProc(4, square.data(), 5, faces, nullptr, nullptr, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  end();
  EXPECT_LE(channelDistance(at(32, 24), lit(color, 0.6 * 4.0 / std::sqrt(21.0))), kTolerance);

  geometry.setDefaultLighting(true, 1);
  begin(KvGsView::kFlatShaded);
  geometry.addDistantLight(light);
  EXPECT_EQ(geometry.userLightCount(), 0) << "the view's default lighting ignores user lights";
  end();
}

// GL has GL_MAX_LIGHTS lights, GL_LIGHT0 the default one: the user lights that do not fit are left out, so GL keeps
// the ones it has instead of failing on the next.
TEST_F(OpenGLGeometry, UserLightsStopAtTheLastGLLight) {
  GLint maxLights = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
  geometry.setDefaultLighting(false, 1);
  begin(KvGsView::kFlatShaded);
  KvGiPointLightTraitsData light;
  light.position = {32, 24, 50};
  for (int i = 0; i < maxLights + 2; ++i)
    geometry.addPointLight(light);
  EXPECT_EQ(geometry.userLightCount(), maxLights - 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  end();
  geometry.setDefaultLighting(true, 1);
}

// A shaded viewport that does not clear the screen still tests depth: the nearer of two faces wins whichever is
// drawn last.
TEST_F(OpenGLGeometry, AShadedViewportWithoutAClearStillHidesWhatLiesBehind) {
  view->setMode(KvGsView::kFlatShaded);
  context.traits.setFillType(KvGiFillType::kFillAlways);
  geometry.setupForView(device.get(), nullptr);
  geometry.beginViewport(view.get(), false, false);
  geometry.setTraits(context.traits.data());
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  const std::array<KvGePoint3d, 4> nearSquare = {{{16, 12, 5}, {48, 12, 5}, {48, 36, 5}, {16, 36, 5}}};
  const std::array<KvGePoint3d, 4> farSquare = {{{16, 12, -5}, {48, 12, -5}, {48, 36, -5}, {16, 36, -5}}};
  const int32_t faces[] = {4, 0, 1, 2, 3};
  setColor(RGB(0, 255, 0));
  geometry.shellProc(4, nearSquare.data(), 5, faces, nullptr, nullptr, nullptr);
  setColor(RGB(255, 0, 0));
  geometry.shellProc(4, farSquare.data(), 5, faces, nullptr, nullptr, nullptr);
  end();
  EXPECT_GT(GetGValue(at(32, 24)), GetRValue(at(32, 24))) << std::hex << at(32, 24);
}

TEST_F(OpenGLGeometry, RasterImagesAreTexturedOntoTheirOutlineUnlit) {
  // Two rows of two pixels, the bottom row first: red, green; blue, white.
  const auto image = KvGiRasterImagePixels::createObject(2, 2, KvGiRasterImage::tagPixelFormatInfo::bgra32());
  const uint32_t bgra[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  std::memcpy(image->pixels(), bgra, sizeof(bgra));
  for (auto mode : {KvGsView::k2DOptimized, KvGsView::kGouraudShaded}) {
    SCOPED_TRACE(int(mode));
    begin(mode);
    setColor(RGB(90, 90, 90));
    // The image covers x 16.5..48.5 and y 7.5..39.5: its pixels' centres fall on pixel centres of the canvas.
    geometry.rasterImageProc({16.5, 7.5, 0}, {16, 0, 0}, {0, 16, 0}, image.get(), nullptr, 0);
    end();
    EXPECT_LE(channelDistance(at(24.5, 15.5), RGB(255, 0, 0)), kTolerance) << std::hex << at(24.5, 15.5);
    EXPECT_LE(channelDistance(at(40.5, 15.5), RGB(0, 255, 0)), kTolerance) << std::hex << at(40.5, 15.5);
    EXPECT_LE(channelDistance(at(24.5, 31.5), RGB(0, 0, 255)), kTolerance) << std::hex << at(24.5, 31.5);
    EXPECT_LE(channelDistance(at(40.5, 31.5), RGB(255, 255, 255)), kTolerance) << std::hex << at(40.5, 31.5);
    EXPECT_EQ(at(10, 24), kBackground);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing ends with the image";
  }
}

TEST_F(OpenGLGeometry, ExtensionsCountAsWholeWordsAndTwoAreNeverUsed) {
  const std::string list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_EQ(geometry.isExtensionSupported(KvGiOpenGLExtension::kBgra), list.find("GL_EXT_bgra ") != std::string::npos);
  EXPECT_FALSE(geometry.checkExtension("GL_EXT_bg", 0)) << "the beginning of a longer name";
  EXPECT_FALSE(geometry.checkExtension("GL_EXT_bgra GL_EXT_abgr", 0)) << "a name with a blank";
  EXPECT_FALSE(geometry.checkExtension("", 0));
  EXPECT_FALSE(geometry.isExtensionSupported(KvGiOpenGLExtension::kTransposeMatrix));
  EXPECT_FALSE(geometry.isExtensionSupported(KvGiOpenGLExtension::kBlendColor));
  EXPECT_EQ(geometry.extensionName(5), nullptr);
}

TEST_F(OpenGLGeometry, DrawOperationsSwitchDepthAndCarryTheShellFlags) {
  begin(KvGsView::kGouraudShaded);
  uint8_t wasOn = 0;
  geometry.drawOperator(int32_t(KvGiOpenGLOperator::kDepthTestOff), &wasOn);
  EXPECT_EQ(wasOn, 1);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  uint8_t again = 7;
  geometry.drawOperator(int32_t(KvGiOpenGLOperator::kDepthTestOff), &again);
  EXPECT_EQ(again, 0) << "already off";
  geometry.drawOperator(int32_t(KvGiOpenGLOperator::kDepthTestRestore), &again);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "restores only what it found on";
  geometry.drawOperator(int32_t(KvGiOpenGLOperator::kDepthTestRestore), &wasOn);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  uint32_t flags = kKvGiNoNormals | kKvGiNoSilhouettes;
  EXPECT_TRUE(geometry.drawOperator(int32_t(KvGiOpenGLOperator::kSetOperatorFlags), &flags));
  EXPECT_EQ(geometry.operatorFlags(), flags);
  EXPECT_TRUE(geometry.drawOperator(int32_t(KvGiOpenGLOperator::kClearOperatorFlags), nullptr));
  EXPECT_EQ(geometry.operatorFlags(), 0u);
  uint32_t zero = 0;
  EXPECT_TRUE(geometry.drawOperator(int32_t(KvGiOpenGLOperator::kPolygonOffsetOff), &zero));
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << "data 0 changes nothing";
  EXPECT_TRUE(geometry.drawOperator(int32_t(KvGiOpenGLOperator::kPolygonOffsetOff), nullptr));
  uint32_t model = 9;
  geometry.drawOperator(int32_t(KvGiOpenGLOperator::kQueryEdgeModel), &model);
  EXPECT_EQ(model, 2u) << "without a visual style";
  uint32_t faceFill = 9;
  geometry.drawOperator(int32_t(KvGiOpenGLOperator::kQueryFaceFill), &faceFill);
  EXPECT_EQ(faceFill, 1u) << "Gouraud shading fills without edges";
  EXPECT_TRUE(geometry.drawOperator(100, nullptr));
  end();
}

TEST(OpenGLStaging, LeasesStayValidAcrossARestartAndLargeOnesMustBeTemporary) {
  DibCanvas canvas(4, 4, false, 0);
  KvGsOpenGLBitmapContext gl;
  ASSERT_TRUE(gl.begin(canvas.dc()));
  KvGLStagingBuffer vertices, indices;
  vertices.setSibling(&indices);
  indices.setSibling(&vertices);

  auto* first = static_cast<uint8_t*>(vertices.acquire(KvGLStagingBuffer::kInitialCapacity - 16, false));
  ASSERT_NE(first, nullptr);
  std::fill(first, first + 64, uint8_t(0xAB));
  // This one does not fit: the buffer waits for GL and goes on in a fresh block, leaving the first lease intact.
  auto* second = static_cast<uint8_t*>(vertices.acquire(4096, false));
  ASSERT_NE(second, nullptr);
  std::fill(second, second + 4096, uint8_t(0xCD));
  EXPECT_EQ(first[0], 0xAB);
  EXPECT_EQ(first[63], 0xAB);
  EXPECT_EQ(vertices.retiredBlocks(), 1u);
  vertices.recycle();
  EXPECT_EQ(vertices.retiredBlocks(), 0u);

  EXPECT_EQ(vertices.acquire(KvGLStagingBuffer::kLeaseLimit + 1, false), nullptr);
  {
    KvGLStagingLease big(vertices, KvGLStagingBuffer::kLeaseLimit + 1, true);
    EXPECT_NE(big.data(), nullptr);
    EXPECT_GT(vertices.capacity(), KvGLStagingBuffer::kLeaseLimit);
  }
  EXPECT_EQ(vertices.capacity(), KvGLStagingBuffer::kLeaseLimit) << "shrinks back after a temporary lease";
  EXPECT_EQ(vertices.acquire(KvGLStagingBuffer::kTemporaryLimit + 1, true), nullptr);
  gl.end();
}

TEST(OpenGLFaceNormal, TheNormalIsOnTheClockwiseSideAndTheZAxisForDegenerateFaces) {
  const KvGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int32_t ccw[] = {0, 1, 2, 3};
  const int32_t cw[] = {3, 2, 1, 0};
  const int32_t triangle[] = {0, 1, 2};
  EXPECT_TRUE(computeFaceNormal(4, square, ccw).isEqualTo({0, 0, -1}));
  EXPECT_TRUE(computeFaceNormal(4, square, cw).isEqualTo({0, 0, 1}));
  EXPECT_TRUE(computeFaceNormal(3, square, triangle).isEqualTo({0, 0, -1}));
  const KvGePoint3d line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_TRUE(computeFaceNormal(3, line, triangle).isEqualTo({0, 0, 1}));
}

}  // namespace
