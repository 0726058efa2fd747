// The local context's GL function table: each raw operation forwards its arguments unchanged to the opengl32
// export or to the loaded entry point of its name. A loaded entry point that the context lacks is skipped (its
// result is 0), so that a missing optional function, glMemoryBarrier among them, is never called through null.
#include <GL/gl.h>

#include "renderer/gl/GLEntryPoints.h"
#include "renderer/gl/KvGLES2LocalContext.h"

#define KV_GL_CALL_EXPORT(result, name, params, args) return ::name args;
#define KV_GL_CALL_LOADED(result, name, params, args)            \
  using Fn = result(APIENTRY*) params;                           \
  auto fn = reinterpret_cast<Fn>(glEntryPointer(GLEntry::name)); \
  if (!fn)                                                       \
    return glNone<result>();                                     \
  return fn args;

#define KV_GL_FORWARD(kind, result, name, params, args) \
  result KvGLES2LocalContextImpl::name params { KV_GL_CALL_##kind(result, name, params, args) }
KV_GL_TABLE(KV_GL_FORWARD)
#undef KV_GL_FORWARD
