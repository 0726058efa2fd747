/*
 * Checks which draw device the factory makes for a set of flags, and how the devices behave when
 * they are cleared, resized, retargeted, backed up and drawn on by GDI between software-rendered
 * lines. The fixture owns one memory context and one property; its factory helper sets the
 * property's size and then creates the device from it. Results are mostly read straight from the
 * DIB's pixels, for which the tests cast down to the 32-bit device. Lines need beginDraw and
 * endDraw around them, while clear and fillRect work on the device directly.
 */
#include "pixels/render/KvddDrawDevice.h"

#include <gtest/gtest.h>

#include <memory>

#include "pixels/drawdevices/KvddSelfDraw32Device.h"
#include "pixels/drawdevices/KvddWinGDIDrawDevice.h"
#include "TestDeviceProperty.h"

namespace {

constexpr KvddColor kRed = kvddRgb(255, 0, 0);
constexpr KvddColor kBlue = kvddRgb(0, 0, 255);

class DrawDevices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GetDeviceCaps(memory.get(), BITSPIXEL), 32) << "needs a 24-bit display"; }

  // The devices of a test share the one property, so a second call with another size also changes
  // the property that earlier devices were given. The result is null when the factory refuses.
  std::unique_ptr<KvddDrawDevice> make(int32_t flags, int32_t width = 16, int32_t height = 8) {
    property.setSize(width, height);
    return std::unique_ptr<KvddDrawDevice>(kvddCreateDrawDevice(&property, flags));
  }
  // Flushes batched GDI drawing before it reads the DIB and steps rows by rowLength, not by the
  // width. The whole word is returned, so an expected value such as 0xFF0000 also requires a zero
  // top byte.
  static uint32_t pixel(const KvddSelfDraw32Device& device, int x, int y) {
    GdiFlush();
    return device.surface().bits[y * device.surface().rowLength + x];
  }

  ScreenMemoryDc memory;
  TestDeviceProperty property{memory.get(), 16, 8};
};

}  // namespace

TEST_F(DrawDevices, DoubleBufferingOnAThirtyTwoBitContextGivesTheDibDeviceAndOtherwiseGdiOnTheWindow) {
  const auto dib = make(kKvddBackBuffer);
  ASSERT_NE(dynamic_cast<KvddSelfDraw32DeviceEx*>(dib.get()), nullptr);
  EXPECT_TRUE(dib->isValid());
  EXPECT_EQ(dib->deviceProperty(), &property);
  EXPECT_EQ(dib->render(), &dynamic_cast<KvddSelfDraw32Device&>(*dib).wrapup());
  EXPECT_NE(dib->drawDC(), dib->windowDC());

  const auto direct = make(kKvddDrawOnWindow);
  ASSERT_NE(dynamic_cast<KvddWinGDIDrawDevice*>(direct.get()), nullptr);
  EXPECT_EQ(direct->drawDC(), direct->windowDC());
  EXPECT_FALSE(direct->hasBackBuffer());
  EXPECT_FALSE(direct->present());

  TestDeviceProperty noContext(nullptr, 16, 8);
  EXPECT_EQ(kvddCreateDrawDevice(&noContext, kKvddBackBuffer), nullptr);
  EXPECT_EQ(make(kKvddBackBuffer, 0, 8), nullptr);
}

TEST_F(DrawDevices, ClearTurnsTheColourWordIntoAPixelAndFillRectPaintsOnlyItsRectangle) {
  const auto device = make(kKvddBackBuffer, 37, 5);  // rows longer than the sixteen-pixel steps
  auto& dib = dynamic_cast<KvddSelfDraw32Device&>(*device);
  dib.clear(kRed);
  EXPECT_EQ(pixel(dib, 0, 0), 0xFF0000u);
  EXPECT_EQ(pixel(dib, 36, 4), 0xFF0000u);

  dib.fillRect(30, 3, 20, 20, kBlue);  // clipped to the surface
  dib.fillRect(-5, -5, 6, 6, kBlue);
  int blue = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 37; ++x)
      blue += pixel(dib, x, y) == 0x0000FFu;
  // The first fill keeps columns 30 to 36 and rows 3 to 4, 14 pixels. The second runs from -5 up
  // to but not including 1 both ways, which leaves only pixel 0,0.
  EXPECT_EQ(blue, 7 * 2 + 1);
  EXPECT_EQ(pixel(dib, 29, 3), 0xFF0000u);
  EXPECT_EQ(pixel(dib, 30, 3), 0x0000FFu);
}

