// The decorations of a classic window drawn on a real window: the grid record and its lines and dots, the UCS icon
// in the lower-left corner, and the cursor's crosshair and pick box, read back from the window. The window is
// 400 x 400 pixels and its view shows 400 x 400 drawing units, so that a drawing unit is a pixel.
#include <gmock/gmock.h>
#include <windows.h>

#include <cmath>
#include <set>
#include <vector>

#include "decorations/KvGsDecorationSupport.h"
#include "decorations/grid/KvGsGrid.h"
#include "decorations/lens/KvGsScreenLens.h"
#include "support/gdi/WindowPixels.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gs/KvGsView.h"
#include "kvcore/CJnDecorationSettings.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "support/gs/KvGsSurfaceFixture.h"
#include "views/KvGsBaseTraditionalView.h"
#include "views/KvGsViewDecorations.h"

namespace {

constexpr int kSide = 400;

class ViewDecorations : public KvGsSurfaceFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(kSide, kSide)); }
  void open(int width, int height) {
    m_width = width;
    m_height = height;
    ASSERT_NO_FATAL_FAILURE(openSurface(L"decorations", width, height));
    view = kvrxCast<KvGsBaseTraditionalView>(surface->activeView());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->getClientViewInfo().viewportObjectId) << "the window's view shows a viewport";
    editViewport([](KvDbViewParams& p) {
      p.gridOn = true;
      p.ucsIconVisible = true;
    });
    lookAt(KvGePoint3d(width / 2.0, height / 2.0, 0), width);
  }

  template <class Edit>
  void editViewport(Edit edit) {
    auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(surface->activeViewportId(), KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(record);
    KvDbViewParams params = record->view();
    edit(params);
    record->setView(params);
    record->close();
    // The view follows its viewport record: the camera of the test goes back on.
    lookAt(m_target, m_side);
  }
  // Straight down at the target, a field of side x side drawing units.
  void lookAt(const KvGePoint3d& target, double side) {
    m_target = target;
    m_side = side;
    view->setView(target + KvGeVector3d(0, 0, 10), target, KvGeVector3d(0, 1, 0), side, side * m_height / m_width);
  }
  const KvGsGridGeomData& grid() {
    updateViewGridGeometry(view);
    return view->gridGeomData();
  }
  std::vector<uint32_t> shown() {
    surface->updateImmediately();
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels = kvtestWindowPixels(dc, m_width, m_height);
    ReleaseDC(window, dc);
    return pixels;
  }
  // The x positions of the lines of a set parallel to Y.
  static std::set<double> xsOf(const KvGsGridLineSet& set) {
    std::set<double> xs;
    for (const KvGePoint3d& p : set.points)
      xs.insert(p.x);
    return xs;
  }

  KvGsBaseTraditionalView* view = nullptr;

 private:
  int m_width = kSide, m_height = kSide;
  KvGePoint3d m_target{200, 200, 0};
  double m_side = kSide;
};

