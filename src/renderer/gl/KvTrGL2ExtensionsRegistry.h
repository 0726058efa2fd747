// Which of the renderer's optional GL features a context offers, asked by feature id and cached for the life of
// the context, and ten further extension entry points looked up on first use.
#pragma once

#include <array>
#include <cstdint>

#include "renderer/gl/GLFunctions.h"

class KvTrRndLocalContext;

// Feature ids of the registry (42 of them); the ones the GL layer asks for by name.
enum class GLExtension : uint32_t {
  kBgr = 3,
  kBgra = 2,
  kDepthTexture = 7,
  kDepth24 = 9,
  kDepth32 = 10,
  kPackedDepthStencil = 11,
  kStencil8 = 12,
  kHalfFloatTexture = 13,
  kFloatTexture = 14,
  kRgTexture = 15,
  kRg16Texture = 16,
  kSnormTexture = 17,
  kSnorm16Texture = 18,
  kColorBufferFloat = 19,
  kDrawBuffers = 22,
  kGeometryShader = 27,
  kSizedInternalFormats = 31,
  kSeparateDepthStencilPoints = 32,
};
inline constexpr uint32_t kGLExtensionCount = 42;

// True when name occurs in the space-separated list as a whole word. False for an empty or null name or list,
// and for a name that holds a space.
bool hasExtensionWord(const char* extensions, const char* name);

class KvTrRndNoGLExtensionsRegistry : public nogl {
 public:
  virtual bool isExtensionSupported(uint32_t id) = 0;
  virtual ~KvTrRndNoGLExtensionsRegistry() = default;
  virtual bool loadExtensionFunction(int index) { return false; }
  virtual void callDrawBuffers(GLsizei count, const GLenum* buffers) {}
  virtual void callProgramParameteri(GLuint program, GLenum name, GLint value) {}
  virtual void callFramebufferTexture(GLenum target, GLenum attachment, GLuint texture, GLint level) {}
  virtual void callClampColor(GLenum target, GLenum clamp) {}
  virtual void callCopyBufferSubData(GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset,
                                     GLsizeiptr size) {}
  virtual void* callMapBuffer(GLenum target, GLenum access) { return nullptr; }
  virtual bool callUnmapBuffer(GLenum target) { return false; }
  virtual void callDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {}
  virtual void callDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                         GLsizei instances) {}
  virtual void callVertexAttribDivisor(GLuint index, GLuint divisor) {}
};

class KvTrGL2ExtensionsRegistry : public KvTrRndNoGLExtensionsRegistry {
 public:
  // The lazily loaded entry points, by index.
  enum EntryPoint : int {
    kDrawBuffers,
    kProgramParameteri,
    kFramebufferTexture,
    kClampColor,
    kCopyBufferSubData,
    kMapBuffer,
    kUnmapBuffer,
    kDrawArraysInstanced,
    kDrawElementsInstanced,
    kVertexAttribDivisor,
    kEntryPointCount
  };

  explicit KvTrGL2ExtensionsRegistry(KvTrRndLocalContext* context) : m_context(context) {}

  // The uncached test of the feature's names against the context's extensions.
  bool isExtensionSupported(uint32_t id) override;
  bool loadExtensionFunction(int index) override;
  void callDrawBuffers(GLsizei count, const GLenum* buffers) override;
  void callProgramParameteri(GLuint program, GLenum name, GLint value) override;
  void callFramebufferTexture(GLenum target, GLenum attachment, GLuint texture, GLint level) override;
  void callClampColor(GLenum target, GLenum clamp) override;
  void callCopyBufferSubData(GLenum readTarget, GLenum writeTarget, GLintptr readOffset, GLintptr writeOffset,
                             GLsizeiptr size) override;
  void* callMapBuffer(GLenum target, GLenum access) override;
  bool callUnmapBuffer(GLenum target) override;
  void callDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) override;
  void callDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                 GLsizei instances) override;
  void callVertexAttribDivisor(GLuint index, GLuint divisor) override;

  // The cached answers: bit id of known is set once id was tested, bit id of supported holds the answer.
  uint64_t& knownBits() { return m_known; }
  uint64_t& supportedBits() { return m_supported; }
  KvTrRndLocalContext* context() const { return m_context; }

 private:
  template <class Fn>
  Fn entry(int index) const {
    return reinterpret_cast<Fn>(m_entries[index]);
  }

  uint64_t m_known = 0;
  uint64_t m_supported = 0;
  KvTrRndLocalContext* m_context;
  std::array<void*, kEntryPointCount> m_entries{};
};

// The cached feature test that every caller uses: the first question of an id asks the registry, later ones
// answer from the cache. A null registry supports nothing.
bool queryExtensionCached(KvTrGL2ExtensionsRegistry* registry, uint32_t id);
inline bool queryExtensionCached(KvTrGL2ExtensionsRegistry* registry, GLExtension id) {
  return queryExtensionCached(registry, static_cast<uint32_t>(id));
}
