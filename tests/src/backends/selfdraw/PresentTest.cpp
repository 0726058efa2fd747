// Draw devices present to a real window; the picture is read back from the window's device context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

#include "backends/selfdraw/KvddSelfDraw32Device.h"
#include "backends/selfdraw/KvddWinGDIDrawDevice.h"
#include "TestDeviceProperty.h"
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

// An OpenGL context on the window, current for the scope.
class GlOnWindow {
 public:
  explicit GlOnWindow(HDC dc) : m_dc(dc) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 32;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &format), &format);
    m_context = wglCreateContext(dc);
    wglMakeCurrent(dc, m_context);
  }
  ~GlOnWindow() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(m_context);
  }
  bool valid() const { return m_context != nullptr; }

 private:
  HDC m_dc;
  HGLRC m_context;
};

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

TEST(Presenting, ThroughOpenGLThePictureAndEveryPartialRectangleLandWhereTheyBelong) {
  TestWindow window(kWidth, kHeight);
  GlOnWindow gl(window.dc());
  ASSERT_TRUE(gl.valid());
  TestDeviceProperty property(window.dc(), kWidth, kHeight);
  std::unique_ptr<KvddDrawDevice> device(kvddCreateDrawDevice(&property, kKvddBackBuffer));
  ASSERT_NE(device, nullptr);
  // The device only needs to know that presenting goes through GL; the owner keeps the context current.
  device->setPresentContext(reinterpret_cast<KvGsDeviceContext*>(&gl));
  drawScene(*device);
  ASSERT_TRUE(device->present());
  const auto picture = window.readBack();
  EXPECT_EQ(at(picture, 2, 40), 0x0000FFu);
  EXPECT_EQ(at(picture, 20, 12), 0xFF0000u);  // the top-down picture is not flipped
  EXPECT_EQ(at(picture, 29, 19), 0xFF0000u);
  EXPECT_EQ(at(picture, 5, 5), 0x00FF00u);

  device->clear(kGreen);
  dynamic_cast<KvddSelfDraw32Device&>(*device).fillRect(40, 30, 10, 6, kRed);
  ASSERT_TRUE(device->presentRect(40, 30, 10, 6));
  const auto partial = window.readBack();
  EXPECT_EQ(at(partial, 41, 31), 0xFF0000u);
  EXPECT_EQ(at(partial, 48, 34), 0xFF0000u);
  EXPECT_EQ(at(partial, 20, 12), 0xFF0000u);  // outside the rectangle the previous picture stays
}