uint32_t rgbOfIndex(uint16_t index) {
  const uint32_t bgr = kvcmDarkPalette()[index];
  return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

TEST_F(ViewDecorations, LinesEveryTenPixelsEveryFifthMajorAndAfterZoomingOutEveryTwelveAndAHalf) {
  const KvGsGridGeomData& closeUp = grid();
  ASSERT_TRUE(closeUp.valid);
  EXPECT_EQ(closeUp.mode, KvGsGridGeomData::kLines);
  const std::set<double> minor = xsOf(closeUp.minorLinesY), major = xsOf(closeUp.majorLinesY);
  ASSERT_FALSE(minor.empty());
  for (double x : major)
    EXPECT_DOUBLE_EQ(std::fmod(std::fabs(x), 50.0), 0.0) << "a major line at " << x;
  for (double x : minor) {
    EXPECT_DOUBLE_EQ(std::fmod(std::fabs(x), 10.0), 0.0) << "a minor line at " << x;
    EXPECT_NE(std::fmod(std::fabs(x), 50.0), 0.0) << "every fifth line is major, not minor: " << x;
  }
  EXPECT_TRUE(minor.count(10.0) && major.count(50.0));
  EXPECT_EQ(xsOf(closeUp.axisLineY), std::set<double>{0.0}) << "the axis's positive half";

  // Four times further out a unit is a quarter pixel: 10 units would be 2.5 pixels, so the spacing grows by the
  // major frequency to 50 units, 12.5 pixels.
  lookAt(KvGePoint3d(200, 200, 0), 4 * kSide);
  const std::set<double> farOut = xsOf(grid().minorLinesY);
  ASSERT_GE(farOut.size(), 2u);
  EXPECT_DOUBLE_EQ(*std::next(farOut.begin()) - *farOut.begin(), 50.0);

  // The window shows the major line at x = 50 and the minor one at x = 10 (on the row of y = 295, 105 from the
  // top), and nothing but background between lines.
  lookAt(KvGePoint3d(200, 200, 0), kSide);
  const std::vector<uint32_t> pixels = shown();
  ASSERT_FALSE(pixels.empty());
  EXPECT_NE(pixels[105 * kSide + 50], 0u) << "the major line";
  EXPECT_NE(pixels[105 * kSide + 10], 0u) << "a minor line";
  EXPECT_EQ(pixels[105 * kSide + 15], 0u) << "between lines";
}

TEST_F(ViewDecorations, TheDottedGridLiesOnTheLatticeAndAnOverflowingBudgetDrawsNoDots) {
  document->database()->setSysVar(L"GRIDSTYLE", KvResBuf::newInt16(1).get());
  const KvGsGridGeomData& dotted = grid();
  ASSERT_EQ(dotted.mode, KvGsGridGeomData::kDotted);
  ASSERT_TRUE(dotted.valid);
  for (const KvGePoint3d& dot : dotted.dots) {
    EXPECT_NEAR(std::remainder(dot.x, 10.0), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(dot.y, 10.0), 0.0, 1e-9);
  }
  const std::vector<uint32_t> pixels = shown();
  EXPECT_NE(pixels[(kSide - 100) * kSide + 100], 0u) << "the dot at (100, 100)";
  EXPECT_EQ(pixels[(kSide - 105) * kSide + 105], 0u) << "between dots";

  // 65536 x 65536 lattice points: in 32 bits the count wraps to 0 and would pass the budget of 160000 pixels.
  editViewport([](KvDbViewParams& p) {
    p.gridAdaptive = false;
    p.gridIncrement = KvGeVector2d(1.0 / 128, 1.0 / 128);
  });
  lookAt(KvGePoint3d(0, 0, 0), 65536.0 / 128 / 1.1);
  EXPECT_FALSE(grid().valid);
  EXPECT_TRUE(view->gridGeomData().dots.empty());
}

TEST_F(ViewDecorations, BaseSpacingTakesTheSnapSpacingNegatesAndWidensIsometrically) {
  struct Case {
    KvGeVector2d grid, snap;
    bool iso;
    KvGeVector2d expected;
  } cases[] = {
      {{0, 3}, {2, 2}, false, {2, 2}},
      {{0, 3}, {0, 0}, false, {5, 5}},
      {{-4, 4}, {1, 1}, false, {4, 4}},
      {{10, 10}, {1, 1}, true, {17.32050807568877, 5}},
  };
  for (const Case& c : cases) {
    KvDbViewParams p;
    p.gridIncrement = c.grid;
    p.snapIncrement = c.snap;
    p.isometricSnap = c.iso;
    const KvGeVector2d s = kvgsGridBaseSpacing(p);
    EXPECT_NEAR(s.x, c.expected.x, 1e-12) << c.grid.x << "," << c.grid.y;
    EXPECT_NEAR(s.y, c.expected.y, 1e-12) << c.grid.x << "," << c.grid.y;
  }
}

TEST_F(ViewDecorations, TheUcsIconsXAxisIs45PixelsLongInItsColourOneUnitInsideTheCorner) {
  editViewport([](KvDbViewParams& p) { p.gridOn = false; });
  const std::vector<uint32_t> pixels = shown();
  ASSERT_FALSE(pixels.empty());
  // m = 400, a unit 3.75 pixels: the box corner (-3, -3) one unit inside the corner puts the origin 15 pixels in,
  // and the X axis runs 12 units, 45 pixels, from there.
  const uint32_t red = rgbOfIndex(10);
  const int row = kSide - 1 - 15;
  auto redNear = [&](int x) {
    for (int dy = -1; dy <= 1; ++dy)
      if (pixels[(row + dy) * kSide + x] == red)
        return true;
    return false;
  };
  for (int x = 17; x <= 58; ++x)
    EXPECT_TRUE(redNear(x)) << "the X axis at x = " << x;
  EXPECT_FALSE(redNear(64)) << "past the axis end";
  EXPECT_FALSE(redNear(12)) << "before the origin";
}

TEST_F(ViewDecorations, TheCrosshairPassesThroughTheCursorPixelAndThePickBoxIs2nWide) {
  editViewport([](KvDbViewParams& p) { p.gridOn = false; });
  shown();
  const KvGePoint3d at(120.0, 250.0, 0.0);  // window pixel (120, 149) from the top
  surface->setCursor(11, at, at, at, 0, 0);
  HDC dc = GetDC(window);
  const std::vector<uint32_t> pixels = kvtestWindowPixels(dc, kSide, kSide);
  ReleaseDC(window, dc);
  const int column = 120, row = kSide - 250;
  int rowHits = 0, columnHits = 0;
  for (int d = -30; d <= 30; ++d) {
    rowHits += pixels[row * kSide + column + d] != 0;
    columnHits += pixels[(row + d) * kSide + column] != 0;
  }
  EXPECT_EQ(rowHits, 61) << "the crosshair's row";
  EXPECT_EQ(columnHits, 61) << "the crosshair's column";
  const int n = static_cast<int>(kvdbHostApplicationServices()->pickBoxSize());
  EXPECT_NE(pixels[(row - n) * kSide + column + n - 1], 0u) << "the pick box's top edge";
  EXPECT_NE(pixels[(row + n) * kSide + column - n + 1], 0u) << "the pick box's bottom edge";
  EXPECT_EQ(pixels[(row - n - 2) * kSide + column + n - 1], 0u) << "outside the pick box";
}

TEST_F(ViewDecorations, AViewGivesItsViewportDrawAndSceneExtentsAndOtherViewsTheEmptyAnswers) {
  KvGiViewportDraw* draw = viewportDrawOfView(view);
  ASSERT_TRUE(draw);
  KvGePoint2d lowerLeft, upperRight;
  ASSERT_TRUE(kvgsViewportEyeCorners(draw->viewport(), lowerLeft, upperRight));
  EXPECT_NEAR(upperRight.x - lowerLeft.x, kSide, 1e-6) << "the field in eye units";
  KvGeExtents3d box;
  EXPECT_TRUE(sceneExtentsOfView(box, view).isValidExtents());
  EXPECT_EQ(viewportDrawOfView(nullptr), nullptr);
  box = KvGeExtents3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
  EXPECT_EQ(sceneExtentsOfView(box, nullptr).minPoint().x, KvGeExtents3d::kEmptyMin);
  EXPECT_EQ(box.maxPoint().z, KvGeExtents3d::kEmptyMax);
}

// The lens over a 400 x 300 window whose grid gives the frozen picture something to dim.
class ScreenLens : public ViewDecorations {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(400, 300)); }
  KvGsScreenLens& lens() { return *dynamic_cast<KvGsScreenLens*>(surface->screenLens()); }
  std::vector<uint32_t> redrawn() {
    surface->invalidateRect(nullptr);
    return shown();
  }
};

