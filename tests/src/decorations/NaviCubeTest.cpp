// The navigation cube of a classic window, driven through the drawing surface as the host drives it: the parts
// that answer at pixels computed from the layout rules, the views that clicks and the standard views leave, the
// cube's look (hover colour, translucency, outlines) read back from the window, and the shared routines. The window
// is 1000 x 800 pixels and its view shows 1000 x 800 drawing units, so that a drawing unit is a pixel.
#include <gmock/gmock.h>
#include <windows.h>

#include <cmath>
#include <vector>

#include "decorations/navicube/KvCompass.h"
#include "decorations/navicube/KvGsNaviCube.h"
#include "decorations/navicube/KvGsNaviCubeAssembly.h"
#include "decorations/navicube/KvNaviCubeGlyphs.h"
#include "decorations/navicube/KvNavicubeDrawable.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnApplication.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnNaviCubeSettings.h"
#include "kvcore/CJnSettings.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "support/gdi/WindowPixels.h"
#include "support/gs/KvGsSurfaceFixture.h"
#include "views/KvGsBaseTraditionalView.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;

// The layout of a 1000 x 800 viewport at the size percent 100, from the layout rules: scale 1.5, m = 800.
struct Expected {
  static constexpr double C = 0.05 * 800 * 1.5;   // 60
  static constexpr double B = 0.016 * 800 * 1.5;  // 19.2
  static constexpr double G = 10;
  static constexpr double R = 25.0 / 800;
  static constexpr double W = G + 7 * B;  // above 2.2 C
  // Eye coordinates: the view's centre is the origin, (±500, ±400) its corners.
  static constexpr double cx = 500 - ((R + 1.1) * C + G);
  static constexpr double cy = 400 - ((R + 1.1) * C + B + 1.8 * G);
  static constexpr double rowX = 500 - G - W;
  static constexpr double rowY = 400 - G - B;
};

class NaviCube : public KvGsSurfaceFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(openSurface(L"navigation cube", kWidth, kHeight));
    view = kvrxCast<KvGsBaseTraditionalView>(surface->activeView());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->naviCube()) << "every classic view of a layout has its cube";
    // The drawing switches the cube on in its viewport.
    KvDbViewportTableRecordPtr viewport = record(KvDb::OpenMode::kForWrite);
    KvDbViewParams params = viewport->view();
    params.navCubeDisplay = KvDb::NavCubeDisplay::kAlways;
    viewport->setView(params);
    viewport->close();
    look({0, 0, 1}, {0, 1, 0});
  }
  KvGsNaviCubeAssembly& cube() { return *dynamic_cast<KvGsNaviCubeAssembly*>(view->naviCube()); }
  // From direction, a field of 1000 x 800 units around (500, 400, 0), and drawn, so that the cube is laid out.
  void look(const KvGeVector3d& direction, const KvGeVector3d& up, double lens = 50) {
    const KvGePoint3d target(500, 400, 0);
    view->setView(target + direction.normal() * 10, target, up, kWidth, kHeight);
    view->setLensLength(lens);
    draw();
  }
  void draw() {
    surface->invalidateRect(nullptr);
    surface->updateImmediately();
  }
  // The window pixel (from the top left) of a point of the cube plane.
  KvGsDCPoint pixel(double x, double y) const {
    const KvGePoint3d p = view->eyeToScreenMatrix() * KvGePoint3d(x, y, 0);
    return {int32_t(std::lround(p.x)), int32_t(std::lround(p.y))};
  }
  // Tracks the cursor at a cube-plane point and answers the hit id (the part code without its low byte).
  uint32_t hitAt(double x, double y) {
    return uint32_t(surface->naviCubeTrackCursor(KvDbObjectId(), pixel(x, y), true)) >> 8;
  }
  // The cursor enters the area (the button row shows at the next draw), then clicks at the point.
  uint32_t clickAt(double x, double y) {
    hitAt(x, y);
    draw();
    const KvGsDCPoint p = pixel(x, y);
    hitAt(x, y);
    return surface->naviCubePress(KvDbObjectId(), view->worldToDeviceMatrix().inverse() * KvGePoint3d(p.x, p.y, 0));
  }
  KvDbViewportTableRecordPtr record(KvDb::OpenMode mode = KvDb::OpenMode::kForRead) {
    return kvdbOpenObjectAs<KvDbViewportTableRecord>(surface->activeViewportId(), mode);
  }
  std::vector<uint32_t> shown() {
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels = kvtestWindowPixels(dc, kWidth, kHeight);
    ReleaseDC(window, dc);
    return pixels;
  }
  uint32_t shownAt(double x, double y) {
    const KvGsDCPoint p = pixel(x, y);
    return shown()[size_t(p.y) * kWidth + p.x];
  }
  // The view's direction and up vector as unit vectors across each other.
  static KvGeVector3d unitDirection(const KvGsView& v) { return (v.position() - v.target()).normal(); }
  static KvGeVector3d screenUp(const KvGeVector3d& direction, const KvGeVector3d& up) {
    const KvGeVector3d d = direction.normal();
    return (up - d * up.dotProduct(d)).normal();
  }
  void expectView(const KvGeVector3d& direction, const KvGeVector3d& up, const std::string& what) {
    const KvGeVector3d d = unitDirection(*view);
    EXPECT_TRUE(d.isEqualTo(direction.normal(), KvGeTol(1e-6, 1e-6)))
        << what << ": direction " << d.x << "," << d.y << "," << d.z;
    const KvGeVector3d u = screenUp(d, view->upVector());
    EXPECT_TRUE(u.isEqualTo(screenUp(direction, up), KvGeTol(1e-6, 1e-6)))
        << what << ": up " << u.x << "," << u.y << "," << u.z;
  }
  static void setZoomToFit(bool on) {
    CJnSystem::instance()->profile()->writeInt(kCJnProfileGeneral, kCJnNcZoomToFitScene, on ? 1 : 0);
  }

  KvGsBaseTraditionalView* view = nullptr;
};

