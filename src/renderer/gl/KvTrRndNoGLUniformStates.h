// A uniform-state record: the values of the shader uniforms that one level of the renderer's drawing state
// defines. Records nest: the innermost record that defines a uniform id gives its value, and its parent link leads
// outward. Beside the plain values a record keeps the light lists of the light group, the section-plane count and
// the colour-modifier state whose modifiers change the colour and the material before they are sent.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "renderer/gl/GLFunctions.h"
#include "renderer/gl/ShaderUniforms.h"

class KvTrRndNoGLShadersRuntime;

// The two vectors that the colour-modifier uniforms u_ColorModState and u_ColorModValue carry.
struct ColorModifierEntry {
  std::array<int32_t, 4> state{};
  std::array<float, 4> value{};
};

// A stack of colour-modifier entries; the top entry is what the shader receives. It never becomes empty: its first
// entry is all zeros.
class ColorModifierEntryStack {
 public:
  ColorModifierEntryStack() : m_entries(1) {}
  const ColorModifierEntry& top() const { return m_entries.back(); }
  void push(const ColorModifierEntry& entry) { m_entries.push_back(entry); }
  void pop() {
    if (m_entries.size() > 1)
      m_entries.pop_back();
  }
  // Back to the single zero entry.
  void reset() { m_entries.assign(1, ColorModifierEntry{}); }
  size_t size() const { return m_entries.size(); }

 private:
  std::vector<ColorModifierEntry> m_entries;
};

// The entry stack used when a record has no colour-modifier state: one entry, all zeros, for the whole process.
ColorModifierEntryStack& defaultColorModifierEntries();

inline constexpr uint32_t kColorModifierCount = 32;
inline constexpr uint32_t kColorModifierParameterCount = 8;
using ColorModifierParameters = std::array<float, kColorModifierParameterCount>;

// What one colour modifier does: to an RGBA colour, and (when it has one) to a 4x4 material matrix, both in place.
struct ColorModifierFunctions {
  void (*color)(float (&rgba)[4], const ColorModifierParameters& parameters) = nullptr;
  void (*material)(float (&matrix)[16], const ColorModifierParameters& parameters) = nullptr;
};

// The renderer core's colour modifiers in effect: one bit per modifier in each mask, the modifiers' parameters, the
// table of what each modifier does (by bit), and the entries of the colour-modifier uniforms.
struct ColorModifierState {
  uint32_t colorMask = 0;
  uint32_t materialMask = 0;
  uint32_t activeMask = 0;
  uint32_t exclusionMask = 0;
  std::array<ColorModifierParameters, kColorModifierCount> parameters{};
  std::span<const ColorModifierFunctions> modifiers;
  ColorModifierEntryStack entries;

  // The colour through every active modifier, in ascending bit order; partial leaves out the excluded ones.
  bool modifyColor(float (&rgba)[4], bool partial) const;
  // The material matrix through every active modifier that has a material function.
  bool modifyMaterial(float (&matrix)[16]) const;
};

using Matrix4f = std::array<float, 16>;

class KvTrRndNoGLUniformStates : public nogl {
 public:
  explicit KvTrRndNoGLUniformStates(KvTrRndLocalContext* context = nullptr, KvTrRndNoGLUniformStates* parent = nullptr)
      : m_holder(context), m_parent(parent) {}
  virtual ~KvTrRndNoGLUniformStates() = default;

  KvTrRndNoGLContextHolder& holder() { return m_holder; }
  const KvTrRndNoGLContextHolder& holder() const { return m_holder; }
  KvTrRndNoGLUniformStates* parent() const { return m_parent; }
  void setParent(KvTrRndNoGLUniformStates* parent) { m_parent = parent; }
  KvTrRndNoGLShadersRuntime* runtime() const { return m_runtime; }
  void setRuntime(KvTrRndNoGLShadersRuntime* runtime) { m_runtime = runtime; }

  // Whether this record defines the uniform, and the innermost record of the chain from here that does.
  bool defines(uint32_t id) const { return id < kUniformCount && (m_defined[id / 64] >> (id % 64) & 1) != 0; }
  const KvTrRndNoGLUniformStates* definingRecord(uint32_t id) const;

  // Values, by uniform id. A value shorter or longer than the uniform holds is cut or padded with zeros, so that
  // an upload never reads past it.
  void setInts(uint32_t id, std::span<const int32_t> values);
  void setFloats(uint32_t id, std::span<const float> values);
  void setDoubles(uint32_t id, std::span<const double> values);
  void setInt(uint32_t id, int32_t value) { setInts(id, std::span(&value, 1)); }
  void setFloat(uint32_t id, float value) { setFloats(id, std::span(&value, 1)); }
  void undefine(uint32_t id);
  const std::vector<int32_t>& ints(uint32_t id) const { return m_values[id].ints; }
  const std::vector<float>& floats(uint32_t id) const { return m_values[id].floats; }
  const std::vector<double>& doubles(uint32_t id) const { return m_values[id].doubles; }

  // The light group: the ambient light is uniform 7's value; defining any of it defines uniform 8.
  void setLights(std::span<const Matrix4f> lights, std::span<const Matrix4f> extended, std::span<const int32_t> units);
  const std::vector<Matrix4f>& lights() const { return m_lights; }
  const std::vector<Matrix4f>& extendedLights() const { return m_extendedLights; }
  const std::vector<int32_t>& lightMapUnits() const { return m_lightMapUnits; }

  // Section planes as 3x3 matrices, nine floats each; the count sent is the number of whole planes held.
  void setSectionPlanes(std::span<const float> planes);
  uint32_t sectionPlaneCount() const { return m_sectionPlaneCount; }

  bool partialModification = false;
  bool ownColorModValues = false;
  ColorModifierEntry ownColorMod;
  const ColorModifierState* colorModifiers = nullptr;

 private:
  struct Value {
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<double> doubles;
  };
  void define(uint32_t id);

  KvTrRndNoGLContextHolder m_holder;
  KvTrRndNoGLShadersRuntime* m_runtime = nullptr;
  KvTrRndNoGLUniformStates* m_parent = nullptr;
  uint64_t m_defined[2] = {0, 0};
  std::array<Value, kUniformCount> m_values;
  std::vector<Matrix4f> m_lights;
  std::vector<Matrix4f> m_extendedLights;
  std::vector<int32_t> m_lightMapUnits;
  uint32_t m_sectionPlaneCount = 0;
};

// Whether the record has a colour-modifier state one of whose active modifiers changes materials; the renderer
// core's uniform upload asks it.
bool hasActiveColorModifier(const KvTrRndNoGLUniformStates& record);

// Sends a 4x4 matrix uniform (ids 0 and 2) at location: as doubles when the program is 4.3 core (its matrices are
// dmat4), else as a float copy. Location -1 sends nothing.
void uploadMatrixUniform(const KvTrRndNoGLUniformStates& record, uint32_t id, GLint location, bool core430);
