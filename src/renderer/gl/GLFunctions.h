// The one road by which the renderer's GL calls travel: a table of virtual operations, one per GL entry point, seven
// drawing wrappers that first issue the memory barriers asked for since the last draw, and the two barrier
// operations. The local GL context implements the table; renderer objects reach it through a context holder, which
// skips every call while it holds no context.
#pragma once

#include "renderer/gl/GLFunctionList.h"
#include "renderer/gl/GLTypes.h"

// The answer of a GL operation that was not made: nothing, 0, false or null.
template <class T>
constexpr T glNone() {
  return T();
}

// The empty common base of everything that reaches GL through the table.
struct nogl {};

struct GLFunctions : nogl {
  virtual ~GLFunctions() = default;

  // Drawing wrappers: flush the pending memory barrier, then the raw draw of the same name.
  void drawArrays(GLenum mode, GLint first, GLsizei count);
  void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
  void multiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawcount);
  void multiDrawArraysIndirect(GLenum mode, const void* indirect, GLsizei drawcount, GLsizei stride);
  void multiDrawElements(GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei drawcount);
  void multiDrawElementsIndirect(GLenum mode, GLenum type, const void* indirect, GLsizei drawcount, GLsizei stride);
  void multiDrawElementsBaseVertex(GLenum mode, const GLsizei* count, GLenum type, const void* const* indices,
                                   GLsizei drawcount, const GLint* basevertex);

  // Asks for glMemoryBarrier bits before the next draw: they accumulate until a drawing wrapper flushes them.
  virtual void addMemoryBarrierBits(GLbitfield bits) {}
  // Issues the pending barrier bits in one glMemoryBarrier, or nothing when none are pending.
  virtual void flushMemoryBarrier() {}

  // The raw operations. The base does nothing and answers 0, false or null, which is what a holder without a
  // context answers.
#define KV_GL_DECLARE(kind, result, name, params, args) \
  virtual result name params { return glNone<result>(); }
  KV_GL_TABLE(KV_GL_DECLARE)
#undef KV_GL_DECLARE
};

// A table that keeps the pending barrier word. Implementations of the raw operations derive from it.
struct GLDeferredBarrierFunctions : GLFunctions {
  void addMemoryBarrierBits(GLbitfield bits) override { m_pendingBarriers |= bits; }
  void flushMemoryBarrier() override;
  GLbitfield pendingBarriers() const { return m_pendingBarriers; }

 private:
  GLbitfield m_pendingBarriers = 0;
};

class KvTrRndLocalContext;

// A non-owning, possibly null pointer to the local GL context. Calls through gl() go to the context's table, or,
// while the pointer is null, to a table that does nothing: callers that query through output parameters preset
// them, so that they read their defaults without a context.
class KvTrRndNoGLContextHolder : public nogl {
 public:
  KvTrRndNoGLContextHolder() = default;
  explicit KvTrRndNoGLContextHolder(KvTrRndLocalContext* context) : m_context(context) {}

  KvTrRndLocalContext* context() const { return m_context; }
  void setContext(KvTrRndLocalContext* context) { m_context = context; }
  bool hasContext() const { return m_context != nullptr; }
  GLFunctions& gl() const;

 private:
  KvTrRndLocalContext* m_context = nullptr;
};
