// A local context for tests that makes no GL call: every operation of the function table is recorded as text,
// "name(arg, arg)", in call order. Generated names count up from 1, queries answer from a table, the extension
// string and the profile are the test's, and the registry's lazily loaded entry points record too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "renderer/gl/GLFunctions.h"
#include "renderer/gl/KvTrRndLocalContext.h"

namespace recording_gl {

inline std::string argText(const void* value) { return std::to_string(reinterpret_cast<uintptr_t>(value)); }
inline std::string argText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
inline std::string argText(double value) { return argText(float(value)); }
template <class T>
requires std::is_integral_v<T> std::string argText(T value) { return std::to_string(value); }

inline std::string joinArgs() { return {}; }
template <class First, class... Rest>
std::string joinArgs(First first, Rest... rest) {
  std::string text = argText(first);
  ((text += ", " + argText(rest)), ...);
  return text;
}

}  // namespace recording_gl

// Every raw operation records its call; queries answer 0.
class RecordingTable : public KvTrRndLocalContext {
 public:
  std::vector<std::string> calls;

  void record(std::string call) { calls.push_back(std::move(call)); }

#define KV_GL_RECORD(kind, result, name, params, args)                  \
  result name params override {                                         \
    record(std::string(#name "(") + recording_gl::joinArgs args + ")"); \
    return glNone<result>();                                            \
  }
  KV_GL_TABLE(KV_GL_RECORD)
#undef KV_GL_RECORD
};

class RecordingContext : public RecordingTable {
 public:
  RecordingContext();
  ~RecordingContext() override;

  std::map<GLenum, GLint> integers;  // answers of glGetIntegerv
  std::string extensionString;       // what hasExtension tests against
  bool desktop = true;
  GLenum framebufferStatus = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE
  GLuint nextName = 1;
  uintptr_t nextFence = 0x100;

  // The calls whose text begins with prefix.
  std::vector<std::string> callsOf(const std::string& prefix) const;
  void clear() { calls.clear(); }

  void createGLContext(KvTrVisRenderClient&) override {}
  void destroyGLContext() override {}
  bool isInitialized() const override { return true; }
  void makeCurrent() override {}
  void presentGLContext() override {}
  bool isDesktopGL() const override { return desktop; }
  bool hasExtension(const char* name) const override;
  void* getProcAddress(const char* name) const override;

  bool compareDrawBuffers(const GLDrawBufferSet& set) const override {
    return sameDrawBuffers(set, storedDrawBuffers());
  }
  GLDrawBufferSet setDrawBuffers(const GLDrawBufferSet& set) override;
  bool compareReadBuffer(GLenum buffer) const override { return buffer == storedReadBuffer(); }
  GLenum setReadBuffer(GLenum buffer) override;

  void glGenTextures(GLsizei n, GLuint* names) override;
  void glGenFramebuffers(GLsizei n, GLuint* names) override;
  void glGenRenderbuffers(GLsizei n, GLuint* names) override;
  void glGenBuffers(GLsizei n, GLuint* names) override;
  void glGenVertexArrays(GLsizei n, GLuint* names) override;
  void glGetIntegerv(GLenum pname, GLint* data) override;
  GLenum glCheckFramebufferStatus(GLenum target) override;
  GLsync glFenceSync(GLenum condition, GLbitfield flags) override;

 private:
  void generate(GLsizei n, GLuint* names);
};
