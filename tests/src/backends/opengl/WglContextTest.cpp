// WGL contexts on a shown window and on a DIB section: one context per window and depth, current-state filtering,
// and a bitmap context whose drawing lands in the bitmap's pixels.
#include "output/opengl/KvGsDeviceContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "../selfdraw/TestWindow.h"
#include "gdi/DibCanvas.h"

namespace {

TEST(WglContexts, CreatingTwiceForOneWindowAndDepthKeepsOneContext) {
  TestWindow window(32, 24);
  KvGsOpenGLOnScreenContext context;
  ASSERT_TRUE(context.create(window.window(), window.dc()));
  const HGLRC first = context.glContext();
  // Another device context of the same window and depth, and none at all, keep the context.
  HDC other = GetDC(window.window());
  EXPECT_TRUE(context.create(window.window(), other));
  EXPECT_TRUE(context.create(window.window(), nullptr));
  EXPECT_EQ(context.glContext(), first);
  ReleaseDC(window.window(), other);

  context.makeCurrent(true);
  EXPECT_TRUE(context.isCurrent());
  EXPECT_EQ(wglGetCurrentContext(), first);
  context.makeCurrent(false);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  context.release();
  EXPECT_FALSE(context.isValid());
}

TEST(WglContexts, AContextFromTheWindowAloneReleasesTheDeviceContextItTook) {
  TestWindow window(32, 24);
  {
    KvGsOpenGLOnScreenContext context;
    ASSERT_TRUE(context.create(window.window(), nullptr));
    EXPECT_NE(context.dc(), nullptr);
    EXPECT_EQ(GetPixelFormat(context.dc()), GetPixelFormat(window.dc())) << "the window keeps its format";
  }
  KvGsOpenGLOnScreenContext none;
  EXPECT_FALSE(none.create(nullptr, nullptr));
}

TEST(WglContexts, TheBitmapContextDrawsIntoItsDibSection) {
  DibCanvas canvas(16, 8, false, RGB(0, 0, 0));
  KvGsOpenGLBitmapContext context;
  ASSERT_TRUE(context.begin(canvas.dc()));
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(0.0f, 0.0f, 1.0f);
  glViewport(0, 0, 16, 8);
  glBegin(GL_TRIANGLE_STRIP);  // the right half, in normalised coordinates
  glVertex2f(0.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glVertex2f(0.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glEnd();
  glFinish();
  context.end();
  EXPECT_FALSE(context.isCurrent());
  EXPECT_EQ(canvas.at(2, 4), RGB(255, 0, 0));
  EXPECT_EQ(canvas.at(13, 4), RGB(0, 0, 255));
}

}  // namespace