TEST_F(DrawDevices, ResizeToNothingFailsAndKeepsTheBuffer) {
  for (int32_t flags : {int32_t(kKvddBackBuffer)}) {
    const auto dib = make(flags, 16, 8);
    // The address shows that a refused resize has not replaced the DIB.
    const auto* before = dynamic_cast<KvddSelfDraw32Device&>(*dib).surface().bits;
    EXPECT_FALSE(dib->resize(0, 10));
    EXPECT_EQ(dynamic_cast<KvddSelfDraw32Device&>(*dib).surface().bits, before);
    EXPECT_EQ(dib->width(), 16);
    EXPECT_TRUE(dib->resize(20, 12));
    EXPECT_EQ(dib->width(), 20);
    EXPECT_EQ(dib->height(), 12);
    EXPECT_EQ(dib->render()->isDrawing(), false);
    EXPECT_TRUE(dib->isValid());
  }
  const auto direct = make(kKvddDrawOnWindow, 16, 8);
  EXPECT_FALSE(direct->resize(0, 10));
  EXPECT_EQ(direct->width(), 16);
}

TEST_F(DrawDevices, SetDrawTargetAnswersTheTargetInForceBeforeTheCall) {
  const auto device = make(kKvddBackBuffer);
  auto& ex = dynamic_cast<KvddSelfDraw32DeviceEx&>(*device);
  KvddSurfaceRender* wrapup = ex.render();
  EXPECT_EQ(ex.setDrawTarget(KvddDrawTarget::kWindow), KvddDrawTarget::kBackBuffer);
  EXPECT_EQ(ex.drawDC(), ex.windowDC());
  EXPECT_NE(ex.render(), wrapup);
  EXPECT_EQ(ex.setDrawTarget(KvddDrawTarget::kWindow), KvddDrawTarget::kWindow);
  ex.render()->beginDraw(&ex);
  // The answer is the same whether the switch is refused or done, so only drawDC() tells the two
  // apart. After endDraw the same call takes effect and the first render comes back.
  EXPECT_EQ(ex.setDrawTarget(KvddDrawTarget::kBackBuffer), KvddDrawTarget::kWindow);  // refused while drawing
  EXPECT_EQ(ex.drawDC(), ex.windowDC());
  ex.render()->endDraw();
  EXPECT_EQ(ex.setDrawTarget(KvddDrawTarget::kBackBuffer), KvddDrawTarget::kWindow);
  EXPECT_EQ(ex.render(), wrapup);

  // The plain 32-bit device always draws into its DIB.
  KvddSelfDraw32Device& plain = ex;
  // The qualified name bypasses virtual dispatch and runs the plain device's version on the same
  // object.
  EXPECT_EQ(plain.KvddSelfDraw32Device::setDrawTarget(KvddDrawTarget::kWindow), KvddDrawTarget::kBackBuffer);
  EXPECT_EQ(plain.drawDC(), plain.backBufferDC());

  ScreenMemoryDc window;
  TestDeviceProperty gdiProperty(window.get(), 8, 8);
  // This device is created directly and not by the factory, so the test has to supply its
  // property.
  struct WithProperty : KvddWinGDIDrawDevice {
    explicit WithProperty(KvddDeviceProperty* p) : property(p) {}
    KvddDeviceProperty* deviceProperty() override { return property; }
    KvddDeviceProperty* property;
  } buffered(&gdiProperty);
  ASSERT_TRUE(buffered.create(kKvddBackBuffer, 8, 8));
  EXPECT_EQ(buffered.setDrawTarget(KvddDrawTarget::kWindow), KvddDrawTarget::kBackBuffer);
  EXPECT_EQ(buffered.drawDC(), buffered.windowDC());
  EXPECT_EQ(buffered.setDrawTarget(KvddDrawTarget::kBackBuffer), KvddDrawTarget::kWindow);
  EXPECT_EQ(buffered.drawDC(), buffered.backBufferDC());
}

TEST_F(DrawDevices, ADibThatCannotBeMadeFailsTheCreation) {
  // 2^20 by 2^20 pixels of four bytes would take 2^42 bytes. The factory must answer null and not
  // hand out a device without a surface.
  EXPECT_EQ(make(kKvddBackBuffer, 1 << 20, 1 << 20), nullptr);
}

