// The OpenGL devices on a real window: the classic window device's switch to its OpenGL pair and back, and the
// OpenGL window device's picture after an update, read back from the window and copied to another context.
#include "devices/opengl/KvGsOpenGLDevice.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "../selfdraw/TestWindow.h"
#include "devices/wrapup/KvGsInnerWrapupDevice.h"
#include "devices/properties/KvGsDeviceProps.h"
#include "gdi/DibCanvas.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;

// What presenting without a target asks of the drawing device: nothing.
class NoProps : public KvGsDeviceProps {
 public:
  KvGsBaseDevice* device() override { return nullptr; }
  const KvGsDCRect& deviceOutputRect() const override { return m_rect; }
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kWindow; }
  KvGsWin32Device* outputWindowDevice() const override { return nullptr; }
  KvGsWin32Device* openGLDevice() const override { return nullptr; }

 private:
  // Left, right, bottom, top, the same order as the sizes given to the devices below.
  KvGsDCRect m_rect{0, kWidth, kHeight, 0};
};

TEST(OpenGLDevices, TheWindowDeviceSwitchesToItsOpenGLPairAndBack) {
  TestWindow window(kWidth, kHeight);
  auto device = KvRxObjectImpl<KvGsInnerWrapupDevice>::createObject();
  device->outputWindowDevice()->setWindowHandle(reinterpret_cast<intptr_t>(window.window()));
  device->outputWindowDevice()->setWindowDC(reinterpret_cast<intptr_t>(window.dc()));
  device->onSize(KvGsDCRect(0, kWidth, kHeight, 0));
  // Kept to show later that switching back returns these same objects and not new ones.
  KvGsWin32Device* selfDraw = device->currentOutputDevice();
  KvGsDeviceGeometry* selfDrawGeometry = device->currentGeometry();
  EXPECT_TRUE(device->isXORDrawSupported());
  // The OpenGL pair does not exist until the output is first switched to it.
  EXPECT_EQ(device->openGLDevice(), nullptr);
  EXPECT_EQ(device->openGLGeometry(), nullptr);

  device->setOpenGLOutput(true);
  EXPECT_TRUE(device->isOpenGLOutput());
  EXPECT_FALSE(device->isXORDrawSupported());
  ASSERT_NE(device->openGLDevice(), nullptr);
  EXPECT_EQ(device->currentOutputDevice(), device->openGLDevice());
  EXPECT_EQ(device->currentGeometry(), device->openGLGeometry());
  EXPECT_TRUE(device->isOpenGLDeviceMade());
  // Kept for the comparison after the second switch.
  KvGsDeviceGeometry* gl = device->openGLGeometry();

  device->setOpenGLOutput(false);
  EXPECT_EQ(device->currentOutputDevice(), selfDraw);
  EXPECT_EQ(device->currentGeometry(), selfDrawGeometry);
  // A new size while the self-draw pair draws reaches the OpenGL pair when it takes over again.
  device->onSize(KvGsDCRect(0, kWidth / 2, kHeight / 2, 0));
  // Besides keeping the geometry, the switch must hand over the size that changed meanwhile, or
  // the rectangle would still be 48 x 32.
  device->setOpenGLOutput(true);
  EXPECT_EQ(device->openGLGeometry(), gl) << "the OpenGL geometry is made once";
  const KvddRect& rect = device->openGLOutputGeometry()->deviceRect();
  EXPECT_EQ(rect.right - rect.left, kWidth / 2);
  EXPECT_EQ(rect.bottom - rect.top, kHeight / 2);
}

TEST(OpenGLDevices, AnUpdateOfTheWindowDeviceShowsOnTheWindowAndCopiesFromItsPicture) {
  // Declared before the device, so the window is destroyed after it.
  TestWindow window(kWidth, kHeight);
  auto device = KvRxObjectImpl<KvGsOpenGLDevice>::createObject();
  device->setWindowHandle(reinterpret_cast<intptr_t>(window.window()));
  device->setOutputRect(KvGsDCRect(0, kWidth, kHeight, 0));
  device->createContext(nullptr);
  // The context is made first and then made current by this call; the plain GL calls below go to
  // whichever context is current.
  device->copyDeviceState({});
  ASSERT_TRUE(device->isValid());
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1.0f, 0.0f, 0.0f);
  // y runs from -1 at the bottom to 1 at the top, so 0 to 1 is the upper half. The strip's
  // vertices zigzag: lower left, lower right, upper left, upper right.
  glBegin(GL_TRIANGLE_STRIP);  // the top half, in normalised coordinates
  glVertex2f(-1.0f, 0.0f);
  glVertex2f(1.0f, 0.0f);
  glVertex2f(-1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glEnd();
  device->onEndUpdate();
  EXPECT_FALSE(device->isValid()) << "the context is current only during the update";
  // Shows the finished picture although the device's context is no longer current.
  device->present(NoProps(), 0);

  const auto shown = window.readBack();
  // Rows are read from the top down and pixels are 0xRRGGBB, unlike COLORREF, which has red in the
  // low byte.
  EXPECT_EQ(shown[size_t(4) * kWidth + 10], 0xFF0000u) << "the top half, red";
  EXPECT_EQ(shown[size_t(kHeight - 4) * kWidth + 10], 0x0000FFu) << "the bottom half, blue";

  // Starts black, so the red and blue found below can only come from the copy.
  DibCanvas copy(kWidth, kHeight, true, 0);
  EXPECT_TRUE(device->copyPicture(reinterpret_cast<intptr_t>(copy.dc()), 0, 0, kWidth, kHeight));
  EXPECT_EQ(copy.at(10, 4), RGB(255, 0, 0));
  EXPECT_EQ(copy.at(10, kHeight - 4), RGB(0, 0, 255));
  // The rectangle starts 5 pixels beyond the right edge, so there is nothing to copy and the call
  // reports it.
  EXPECT_FALSE(device->copyPicture(reinterpret_cast<intptr_t>(copy.dc()), kWidth + 5, 0, 10, 10))
      << "a rectangle outside the device";
  device->deleteContext();
}

}  // namespace

namespace {

TEST(OpenGLDevices, TheBitmapDeviceDrawsIntoItsOwnDibSectionForOneUpdate) {
  // The device is given the screen's context and no window. It is released at the end, after the
  // device's own context is deleted.
  HDC screen = GetDC(nullptr);
  auto device = KvRxObjectImpl<KvGsOpenGLBitmapDevice>::createObject();
  device->setWindowDC(reinterpret_cast<intptr_t>(screen));
  device->setOutputRect(KvGsDCRect(0, kWidth, kHeight, 0));
  device->createContext(nullptr);
  device->copyDeviceState({});
  ASSERT_TRUE(device->isValid());
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  // A clear alone is enough here: the whole bitmap must turn green.
  glClear(GL_COLOR_BUFFER_BIT);
  device->onEndUpdate();
  EXPECT_FALSE(device->isValid()) << "its context lives for one update";

  DibCanvas copy(kWidth, kHeight, true, 0);
  // The picture outlives the context it was drawn with, so it can still be copied after the
  // update.
  EXPECT_TRUE(device->copyPicture(reinterpret_cast<intptr_t>(copy.dc()), 0, 0, kWidth, kHeight));
  EXPECT_EQ(copy.at(5, 5), RGB(0, 255, 0));
  // The full count shows that the copy covers all 48 * 32 pixels, with no row or column missing at
  // the edges.
  EXPECT_EQ(copy.count(RGB(0, 255, 0)), kWidth * kHeight);
  device->deleteContext();
  ReleaseDC(nullptr, screen);
}

}  // namespace