uint32_t dimmed(uint32_t pixel, uint32_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (((pixel >> shift) & 0xFF) * alpha / 255) << shift;
  return out;
}

bool within1(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
      return false;
  return true;
}

TEST_F(ScreenLens, FitsTheClientAreaDimsTheFrozenPictureFramesItConfinesTheMouseAndGivesTheCameraBack) {
  const std::vector<uint32_t> before = shown();
  const double field = view->fieldWidth();
  surface->lensSetup(10, 10, 50, 0, 0, 50);
  ASSERT_TRUE(surface->isLensActive());
  EXPECT_EQ(lens().centreX(), 50);
  EXPECT_EQ(lens().centreY(), 50);
  EXPECT_EQ(lens().dimAlpha(), 127);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const RECT square{origin.x, origin.y, origin.x + 100, origin.y + 100};
  // What the system keeps of ClipCursor depends on its pointer grab (under Wine, on the X server's): the lens is
  // held to the rectangle it asked for.
  EXPECT_TRUE(EqualRect(&lens().cursorClip(), &square)) << "the lens square is asked for";

  const std::vector<uint32_t> lensed = redrawn();
  ASSERT_EQ(lensed.size(), before.size());
  int lit = 0;
  for (int y = 0; y < 300; y += 3) {
    for (int x = 0; x < 400; x += 3) {
      if (x < 102 && y < 102)
        continue;
      const size_t i = size_t(y) * 400 + x;
      lit += before[i] != 0;
      EXPECT_TRUE(within1(lensed[i], dimmed(before[i], 127)))
          << "at (" << x << "," << y << "): " << std::hex << lensed[i] << " from " << before[i];
    }
  }
  EXPECT_GT(lit, 100) << "the grid gives the picture lit pixels";
  EXPECT_EQ(lensed[50 * 400 + 98], 0x7F7F7Fu) << "the border line";
  EXPECT_EQ(lensed[50 * 400 + 99], 0x7F7F7Fu) << "the border line is 2 pixels wide";
  EXPECT_EQ(lensed[0 * 400 + 50], 0x7F7F7Fu) << "the top border";
  EXPECT_EQ(lensed[30 * 400 + 50], before[30 * 400 + 50]) << "the live picture inside the band";

  // The host zooms under the lens; ending the lens gives the camera of the set-up back and frees the mouse.
  view->zoom(2.0);
  ASSERT_NE(view->fieldWidth(), field);
  surface->setLensCursorClip(0);
  EXPECT_FALSE(surface->isLensActive());
  EXPECT_DOUBLE_EQ(view->fieldWidth(), field);
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_GT(clip.right - clip.left, 100) << "the mouse is free again";
}

