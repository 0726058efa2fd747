// The wrap-up render's routing, proven by what each primitive leaves in the DIB: a clip region selected straight
// into the device's memory context fences GDI out of the left half, while the software render, which clips only by
// its own rectangle, draws there too.
#include "pixels/drawdevices/KvddSelfDrawRenderWrapup.h"

#include <gtest/gtest.h>

#include <memory>

#include "pixels/drawdevices/KvddSelfDraw32Device.h"
#include "TestDeviceProperty.h"

namespace {

constexpr KvddColor kRed = kvddRgb(255, 0, 0);
constexpr uint32_t kRedPixel = 0xFF0000;
constexpr int kSize = 40;

enum class Drawer { kNone, kSoftware, kGdi, kBoth };

class WrapupRouting : public ::testing::Test {
 protected:
  WrapupRouting() : property(memory.get(), kSize, kSize), device(kvddCreateDrawDevice(&property, kKvddBackBuffer)) {
    dib = dynamic_cast<KvddSelfDraw32Device*>(device.get());
    render = dib ? &dib->wrapup() : nullptr;
  }
  void SetUp() override {
    ASSERT_NE(dib, nullptr);
    dib->clear(0);
    render->beginDraw(dib);
    render->setColor(kRed, kRed);
    fenceGdiOutOfTheLeftHalf();
  }
  void fenceGdiOutOfTheLeftHalf() {
    HRGN rightHalf = CreateRectRgn(kSize / 2, 0, kSize, kSize);
    SelectClipRgn(reinterpret_cast<HDC>(dib->drawDC()), rightHalf);
    DeleteObject(rightHalf);
  }
  void TearDown() override {
    if (render)
      render->endDraw();
  }

  uint32_t pixel(int x, int y) const {
    GdiFlush();
    return dib->surface().bits[y * kSize + x] & 0xFFFFFF;
  }
  int countInRow(int y, int from, int to) const {
    int n = 0;
    for (int x = from; x < to; ++x)
      n += pixel(x, y) != 0;
    return n;
  }
  // Who drew the horizontal line or band at row y that spans both halves.
  Drawer drawerAt(int y) const {
    const bool left = countInRow(y, 0, kSize / 2) > 0;
    const bool right = countInRow(y, kSize / 2, kSize) > 0;
    return left && right ? Drawer::kSoftware : right ? Drawer::kGdi : left ? Drawer::kBoth : Drawer::kNone;
  }
  Drawer lineDrawer() {
    dib->clear(0);
    render->drawLine(2, 10, 37, 10);
    return drawerAt(10);
  }
  Drawer fillDrawer() {
    dib->clear(0);
    render->fillRect(2, 20, 36, 4);
    return drawerAt(21);
  }
  // How many rows the horizontal line of lineDrawer covers.
  int lineThickness() const {
    int rows = 0;
    for (int y = 0; y < kSize; ++y)
      rows += countInRow(y, kSize / 2, kSize) > 0;
    return rows;
  }

  ScreenMemoryDc memory;
  TestDeviceProperty property;
  std::unique_ptr<KvddDrawDevice> device;
  KvddSelfDraw32Device* dib = nullptr;
  KvddSelfDrawRenderWrapup* render = nullptr;
};

}  // namespace

TEST_F(WrapupRouting, ThinLinesAndPlainFillsAreDrawnInSoftware) {
  EXPECT_EQ(lineDrawer(), Drawer::kSoftware);
  EXPECT_EQ(fillDrawer(), Drawer::kSoftware);
  EXPECT_EQ(pixel(2, 10), 0u);  // the last fill cleared the line
}

TEST_F(WrapupRouting, WideLinesGoToGdiUnlessTheDeviceDrawsThemInSoftware) {
  render->setLineWeight(3);
  EXPECT_EQ(lineDrawer(), Drawer::kGdi);
  EXPECT_EQ(lineThickness(), 3);

  dib->setSoftwareWideLines(true);
  render->setLineWeight(4);
  EXPECT_EQ(lineDrawer(), Drawer::kSoftware);
  EXPECT_GE(lineThickness(), 4);
  render->setLineWeight(1);
  EXPECT_EQ(lineDrawer(), Drawer::kSoftware);
  EXPECT_EQ(lineThickness(), 1);
}

TEST_F(WrapupRouting, PlotStyleLinetypesGoToGdiExceptInTheHighlightModes) {
  render->setLineStyle(2, 0, KvddLineEnd::kRound, KvddLineJoin::kRound);
  EXPECT_EQ(lineDrawer(), Drawer::kGdi);
  render->setRop2(KvddRasterMode::kHighlight);
  EXPECT_EQ(lineDrawer(), Drawer::kSoftware);
  // The software highlight dashes: three pixels of the colour, three of the background.
  EXPECT_EQ(countInRow(10, 2, 14), 6);
}

TEST_F(WrapupRouting, PatternFillsAndOpaqueXorFillsGoToGdi) {
  render->setFillStyle(66);
  EXPECT_EQ(fillDrawer(), Drawer::kGdi);
  render->setFillStyle(kKvddFillSolid);
  EXPECT_EQ(fillDrawer(), Drawer::kSoftware);

  render->setXorMode(true);
  render->setRop2(KvddRasterMode::kXor);
  EXPECT_EQ(fillDrawer(), Drawer::kGdi);
  render->setTransparency(128);
  EXPECT_EQ(fillDrawer(), Drawer::kSoftware);
}

TEST_F(WrapupRouting, PolygonClipsKeepEverythingInSoftwareAndWideLinesWide) {
  render->setLineWeight(3);
  const KvddPoint box[4] = {{0, 0}, {kSize, 0}, {kSize, kSize}, {0, kSize}};
  const int32_t counts[1] = {4};
  render->pushClipPolygons(std::span<const KvddPoint>(box), counts);
  EXPECT_EQ(lineDrawer(), Drawer::kSoftware);
  EXPECT_GE(lineThickness(), 2);  // a polygon clip does not make wide lines thin
  render->popClip();
  EXPECT_EQ(render->lineTarget(), static_cast<const KvddSurfaceRender*>(&render->gdiRender()));
  RECT clipBox;
  EXPECT_EQ(GetClipBox(reinterpret_cast<HDC>(dib->drawDC()), &clipBox), SIMPLEREGION);
  EXPECT_EQ(clipBox.left, kSize / 2);
  EXPECT_EQ(lineDrawer(), Drawer::kGdi);

  render->pushClipPolygons(std::span<const KvddPoint>(box), counts);
  render->popClipAll();
  fenceGdiOutOfTheLeftHalf();                  // popClipAll removed every clip region
  EXPECT_EQ(lineDrawer(), Drawer::kSoftware);  // left as it was until the next state change
  render->setLineWeight(3);
  EXPECT_EQ(lineDrawer(), Drawer::kGdi);
}

TEST_F(WrapupRouting, FloatingClipRectanglesReachBothRendersRounded) {
  SelectClipRgn(reinterpret_cast<HDC>(dib->drawDC()), nullptr);
  render->pushClipRect(4.5, 5.5, 30.4, 33.6);
  const KvddRasterSurface& surface = dib->surface().raster;
  EXPECT_EQ(surface.clipLeft, 4);
  EXPECT_EQ(surface.clipTop, 6);
  EXPECT_EQ(surface.clipRight, 30);
  EXPECT_EQ(surface.clipBottom, 34);
  RECT box;
  GetClipBox(reinterpret_cast<HDC>(dib->drawDC()), &box);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.top, 6);
  EXPECT_EQ(box.right, 31);
  EXPECT_EQ(box.bottom, 35);
  render->popClip();
}
