// Draw devices present to a real window (the picture read back from the window's device context) or through GL.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

#include "output/opengl/KvGsDeviceContext.h"
#include "pixels/drawdevices/KvddSelfDraw32Device.h"
#include "pixels/drawdevices/KvddWinGDIDrawDevice.h"
#include "TestDeviceProperty.h"
#include "gdi/DibCanvas.h"
#include "TestWindow.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr KvddColor kRed = kvddRgb(255, 0, 0);
constexpr KvddColor kGreen = kvddRgb(0, 255, 0);
constexpr KvddColor kBlue = kvddRgb(0, 0, 255);

// Draws a blue background, a red rectangle and a green diagonal through the device's render, then presents.
void drawScene(KvddDrawDevice& device) {
  device.clear(kBlue);
  KvddSurfaceRender* render = device.render();
  render->beginDraw(&device);
  render->setColor(kRed, kRed);
  render->fillRect(10, 8, 20, 12);
  render->setColor(kGreen, kGreen);
  render->drawLine(0, 0, 40, 40);
  render->endDraw();
}

uint32_t at(const std::vector<uint32_t>& picture, int x, int y) { return picture[size_t(y) * kWidth + x]; }

}  // namespace

TEST(Presenting, TheDibDeviceBlocksItsPictureOntoTheWindow) {
  TestWindow window(kWidth, kHeight);
  TestDeviceProperty property(window.dc(), kWidth, kHeight);
  std::unique_ptr<KvddDrawDevice> device(kvddCreateDrawDevice(&property, kKvddBackBuffer));
  ASSERT_NE(dynamic_cast<KvddSelfDraw32DeviceEx*>(device.get()), nullptr);
  drawScene(*device);
  ASSERT_TRUE(device->present());
  const auto picture = window.readBack();
  EXPECT_EQ(at(picture, 2, 40), 0x0000FFu);
  EXPECT_EQ(at(picture, 20, 12), 0xFF0000u);
  EXPECT_EQ(at(picture, 29, 19), 0xFF0000u);
  EXPECT_EQ(at(picture, 30, 19), 0x0000FFu);
  EXPECT_EQ(at(picture, 5, 5), 0x00FF00u);
  EXPECT_EQ(at(picture, 40, 40), 0x00FF00u);

  // A partial present changes only its rectangle.
  device->clear(kRed);
  ASSERT_TRUE(device->presentRect(40, 30, 10, 5));
  const auto partial = window.readBack();
  EXPECT_EQ(at(partial, 45, 32), 0xFF0000u);
  EXPECT_EQ(at(partial, 39, 32), 0x0000FFu);
  EXPECT_EQ(at(partial, 2, 40), 0x0000FFu);
}

TEST(Presenting, TheGdiDeviceDrawsOnTheWindowOrPresentsItsCompatibleBitmap) {
  TestWindow window(kWidth, kHeight);
  TestDeviceProperty property(window.dc(), kWidth, kHeight);
  std::unique_ptr<KvddDrawDevice> direct(kvddCreateDrawDevice(&property, kKvddDrawOnWindow));
  ASSERT_NE(dynamic_cast<KvddWinGDIDrawDevice*>(direct.get()), nullptr);
  direct->fillRect(0, 0, kWidth, kHeight, kBlue);
  drawScene(*direct);
  const auto picture = window.readBack();
  EXPECT_EQ(at(picture, 2, 40), 0x0000FFu);
  EXPECT_EQ(at(picture, 20, 12), 0xFF0000u);
  EXPECT_EQ(at(picture, 40, 40), 0x00FF00u);
}

// What OpenGL draws on a window exists only on the screen, where a window of another program may cover it or where
// it may land before the window is mapped; so the present goes into a bitmap that carries the GL context, and the
// picture is read from its pixels once GL has finished.
TEST(Presenting, ThroughOpenGLThePictureAndEveryPartialRectangleLandWhereTheyBelong) {
  DibCanvas screen(kWidth, kHeight, false, RGB(0, 0, 0));
  KvGsOpenGLBitmapContext gl;
  ASSERT_TRUE(gl.begin(screen.dc()));
  TestDeviceProperty property(screen.dc(), kWidth, kHeight);
  std::unique_ptr<KvddDrawDevice> device(kvddCreateDrawDevice(&property, kKvddBackBuffer));
  ASSERT_NE(dynamic_cast<KvddSelfDraw32Device*>(device.get()), nullptr);
  // The device only needs to know that presenting goes through GL; the owner keeps the context current.
  KvGsOpenGLOnScreenContext presentContext;
  device->setPresentContext(&presentContext);
  drawScene(*device);
  ASSERT_TRUE(device->present());
  glFinish();
  EXPECT_EQ(screen.at(2, 40), RGB(0, 0, 255));
  EXPECT_EQ(screen.at(20, 12), RGB(255, 0, 0));  // the top-down picture is not flipped
  EXPECT_EQ(screen.at(29, 19), RGB(255, 0, 0));
  EXPECT_EQ(screen.at(30, 19), RGB(0, 0, 255));
  EXPECT_EQ(screen.at(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(screen.at(40, 40), RGB(0, 255, 0));

  device->clear(kGreen);
  dynamic_cast<KvddSelfDraw32Device&>(*device).fillRect(40, 30, 10, 6, kRed);
  ASSERT_TRUE(device->presentRect(40, 30, 10, 6));
  glFinish();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 40) << "the rectangle was drawn by GL, in GL's rows from the bottom";
  EXPECT_EQ(viewport[1], kHeight - 30 - 6);
  EXPECT_EQ(screen.at(41, 31), RGB(255, 0, 0));
  EXPECT_EQ(screen.at(48, 34), RGB(255, 0, 0));
  EXPECT_EQ(screen.at(39, 32), RGB(0, 0, 255)) << "outside the rectangle the previous picture stays";
  EXPECT_EQ(screen.at(20, 12), RGB(255, 0, 0));
  device.reset();
  gl.end();
}
