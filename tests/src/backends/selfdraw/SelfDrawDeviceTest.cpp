// The self-draw window device: its draw device by double buffering, the back buffer switch, contexts given from
// outside, copies of the back buffer, presenting a clipped rectangle, and backups.
#include "backends/selfdraw/KvGsSelfDrawDevice.h"

#include <gtest/gtest.h>

#include "TestWindow.h"
#include "backends/selfdraw/KvddSelfDraw32Device.h"
#include "backends/selfdraw/KvddWinGDIDrawDevice.h"
#include "gdi/DibCanvas.h"

namespace {

constexpr KvddColor kRed = kvddRgb(255, 0, 0);

KvGsContextParameters sized(int width, int height) {
  KvGsContextParameters parameters;
  parameters.clientRect = {width, 0, 0, height};  // right to left: the size is still positive
  return parameters;
}

TEST(SelfDrawDevice, DoubleBufferingDecidesTheDrawDeviceAndTheBackBufferSwitchAnswersWhetherItWorked) {
  TestWindow window(40, 30);
  KvGsSelfDrawDevice device;
  device.setWindowHandle(reinterpret_cast<KvddWindowHandle>(window.window()));
  const KvGsContextParameters parameters = sized(40, 30);
  device.createContext(&parameters);
  EXPECT_EQ(device.width(), 40);
  EXPECT_EQ(device.height(), 30);
  ASSERT_NE(dynamic_cast<KvddSelfDraw32Device*>(device.drawDevice()), nullptr);
  EXPECT_TRUE(device.setUseBackBuffer(true));

  KvGsSelfDrawDevice direct;
  direct.switches().doubleBufferEnabled = false;
  direct.setWindowHandle(reinterpret_cast<KvddWindowHandle>(window.window()));
  direct.createContext(&parameters);
  ASSERT_NE(dynamic_cast<KvddWinGDIDrawDevice*>(direct.drawDevice()), nullptr);
  const KvddDeviceContext before = direct.drawDevice()->drawDC();
  EXPECT_FALSE(direct.setUseBackBuffer(true)) << "a device without a back buffer cannot switch to one";
  EXPECT_EQ(direct.drawDevice()->drawDC(), before);
  EXPECT_TRUE(direct.setUseBackBuffer(false));
}

TEST(SelfDrawDevice, AContextGivenFromOutsideSurvivesTheResetOfTheDevice) {
  TestWindow window(40, 30);
  KvGsSelfDrawDevice device;
  device.setWindowHandle(reinterpret_cast<KvddWindowHandle>(window.window()));
  const KvGsContextParameters parameters = sized(40, 30);
  device.createContext(&parameters);  // takes a device context of its own from the window
  ASSERT_NE(device.deviceContext(), nullptr);
  device.setDeviceContext(reinterpret_cast<KvddDeviceContext>(window.dc()));
  EXPECT_EQ(device.deviceContext(), reinterpret_cast<KvddDeviceContext>(window.dc()));
  EXPECT_EQ(device.drawDevice(), nullptr) << "the draw target of the old context is dropped";
  device.createContext(&parameters);
  EXPECT_EQ(device.deviceContext(), reinterpret_cast<KvddDeviceContext>(window.dc()));
  EXPECT_TRUE(device.isValid());
  device.deleteContext();
  EXPECT_EQ(GetDeviceCaps(window.dc(), BITSPIXEL), 32) << "the host's context is not released";
}

TEST(SelfDrawDevice, CopiesAndPresentsOnlyTheClippedPartOfTheBackBuffer) {
  TestWindow window(64, 64);
  KvGsSelfDrawDevice device;
  device.setDeviceContext(reinterpret_cast<KvddDeviceContext>(window.dc()));
  const KvGsContextParameters parameters = sized(64, 64);
  device.createContext(&parameters);
  ASSERT_TRUE(device.isValid());
  device.drawDevice()->clear(0);
  device.drawDevice()->fillRect(10, 20, 30, 40, kRed);

  DibCanvas target(40, 40, true, RGB(0, 255, 0));
  ASSERT_TRUE(device.copyBackBufferTo(target.dc(), 10, 20, 30, 40));
  GdiFlush();
  EXPECT_EQ(target.at(0, 0), kRed);
  EXPECT_EQ(target.at(29, 39), kRed);
  EXPECT_EQ(target.at(30, 10), RGB(0, 255, 0)) << "only the rectangle is copied";
  EXPECT_FALSE(device.copyBackBufferTo(target.dc(), 100, 100, 5, 5));
  EXPECT_FALSE(device.copyBackBufferTo(nullptr, 0, 0, 5, 5));
  EXPECT_FALSE(device.copyBackBufferTo(target.dc(), 0, 0, 0, 5));

  // A rectangle wholly left of the window presents nothing; the whole one shows the picture.
  device.presentRect(&parameters, -50, 0, 20, 64);
  auto shown = window.readBack();
  EXPECT_NE(shown[30 * 64 + 20], 0xFF0000u);
  device.present(&parameters);
  shown = window.readBack();
  EXPECT_EQ(shown[30 * 64 + 20], 0xFF0000u);
  EXPECT_EQ(shown[5 * 64 + 5], 0u);
}

TEST(SelfDrawDevice, ABackupStandsInForTheDrawDeviceAndEndingItLeavesThePictureAsItWas) {
  TestWindow window(32, 32);
  KvGsSelfDrawDevice device;
  device.setDeviceContext(reinterpret_cast<KvddDeviceContext>(window.dc()));
  const KvGsContextParameters parameters = sized(32, 32);
  device.createContext(&parameters);
  KvddDrawDevice* own = device.drawDevice();
  own->clear(kRed);
  ASSERT_TRUE(device.beginBackup(false));
  EXPECT_NE(device.drawDevice(), own);
  EXPECT_FALSE(device.beginBackup(false)) << "one backup at a time";
  device.endBackup();
  EXPECT_EQ(device.drawDevice(), own);
  const auto& surface = static_cast<KvddSelfDraw32Device*>(own)->surface();
  EXPECT_EQ(surface.bits[5 * surface.rowLength + 5] & 0xFFFFFF, 0xFF0000u);

  KvGsSelfDrawDevice empty;
  EXPECT_FALSE(empty.beginBackup(true));
  EXPECT_FALSE(empty.isValid());
  empty.present(&parameters);  // touches no draw device
}

}  // namespace
