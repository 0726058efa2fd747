/*
 * Binds the program that fits the current option key and variables, and moves the vertex
 * attributes and uniforms over to it. A variable setter first drops a program that depends on the
 * variable, then stores the value and either calls applyShaderState at once or marks the selection
 * as pending. applyShaderState compares the runtime's current program with the owner's, disables
 * the old program's arrays, binds the new one, rebinds the enabled attributes and sends the
 * uniforms. The legacy draw pair leaves this path for fixed-function drawing and returns to the
 * bound program afterwards.
 */
#include "renderer/gl/KvTrGL2ShaderState.h"

#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"
#include "renderer/gl/KvTrRndLocalContext.h"
#include "renderer/gl/ShaderUniformUpload.h"

namespace {

// Variable options that the resource count reads.
constexpr uint32_t kNumLightsVariable = 0;
constexpr uint32_t kNumPlanesVariable = 1;
// Index of an option in the option key, unlike the two above, which index the runtime's variables.
constexpr uint32_t kEnable430CoreOption = 0;

// Attribute records whose arrays advance per instance.
bool isInstancedKind(uint32_t kind) {
  return kind == uint32_t(VertexArrayKind::kTtfMatrix) || kind == uint32_t(VertexArrayKind::kTtfMatrixInstanced);
}

// A program without a mask declares nothing.
bool declares(const KvTrRndNoGLShadersRuntime::NoGLProgram& program, uint32_t id) {
  return program.uniformMask && (program.uniformMask[id / 64] >> (id % 64) & 1) != 0;
}

// A kTtfMatrix attribute takes four consecutive locations, as a mat4 does in GL, so each of them
// has to be disabled.
uint32_t locationsOf(uint32_t kind) { return kind == uint32_t(VertexArrayKind::kTtfMatrix) ? 4 : 1; }

}  // namespace

// The caller's array must have room for two words, enough for 128 ids; the same pointer is
// returned.
uint64_t* KvTrGL2ShaderState::uniformMask(uint64_t* mask) const {
  mask[0] = kUniformMask[0];
  mask[1] = kUniformMask[1];
  return mask;
}

uint32_t KvTrGL2ShaderState::programResourceCount(bool boundProgram, bool withoutVariables,
                                                  const uint32_t* variableValues) const {
  // Without boundProgram each uniform in the table counts. With it only the declared ones do, and
  // the result is 0 when no program is bound.
  uint64_t mask[2] = {~uint64_t(0), ~uint64_t(0)};
  if (boundProgram) {
    const NoGLProgram* program = m_owner ? m_owner->program() : nullptr;
    mask[0] = program && program->uniformMask ? program->uniformMask[0] : 0;
    mask[1] = program && program->uniformMask ? program->uniformMask[1] : 0;
  }
  int32_t lights = 0;
  int32_t planes = 0;
  // Given values win over the runtime's. With neither, both numbers stay 0 and the light and plane
  // uniforms add nothing.
  if (variableValues) {
    lights = int32_t(variableValues[kNumLightsVariable]);
    planes = int32_t(variableValues[kNumPlanesVariable]);
  } else if (!withoutVariables && m_owner && runtime()) {
    lights = runtime()->getIntVariable(kNumLightsVariable);
    planes = runtime()->getIntVariable(kNumPlanesVariable);
  }
  uint32_t count = 0;
  for (uint32_t id = 0; id < kUniformCount; ++id) {
    if (!(mask[id / 64] >> (id % 64) & 1))
      continue;
    const uint8_t slots = kUniforms[id].slots;
    // These two marks stand for sizes that depend on a variable: with 2 lights and 1 plane, a
    // light uniform adds 8 and a plane uniform 3.
    if (slots == kLightSlots)
      count += 4 * uint32_t(lights);
    else if (slots == kPlaneSlots)
      count += 3 * uint32_t(planes);
    else
      count += slots;
  }
  return count;
}

uint32_t KvTrGL2ShaderState::attributeLocation(uint32_t recordIndex) const {
  const NoGLProgram* program = m_owner ? m_owner->program() : nullptr;
  if (!program)
    return kNoLocation;
  return uint32_t(program->attributeLocation(recordIndex));
}

// Must run while the owner still holds the old program, because the locations are read from it.
void KvTrGL2ShaderState::disableProgramAttributes() {
  const NoGLProgram* program = m_owner->program();
  if (!program)
    return;
  GLFunctions& gl = m_owner->holder().gl();
  KvTrRndLocalContext* context = m_owner->holder().context();
  for (uint32_t id : program->listedAttributes) {
    const VertexAttributeRecord& record = m_owner->attribute(id);
    if (!(record.flags & VertexAttributeRecord::kEnabled) || !program->declaresAttribute(id))
      continue;
    const uint32_t location = attributeLocation(id);
    for (uint32_t j = 0; j < locationsOf(record.kind()); ++j) {
      gl.glDisableVertexAttribArray(location + j);
      // The divisor belongs to the location and outlasts the program. Left as it was, it would
      // make the next array at this location advance per instance.
      if (isInstancedKind(record.kind()) && context)
        context->extensionsRegistry()->callVertexAttribDivisor(location + j, 0);
    }
  }
}

