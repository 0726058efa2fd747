/*
 * Sends one uniform value from a record to GL, switching on the upload kind in its table row.
 * uploadUniform first has holdsValue compare the stored length with uniformValueSize, then makes
 * the GL call itself or passes the light group, colour, material and colour modifier to helpers.
 * Uniforms that belong together go out with their leader, and asking for a follower by itself
 * sends nothing. The GL calls act on the current program, so context.program must be in use
 * beforehand. Modified colours are worked out in local copies, which leaves the record's values as
 * they were.
 */
#include "renderer/gl/ShaderUniformUpload.h"

#include <algorithm>

namespace {

using U = UniformUpload;

GLsizei glCount(size_t count) { return GLsizei(count); }

// Tells which typed store of the record is measured before an upload; kOwn marks the kinds that
// the length check lets pass.
enum class ValueKind { kInts, kFloats, kDoubles, kOwn };

ValueKind valueKind(UniformUpload upload) {
  switch (upload) {
    case U::kInt:
    case U::kBool:
    case U::kIntArray:
    case U::kLookupTexture:
      return ValueKind::kInts;
    case U::kMatrix:
    case U::kDouble:
      return ValueKind::kDoubles;
    case U::kSectionPlanes:
    case U::kLightGroup:
    case U::kColorMod:
    case U::kWithLeader:
      return ValueKind::kOwn;
    // A new upload kind lands here and is measured as floats, so one stored as ints or doubles
    // needs a case above.
    default:
      return ValueKind::kFloats;
  }
}

// A value stored under another type than the uniform's is not sent: the upload would read past it.
bool holdsValue(const KvTrRndNoGLUniformStates& record, uint32_t id) {
  // The size is in scalars, and a longer value passes too. Six mat4 need 96 floats; with 95
  // nothing is sent and the program keeps its earlier value.
  const size_t size = uniformValueSize(id);
  switch (valueKind(kUniforms[id].upload)) {
    case ValueKind::kInts:
      return record.ints(id).size() >= size;
    case ValueKind::kFloats:
      return record.floats(id).size() >= size;
    case ValueKind::kDoubles:
      return record.doubles(id).size() >= size;
    case ValueKind::kOwn:
      return true;
  }
  return false;
}

// The light group: n is the smaller of the record's light count and numLights. The extended lights and the light
// map units are their own lists, which may be shorter than the light list: each sends at most what it holds.
void uploadLightGroup(const KvTrRndNoGLUniformStates& record, const UniformUploadContext& context, GLFunctions& gl) {
  const auto& program = context.program;
  // The clamp to 0 comes before the conversion, since a negative count would become a huge size_t.
  // With 5 lights and numLights 3, n is 3; an extended list of 2 then sends 2.
  const size_t n = std::min(record.lights().size(), size_t(std::max(context.numLights, 0)));
  gl.glUniform4fv(program.uniformLocation(uint32_t(UniformId::kAmbientLight)), 1,
                  record.floats(uint32_t(UniformId::kAmbientLight)).data());
  // Element 0 of an empty list must not be touched; n is 0 in that case and GL reads nothing
  // through the null pointer.
  gl.glUniformMatrix4fv(program.uniformLocation(uint32_t(UniformId::kLights)), glCount(n), kvgl::kFalse,
                        record.lights().empty() ? nullptr : record.lights()[0].data());
  if (!record.extendedLights().empty())
    gl.glUniformMatrix4fv(program.uniformLocation(uint32_t(UniformId::kExtendedLights)),
                          glCount(std::min(n, record.extendedLights().size())), kvgl::kFalse,
                          record.extendedLights()[0].data());
  if (!record.lightMapUnits().empty())
    gl.glUniform1iv(program.uniformLocation(uint32_t(UniformId::kLightMapUnits)),
                    glCount(std::min(n, record.lightMapUnits().size())), record.lightMapUnits().data());
}

void uploadColor(const KvTrRndNoGLUniformStates& record, GLint location, GLFunctions& gl) {
  const std::vector<float>& value = record.floats(uint32_t(UniformId::kColorVec));
  // The modifiers work on this copy, and when they answer false the stored value is sent instead.
  // holdsValue has already made sure of the four floats.
  float color[4] = {value[0], value[1], value[2], value[3]};
  if (record.colorModifiers && record.colorModifiers->modifyColor(color, record.partialModification)) {
    gl.glUniform4f(location, color[0], color[1], color[2], color[3]);
    return;
  }
  gl.glUniform4fv(location, 1, value.data());
}

void uploadMaterial(const KvTrRndNoGLUniformStates& record, GLint location, GLFunctions& gl) {
  const std::vector<float>& value = record.floats(uint32_t(UniformId::kRayTraceMaterial));
  float matrix[16];
  std::copy_n(value.begin(), 16, matrix);
  if (record.colorModifiers && record.colorModifiers->modifyMaterial(matrix)) {
    gl.glUniformMatrix4fv(location, 1, kvgl::kFalse, matrix);
    return;
  }
  gl.glUniformMatrix4fv(location, 1, kvgl::kFalse, value.data());
}

void uploadColorModifierEntry(const KvTrRndNoGLUniformStates& record, const UniformUploadContext& context,
                              GLFunctions& gl) {
  // The record's own entry wins, then the top of the active modifiers' stack, then the top of the
  // default one. State and value come from the same entry, so the shader sees a matching pair.
  const ColorModifierEntry& entry = record.ownColorModValues ? record.ownColorMod
                                    : record.colorModifiers  ? record.colorModifiers->entries.top()
                                                             : defaultColorModifierEntries().top();
  gl.glUniform4iv(context.program.uniformLocation(uint32_t(UniformId::kColorModState)), 1, entry.state.data());
  gl.glUniform4fv(context.program.uniformLocation(uint32_t(UniformId::kColorModValue)), 1, entry.value.data());
}

}  // namespace

