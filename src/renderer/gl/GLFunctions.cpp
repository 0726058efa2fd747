/*
 * Draws pass through thin wrappers that first issue the memory barriers gathered since the last
 * flush and then call the raw table operation of the same name. Both steps are virtual, so the
 * object behind the GLFunctions reference decides what happens: a deferred-barrier table sends the
 * gathered bits, while the base table does nothing. A holder picks that object on each call,
 * either its local context or a shared empty table, so callers need no null check of their own.
 */
#include "renderer/gl/GLFunctions.h"

#include "renderer/gl/KvTrRndLocalContext.h"

// The pattern of all seven wrappers: they are not virtual, so an implementation supplies the raw
// operation and the flush but cannot change their order.
void GLFunctions::drawArrays(GLenum mode, GLint first, GLsizei count) {
  // Has to come before the draw: a barrier orders only the commands issued after it, so shader
  // writes made earlier could otherwise be missed by this draw.
  flushMemoryBarrier();
  glDrawArrays(mode, first, count);
}

// With an element array buffer bound, indices is a byte offset into that buffer and not an
// address: for 32-bit indices, starting at index 6 means passing 24.
void GLFunctions::drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  flushMemoryBarrier();
  glDrawElements(mode, count, type, indices);
}

// The flush happens once for the whole batch. No barrier is issued between the drawcount draws, so
// one of them must not count on seeing shader writes of another.
void GLFunctions::multiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawcount) {
  flushMemoryBarrier();
  glMultiDrawArrays(mode, first, count, drawcount);
}

// With a buffer bound to GL_DRAW_INDIRECT_BUFFER, indirect is a byte offset into it, and a stride
// of 0 means tightly packed commands. If a shader wrote those commands, the command barrier bit
// must have been added before this call, since the flush sends only the bits that were asked for.
void GLFunctions::multiDrawArraysIndirect(GLenum mode, const void* indirect, GLsizei drawcount, GLsizei stride) {
  flushMemoryBarrier();
  glMultiDrawArraysIndirect(mode, indirect, drawcount, stride);
}

// The count and indices arrays must each hold drawcount elements; all draws of the batch share one
// mode and one index type.
void GLFunctions::multiDrawElements(GLenum mode, const GLsizei* count, GLenum type, const void* const* indices,
                                    GLsizei drawcount) {
  flushMemoryBarrier();
  glMultiDrawElements(mode, count, type, indices, drawcount);
}

// Here the index type comes before the indirect offset, while multiDrawArraysIndirect has no type
// at all. Each command carries its own count and first index, so the offset locates commands and
// not indices.
void GLFunctions::multiDrawElementsIndirect(GLenum mode, GLenum type, const void* indirect, GLsizei drawcount,
                                            GLsizei stride) {
  flushMemoryBarrier();
  glMultiDrawElementsIndirect(mode, type, indirect, drawcount, stride);
}

// GL adds basevertex[i] to each index of draw i before fetching the vertex: index 5 with a base of
// 100 reads vertex 105. The basevertex array therefore needs drawcount elements too, like count
// and indices.
void GLFunctions::multiDrawElementsBaseVertex(GLenum mode, const GLsizei* count, GLenum type,
                                              const void* const* indices, GLsizei drawcount, const GLint* basevertex) {
  flushMemoryBarrier();
  glMultiDrawElementsBaseVertex(mode, count, type, indices, drawcount, basevertex);
}

// Requests are merged with OR, so asking twice for a bit costs nothing extra: adding 0x1, 0x4 and
// 0x1 again leaves 0x5, sent here in a single glMemoryBarrier.
void GLDeferredBarrierFunctions::flushMemoryBarrier() {
  // Keeps the common draw with nothing pending free of a GL call; glMemoryBarrier is then not
  // reached at all.
  if (m_pendingBarriers == 0)
    return;
  glMemoryBarrier(m_pendingBarriers);
  // Without the reset every later draw would issue the same barrier again. Bits added from here on
  // belong to the next flush.
  m_pendingBarriers = 0;
}

// Const applies only to the holder: the table it returns can be changed, so a const holder still
// allows GL calls and barrier requests. The choice is made anew on each call, so a reference kept
// across setContext may still lead to the earlier context.
GLFunctions& KvTrRndNoGLContextHolder::gl() const {
  // Shared by every holder without a context; it has no state.
  static GLFunctions s_none;
  // On the shared table a draw wrapper runs as usual, but both its flush and its raw call are the
  // empty base versions, and barrier bits added there are dropped, not saved for a context that is
  // set later.
  if (!m_context)
    return s_none;
  // The conversion to GLFunctions& needs the full class definition, hence the include of
  // KvTrRndLocalContext.h. The holder does not own the context, so the context must outlive every
  // use of the returned reference.
  return *m_context;
}
