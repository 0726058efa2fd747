// The decorations of a classic window drawn on a real window: the grid record and its lines and dots, the UCS icon
// in the lower-left corner, and the cursor's crosshair and pick box, read back from the window. The window is
// 400 x 400 pixels and its view shows 400 x 400 drawing units, so that a drawing unit is a pixel.
#include <gmock/gmock.h>
#include <windows.h>

#include <cmath>
#include <set>
#include <vector>

#include "decorations/grid/KvGsGrid.h"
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
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(openSurface(L"decorations", kSide, kSide));
    view = kvrxCast<KvGsBaseTraditionalView>(surface->activeView());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->getClientViewInfo().viewportObjectId) << "the window's view shows a viewport";
    editViewport([](KvDbViewParams& p) { p.gridOn = true; });
    lookAt(KvGePoint3d(200, 200, 0), kSide);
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
    view->setView(target + KvGeVector3d(0, 0, 10), target, KvGeVector3d(0, 1, 0), side, side);
  }
  const KvGsGridGeomData& grid() {
    updateViewGridGeometry(view);
    return view->gridGeomData();
  }
  std::vector<uint32_t> shown() {
    surface->updateImmediately();
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels = kvtestWindowPixels(dc, kSide, kSide);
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

}  // namespace
