// The shader state that the renderer keeps while it draws: its context holder, the bound program and the attached
// shader state that knows the programs, the current option key, its owned buffers, its texture units, and a table
// of 26 vertex-attribute records that survive program changes (a new program gets the enabled records' pointers
// again). This class holds the members that the GL layer manages; the renderer core adds the uniform values.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "renderer/gl/GLFunctions.h"
#include "renderer/gl/KvTrRndNoGLShadersRuntime.h"
#include "renderer/gl/KvTrRndNoGLUniformStates.h"
#include "renderer/gl/TextureUnitAllocator.h"

class KvTrRndNoGLShaderState;

// The 128-bit shader option key in effect and the default it resets to. Both point at the shader runtime's keys
// once a runtime is bound, and at keys of their own before.
struct KvTrRndShaderOptionKey {
  uint64_t* current = m_ownCurrent;
  uint64_t* defaults = m_ownDefaults;

  KvTrRndShaderOptionKey() = default;
  KvTrRndShaderOptionKey(const KvTrRndShaderOptionKey&) = delete;
  KvTrRndShaderOptionKey& operator=(const KvTrRndShaderOptionKey&) = delete;

  // Null keys return to keys of its own, which keep the values last shown.
  void bind(uint64_t* currentKey, uint64_t* defaultKey) {
    if (!currentKey || !defaultKey) {
      std::copy_n(current, 2, m_ownCurrent);
      std::copy_n(defaults, 2, m_ownDefaults);
      currentKey = m_ownCurrent;
      defaultKey = m_ownDefaults;
    }
    current = currentKey;
    defaults = defaultKey;
  }
  bool isDefault() const { return current[0] == defaults[0] && current[1] == defaults[1]; }
  bool has(uint32_t option) const { return (current[option / 64] >> (option % 64) & 1) != 0; }
  void resetToDefault() {
    current[0] = defaults[0];
    current[1] = defaults[1];
  }

 private:
  uint64_t m_ownCurrent[2] = {0, 0};
  uint64_t m_ownDefaults[2] = {0, 0};
};

// The component types of vertex attributes, by their code; a component is 1 << code bytes.
enum class VertexComponentType : uint32_t { kUnsignedByte = 0, kHalfFloat = 1, kFloat = 2, kDouble = 3 };

// The caller's array kinds (0-25) that name attribute records.
enum class VertexArrayKind : uint32_t {
  kPosition = 0,
  kColor = 1,
  kTexCoord = 2,
  kOpacityTexCoord = 3,
  kBumpTexCoord = 4,
  kEmissionTexCoord = 7,
  kNormalMapTexCoord = 8,
  kCutoutsTexCoord = 10,
  kNormal = 12,
  kNormal2 = 13,
  kBumpTNormal = 14,
  kBumpBNormal = 15,
  kNormalMapTNormal = 16,
  kNormalMapBNormal = 17,
  kSpriteCoord = 18,
  kPosition2d = 19,
  kPosition2dAlt = 20,
  kSelection = 21,
  kInstanceXform = 22,
  kTtfMatrixColumn = 23,
  kTtfMatrix = 24,
  kTtfMatrixInstanced = 25,
};

inline constexpr uint32_t kVertexAttributeCount = 26;
// The attribute names by record index, as the shader runtime binds them.
extern const char* const kVertexAttributeNames[kVertexAttributeCount];

struct VertexAttributeRecord {
  enum Flag : uint8_t { kEnabled = 1, kHasPointer = 4, kStale = 8 };

  const void* data = nullptr;  // client pointer, or null for offset 0 into the bound array buffer
  uint32_t packed = 0;         // bits 0-15 the array kind, bits 16-27 the component type code
  uint8_t flags = 0;
  uint32_t stride = 0;  // the caller's value, kept for the core's accessors; attributes are tightly packed
  GLuint baseBuffer = 0;
  GLuint buffer = 0;
  uint32_t bufferOffset = 0;

  uint32_t kind() const { return packed & 0xFFFF; }
  uint32_t typeCode() const { return (packed >> 16) & 0xFFF; }
};

// The base shader state is the outermost uniform-state record of its drawing state.
class KvTrRndNoGLBaseShaderState : public KvTrRndNoGLUniformStates, public KvTrRndNoGLProgramUser {
 public:
  using NoGLProgram = KvTrRndNoGLShadersRuntime::NoGLProgram;
  // Bit 0 of the context flags: no program may be unbound through GL.
  static constexpr uint32_t kDetached = 1;
  // Bits of the option-change word.
  enum OptionChange : uint16_t { kProgramSelectionPending = 8 };

