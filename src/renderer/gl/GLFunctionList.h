// The raw GL operations of the function table, in the table's order: X(kind, result, name, parameters, arguments),
// where kind is EXPORT for an OpenGL 1.1 export of opengl32 and LOADED for an entry point that the loader fills.
// The table, the context that implements it and the tests' recording table are all generated from this one list.
#pragma once

// Each row becomes a virtual function: the glUseProgram row expands to "virtual void
// glUseProgram(GLuint program) { return glNone<void>(); }". Parameters and arguments stand in
// parentheses so that their commas stay inside one macro argument; the arguments must repeat the
// parameter names in the same order. A result type must be void or value-initializable, because
// glNone returns T(). Each LOADED name also appears in KV_GL_LOAD_ALL, and a new LOADED row needs
// the same. The draw rows are raw: calling glDrawArrays directly leaves pending barriers unissued,
// which drawArrays would flush.
#define KV_GL_TABLE(X)                                                                                                 \
  X(EXPORT, GLenum, glGetError, (), ())                                                                                \
  X(EXPORT, void, glEnable, (GLenum cap), (cap))                                                                       \
  X(EXPORT, void, glDisable, (GLenum cap), (cap))                                                                      \
  X(EXPORT, void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                             \
  X(EXPORT, void, glStencilMask, (GLuint mask), (mask))                                                                \
  X(EXPORT, void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))                        \
  X(EXPORT, void, glClearStencil, (GLint s), (s))                                                                      \
  X(EXPORT, void, glClear, (GLbitfield mask), (mask))                                                                  \
  X(EXPORT, void, glDepthFunc, (GLenum func), (func))                                                                  \
  X(EXPORT, void, glDepthMask, (GLboolean flag), (flag))                                                               \
  X(LOADED, void, glDepthRangef, (GLfloat n, GLfloat f), (n, f))                                                       \
  X(LOADED, void, glClearDepthf, (GLfloat d), (d))                                                                     \
  X(EXPORT, void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                     \
  X(EXPORT, void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                            \
  X(EXPORT, void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                   \
  X(LOADED, void, glBlendFuncSeparate, (GLenum srgb, GLenum drgb, GLenum salpha, GLenum dalpha),                       \
    (srgb, drgb, salpha, dalpha))                                                                                      \
  X(LOADED, void, glBlendEquation, (GLenum mode), (mode))                                                              \
  X(LOADED, void, glBlendEquationSeparate, (GLenum rgb, GLenum alpha), (rgb, alpha))                                   \
  X(LOADED, void, glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                            \
  X(EXPORT, void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                   \
  X(EXPORT, void, glCullFace, (GLenum mode), (mode))                                                                   \
  X(EXPORT, void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                   \
  X(LOADED, void, glActiveTexture, (GLenum texture), (texture))                                                        \
  X(EXPORT, void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))                 \
  X(EXPORT, void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))                                        \
  X(EXPORT, void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                                   \
  X(LOADED, void, glTexBuffer, (GLenum target, GLenum format, GLuint buffer), (target, format, buffer))                \
  X(EXPORT, void, glTexImage2D,                                                                                        \
    (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,       \
     const void* pixels),                                                                                              \
    (target, level, internal, w, h, border, format, type, pixels))                                                     \
  X(EXPORT, void, glCopyTexSubImage2D,                                                                                 \
    (GLenum target, GLint level, GLint xoff, GLint yoff, GLint x, GLint y, GLsizei w, GLsizei h),                      \
    (target, level, xoff, yoff, x, y, w, h))                                                                           \
  X(LOADED, void, glMemoryBarrier, (GLbitfield barriers), (barriers))                                                  \
  X(LOADED, void, glCopyImageSubData,                                                                                  \
    (GLuint src, GLenum srcTarget, GLint srcLevel, GLint srcX, GLint srcY, GLint srcZ, GLuint dst, GLenum dstTarget,   \
     GLint dstLevel, GLint dstX, GLint dstY, GLint dstZ, GLsizei w, GLsizei h, GLsizei d),                             \
    (src, srcTarget, srcLevel, srcX, srcY, srcZ, dst, dstTarget, dstLevel, dstX, dstY, dstZ, w, h, d))                 \
  X(EXPORT, void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                                \
  X(EXPORT, void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                                          \
  X(EXPORT, void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),    \
    (x, y, w, h, format, type, pixels))                                                                                \
  X(LOADED, void, glGenFramebuffers, (GLsizei n, GLuint * names), (n, names))                                          \
  X(LOADED, void, glBindFramebuffer, (GLenum target, GLuint name), (target, name))                                     \
  X(LOADED, void, glFramebufferTexture2D,                                                                              \
    (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),                                 \
    (target, attachment, textarget, texture, level))                                                                   \
  X(LOADED, void, glGenerateMipmap, (GLenum target), (target))                                                         \
  X(LOADED, void, glFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer), \
    (target, attachment, rbtarget, renderbuffer))                                                                      \
  X(LOADED, void, glDeleteRenderbuffers, (GLsizei n, const GLuint* names), (n, names))                                 \
  X(LOADED, void, glGenRenderbuffers, (GLsizei n, GLuint * names), (n, names))                                         \
  X(LOADED, void, glBindRenderbuffer, (GLenum target, GLuint name), (target, name))                                    \
  X(LOADED, void, glRenderbufferStorage, (GLenum target, GLenum internal, GLsizei w, GLsizei h),                       \
    (target, internal, w, h))                                                                                          \
  X(LOADED, GLenum, glCheckFramebufferStatus, (GLenum target), (target))                                               \
  X(LOADED, void, glDeleteFramebuffers, (GLsizei n, const GLuint* names), (n, names))                                  \
  X(EXPORT, void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                  \
  X(EXPORT, void, glGetIntegerv, (GLenum pname, GLint * data), (pname, data))                                          \
  X(EXPORT, void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                       \
  X(LOADED, void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                      \
  X(LOADED, void, glGenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                                           \
  X(LOADED, void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                      \
    (target, size, data, usage))                                                                                       \
  X(LOADED, void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),                \
    (target, offset, size, data))                                                                                      \
  X(LOADED, void, glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                                   \
  X(LOADED, void, glGenVertexArrays, (GLsizei n, GLuint * arrays), (n, arrays))                                        \
  X(LOADED, void, glPatchParameteri, (GLenum pname, GLint value), (pname, value))                                      \
  X(LOADED, void, glBindVertexArray, (GLuint array), (array))                                                          \
  X(LOADED, void, glVertexAttribPointer,                                                                               \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),                \
    (index, size, type, normalized, stride, pointer))                                                                  \
  X(LOADED, void, glVertexAttribLPointer,                                                                              \
    (GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer),                                      \
    (index, size, type, stride, pointer))                                                                              \
  X(LOADED, void, glVertexAttribIPointer,                                                                              \
    (GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer),                                      \
    (index, size, type, stride, pointer))                                                                              \
  X(LOADED, void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays), (n, arrays))                                \
  X(LOADED, void, glEnableVertexAttribArray, (GLuint index), (index))                                                  \
  X(LOADED, void, glDisableVertexAttribArray, (GLuint index), (index))                                                 \
  X(EXPORT, const GLubyte*, glGetString, (GLenum name), (name))                                                        \
  X(EXPORT, void, glGetFloatv, (GLenum pname, GLfloat * data), (pname, data))                                          \
  X(EXPORT, void, glLineWidth, (GLfloat width), (width))                                                               \
  X(EXPORT, void, glPointSize, (GLfloat size), (size))                                                                 \
  X(EXPORT, void, glLoadMatrixf, (const GLfloat* m), (m))                                                              \
  X(EXPORT, void, glLoadMatrixd, (const GLdouble* m), (m))                                                             \
  X(EXPORT, void, glHint, (GLenum target, GLenum mode), (target, mode))                                                \
  X(EXPORT, void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))     \
  X(EXPORT, void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                      \
    (mode, count, type, indices))                                                                                      \
  X(LOADED, void, glMultiDrawArrays, (GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawcount),       \
    (mode, first, count, drawcount))                                                                                   \
  X(LOADED, void, glMultiDrawArraysIndirect, (GLenum mode, const void* indirect, GLsizei drawcount, GLsizei stride),   \
    (mode, indirect, drawcount, stride))                                                                               \
  X(LOADED, void, glMultiDrawElements,                                                                                 \
    (GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei drawcount),                   \
    (mode, count, type, indices, drawcount))                                                                           \
  X(LOADED, void, glMultiDrawElementsIndirect,                                                                         \
    (GLenum mode, GLenum type, const void* indirect, GLsizei drawcount, GLsizei stride),                               \
    (mode, type, indirect, drawcount, stride))                                                                         \
  X(LOADED, void, glMultiDrawElementsBaseVertex,                                                                       \
    (GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei drawcount,                    \
     const GLint* basevertex),                                                                                         \
    (mode, count, type, indices, drawcount, basevertex))                                                               \
  X(LOADED, void, glUniform1f, (GLint location, GLfloat v0), (location, v0))                                           \
  X(LOADED, void, glUniform1d, (GLint location, GLdouble v0), (location, v0))                                          \
  X(LOADED, void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))               \
  X(LOADED, void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))                           \
  X(LOADED, void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))               \
  X(LOADED, void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))           \
  X(LOADED, void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))               \
  X(LOADED, void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),                       \
    (location, v0, v1, v2, v3))                                                                                        \
  X(LOADED, void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* v), (location, count, v))               \
  X(LOADED, void, glUniform1i, (GLint location, GLint v0), (location, v0))                                             \
  X(LOADED, void, glUniform1iv, (GLint location, GLsizei count, const GLint* v), (location, count, v))                 \
  X(LOADED, void, glUniform4iv, (GLint location, GLsizei count, const GLint* v), (location, count, v))                 \
  X(LOADED, void, glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* v),          \
    (location, count, transpose, v))                                                                                   \
  X(LOADED, void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* v),          \
    (location, count, transpose, v))                                                                                   \
  X(LOADED, void, glUniformMatrix4dv, (GLint location, GLsizei count, GLboolean transpose, const GLdouble* v),         \
    (location, count, transpose, v))                                                                                   \
  X(LOADED, void, glUseProgram, (GLuint program), (program))                                                           \
  X(EXPORT, void, glFlush, (), ())                                                                                     \
  X(EXPORT, void, glFinish, (), ())                                                                                    \
  X(LOADED, void, glBindBufferBase, (GLenum target, GLuint index, GLuint buffer), (target, index, buffer))             \
  X(LOADED, void, glTexStorage3D, (GLenum target, GLsizei levels, GLenum internal, GLsizei w, GLsizei h, GLsizei d),   \
    (target, levels, internal, w, h, d))                                                                               \
  X(LOADED, void, glTexSubImage3D,                                                                                     \
    (GLenum target, GLint level, GLint xoff, GLint yoff, GLint zoff, GLsizei w, GLsizei h, GLsizei d, GLenum format,   \
     GLenum type, const void* pixels),                                                                                 \
    (target, level, xoff, yoff, zoff, w, h, d, format, type, pixels))                                                  \
  X(LOADED, void, glCopyTexSubImage3D,                                                                                 \
    (GLenum target, GLint level, GLint xoff, GLint yoff, GLint zoff, GLint x, GLint y, GLsizei w, GLsizei h),          \
    (target, level, xoff, yoff, zoff, x, y, w, h))                                                                     \
  X(LOADED, void, glClearBufferfv, (GLenum buffer, GLint drawbuffer, const GLfloat* value),                            \
    (buffer, drawbuffer, value))                                                                                       \
  X(LOADED, void, glGetBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, void* data),                   \
    (target, offset, size, data))                                                                                      \
  X(LOADED, GLsync, glFenceSync, (GLenum condition, GLbitfield flags), (condition, flags))                             \
  X(LOADED, GLboolean, glIsSync, (GLsync sync), (sync))                                                                \
  X(LOADED, void, glDeleteSync, (GLsync sync), (sync))                                                                 \
  X(LOADED, GLenum, glClientWaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout), (sync, flags, timeout))       \
  X(LOADED, void, glWaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout), (sync, flags, timeout))
