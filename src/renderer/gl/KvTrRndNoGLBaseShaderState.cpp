/*
 * Keeps the vertex-attribute table, the option key and the bound program of one drawing state in
 * step with GL. Enabling an attribute writes its record and, when the attached shader state gives
 * a location, sends the pointers at once; rebindVertexAttribute sends them again from the record
 * for a new program. Both go through issuePointers, which spreads matrices over consecutive
 * locations. Resetting clears the records and can make the attached shader state apply itself
 * again with the default key. The bound program is held by a count that it points to, so it must
 * still exist when it is unbound.
 */
#include "renderer/gl/KvTrRndNoGLBaseShaderState.h"

#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"
#include "renderer/gl/KvTrRndLocalContext.h"
#include "renderer/gl/KvTrRndNoGLShaderState.h"

// The position in this list is the record index that kKinds refers to: array kind 2 fills record
// 9, a_TexCoord. Reordering the names therefore means changing kKinds as well.
const char* const kVertexAttributeNames[kVertexAttributeCount] = {
    "a_TtfMatrixCol0",    "a_TtfMatrixCol1",    "a_TtfMatrixCol2",    "a_TtfMatrixCol3",
    "a_TtfPatternIndex",  "a_VertPosition",     "a_VertColorInt",     "a_CoverVertColor",
    "a_VertColorVec4",    "a_TexCoord",         "a_OpacityTexCoord",  "a_CutoutsTexCoord",
    "a_BumpTexCoord",     "a_BumpTNormal",      "a_BumpBNormal",      "a_NormalMapTexCoord",
    "a_NormalMapTNormal", "a_NormalMapBNormal", "a_EmissionTexCoord", "a_SpriteCoord",
    "a_Normal",           "a_Normal2",          "a_FaceVertAttrPos",  "a_VertAttrIndex",
    "a_InstanceXform",    "a_Selection",
};

namespace {

constexpr uint32_t kNoRecord = 0xFFFFFFFF;

struct KindLayout {
  uint32_t record;
  uint32_t components;
};

// By array kind: the attribute record it fills and its component count. Kinds 5, 6, 9 and 11 name no record.
constexpr KindLayout kKinds[] = {
    {5, 3},         {8, 4},  {9, 2},         {10, 2}, {12, 2}, {kNoRecord, 2}, {kNoRecord, 2}, {18, 2}, {15, 2},
    {kNoRecord, 2}, {11, 2}, {kNoRecord, 2}, {20, 3}, {21, 3}, {13, 3},        {14, 3},        {16, 3}, {17, 3},
    {19, 1},        {5, 2},  {5, 2},         {25, 4}, {24, 4}, {0, 1},         {0, 16},        {0, 1},
};

// Components per location and number of locations, by component count: matrices take consecutive locations.
struct LocationSpan {
  int perLocation;
  int locations;
};

// Counts of 1 to 4 fit one location; 16 becomes four locations of 4 components, and 9 becomes
// three of 3.
LocationSpan spanOf(uint32_t components) {
  switch (components) {
    case 6:
      return {3, 2};
    case 8:
      return {4, 2};
    case 9:
      return {3, 3};
    case 12:
      return {4, 3};
    case 16:
      return {4, 4};
    default:
      return {int(components), 1};
  }
}

// Null covers both kinds past the end of the table and kinds without a record; the public
// attribute methods then return without touching anything.
const KindLayout* layoutOf(uint32_t kind) {
  if (kind >= std::size(kKinds) || kKinds[kind].record == kNoRecord)
    return nullptr;
  return &kKinds[kind];
}

// Desktop GL's half float; GL_HALF_FLOAT_OES (0x8D61) is an ES enumerant.
constexpr GLenum kComponentTypes[] = {kvgl::kUnsignedByte, kvgl::kHalfFloat, kvgl::kFloat, kvgl::kDouble};

bool isInstanced(uint32_t kind) {
  return kind == uint32_t(VertexArrayKind::kTtfMatrix) || kind == uint32_t(VertexArrayKind::kTtfMatrixInstanced);
}

}  // namespace

KvTrRndNoGLBaseShaderState::KvTrRndNoGLBaseShaderState(KvTrRndLocalContext* context, uint32_t contextFlags)
    : KvTrRndNoGLUniformStates(context), m_contextFlags(contextFlags) {
  // No shader state is attached yet, so this resets the records and the key but applies no
  // program.
  if (!(m_contextFlags & kDetached))
    resetAttributeStates();
}