  explicit KvTrRndNoGLBaseShaderState(KvTrRndLocalContext* context = nullptr, uint32_t contextFlags = kDetached);
  virtual ~KvTrRndNoGLBaseShaderState();
  KvTrRndNoGLBaseShaderState(const KvTrRndNoGLBaseShaderState&) = delete;
  KvTrRndNoGLBaseShaderState& operator=(const KvTrRndNoGLBaseShaderState&) = delete;

  virtual uint64_t* uniformMask(uint64_t* mask) const;
  virtual uint32_t programResourceCount(bool boundProgram, bool withoutVariables, const uint32_t* variableValues) const;

  void enableVertexAttribute(uint32_t kind, const void* data, uint32_t stride, uint32_t typeCode);
  void disableVertexAttribute(uint32_t kind);
  // Issues the record's pointers again for the newly bound program.
  void rebindVertexAttribute(uint32_t recordIndex);
  // Forgets every record's state (no GL array is disabled) and re-applies the shader state unless a program is
  // bound with the default option key.
  void resetAttributeStates();
  void unbindProgram();

  // Attaches the shader state and tells it its owner.
  void attachShaderState(std::unique_ptr<KvTrRndNoGLShaderState> state);
  KvTrRndNoGLShaderState* shaderState() const { return m_shaderState.get(); }
  GLuint boundProgram() const { return m_boundProgram; }
  void setBoundProgram(GLuint program) { m_boundProgram = program; }
  // The linked program that the attached shader state bound, or null; the state's own name for it above.
  const NoGLProgram* program() const { return m_program; }
  // Binding holds the program's cache node, so that the cache does not evict it while it is bound.
  void setProgram(const NoGLProgram* program);
  // The innermost uniform-state record pushed, this one when none is.
  KvTrRndNoGLUniformStates* currentUniforms() { return m_currentUniforms ? m_currentUniforms : this; }
  void setCurrentUniforms(KvTrRndNoGLUniformStates* record) { m_currentUniforms = record; }
  // The runtime whose option keys this state's key object shows and whose programs it binds.
  void bindRuntime(KvTrRndNoGLShadersRuntime* runtime);
  // The runtime's cache releases its programs: the bound one is unbound first.
  void forgetPrograms(bool runtimeGoes) override;
  uint16_t optionChanges() const { return m_optionChanges; }
  void markOptionChange(uint16_t bits) { m_optionChanges |= bits; }
  void clearOptionChange(uint16_t bits) { m_optionChanges &= uint16_t(~bits); }
  uint32_t contextFlags() const { return m_contextFlags; }
  void setContextFlags(uint32_t flags) { m_contextFlags = flags; }
  KvTrRndShaderOptionKey& optionKey() { return m_optionKey; }
  float lightingValue() const { return m_lighting; }
  void setLightingValue(float value) { m_lighting = value; }
  std::array<GLuint, 4>& ownedBuffers() { return m_buffers; }
  const VertexAttributeRecord& attribute(uint32_t recordIndex) const { return m_attributes[recordIndex]; }
  VertexAttributeRecord& attribute(uint32_t recordIndex) { return m_attributes[recordIndex]; }
  uint32_t enabledAttributeCount() const { return m_enabledCount; }
  uint32_t pointerAttributeCount() const { return m_pointerCount; }
  TextureUnitAllocator& textureUnits() { return m_textureUnits; }

 private:
  void issuePointers(const VertexAttributeRecord& record, uint32_t location, const void* base, bool divisor);

  float m_lighting = 0;
  KvTrRndShaderOptionKey m_optionKey;
  GLuint m_boundProgram = 0;
  const NoGLProgram* m_program = nullptr;
  KvTrRndNoGLUniformStates* m_currentUniforms = nullptr;
  uint16_t m_optionChanges = 0;
  std::unique_ptr<KvTrRndNoGLShaderState> m_shaderState;
  uint32_t m_contextFlags;
  std::array<GLuint, 4> m_buffers{};
  std::array<VertexAttributeRecord, kVertexAttributeCount> m_attributes{};
  uint32_t m_enabledCount = 0;
  uint32_t m_pointerCount = 0;
  TextureUnitAllocator m_textureUnits;
};