uint32_t rgbOfIndex(uint16_t index) {
  const uint32_t bgr = kvcmDarkPalette()[index];
  return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

TEST_F(NaviCube, LaysItsPartsOutByTheSizeRulesAt1000By800) {
  const KvNaviCubeLayout& layout = cube().lastLayout();
  EXPECT_NEAR(layout.C, 60.0, 1e-9);
  EXPECT_NEAR(layout.B, 19.2, 1e-9);
  EXPECT_NEAR(layout.G, 10.0, 1e-9);
  EXPECT_NEAR(cube().cube().position().x, Expected::cx, 1e-9);
  EXPECT_NEAR(cube().cube().position().y, Expected::cy, 1e-9);
  EXPECT_NEAR(cube().home().position().x, Expected::rowX, 1e-9);
  EXPECT_NEAR(cube().home().position().y, Expected::rowY, 1e-9);
  EXPECT_NEAR(cube().quarterTurn().position().x, Expected::rowX + Expected::G + 5 * Expected::B, 1e-9);
}

TEST_F(NaviCube, ThePartsAnswerTheirHitIdsAtComputedPixels) {
  using E = Expected;
  const double C = E::C;
  struct Case {
    const char* what;
    double x, y;
    uint32_t id;
  } const lookingDown[] = {
      {"the top face", E::cx, E::cy, 0x0101 + (1u << 16)},
      {"the bevel between top and front", E::cx, E::cy - 0.42 * C, 0x0201 + (5u << 16)},
      {"the corner above front and left", E::cx - 0.4 * C, E::cy - 0.4 * C, 0x0301 + (4u << 16)},
      {"the compass segment east", E::cx + 0.93 * C, E::cy, 2 + (7u << 8)},
      {"the compass segment north", E::cx, E::cy + 0.93 * C, 2 + (1u << 8)},
      {"the home button", E::rowX + E::B / 2, E::rowY + E::B / 2, 6},
      {"the settings icon", E::rowX + 0.5 * E::G + 1.5 * E::B, E::rowY + E::B / 2, 7},
      {"the position icon", E::rowX + 0.5 * E::G + 2.5 * E::B, E::rowY + E::B / 2, 9},
      {"the UCS menu", E::rowX + 0.5 * E::G + 3.5 * E::B, E::rowY + E::B / 2, 8},
      {"the invert button", E::rowX + E::G + 4.5 * E::B, E::rowY + E::B / 2, 4},
      {"the +90 degree turn", E::rowX + E::G + 5.5 * E::B, E::rowY + E::B / 2, 3},
      {"the -90 degree turn", E::rowX + E::G + 6.5 * E::B, E::rowY + E::B / 2, 0x103},
  };
  // The row shows once the cursor has been over the cube area.
  hitAt(E::cx, E::cy);
  draw();
  for (const Case& c : lookingDown)
    EXPECT_EQ(hitAt(c.x, c.y), c.id) << c.what;

  // The area, but no part: 1; outside the area (its border included) and outside the view: 0.
  const double areaX = 500 - std::max(E::W + E::G, (E::R + 2.2) * C + E::G);
  EXPECT_EQ(surface->naviCubeTrackCursor(KvDbObjectId(), pixel(areaX + 3, E::cy - 1.0 * C), true), 1);
  EXPECT_EQ(cube().hoverId(), 0u) << "no part is hovered";
  EXPECT_EQ(surface->naviCubeTrackCursor(KvDbObjectId(), pixel(areaX - 3, E::cy), true), 0);
  EXPECT_FALSE(cube().testCubeArea(areaX, E::cy)) << "the border is outside";
  EXPECT_EQ(surface->naviCubeTrackCursor(KvDbObjectId(), {kWidth + 5, 100}, true), 0);

  // Looking from the front: no compass; the arrows around the cube, the boxes deciding.
  look({0, -1, 0}, {0, 0, 1});
  EXPECT_EQ(hitAt(E::cx, E::cy + 0.85 * C), 5u) << "the arrow above";
  EXPECT_EQ(hitAt(E::cx - 0.85 * C, E::cy + 0.05 * C), 5u + (2u << 8)) << "the arrow left, off its triangle";
  EXPECT_EQ(hitAt(E::cx + 0.75 * C, E::cy + 0.75 * C), 5u + (5u << 8)) << "the arrow upper right";
  EXPECT_EQ(hitAt(E::cx, E::cy), 0x0101 + (4u << 16)) << "the front face";
  EXPECT_EQ(hitAt(E::cx + 0.93 * C, E::cy - 0.6 * C), 0u) << "no compass seen edge-on";

  // The host switching the cube off leaves nothing to hit; corner 7 is corner 0.
  CJnSystem::instance()->settings()->setNaviCube(0);
  EXPECT_EQ(surface->naviCubeTrackCursor(KvDbObjectId(), pixel(E::cx, E::cy), true), 0);
  CJnSystem::instance()->settings()->setNaviCube(1);
  document->naviCubeSettings().corner = 7;
  draw();
  EXPECT_EQ(hitAt(E::cx, E::cy), 0x0101 + (4u << 16));
}

TEST_F(NaviCube, ClicksGiveTheirViews) {
  using E = Expected;
  const double C = E::C;
  const double s = 1 / std::sqrt(2.0);
  struct Case {
    const char* what;
    KvGeVector3d fromDirection, fromUp;
    double x, y;
    uint32_t id;
    KvGeVector3d direction, up;
  } const cases[] = {
      {"the top face", {1, -1, 1}, {0, 0, 1}, E::cx, E::cy + 0.3 * C, 0x0101 + (1u << 16), {0, 0, 1}, {0, 1, 0}},
      {"the edge of top and front",
       {0, 0, 1},
       {0, 1, 0},
       E::cx,
       E::cy - 0.42 * C,
       0x0201 + (5u << 16),
       {0, -1, 1},
       {0, 1, 1}},
      {"the corner of top, front and left",
       {0, 0, 1},
       {0, 1, 0},
       E::cx - 0.4 * C,
       E::cy - 0.4 * C,
       0x0301 + (4u << 16),
       {-1, -1, 1},
       {1, 1, 1}},
      {"the compass segment west", {0, 0, 1}, {0, 1, 0}, E::cx - 0.93 * C, E::cy, 2 + (3u << 8), {-1, 0, 0}, {0, 0, 1}},
      {"the arrow above, from the front", {0, -1, 0}, {0, 0, 1}, E::cx, E::cy + 0.85 * C, 5, {0, 0, 1}, {0, 1, 0}},
      {"the arrow below", {0, -1, 0}, {0, 0, 1}, E::cx, E::cy - 0.85 * C, 5 + (1u << 8), {0, 0, -1}, {0, -1, 0}},
      {"the arrow left", {0, -1, 0}, {0, 0, 1}, E::cx - 0.85 * C, E::cy, 5 + (2u << 8), {-1, 0, 0}, {0, 0, 1}},
      {"the arrow right", {0, -1, 0}, {0, 0, 1}, E::cx + 0.85 * C, E::cy, 5 + (3u << 8), {1, 0, 0}, {0, 0, 1}},
      {"the arrow upper left",
       {0, -1, 0},
       {0, 0, 1},
       E::cx - 0.75 * C,
       E::cy + 0.75 * C,
       5 + (4u << 8),
       {-s, 0, s},
       {1, 0, 1}},
      {"the arrow upper right",
       {0, -1, 0},
       {0, 0, 1},
       E::cx + 0.75 * C,
       E::cy + 0.75 * C,
       5 + (5u << 8),
       {1, 0, 1},
       {-1, 0, 1}},
      {"the arrow lower left",
       {0, -1, 0},
       {0, 0, 1},
       E::cx - 0.75 * C,
       E::cy - 0.75 * C,
       5 + (6u << 8),
       {-1, 0, -1},
       {-1, 0, 1}},
      {"the arrow lower right",
       {0, -1, 0},
       {0, 0, 1},
       E::cx + 0.75 * C,
       E::cy - 0.75 * C,
       5 + (7u << 8),
       {1, 0, -1},
       {1, 0, 1}},
      {"the invert button",
       {-1, -1, 1},
       {0, 0, 1},
       E::rowX + E::G + 4.5 * E::B,
       E::rowY + E::B / 2,
       4,
       {1, 1, -1},
       {0, 0, 1}},
      {"the +90 degree turn",
       {0, 0, 1},
       {0, 1, 0},
       E::rowX + E::G + 5.5 * E::B,
       E::rowY + E::B / 2,
       3,
       {0, 0, 1},
       {-1, 0, 0}},
      {"the -90 degree turn",
       {0, 0, 1},
       {0, 1, 0},
       E::rowX + E::G + 6.5 * E::B,
       E::rowY + E::B / 2,
       0x103,
       {0, 0, 1},
       {1, 0, 0}},
      {"the home button", {0, 0, 1}, {0, 1, 0}, E::rowX + E::B / 2, E::rowY + E::B / 2, 6, {-1, -1, 1}, {1, 1, 1}},
  };
  for (bool fit : {false, true}) {
    setZoomToFit(fit);
    for (const Case& c : cases) {
      look(c.fromDirection, c.fromUp);
      EXPECT_EQ(clickAt(c.x, c.y), c.id) << c.what;
      expectView(c.direction, c.up, std::string(c.what) + (fit ? ", fitted" : ""));
      if (!fit && c.id != 6) {
        EXPECT_TRUE(view->target().isEqualTo(KvGePoint3d(500, 400, 0), KvGeTol(1e-6, 1e-6))) << c.what;
      }
    }
  }
  // The front face from the south-east above; the settings icon answers its id and leaves the view.
  look({1, -1, 1}, {0, 0, 1});
  EXPECT_EQ(clickAt(E::cx - 0.3 * C, E::cy - 0.1 * C), 0x0101 + (4u << 16));
  expectView({0, -1, 0}, {0, 0, 1}, "the front face from the south-east");
  look({1, -1, 1}, {0, 0, 1});
  EXPECT_EQ(clickAt(E::rowX + 0.5 * E::G + 1.5 * E::B, E::rowY + E::B / 2), 7u);
  expectView({1, -1, 1}, {0, 0, 1}, "the settings icon");
}

TEST_F(NaviCube, TopFaceUpTurnsToTheNearestCandidateOnlyUnderItsEdition) {
  KvGeVector3d up(0.9, -0.1, 0);
  cube().upVectorForCubeHit((0x0101 + (1u << 16)) >> 8, up);
  EXPECT_TRUE(up.isEqualTo({0, 1, 0})) << "any other edition";
  CJnSystem::instance()->application()->setEditionName(L"talvex");
  KvSmartPtr<KvGiDrawable> turning = kvgsNewDrawable(L"KvGsNaviCubeAssembly");
  auto* assembly = dynamic_cast<KvGsNaviCubeAssembly*>(turning.get());
  ASSERT_TRUE(assembly);
  up = {0.9, -0.1, 0};
  assembly->upVectorForCubeHit((0x0101 + (1u << 16)) >> 8, up);
  EXPECT_TRUE(up.isEqualTo({1, 0, 0}));
}

TEST_F(NaviCube, StandardViewsAndTheHomeView) {
  // Fit off: the target goes to the origin and the view keeps its lens.
  setZoomToFit(false);
  look({0, 0, 1}, {0, 1, 0}, 35);
  surface->naviCubeStandardView(KvDbObjectId(), 3);
  expectView({0, -1, 0}, {0, 0, 1}, "front");
  EXPECT_TRUE(view->target().isEqualTo(KvGePoint3d::kOrigin));
  EXPECT_DOUBLE_EQ(record()->view().lensLength, 35.0) << "the lens length is the view's own";

  // The viewport already shows front: nothing is written, so the fit asked for now does not move the target.
  auto line = KvRxObjectImpl<KvDbLine>::createObject();
  line->setStartPoint(KvGePoint3d(100, 0, 0));
  line->setEndPoint(KvGePoint3d(300, 0, 50));
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(document->database()->modelSpaceId(), KvDb::OpenMode::kForWrite);
  space->appendKvDbEntity(line.get());
  space->close();
  draw();
  setZoomToFit(true);
  surface->naviCubeStandardView(KvDbObjectId(), 3);
  EXPECT_TRUE(view->target().isEqualTo(KvGePoint3d::kOrigin)) << "the shown view is a no-op";
  surface->naviCubeStandardView(KvDbObjectId(), 1);
  expectView({0, 0, 1}, {0, 1, 0}, "top, fitted");
  EXPECT_NEAR(view->target().x, 200, 1e-6) << "fitted to the line";
  for (int32_t which : {-1, 7}) {
    surface->naviCubeStandardView(KvDbObjectId(), which);
    expectView({0, 0, 1}, {0, 1, 0}, "an unknown index does nothing");
  }

  // The home view is the one stored last.
  setZoomToFit(false);
  surface->naviCubeStandardView(KvDbObjectId(), 6);
  surface->naviCubeSetHome(KvDbObjectId());
  surface->naviCubeStandardView(KvDbObjectId(), 1);
  surface->naviCubeStandardView(KvDbObjectId(), 0);
  expectView({1, 0, 0}, {0, 0, 1}, "home");
}

TEST_F(NaviCube, AClickInAnEmptyDrawingKeepsTheTargetAndTheField) {
  setZoomToFit(true);
  look({0, 0, 1}, {0, 1, 0});
  const double height = view->fieldHeight();
  clickAt(Expected::cx, Expected::cy - 0.42 * Expected::C);
  expectView({0, -1, 1}, {0, 1, 1}, "the edge");
  EXPECT_TRUE(view->target().isEqualTo(KvGePoint3d(500, 400, 0), KvGeTol(1e-6, 1e-6)));
  EXPECT_NEAR(view->fieldHeight(), height, 1e-6);
}

TEST_F(NaviCube, HoverColourTranslucencyAndTheCursorLeavingTheView) {
  const uint32_t face = 0xDCE1E6;  // the face colour, 0x00RRGGBB
  const uint32_t away = shownAt(Expected::cx + 0.2 * Expected::C, Expected::cy);
  EXPECT_NE(away, face) << "translucent while the cursor is away";
  hitAt(Expected::cx + 0.2 * Expected::C, Expected::cy - 0.8 * Expected::C);
  draw();
  EXPECT_EQ(shownAt(Expected::cx + 0.2 * Expected::C, Expected::cy), face) << "opaque over the area";
  hitAt(Expected::cx, Expected::cy);
  draw();
  EXPECT_EQ(shownAt(Expected::cx + 0.2 * Expected::C, Expected::cy), rgbOfIndex(150)) << "the hover colour";
  // The cursor leaves the view: the cube turns translucent and the row goes.
  surface->naviCubeTrackCursor(KvDbObjectId(), {-5, 100}, true);
  draw();
  EXPECT_EQ(shownAt(Expected::cx + 0.2 * Expected::C, Expected::cy), away);
  EXPECT_EQ(shownAt(Expected::rowX, Expected::rowY + Expected::B / 2), 0u) << "no home button";
}

TEST_F(NaviCube, ButtonOutlinesAreDarkOnAWhiteBackground) {
  for (const auto& [background, index] : {std::pair{0x000000u, 255}, std::pair{0xFFFFFFu, 250}}) {
    CJnSystem::instance()->displayColors()->setBackgroundColor(0, background);
    hitAt(Expected::cx, Expected::cy);
    draw();
    const std::vector<uint32_t> pixels = shown();
    const KvGsDCPoint left = pixel(Expected::rowX, Expected::rowY + Expected::B / 2);
    int found = 0;
    for (int dx = -1; dx <= 1; ++dx)
      found += pixels[size_t(left.y) * kWidth + left.x + dx] == rgbOfIndex(uint16_t(index));
    EXPECT_GT(found, 0) << "the home button's left side on " << std::hex << background;
  }
}

TEST_F(NaviCube, FollowsTheViewportsUcsAndItsSizeSettings) {
  // A UCS turned 90 degrees about Z: looking down, the bevel below the top face is now the cube's edge 4, and a
  // click turns its direction and up by the UCS.
  {
    KvDbViewportTableRecordPtr viewport = record(KvDb::OpenMode::kForWrite);
    KvDbViewParams params = viewport->view();
    params.ucsXAxis = KvGeVector3d(0, 1, 0);
    params.ucsYAxis = KvGeVector3d(-1, 0, 0);
    params.orthographicUcs = 3;
    viewport->setView(params);
    viewport->close();
  }
  document->naviCubeSettings().followUcs = 1;
  setZoomToFit(false);
  look({0, 0, 1}, {0, 1, 0});
  EXPECT_EQ(cube().ucsMenu().ucsState(), -3) << "the orthographic preset, negated";
  EXPECT_EQ(hitAt(Expected::cx, Expected::cy - 0.42 * Expected::C), 0x0201 + (4u << 16));
  clickAt(Expected::cx, Expected::cy - 0.42 * Expected::C);
  expectView({0, -1, 1}, {0, 1, 1}, "edge 4 turned by the UCS");

  // Bevel and ring width steps rebuild the shared models at the next draw.
  document->naviCubeSettings().followUcs = 0;
  document->naviCubeSettings().bevel = 1;
  document->naviCubeSettings().ringWidth = 1;
  look({0, 0, 1}, {0, 1, 0});
  EXPECT_DOUBLE_EQ(cubeModel().vertices[0].x, 0.4);
  const KvGePoint3d inner = compassModel().segments[0][3];
  const double gap = compassModel().gap;
  // The inner corner of segment 0: the inner ring point at 22.5 degrees, moved by the gap across direction 0.
  const double a = 22.5 * 3.14159265358979323846 / 180, k = 1 / std::sqrt(2.0);
  EXPECT_NEAR(std::hypot(inner.x, inner.y), std::hypot(0.825 * std::cos(a) - gap * k, 0.825 * std::sin(a) + gap * k),
              1e-9)
      << "the inner radius 0.75 x 1.1";
  document->naviCubeSettings().bevel = 2;
  document->naviCubeSettings().ringWidth = 2;
  draw();
  EXPECT_DOUBLE_EQ(cubeModel().vertices[0].x, 0.35);
}

TEST_F(NaviCube, TheCrosshairHidesOverTheCubeAndOverABorderBetweenTiledViews) {
  // What the window shows without a cursor, and whether the cursor at a pixel adds to it.
  auto cursorShows = [&](KvGsDCPoint p) {
    draw();
    const std::vector<uint32_t> bare = shown();
    const KvGePoint3d world = view->worldToDeviceMatrix().inverse() * KvGePoint3d(p.x, p.y, 0);
    surface->setCursor(0, world, world, world, 0, 0);
    return shown() != bare;
  };
  EXPECT_TRUE(cursorShows({300, 500}));
  EXPECT_FALSE(cursorShows(pixel(Expected::cx, Expected::cy))) << "the cube claims the point";
  EXPECT_EQ(surface->modelLayoutPointQuery({500, 400}), 0) << "one view has no border to drag";

  // Two tiled views side by side: their border hides the cursor, and their insides do not.
  view->setViewport(KvGePoint2d(0, 0), KvGePoint2d(0.5, 1));
  ASSERT_NO_FATAL_FAILURE(addTiledView(KvGePoint3d(0, 0, 0)));
  surface->currentLayout()->helper()->viewAt(1)->setViewport(KvGePoint2d(0.5, 0), KvGePoint2d(1, 1));
  surface->currentLayout()->helper()->makeViewActive(view);
  draw();
  EXPECT_EQ(surface->modelLayoutPointQuery({500, 400}), 1);
  EXPECT_EQ(surface->modelLayoutPointQuery({250, 400}), 0);
  EXPECT_FALSE(cursorShows({500, 400})) << "over the border";
  EXPECT_TRUE(cursorShows({250, 500}));
}

TEST(NaviCubeRoutines, PointsClassifyAgainstPolygonsAndBoxes) {
  const KvGePoint2d square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_EQ(classifyPointInPolygon2d({0.5, 0.5}, square, 1e-6), KvNaviPointClass::kInside);
  EXPECT_EQ(classifyPointInPolygon2d({1.5, 0.5}, square, 1e-6), KvNaviPointClass::kOutside);
  EXPECT_EQ(classifyPointInPolygon2d({1.0, 0.5}, square, 1e-6), KvNaviPointClass::kBoundary);
  // The first ray from (0.5, 0.5) through the middle of the diamond's first edge passes a vertex of the star
  // below; the next rays decide.
  const KvGePoint2d diamond[] = {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
  EXPECT_EQ(classifyPointInPolygon2d({0.5, 0.25}, diamond, 1e-6), KvNaviPointClass::kInside);
  const KvGePoint2d collapsed[] = {{2, 2}, {2, 2}, {2, 2}};
  EXPECT_EQ(classifyPointInPolygon2d({0, 0}, collapsed, 1e-6), KvNaviPointClass::kUndecided);

  KvNaviBox2d box, empty;
  addExtents2d(box, empty);
  EXPECT_FALSE(box.isValid());
  addExtents2d(box, KvNaviBox2d{{1, 1}, {2, 2}});
  addExtents2d(box, KvNaviBox2d{{0, 1.5}, {1, 3}});
  EXPECT_EQ(box.min.x, 0);
  EXPECT_EQ(box.max.y, 3);
  EXPECT_TRUE(pointInBox2d(box, {-0.5, 2}, 0.5));
  EXPECT_FALSE(pointInBox2d(box, {-0.6, 2}, 0.5));
}

TEST(NaviCubeRoutines, GlyphsHoldTheirPointAndStrokeCountsInBothLanguages) {
  const struct {
    uint32_t latin, latinStrokes, chinese, chineseStrokes;
  } faces[6] = {{29, 5, 15, 3}, {36, 4, 16, 3}, {18, 7, 22, 5}, {45, 9, 22, 3}, {47, 8, 48, 9}, {49, 8, 32, 3}};
  for (int face = 0; face < 6; ++face) {
    for (bool chinese : {false, true}) {
      const KvNaviGlyph& g = kvNaviFaceLabel(face, chinese);
      EXPECT_EQ(g.pointCount, chinese ? faces[face].chinese : faces[face].latin) << face;
      EXPECT_EQ(g.strokeCount, chinese ? faces[face].chineseStrokes : faces[face].latinStrokes) << face;
      uint32_t sum = 0;
      for (uint32_t s = 0; s < g.strokeCount; ++s)
        sum += g.strokePoints[s];
      EXPECT_EQ(sum, g.pointCount);
      for (uint32_t i = 0; i < g.pointCount; ++i) {
        EXPECT_GE(g.points[i].x, 0.0);
        EXPECT_LE(g.points[i].x, 1.0);
        if (!chinese) {
          EXPECT_GE(g.points[i].y, 0.3 - 1e-3) << face;
          EXPECT_LE(g.points[i].y, 0.7 + 1e-3) << face;
        }
      }
    }
  }
  const uint32_t chineseLetters[4] = {36, 31, 37, 26};
  for (int letter = 0; letter < 4; ++letter)
    EXPECT_EQ(kvNaviCompassGlyph(static_cast<KvNaviCompassLetter>(letter), true).pointCount, chineseLetters[letter]);
}

}  // namespace
