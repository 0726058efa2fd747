// Draw devices on a 16-bit display (run by on-16bit-display.sh on an X server of that depth): the factory falls
// back to the GDI device with a compatible bitmap, which presents to the window.
#include <gtest/gtest.h>

#include <memory>

#include "pixels/drawdevices/KvddSelfDraw32Device.h"
#include "pixels/drawdevices/KvddWinGDIDrawDevice.h"
#include "TestDeviceProperty.h"
#include "TestWindow.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

class SixteenBitDisplay : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GetDeviceCaps(window.dc(), BITSPIXEL), 16) << "needs a 16-bit display"; }

  TestWindow window{kWidth, kHeight};
  TestDeviceProperty property{window.dc(), kWidth, kHeight};
};

}  // namespace

TEST_F(SixteenBitDisplay, DoubleBufferingGivesTheGdiDeviceWithACompatibleBitmapThatPresents) {
  std::unique_ptr<KvddDrawDevice> device(kvddCreateDrawDevice(&property, kKvddBackBuffer));
  auto* gdi = dynamic_cast<KvddWinGDIDrawDevice*>(device.get());
  ASSERT_NE(gdi, nullptr);
  EXPECT_TRUE(gdi->hasBackBuffer());
  EXPECT_EQ(gdi->backBuffer().depthClass, 2);
  EXPECT_NE(gdi->drawDC(), gdi->windowDC());

  gdi->clear(kvddRgb(0, 0, 255));
  KvddSurfaceRender* render = gdi->render();
  render->beginDraw(gdi);
  render->setColor(kvddRgb(255, 0, 0), kvddRgb(255, 0, 0));
  render->fillRect(5, 5, 10, 8);
  render->endDraw();
  const auto before = window.readBack();
  EXPECT_NE(before[size_t(6) * kWidth + 6], 0xFF0000u);  // nothing on the window before the present
  ASSERT_TRUE(gdi->present());
  const auto picture = window.readBack();
  EXPECT_EQ(picture[size_t(6) * kWidth + 6], 0xFF0000u);
  EXPECT_EQ(picture[size_t(12) * kWidth + 14], 0xFF0000u);
  EXPECT_EQ(picture[size_t(13) * kWidth + 14], 0x0000FFu);
  EXPECT_EQ(picture[size_t(20) * kWidth + 30], 0x0000FFu);
}

TEST_F(SixteenBitDisplay, TheDibDeviceRefusesAContextWithoutThirtyTwoBits) {
  struct Dib : KvddSelfDraw32Device {
    explicit Dib(KvddDeviceProperty* p) : property(p) {}
    KvddDeviceProperty* deviceProperty() override { return property; }
    KvddDeviceProperty* property;
  } dib(&property);
  EXPECT_FALSE(dib.create(kKvddBackBuffer, kWidth, kHeight));
  EXPECT_FALSE(dib.isValid());

  // The DIB routine itself falls back to the screen's context and still makes a 32-bit section.
  KvddDib32Surface surface;
  surface.memoryDC.reset(CreateCompatibleDC(window.dc()));
  EXPECT_TRUE(kvddCreateDib32(surface, window.dc(), 8, 4));
  surface.releaseBitmap();
}

TEST_F(SixteenBitDisplay, ABackBufferThatCannotBeMadeFailsTheCreation) {
  property.setSize(1 << 20, 1 << 20);
  EXPECT_EQ(kvddCreateDrawDevice(&property, kKvddBackBuffer), nullptr);
  property.setSize(kWidth, kHeight);
  std::unique_ptr<KvddDrawDevice> device(kvddCreateDrawDevice(&property, kKvddBackBuffer));
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->resize(1 << 20, 1 << 20));
  EXPECT_TRUE(device->resize(20, 10));
  EXPECT_EQ(device->width(), 20);
  EXPECT_TRUE(device->isValid());
}
