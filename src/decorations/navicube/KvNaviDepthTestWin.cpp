#include "decorations/navicube/KvNaviDepthTest.h"

#include <windows.h>

#include <GL/gl.h>

KvNaviDepthTestOff::KvNaviDepthTestOff(bool wanted) {
  // Without a current context there is no depth test to switch.
  if (!wanted || !wglGetCurrentContext())
    return;
  GLboolean on = GL_FALSE;
  glGetBooleanv(GL_DEPTH_TEST, &on);
  if (on) {
    glDisable(GL_DEPTH_TEST);
    m_restore = true;
  }
}

KvNaviDepthTestOff::~KvNaviDepthTestOff() {
  if (m_restore)
    glEnable(GL_DEPTH_TEST);
}