// id indexes the table without a check, so it must be below kUniformCount.
void uploadUniform(const KvTrRndNoGLUniformStates& record, uint32_t id, const UniformUploadContext& context) {
  const UniformDescriptor& uniform = kUniforms[id];
  if (!holdsValue(record, id))
    return;
  // No test for -1 is needed, because GL ignores an upload to that location.
  const GLint location = context.program.uniformLocation(id);
  GLFunctions& gl = record.holder().gl();
  // Both references are taken whatever the kind, and the one that does not fit may be empty. A
  // case may index only the store that holdsValue measured for its kind.
  const std::vector<float>& floats = record.floats(id);
  const std::vector<int32_t>& ints = record.ints(id);
  switch (uniform.upload) {
    case U::kMatrix:
      uploadMatrixUniform(record, id, location, context.core430);
      break;
    case U::kDouble:
      gl.glUniform1d(location, record.doubles(id)[0]);
      break;
    case U::kInt:
      gl.glUniform1i(location, ints[0]);
      break;
    case U::kBool:
      gl.glUniform1i(location, ints[0] != 0 ? 1 : 0);
      break;
    case U::kFloat:
      gl.glUniform1f(location, floats[0]);
      break;
    case U::kFloat2:
      gl.glUniform2fv(location, uniform.count, floats.data());
      break;
    case U::kFloat2Values:
      gl.glUniform2f(location, floats[0], floats[1]);
      break;
    case U::kFloat4:
      // count is in elements, not floats: a row with count 2 sends 8 floats.
      gl.glUniform4fv(location, uniform.count, floats.data());
      break;
    case U::kMat3:
      gl.glUniformMatrix3fv(location, uniform.count, kvgl::kFalse, floats.data());
      break;
    case U::kMat4:
      gl.glUniformMatrix4fv(location, uniform.count, kvgl::kFalse, floats.data());
      break;
    case U::kIntArray:
      gl.glUniform1iv(location, uniform.count, ints.data());
      break;
    case U::kSectionPlanes:
      // holdsValue does not measure this kind, so the record must hold nine floats for each plane
      // it counts: 18 for two planes.
      gl.glUniformMatrix3fv(location, GLsizei(record.sectionPlaneCount()), kvgl::kFalse, floats.data());
      break;
    case U::kLightGroup:
      uploadLightGroup(record, context, gl);
      break;
    case U::kJitter:
      // A partner that was not set is sent as 0; without that the program would keep the value of
      // an earlier upload.
      gl.glUniform1i(context.program.uniformLocation(uniform.partner),
                     record.ints(uniform.partner).empty() ? 0 : record.ints(uniform.partner)[0]);
      gl.glUniform1f(location, floats[0]);
      break;
    case U::kLookupTexture:
      gl.glUniform1i(location, ints[0]);
      gl.glUniform1i(context.program.uniformLocation(uniform.partner),
                     record.ints(uniform.partner).empty() ? 0 : record.ints(uniform.partner)[0]);
      break;
    case U::kColor:
      uploadColor(record, location, gl);
      break;
    case U::kMaterial:
      uploadMaterial(record, location, gl);
      break;
    case U::kColorMod:
      uploadColorModifierEntry(record, context, gl);
      break;
    case U::kWithLeader:
      // The leader's case sends these, so a changed follower reaches the program when its leader
      // is uploaded.
      break;
  }
}
