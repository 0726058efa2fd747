// The process-wide pointers of the GL entry points beyond OpenGL 1.1 that the renderer calls, filled by the loader
// each time a local context is created (the last load wins). The GL function table and the shader runtime call
// through them; a pointer that stays null is never called.
#pragma once

#include <cstdint>

// X(name, class) in load order, group by group; class 0 required, 1 recommended, 2 optional.
// clang-format off
#define KV_GL_LOAD_GL13(X) \
  X(glActiveTexture, 0) X(glSampleCoverage, 2) X(glCompressedTexImage2D, 2) X(glCompressedTexSubImage2D, 2)
// All five are class 1, where the group before requires glActiveTexture. The list carries on its
// numbering: four entries come before it, so these take GLEntry values 4 to 8. A name added here
// moves the value of each later entry, so code that uses GLEntry numbers has to be rebuilt with
// this header.
#define KV_GL_LOAD_GL14(X) \
  X(glBlendFuncSeparate, 1) X(glBlendColor, 1) X(glBlendEquation, 1) X(glMultiDrawArrays, 1) \
  X(glMultiDrawElements, 1)
// The class follows the use: the six required names are the ones that also have a row in
// KV_GL_TABLE, while glIsBuffer and glGetBufferParameteriv are only recommended and have no row,
// so they can be reached through their pointer but not through GLFunctions.
#define KV_GL_LOAD_GL15(X) \
  X(glBindBuffer, 0) X(glDeleteBuffers, 0) X(glGenBuffers, 0) X(glIsBuffer, 1) X(glBufferData, 0) \
  X(glBufferSubData, 0) X(glGetBufferParameteriv, 1) X(glGetBufferSubData, 0)
// Shader and program building (glCreateShader, glCompileShader, glLinkProgram and the like) has no
// row in KV_GL_TABLE and goes through the raw pointers; from this group the table carries
// glUseProgram, vertex array setup, glBlendEquationSeparate and part of the glUniform family.
// Glance at the table before relying on a variant: glUniform4iv has a row there, glUniform2iv has
// none. Each line but the last must end in a backslash, or the list stops early.
#define KV_GL_LOAD_GL20(X) \
  X(glBlendEquationSeparate, 1) X(glStencilOpSeparate, 2) X(glStencilFuncSeparate, 2) \
  X(glStencilMaskSeparate, 2) X(glAttachShader, 0) X(glBindAttribLocation, 0) X(glCompileShader, 0) \
  X(glCreateProgram, 0) X(glCreateShader, 0) X(glDeleteProgram, 0) X(glDeleteShader, 0) \
  X(glDetachShader, 1) X(glDisableVertexAttribArray, 0) X(glEnableVertexAttribArray, 0) \
  X(glGetActiveAttrib, 1) X(glGetActiveUniform, 1) X(glGetAttachedShaders, 1) X(glGetAttribLocation, 0) \
  X(glGetProgramiv, 1) X(glGetProgramInfoLog, 0) X(glGetShaderiv, 1) X(glGetShaderInfoLog, 0) \
  X(glGetShaderSource, 1) X(glGetUniformLocation, 0) X(glGetUniformfv, 1) X(glGetUniformiv, 1) \
  X(glGetVertexAttribfv, 1) X(glGetVertexAttribiv, 1) X(glGetVertexAttribPointerv, 0) \
  X(glIsProgram, 1) X(glIsShader, 1) X(glLinkProgram, 0) X(glShaderSource, 0) X(glUseProgram, 0) \
  X(glUniform1f, 0) X(glUniform1d, 0) X(glUniform2f, 0) X(glUniform3f, 0) X(glUniform4f, 0) X(glUniform1i, 0) \
  X(glUniform2i, 0) X(glUniform3i, 0) X(glUniform4i, 0) X(glUniform1fv, 0) X(glUniform2fv, 0) \
  X(glUniform3fv, 0) X(glUniform4fv, 0) X(glUniform1iv, 0) X(glUniform2iv, 0) X(glUniform3iv, 0) \
  X(glUniform4iv, 0) X(glUniformMatrix2fv, 0) X(glUniformMatrix3fv, 0) X(glUniformMatrix4fv, 0) \
  X(glValidateProgram, 1) X(glVertexAttrib1f, 0) X(glVertexAttrib1fv, 0) X(glVertexAttrib2f, 0) \
  X(glVertexAttrib2fv, 0) X(glVertexAttrib3f, 0) X(glVertexAttrib3fv, 0) X(glVertexAttrib4f, 0) \
  X(glVertexAttrib4fv, 0) X(glVertexAttribPointer, 0)
// Vertex arrays, renderbuffers and framebuffers are all class 1 here and only glGenerateMipmap is
// class 2, so a load may end without any of them, and a caller has to allow for a null pointer.
// The glIs and glGet queries of this group have no row in KV_GL_TABLE.
#define KV_GL_LOAD_GL30(X) \
  X(glDeleteVertexArrays, 1) X(glGenVertexArrays, 1) X(glBindVertexArray, 1) X(glIsRenderbuffer, 1) \
  X(glBindRenderbuffer, 1) X(glDeleteRenderbuffers, 1) X(glGenRenderbuffers, 1) X(glRenderbufferStorage, 1) \
  X(glGetRenderbufferParameteriv, 1) X(glIsFramebuffer, 1) X(glBindFramebuffer, 1) X(glDeleteFramebuffers, 1) \
  X(glGenFramebuffers, 1) X(glCheckFramebufferStatus, 1) X(glFramebufferTexture2D, 1) \
  X(glFramebufferRenderbuffer, 1) X(glGetFramebufferAttachmentParameteriv, 1) X(glGenerateMipmap, 2) \
  X(glBindBufferBase, 1) X(glVertexAttribIPointer, 1) X(glClearBufferfv, 1)