void KvTrGL2ShaderState::applyShaderState() {
  KvTrRndNoGLShadersRuntime* shaders = runtime();
  const NoGLProgram* program = shaders ? shaders->currentProgram() : nullptr;
  const NoGLProgram* bound = m_owner->program();
  if (program == bound) {
    m_owner->clearOptionChange(KvTrRndNoGLBaseShaderState::kProgramSelectionPending);
    return;
  }
  // The old program's arrays are disabled before setProgram replaces it, or its locations could no
  // longer be found.
  if (m_owner->enabledAttributeCount() != 0 && bound)
    disableProgramAttributes();
  GLFunctions& gl = m_owner->holder().gl();
  if (!program) {
    // No program for this key: nothing stays bound that was made for another one.
    gl.glUseProgram(0);
    m_owner->setProgram(nullptr);
    m_owner->setBoundProgram(0);
    m_owner->clearOptionChange(KvTrRndNoGLBaseShaderState::kProgramSelectionPending);
    return;
  }
  // The owner gets the new program before the attributes are rebound, since locations differ from
  // program to program. glUseProgram has to precede sendUniforms, because glUniform calls write to
  // the program in use.
  m_owner->setProgram(program);
  m_owner->setBoundProgram(program->program);
  gl.glUseProgram(program->program);
  if (m_owner->enabledAttributeCount() != 0) {
    for (uint32_t id : program->listedAttributes) {
      if ((m_owner->attribute(id).flags & VertexAttributeRecord::kEnabled) && program->declaresAttribute(id))
        m_owner->rebindVertexAttribute(id);
    }
  }
  sendUniforms(*program);
  m_owner->clearOptionChange(KvTrRndNoGLBaseShaderState::kProgramSelectionPending);
}

void KvTrGL2ShaderState::sendUniforms(const NoGLProgram& program) {
  const KvTrRndNoGLUniformStates* chain = m_owner->currentUniforms();
  UniformUploadContext context{program, m_owner->optionKey().has(kEnable430CoreOption),
                               runtime()->getIntVariable(kNumLightsVariable)};
  // Every listed uniform of a newly bound program is sent: no table of current stamps exists to skip any.
  for (uint32_t id : program.listedUniforms) {
    // A partner is uploaded together with its leader, so sending it here as well would be double
    // work. The range test protects the table lookup.
    if (id >= kUniformCount || kUniforms[id].upload == UniformUpload::kWithLeader)
      continue;
    const KvTrRndNoGLUniformStates* record = chain->definingRecord(id);
    if (record)
      uploadUniform(*record, id, context);
  }
  // A partner rides with its leader; when the program declares the partner alone (u_AmbientLight without u_Lights,
  // as with numLights 0), its leader's group is sent all the same, or the partner would never get its value.
  for (uint32_t id = 0; id < kUniformCount; ++id) {
    const UniformDescriptor& uniform = kUniforms[id];
    if (uniform.upload != UniformUpload::kWithLeader || !declares(program, id) || declares(program, uniform.partner))
      continue;
    const KvTrRndNoGLUniformStates* record = chain->definingRecord(uniform.partner);
    // A uniform that no record defines is not sent.
    if (record)
      uploadUniform(*record, uniform.partner, context);
  }
}

// Runs before the variable changes. A program that does not read the variable still fits and stays
// bound.
void KvTrGL2ShaderState::dropProgramUsing(uint32_t variable) {
  const NoGLProgram* program = m_owner->program();
  if (!program || !program->usesVariable(variable))
    return;
  if (m_owner->enabledAttributeCount() != 0)
    disableProgramAttributes();
  m_owner->setProgram(nullptr);
}

// With apply false, several changes in a row only set the pending flag, so one later
// applyShaderState can serve them all.
void KvTrGL2ShaderState::finishVariableChange(bool apply) {
  if (apply)
    m_owner->shaderState()->applyShaderState();
  else
    m_owner->markOptionChange(KvTrRndNoGLBaseShaderState::kProgramSelectionPending);
}

void KvTrGL2ShaderState::setIntVariableOption(uint32_t id, int32_t value, bool apply) {
  if (runtime()->getIntVariable(id) == value)
    return;
  dropProgramUsing(id);
  runtime()->setIntVariable(id, value);
  finishVariableChange(apply);
}

void KvTrGL2ShaderState::setFloatVariableOption(uint32_t id, float value, bool apply) {
  // Plain comparison: 0.0 and -0.0 count as equal, while a NaN always counts as a change.
  if (runtime()->getFloatVariable(id) == value)
    return;
  dropProgramUsing(id);
  runtime()->setFloatVariable(id, value);
  finishVariableChange(apply);
}

void KvTrGL2ShaderState::setStringVariableOption(uint32_t id, const std::string& value, bool apply) {
  if (runtime()->getStringVariable(id) == value)
    return;
  dropProgramUsing(id);
  runtime()->setStringVariable(id, value);
  finishVariableChange(apply);
}

// Program 0 hands drawing to the fixed-function pipeline. The matrix must hold 16 values in GL's
// column-major order; they are narrowed to float unless the option is set.
void KvTrGL2ShaderState::beginLegacyDraw(const double* matrix) {
  GLFunctions& gl = m_owner->holder().gl();
  gl.glUseProgram(0);
  gl.glEnable(kvgl::kDepthTest);
  if (m_owner->optionKey().has(kEnable430CoreOption)) {
    gl.glLoadMatrixd(matrix);
    return;
  }
  float copy[16];
  for (int i = 0; i < 16; ++i)
    copy[i] = float(matrix[i]);
  gl.glLoadMatrixf(copy);
}

void KvTrGL2ShaderState::endLegacyDraw() {
  GLFunctions& gl = m_owner->holder().gl();
  // Depth test and point size go to GL's initial values and not to what they were before
  // beginLegacyDraw.
  gl.glDisable(kvgl::kDepthTest);
  gl.glPointSize(1.0f);
  if (m_owner->program())
    gl.glUseProgram(m_owner->boundProgram());
}
