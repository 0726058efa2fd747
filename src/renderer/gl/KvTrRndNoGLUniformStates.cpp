/*
 * Stores uniform values per record, runs colours and material matrices through the active
 * modifiers, and sends matrix uniforms to GL. The int, float and double setters fit a value to the
 * size of its uniform and then set the id's bit in m_defined. definingRecord tests those bits from
 * record to record outward, so a stored value stays hidden from that lookup until its bit is set.
 * Uploading expects the target program to be bound already.
 */
#include "renderer/gl/KvTrRndNoGLUniformStates.h"

#include <algorithm>

namespace {

// With size 4, two values become {a, b, 0, 0} and six keep their first four.
template <class T>
void assignSized(std::vector<T>& target, std::span<const T> values, size_t size) {
  target.assign(values.begin(), values.begin() + std::min(values.size(), size));
  target.resize(size, T());
}

// Modifier bits in ascending order whose table entry exists.
template <class Apply>
void forEachModifier(uint32_t bits, std::span<const ColorModifierFunctions> modifiers, Apply apply) {
  // Shifting out the handled bits ends the loop after the highest set one: 0b101 calls apply for
  // bits 0 and 2. Bits past the table are skipped.
  for (uint32_t bit = 0; bit < kColorModifierCount && bits != 0; ++bit, bits >>= 1) {
    if ((bits & 1) && bit < modifiers.size())
      apply(bit, modifiers[bit]);
  }
}

}  // namespace

ColorModifierEntryStack& defaultColorModifierEntries() {
  static ColorModifierEntryStack s_entries;
  return s_entries;
}

bool ColorModifierState::modifyColor(float (&rgba)[4], bool partial) const {
  uint32_t active = colorMask & activeMask;
  if (partial)
    active &= ~exclusionMask;
  // A true result means that a modifier bit was active, even if its table entry is missing or has
  // no colour function.
  if (active == 0)
    return false;
  forEachModifier(active, modifiers, [&](uint32_t bit, const ColorModifierFunctions& modifier) {
    if (modifier.color)
      modifier.color(rgba, parameters[bit]);
  });
  return true;
}

bool ColorModifierState::modifyMaterial(float (&matrix)[16]) const {
  const uint32_t active = materialMask & activeMask;
  if (active == 0)
    return false;
  forEachModifier(active, modifiers, [&](uint32_t bit, const ColorModifierFunctions& modifier) {
    if (modifier.material)
      modifier.material(matrix, parameters[bit]);
  });
  return true;
}

const KvTrRndNoGLUniformStates* KvTrRndNoGLUniformStates::definingRecord(uint32_t id) const {
  for (const KvTrRndNoGLUniformStates* record = this; record; record = record->m_parent) {
    if (record->defines(id))
      return record;
  }
  return nullptr;
}

// There is no range check here, so callers test the id first; id 70 sets bit 6 of word 1.
void KvTrRndNoGLUniformStates::define(uint32_t id) { m_defined[id / 64] |= uint64_t(1) << (id % 64); }

void KvTrRndNoGLUniformStates::undefine(uint32_t id) {
  if (id < kUniformCount)
    m_defined[id / 64] &= ~(uint64_t(1) << (id % 64));
}

void KvTrRndNoGLUniformStates::setInts(uint32_t id, std::span<const int32_t> values) {
  if (id >= kUniformCount)
    return;
  assignSized(m_values[id].ints, values, uniformValueSize(id));
  define(id);
}

void KvTrRndNoGLUniformStates::setFloats(uint32_t id, std::span<const float> values) {
  if (id >= kUniformCount)
    return;
  const UniformUpload upload = kUniforms[id].upload;
  // Matrices are uploaded from the doubles, so float input is widened here; kept as floats, it
  // would not be found by the upload.
  if (upload == UniformUpload::kMatrix || upload == UniformUpload::kDouble) {
    const std::vector<double> widened(values.begin(), values.end());
    setDoubles(id, widened);
    return;
  }
  assignSized(m_values[id].floats, values, uniformValueSize(id));
  define(id);
  if (id == uint32_t(UniformId::kAmbientLight))
    define(uint32_t(UniformId::kLights));
}

void KvTrRndNoGLUniformStates::setDoubles(uint32_t id, std::span<const double> values) {
  if (id >= kUniformCount)
    return;
  assignSized(m_values[id].doubles, values, uniformValueSize(id));
  define(id);
}

void KvTrRndNoGLUniformStates::setLights(std::span<const Matrix4f> lights, std::span<const Matrix4f> extended,
                                         std::span<const int32_t> units) {
  m_lights.assign(lights.begin(), lights.end());
  m_extendedLights.assign(extended.begin(), extended.end());
  m_lightMapUnits.assign(units.begin(), units.end());
  // Gives the ambient light four zeros when it has no value yet, without setting its own defined
  // bit.
  if (m_values[uint32_t(UniformId::kAmbientLight)].floats.empty())
    m_values[uint32_t(UniformId::kAmbientLight)].floats.assign(4, 0.0f);
  define(uint32_t(UniformId::kLights));
}

void KvTrRndNoGLUniformStates::setSectionPlanes(std::span<const float> planes) {
  constexpr size_t kPlaneFloats = 9;
  // Integer division drops a partial plane: 20 floats give 2 planes and 18 stored floats. An empty
  // input still defines the uniform, so it hides the planes of outer records.
  m_sectionPlaneCount = uint32_t(planes.size() / kPlaneFloats);
  auto& floats = m_values[uint32_t(UniformId::kSectionPlanes)].floats;
  floats.assign(planes.begin(), planes.begin() + m_sectionPlaneCount * kPlaneFloats);
  define(uint32_t(UniformId::kSectionPlanes));
}

bool hasActiveColorModifier(const KvTrRndNoGLUniformStates& record) {
  return record.colorModifiers && (record.colorModifiers->materialMask & record.colorModifiers->activeMask) != 0;
}

void uploadMatrixUniform(const KvTrRndNoGLUniformStates& record, uint32_t id, GLint location, bool core430) {
  if (location == -1)
    return;
  const std::vector<double>& values = record.doubles(id);
  // A matrix that was never set has an empty vector and is skipped, since GL would read 16 values
  // from it.
  if (values.size() != 16)
    return;
  GLFunctions& gl = record.holder().gl();
  if (core430) {
    gl.glUniformMatrix4dv(location, 1, kvgl::kFalse, values.data());
    return;
  }
  float copy[16];
  std::copy_n(values.begin(), 16, copy);
  gl.glUniformMatrix4fv(location, 1, kvgl::kFalse, copy);
}
