// Image entries hold textures that the renderer core made in the device's GL context; the cache deletes them
// directly through opengl32, on the update thread whose context is current.
#include <windows.h>

#include <GL/gl.h>

#include "renderer/device/KvTrVecRasterImageTexture.h"

void kvTrVecDeleteGlTexture(uint32_t name) {
  const GLuint texture = name;
  glDeleteTextures(1, &texture);
}
