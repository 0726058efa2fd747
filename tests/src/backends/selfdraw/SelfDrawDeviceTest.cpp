// The self-draw window device: its draw device by double buffering, the back buffer switch, contexts given from
// outside, copies of the back buffer, presenting a clipped rectangle, and drag-mode backups.
#include "devices/selfdraw/KvGsSelfDrawDevice.h"

#include <gtest/gtest.h>

#include "TestWindow.h"
#include "pixels/drawdevices/KvddSelfDraw32Device.h"
#include "pixels/drawdevices/KvddWinGDIDrawDevice.h"
#include "devices/properties/KvGsDeviceProps.h"
#include "gdi/DibCanvas.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

// Compares directly with the COLORREF values DibCanvas returns; window read-backs and surface bits
// hold red as 0xFF0000 instead, hence the literals further down.
constexpr KvddColor kRed = kvddRgb(255, 0, 0);

using DevicePtr = KvSmartPtr<KvGsSelfDrawDevice>;

// Sets the buffering flag and the window handle before createContext, because that call builds the
// draw device from them.
DevicePtr onWindow(const TestWindow& window, bool doubleBuffer = true) {
  DevicePtr device = KvRxObjectImpl<KvGsSelfDrawDevice>::createObject();
  device->setDoubleBufferEnabled(doubleBuffer);
  device->setWindowHandle(reinterpret_cast<KvddWindowHandle>(window.window()));
  device->createContext(nullptr);
  return device;
}

// The drawing device's face as the window device's present sees it: nothing but the output rectangle.
class Props : public KvGsDeviceProps {
 public:
  // The rectangle is copied, so a temporary may be passed in.
  explicit Props(const KvGsDCRect& rect) : m_rect(rect) {}
  KvGsBaseDevice* device() override { return nullptr; }
  const KvGsDCRect& deviceOutputRect() const override { return m_rect; }
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kWindow; }
  KvGsWin32Device* outputWindowDevice() const override { return nullptr; }
  KvGsWin32Device* openGLDevice() const override { return nullptr; }

 private:
  KvGsDCRect m_rect;
};

// With double buffering the draw device is the 32-bit software one and the switch to the back
// buffer returns 1. Without it, a GDI device draws straight to the window and only the switch away
// from a back buffer succeeds.
TEST(SelfDrawDevice, DoubleBufferingDecidesTheDrawDeviceAndTheBackBufferSwitchAnswersWhetherItWorked) {
  TestWindow window(40, 30);
  const DevicePtr device = onWindow(window);
  EXPECT_EQ(device->width(), 40);
  EXPECT_EQ(device->height(), 30);
  ASSERT_NE(dynamic_cast<KvddSelfDraw32Device*>(device->drawDevice()), nullptr);
  EXPECT_EQ(device->setBackBufferTarget(true), 1);

  const DevicePtr direct = onWindow(window, false);
  ASSERT_NE(dynamic_cast<KvddWinGDIDrawDevice*>(direct->drawDevice()), nullptr);
  // Kept to show that the refused switch leaves the drawing context untouched.
  const KvddDeviceContext before = direct->drawDevice()->drawDC();
  EXPECT_EQ(direct->setBackBufferTarget(true), 0) << "a device without a back buffer cannot switch to one";
  EXPECT_EQ(direct->drawDevice()->drawDC(), before);
  EXPECT_EQ(direct->setBackBufferTarget(false), 1);
}

TEST(SelfDrawDevice, AContextGivenFromOutsideSurvivesTheResetOfTheDevice) {
  TestWindow window(40, 30);
  const DevicePtr device = onWindow(window);  // takes a device context of its own from the window
  ASSERT_NE(device->deviceContext(), nullptr);
  // Handing in a context also discards the draw device, so createContext has to run again before
  // anything can be drawn.
  device->setDeviceContext(reinterpret_cast<KvddDeviceContext>(window.dc()));
  EXPECT_EQ(device->deviceContext(), reinterpret_cast<KvddDeviceContext>(window.dc()));
  EXPECT_EQ(device->drawDevice(), nullptr) << "the draw target of the old context is dropped";
  device->createContext(nullptr);
  EXPECT_EQ(device->deviceContext(), reinterpret_cast<KvddDeviceContext>(window.dc()));
  EXPECT_TRUE(device->isValid());
  // Afterwards the device is invalid although it still holds a context: a non-null deviceContext
  // alone does not mean it can draw.
  device->deleteContext();
  EXPECT_EQ(device->deviceContext(), reinterpret_cast<KvddDeviceContext>(window.dc()))
      << "the host's context is kept and not released";
  EXPECT_FALSE(device->isValid());
}

