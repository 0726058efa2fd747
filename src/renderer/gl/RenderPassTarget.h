// What a render pass hands the GL layer while it draws: its size, the framebuffer it draws into, its render state
// (whether the bound target has depth and stencil, and the stencil test in effect) and its texture units.
#pragma once

#include <cstdint>
#include <vector>

#include "renderer/gl/GLFunctions.h"

class TextureUnitAllocator;

struct KvTrRndStencilState {
  bool enabled = false;
  GLenum func = 0x0207;  // GL_ALWAYS
  GLint ref = 0;
  GLuint mask = ~0u;
  GLuint writeMask = ~0u;
  GLenum fail = 0x1E00;  // GL_KEEP
  GLenum depthFail = 0x1E00;
  GLenum depthPass = 0x1E00;
};

struct KvTrRndPassRenderState {
  bool noStencilBuffer = false;
  bool noDepthBuffer = false;
  // The stencil tests pushed by the pass, the one in effect last.
  std::vector<KvTrRndStencilState> stencilStack;
};

// Enables or disables the stencil test and issues the top stencil function, mask and operations again, for a
// framebuffer that was just bound. Nothing when the stack is empty.
void reapplyStencilTest(GLFunctions& gl, const KvTrRndPassRenderState& state);

struct RenderPassTarget {
  uint32_t width = 0;
  uint32_t height = 0;
  GLuint framebuffer = 0;
  KvTrRndPassRenderState* renderState = nullptr;
  TextureUnitAllocator* textureUnits = nullptr;
};

// Takes a unit of any stage from the allocator for the texture target, generates a texture into name and binds it
// on that unit; answers the unit, which the caller releases. Without an allocator the texture is bound on the
// active unit and the answer is -1.
int createBoundTexture(GLFunctions& gl, TextureUnitAllocator* units, GLenum target, GLuint* name);
