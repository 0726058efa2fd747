/*
 * Puts GL state in place around framebuffer and texture changes: one function replays the pass's
 * current stencil test, the other makes a texture and binds it through the unit allocator or
 * directly.
 */
#include "renderer/gl/RenderPassTarget.h"

#include "renderer/gl/TextureUnitAllocator.h"

void reapplyStencilTest(GLFunctions& gl, const KvTrRndPassRenderState& state) {
  if (state.stencilStack.empty())
    return;
  const KvTrRndStencilState& top = state.stencilStack.back();
  if (top.enabled)
    gl.glEnable(kvgl::kStencilTest);
  else
    gl.glDisable(kvgl::kStencilTest);
  gl.glStencilFunc(top.func, top.ref, top.mask);
  gl.glStencilMask(top.writeMask);
  gl.glStencilOp(top.fail, top.depthFail, top.depthPass);
}

int createBoundTexture(GLFunctions& gl, TextureUnitAllocator* units, GLenum target, GLuint* name) {
  gl.glGenTextures(1, name);
  if (!units) {
    gl.glBindTexture(target, *name);
    return -1;
  }
  const int unit = units->activateUnit(TextureStage::kAnyStage, target);
  // A negative unit still gets the texture bound, on whichever unit is active.
  if (unit < 0)
    gl.glBindTexture(target, *name);
  else
    units->bindUnitTexture(unit, *name);
  return unit;
}