// The five belong together and are all required: a fence made by glFenceSync is of use only if it
// can be waited on and must be released with glDeleteSync. Streaming indirect commands depends on
// that whole cycle.
#define KV_GL_LOAD_SYNC(X) \
  X(glFenceSync, 0) X(glIsSync, 0) X(glDeleteSync, 0) X(glClientWaitSync, 0) X(glWaitSync, 0)
// A group is a unit of loading and not a statement of the GL version: glPatchParameteri belongs to
// tessellation, yet it is listed with the calls that desktop GL shares with OpenGL ES 2. It is
// also the only one of the four with a row in KV_GL_TABLE.
#define KV_GL_LOAD_ES2(X) \
  X(glPatchParameteri, 2) X(glReleaseShaderCompiler, 2) X(glShaderBinary, 2) X(glGetShaderPrecisionFormat, 2)
// These take float, where the OpenGL 1.1 calls glDepthRange and glClearDepth take double. The
// double forms are listed among the fallback targets below, and the function table offers only the
// float forms.
#define KV_GL_LOAD_ES2_DEPTH(X) \
  X(glDepthRangef, 2) X(glClearDepthf, 2)
// Everything here is optional, so 64-bit vertex attributes, double matrices and buffer textures
// may be absent. The scalar glUniform1d is not in this group but in the 2.0 group, with class 0.
#define KV_GL_LOAD_GL40(X) \
  X(glVertexAttribLPointer, 2) X(glUniformMatrix4dv, 2) X(glTexBuffer, 2)
// GLDeferredBarrierFunctions::flushMemoryBarrier ends in this entry point, through the table's
// glMemoryBarrier row. Its class is optional, so the load can succeed while the pointer stays
// null.
#define KV_GL_LOAD_BARRIER(X) \
  X(glMemoryBarrier, 2)
// Only glCopyImageSubData is class 2; the others are recommended. The three glMultiDraw calls are
// the raw ends of the GLFunctions wrappers of the same name, which issue pending barriers first.
#define KV_GL_LOAD_GL4X(X) \
  X(glCopyImageSubData, 2) X(glMultiDrawElementsBaseVertex, 1) X(glMultiDrawArraysIndirect, 1) \
  X(glMultiDrawElementsIndirect, 1) X(glTexStorage3D, 1) X(glTexSubImage3D, 1) X(glCopyTexSubImage3D, 1)
// OpenGL 1.1 exports that the fallbacks call; looked up silently.
#define KV_GL_LOAD_FALLBACK_TARGETS(X) \
  X(glBlendFunc, 2) X(glDepthRange, 2) X(glClearDepth, 2)
// Joins the groups in the order that fixes the GLEntry values. A new group has to be added here as
// well, or its names get no GLEntry. A name may stand in one group only, because a second mention
// would declare the same enumerator twice and fail to compile.
#define KV_GL_LOAD_ALL(X) \
  KV_GL_LOAD_GL13(X) KV_GL_LOAD_GL14(X) KV_GL_LOAD_GL15(X) KV_GL_LOAD_GL20(X) KV_GL_LOAD_GL30(X) \
  KV_GL_LOAD_SYNC(X) KV_GL_LOAD_ES2(X) KV_GL_LOAD_ES2_DEPTH(X) KV_GL_LOAD_GL40(X) KV_GL_LOAD_BARRIER(X) \
  KV_GL_LOAD_GL4X(X) KV_GL_LOAD_FALLBACK_TARGETS(X)
// clang-format on

enum class GLEntry : uint16_t {
// Drops the class and keeps the bare name as an enumerator. The enum is scoped, so
// GLEntry::glBlendFunc can exist beside the GL function glBlendFunc.
#define KV_GL_ENTRY_ID(name, cls) name,
  // Values count up from 0 in load order: glActiveTexture is 0, the 1.3 group ends at 3,
  // glBlendFuncSeparate is 4, glBindBuffer is 9 and glBlendEquationSeparate is 17. kCount comes
  // after the last name and so equals the number of entries; it is a size for arrays and loops,
  // not an entry point.
  KV_GL_LOAD_ALL(KV_GL_ENTRY_ID)
#undef KV_GL_ENTRY_ID
      kCount
};

// The entry point's pointer, null until loaded.
void* glEntryPointer(GLEntry entry);
// The pointer is untyped, so the compiler cannot check that it matches the entry: a pointer stored
// under the wrong GLEntry is later called with the wrong signature. There is one pointer per entry
// for the whole process, so a change affects every user of that entry, not just one context.
void setGLEntryPointer(GLEntry entry, void* pointer);
const char* glEntryName(GLEntry entry);