TEST(SelfDrawDevice, CopiesAndPresentsOnlyTheClippedPartOfTheBackBuffer) {
  TestWindow window(64, 64);
  const DevicePtr device = onWindow(window);
  ASSERT_TRUE(device->isValid());
  device->drawDevice()->clear(0);
  // The arguments are origin and size, so red covers x 10 to 39 and y 20 to 59.
  device->drawDevice()->fillRect(10, 20, 30, 40, kRed);

  DibCanvas target(40, 40, true, RGB(0, 255, 0));
  // The source origin (10, 20) lands at (0, 0) of the target, so the last copied pixel is (29,
  // 39), taken from (39, 59).
  ASSERT_TRUE(device->copyPicture(reinterpret_cast<intptr_t>(target.dc()), 10, 20, 30, 40));
  // GDI may batch its calls; flushing completes the copy before the pixels are read.
  GdiFlush();
  EXPECT_EQ(target.at(0, 0), kRed);
  EXPECT_EQ(target.at(29, 39), kRed);
  EXPECT_EQ(target.at(30, 10), RGB(0, 255, 0)) << "only the rectangle is copied";
  // Three refusals: an origin beyond the 64 by 64 picture, a null target context and a zero width.
  EXPECT_FALSE(device->copyPicture(reinterpret_cast<intptr_t>(target.dc()), 100, 100, 5, 5));
  EXPECT_FALSE(device->copyPicture(0, 0, 0, 5, 5));
  EXPECT_FALSE(device->copyPicture(reinterpret_cast<intptr_t>(target.dc()), 0, 0, 0, 5));

  // A rectangle wholly left of the window presents nothing; the whole one shows the picture.
  device->presentRect(-50, 0, 20, 64);
  auto shown = window.readBack();
  // Column 20 of row 30 lies inside the red area, so it would be red had anything been presented.
  // The rectangle spans x from -50 to -30.
  EXPECT_NE(shown[30 * 64 + 20], 0xFF0000u);
  device->present(Props(KvGsDCRect(0, 64, 64, 0)), 0);
  shown = window.readBack();
  EXPECT_EQ(shown[30 * 64 + 20], 0xFF0000u);
  // A pixel outside the red area shows the cleared background, so the present carries the whole
  // picture.
  EXPECT_EQ(shown[5 * 64 + 5], 0u);
}

TEST(SelfDrawDevice, ABackupStandsInForTheDrawDeviceAndEndingItLeavesThePictureAsItWas) {
  TestWindow window(32, 32);
  const DevicePtr device = onWindow(window);
  // The raw pointer is kept to check that endDragMode brings back the very same draw device.
  KvddDrawDevice* own = device->drawDevice();
  own->clear(kRed);
  ASSERT_TRUE(device->beginDragMode(false));
  EXPECT_NE(device->drawDevice(), own);
  EXPECT_FALSE(device->beginDragMode(false)) << "one backup at a time";
  device->endDragMode();
  EXPECT_EQ(device->drawDevice(), own);
  // The cast relies on onWindow's default double buffering, which yields this device type.
  const auto& surface = static_cast<KvddSelfDraw32Device*>(own)->surface();
  // Rows are rowLength pixels apart, and the mask drops the top byte, which is not part of the
  // colour.
  EXPECT_EQ(surface.bits[5 * surface.rowLength + 5] & 0xFFFFFF, 0xFF0000u);

  // Never given a window or a context, this device has nothing to back up, so drag mode is
  // refused.
  const DevicePtr empty = KvRxObjectImpl<KvGsSelfDrawDevice>::createObject();
  EXPECT_FALSE(empty->beginDragMode(true));
  EXPECT_FALSE(empty->isValid());
  empty->present(Props(KvGsDCRect(0, 32, 32, 0)), 0);  // touches no draw device
}

}  // namespace