void KvTrRndNoGLBaseShaderState::forgetPrograms(bool runtimeGoes) {
  // Unbinding comes first because it lowers the holder count through the program, which must still
  // be alive. If the runtime goes too, binding null keys copies the runtime's key values into the
  // key object's own storage, so those keys must still be readable here.
  if (m_program)
    unbindProgram();
  if (runtimeGoes) {
    setRuntime(nullptr);
    m_optionKey.bind(nullptr, nullptr);
  }
}

KvTrRndNoGLBaseShaderState::~KvTrRndNoGLBaseShaderState() {
  // Unregistering comes first, so that the runtime no longer lists this object while its members
  // are torn down.
  if (runtime())
    runtime()->removeProgramUser(this);
  GLFunctions& gl = holder().gl();
  // Names that were never generated are 0, which glDeleteBuffers ignores.
  for (GLuint& name : m_buffers)
    gl.glDeleteBuffers(1, &name);
  m_shaderState.reset();
  if (!(m_contextFlags & kDetached))
    unbindProgram();
}

void KvTrRndNoGLBaseShaderState::attachShaderState(std::unique_ptr<KvTrRndNoGLShaderState> state) {
  m_shaderState = std::move(state);
  if (m_shaderState)
    m_shaderState->attachState(this);
}

// Passing the program already held leaves its count as it was, and null only releases. Programs
// without a holder count are stored uncounted.
void KvTrRndNoGLBaseShaderState::setProgram(const NoGLProgram* program) {
  if (m_program && m_program->holders)
    --*m_program->holders;
  m_program = program;
  if (m_program && m_program->holders)
    ++*m_program->holders;
}

void KvTrRndNoGLBaseShaderState::bindRuntime(KvTrRndNoGLShadersRuntime* runtime) {
  // Leaves the old runtime before joining the new one, so that this state is registered with one
  // runtime at a time.
  if (this->runtime())
    this->runtime()->removeProgramUser(this);
  setRuntime(runtime);
  if (runtime)
    runtime->addProgramUser(this);
  if (runtime)
    m_optionKey.bind(runtime->currentOptionKey(), runtime->defaultOptionKeyStorage());
}

uint64_t* KvTrRndNoGLBaseShaderState::uniformMask(uint64_t* mask) const {
  return m_shaderState ? m_shaderState->uniformMask(mask) : mask;
}

uint32_t KvTrRndNoGLBaseShaderState::programResourceCount(bool boundProgram, bool withoutVariables,
                                                          const uint32_t* variableValues) const {
  return m_shaderState ? m_shaderState->programResourceCount(boundProgram, withoutVariables, variableValues) : 0;
}

// The record's kind must have a layout, since the result of layoutOf is used unchecked; both
// callers test it beforehand. Unsigned bytes are sent normalized, so 255 reaches the shader as
// 1.0, while half floats and floats go unchanged.
void KvTrRndNoGLBaseShaderState::issuePointers(const VertexAttributeRecord& record, uint32_t location, const void* base,
                                               bool divisor) {
  GLFunctions& gl = holder().gl();
  const uint32_t code = record.typeCode() & 3;
  const LocationSpan span = spanOf(layoutOf(record.kind())->components);
  const GLenum type = kComponentTypes[code];
  // The data is tightly packed, so the stride follows from the layout and not from record.stride.
  // For 16 float components it is (4 * 4) << 2 = 64 bytes, with the four locations starting at
  // bytes 0, 16, 32 and 48.
  const auto stride = GLsizei(uint32_t(span.perLocation * span.locations) << code);
  for (int j = 0; j < span.locations; ++j) {
    const GLuint index = location + GLuint(j);
    // A null base stands for offset 0 into the bound buffer, so the offsets are added as integers.
    const auto pointer =
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + (uintptr_t(span.perLocation * j) << code));
    // Double inputs need the L form: the plain pointer would convert them to floats for dvec inputs.
    if (code == uint32_t(VertexComponentType::kDouble))
      gl.glVertexAttribLPointer(index, span.perLocation, type, stride, pointer);
    else
      gl.glVertexAttribPointer(index, span.perLocation, type, code == 0 ? kvgl::kTrue : kvgl::kFalse, stride, pointer);
    gl.glEnableVertexAttribArray(index);
    // A divisor of 1 advances the attribute once per instance instead of once per vertex.
    if (divisor && holder().context())
      holder().context()->extensionsRegistry()->callVertexAttribDivisor(index, 1);
  }
}