TEST_F(ScreenLens, OpacityRadiusAndConfinementFollowTheirRulesAndARefusedSetUpKeepsTheRunningLens) {
  const struct {
    int32_t opacity;
    uint8_t alpha;
  } opacities[] = {{-5, 255}, {0, 255}, {50, 127}, {90, 25}, {100, 25}};
  for (const auto& o : opacities) {
    surface->lensSetup(200, 150, 40, 0, 1, o.opacity);
    EXPECT_EQ(lens().dimAlpha(), o.alpha) << "opacity " << o.opacity;
  }
  surface->lensSetup(10, 10, 200, 0, 1, 50);
  EXPECT_EQ(lens().radius(), 150);
  EXPECT_EQ(lens().centreX(), 200);
  EXPECT_EQ(lens().centreY(), 150);

  surface->lensSetup(100, 100, 20, 1, 1, 50);
  // The back-buffer form keeps the mouse free: confinement needs the snapshot form.
  surface->lensSetup(100, 100, 20, 1, 0, 50);
  int32_t x = 130, y = 100;
  surface->lensConfineCursor(x, y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 100);
  x = 100;
  surface->lensConfineCursor(x, y);
  EXPECT_EQ(x, 100) << "a point inside stays";

  view->setMode(KvGsView::kWireframe);
  surface->lensSetup(300, 200, 60, 0, 0, 10);
  EXPECT_EQ(lens().centreX(), 100) << "a refused set-up leaves the running lens";
  EXPECT_EQ(lens().radius(), 20);
  view->setMode(KvGsView::k2DOptimized);

  // A lens of radius 1 has no band to shade and still draws.
  surface->lensSetup(50, 50, 1, 0, 0, 50);
  EXPECT_FALSE(redrawn().empty());
  surface->setLensCursorClip(0);
}

}  // namespace
