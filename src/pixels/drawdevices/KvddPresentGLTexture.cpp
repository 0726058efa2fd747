// Presenting the 32-bit DIB through OpenGL: the pixels become one texture drawn as a quad, for windows whose
// picture is shown through a GL context. Nothing is cached: one texture is made and deleted per call.
#include <windows.h>

#include <GL/gl.h>

#include "pixels/drawdevices/KvddSelfDraw32Device.h"

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

bool kvddPresentGLTexture(const KvddDib32Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!surface.bits || surface.width < 1 || surface.height < 1 || width < 1 || height < 1)
    return false;
  // GL's viewport counts rows from the bottom; the rectangle's y counts them from the top.
  glViewport(x, surface.height - y - height, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface.width, surface.height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
               surface.bits);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

  // The rectangle's part of the texture; texture row 0 is the top row of the top-down picture, so it goes up.
  const double left = double(x) / surface.width;
  const double right = double(x + width) / surface.width;
  const double top = double(y) / surface.height;
  const double bottom = double(y + height) / surface.height;
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2d(left, bottom);
  glVertex2d(0, 0);
  glTexCoord2d(right, bottom);
  glVertex2d(1, 0);
  glTexCoord2d(left, top);
  glVertex2d(0, 1);
  glTexCoord2d(right, top);
  glVertex2d(1, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  return true;
}