TEST_F(DrawDevices, AntialiasingSwitchesTheSharedCopyModeLineWriter) {
  const auto device = make(kKvddBackBuffer);
  auto& dib = dynamic_cast<KvddSelfDraw32Device&>(*device);
  dib.setAntialias(true);
  EXPECT_EQ(kvddCopyModeLine, &kvddLineAntialiased);
  EXPECT_EQ(dib.surface().raster.lineWriter, &kvddLineAntialiased);
  // The line writer is shared beyond this device, so switching back also leaves the plain one in
  // force for later tests.
  dib.setAntialias(false);
  EXPECT_EQ(kvddCopyModeLine, &kvddLineCopy);
  EXPECT_EQ(dib.surface().raster.lineWriter, &kvddLineCopy);
}

TEST_F(DrawDevices, TheBackupDeviceFollowsTheCurrentSizeAndCopiesOnlyWhenAsked) {
  const auto device = make(kKvddBackBuffer, 24, 10);
  auto& dib = dynamic_cast<KvddSelfDraw32Device&>(*device);
  dib.clear(kRed);
  KvddDrawDevice* backup = kvddBackupDrawDevice(&dib, false);
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->width(), 24);
  EXPECT_EQ(backup->height(), 10);
  EXPECT_EQ(backup->windowDC(), dib.windowDC());
  auto& backupDib = dynamic_cast<KvddSelfDraw32Device&>(*backup);
  // Blue marks the backup's own content: it survives a call without copying and gives way to the
  // device's red when a copy is asked for.
  backupDib.clear(kBlue);
  EXPECT_EQ(kvddBackupDrawDevice(&dib, false), backup);
  EXPECT_EQ(pixel(backupDib, 5, 5), 0x0000FFu);
  EXPECT_EQ(kvddBackupDrawDevice(&dib, true), backup);
  EXPECT_EQ(pixel(backupDib, 5, 5), 0xFF0000u);
  EXPECT_EQ(pixel(backupDib, 23, 9), 0xFF0000u);
}

// The software render keeps thin lines back while it draws; whatever else reaches the DIB meanwhile (GDI through the
// device context, text, a copy out, a clear) must find every line drawn before it.
TEST_F(DrawDevices, GdiAndCopiesBetweenLinesSeeEveryLineDrawnBeforeThem) {
  const auto device = make(kKvddBackBuffer, 40, 30);
  auto& dib = dynamic_cast<KvddSelfDraw32Device&>(*device);
  dib.clear(0);
  KvddSurfaceRender& render = *dib.render();
  render.beginDraw(&dib);
  render.setColor(kRed, kRed);
  render.drawLine(0, 5, 39, 5);
  render.drawLine(20, 0, 20, 29);
  // GDI on the context reads the line and writes over part of it.
  const HDC dc = reinterpret_cast<HDC>(dib.drawDC());
  EXPECT_EQ(GetPixel(dc, 10, 5), RGB(255, 0, 0));
  // FillRect leaves out the right and bottom edges, so columns 8 to 11 of the red line turn white
  // and 30,5 stays red.
  RECT box{8, 3, 12, 8};
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 255, 0));
  TextOutW(dc, 24, 7, L"W", 1);
  GdiFlush();
  render.setColor(kBlue, kBlue);
  render.drawLine(0, 20, 39, 20);  // over the upright red line
  // A copy out takes the lines kept so far.
  const auto copy = make(kKvddBackBuffer, 40, 30);
  auto& target = dynamic_cast<KvddSelfDraw32Device&>(*copy);
  target.clear(0);
  EXPECT_TRUE(dib.copyTo(target.backBufferDC(), 0, 0, 40, 30, 0, 0));
  EXPECT_EQ(pixel(target, 20, 20), 0x0000FFu);
  EXPECT_EQ(pixel(target, 20, 25), 0xFF0000u);
  EXPECT_EQ(pixel(target, 10, 5), 0xFFFFFFu);
  EXPECT_EQ(pixel(target, 30, 5), 0xFF0000u);
  render.drawLine(0, 25, 39, 25);
  // The fill covers rows 24 to 26. If the blue line at row 25 were still held back, endDraw would
  // write it over the fill and 10,25 would be blue.
  dib.fillRect(0, 24, 40, 3, kRed);  // the device's own fill comes after the line
  render.endDraw();
  EXPECT_EQ(pixel(dib, 10, 25), 0xFF0000u);
  EXPECT_EQ(pixel(dib, 20, 20), 0x0000FFu);
  int green = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 21; x < 40; ++x)
      green += pixel(dib, x, y) == 0x00FF00u;
  EXPECT_GT(green, 0) << "the text drawn between the lines";
}