void KvTrRndNoGLBaseShaderState::enableVertexAttribute(uint32_t kind, const void* data, uint32_t stride,
                                                       uint32_t typeCode) {
  const KindLayout* layout = layoutOf(kind);
  if (!layout)
    return;
  VertexAttributeRecord& record = m_attributes[layout->record];
  // The pointer count covers enabled records only. A disabled record may still carry kHasPointer,
  // but it has already left the count, so the flag is looked at only when the record was enabled;
  // enabling twice then counts once.
  if (!(record.flags & VertexAttributeRecord::kEnabled))
    ++m_enabledCount;
  else if (record.flags & VertexAttributeRecord::kHasPointer)
    --m_pointerCount;
  record.data = data;
  record.stride = stride;
  record.buffer = 0;
  record.bufferOffset = 0;
  // Kind 19 with float components (code 2) packs to 0x20013.
  record.packed = (kind & 0xFFFF) | ((typeCode & 0xFFF) << 16);
  // Without a location the record is still filled and counted, so its pointers can be issued later
  // by rebindVertexAttribute.
  const uint32_t location =
      m_shaderState ? m_shaderState->attributeLocation(layout->record) : KvTrRndNoGLShaderState::kNoLocation;
  if (location != KvTrRndNoGLShaderState::kNoLocation)
    issuePointers(record, location, data, false);
  record.flags = uint8_t((record.flags | VertexAttributeRecord::kEnabled) & ~VertexAttributeRecord::kStale);
  if (data) {
    record.flags |= VertexAttributeRecord::kHasPointer;
    ++m_pointerCount;
  } else {
    record.flags &= uint8_t(~VertexAttributeRecord::kHasPointer);
    // The offsets came from the buffer that the caller bound; that binding is released.
    holder().gl().glBindBuffer(kvgl::kArrayBuffer, 0);
  }
}

void KvTrRndNoGLBaseShaderState::disableVertexAttribute(uint32_t kind) {
  const KindLayout* layout = layoutOf(kind);
  if (!layout)
    return;
  VertexAttributeRecord& record = m_attributes[layout->record];
  if (record.flags & VertexAttributeRecord::kEnabled) {
    record.data = nullptr;
    record.flags &= uint8_t(~VertexAttributeRecord::kEnabled);
    if (record.flags & VertexAttributeRecord::kHasPointer)
      --m_pointerCount;
    --m_enabledCount;
  }
  // GL arrays are turned off even when the record was not marked as enabled.
  const uint32_t location =
      m_shaderState ? m_shaderState->attributeLocation(layout->record) : KvTrRndNoGLShaderState::kNoLocation;
  if (location == KvTrRndNoGLShaderState::kNoLocation)
    return;
  // The span comes from the kind passed in, not from the record. Kinds 23 and 24 share record 0,
  // but 23 covers one location and 24 covers four, so a matrix must be disabled with the kind that
  // enabled it.
  const LocationSpan span = spanOf(layout->components);
  for (int j = 0; j < span.locations; ++j)
    holder().gl().glDisableVertexAttribArray(location + GLuint(j));
}

void KvTrRndNoGLBaseShaderState::rebindVertexAttribute(uint32_t recordIndex) {
  if (recordIndex >= kVertexAttributeCount || !m_shaderState)
    return;
  const VertexAttributeRecord& record = m_attributes[recordIndex];
  if (!layoutOf(record.kind()))
    return;
  GLFunctions& gl = holder().gl();
  const void* base = record.data;
  // With a buffer, the base is a byte offset and not a client pointer: 0 when the record uses its
  // base buffer, bufferOffset otherwise.
  if (record.buffer != 0) {
    gl.glBindBuffer(kvgl::kArrayBuffer, record.buffer);
    base = reinterpret_cast<const void*>(uintptr_t(record.buffer == record.baseBuffer ? 0 : record.bufferOffset));
  }
  issuePointers(record, m_shaderState->attributeLocation(recordIndex), base, isInstanced(record.kind()));
  // Each attribute pointer has captured the buffer bound when it was issued, so the binding can be
  // released now.
  if (record.buffer != 0)
    gl.glBindBuffer(kvgl::kArrayBuffer, 0);
}

void KvTrRndNoGLBaseShaderState::resetAttributeStates() {
  // kHasPointer and the packed kind stay in the records; with kEnabled cleared and both counts at
  // 0, the next enable counts from scratch.
  for (VertexAttributeRecord& record : m_attributes) {
    record.flags &= uint8_t(~VertexAttributeRecord::kEnabled);
    record.data = nullptr;
  }
  m_enabledCount = 0;
  m_pointerCount = 0;
  m_lighting = 0;
  // A bound program with the default key already matches what the reset would select, so applying
  // again is skipped. With no program bound, the state is applied even if the key is already the
  // default.
  if (m_boundProgram != 0 && m_optionKey.isDefault())
    return;
  m_optionKey.resetToDefault();
  if (m_shaderState)
    m_shaderState->applyShaderState();
}

void KvTrRndNoGLBaseShaderState::unbindProgram() {
  holder().gl().glUseProgram(0);
  m_boundProgram = 0;
  setProgram(nullptr);
}
