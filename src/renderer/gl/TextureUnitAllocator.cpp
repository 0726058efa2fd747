/*
 * Tracks taken GL texture units in a bit set, with a cursor resting on the lowest free unit, or on
 * the capacity when none is free. Activation takes the cursor's unit and records its stage and
 * target; binding reads that record, so a unit has to be activated before a texture is bound to
 * it. Each stage also counts its units in use against the limit stored by initLimits or
 * setStageLimit.
 */
#include "renderer/gl/TextureUnitAllocator.h"

#include <cstdio>

#include "renderer/device/KvTrVisRenderClient.h"
#include "renderer/gl/KvTrGL2ExtensionsRegistry.h"

namespace {

constexpr int kInitialUnits = 8;
constexpr const char* kStageNames[] = {"vertex", "fragment", "geometry", "tesscontrol", "tesseval", "compute"};

}  // namespace

TextureUnitAllocator::TextureUnitAllocator() {
  for (StageUse& stage : m_stages)
    stage = {kInitialUnits, 0};
  setCapacity(kInitialUnits);
}

// A cursor standing at the old capacity needs no change when the range grows: it then points at
// the first new unit, which is free.
void TextureUnitAllocator::setCapacity(int count) {
  if (count <= m_capacity && !m_usedBits.empty())
    return;
  if (count <= m_capacity)
    count = m_capacity;
  // One word covers 64 units, rounded up: 8 units need one word, 65 need two.
  m_usedBits.resize(size_t((count + 63) / 64), 0);
  m_units.resize(size_t(count), UnitRecord{0, 0});
  m_capacity = count;
}

void TextureUnitAllocator::initLimits(KvTrGL2ExtensionsRegistry* registry, KvTrVisRenderClient* sink) {
  GLFunctions& gl = m_holder.gl();
  // Without a context every query keeps its preset 0.
  GLint total = 0;
  gl.glGetIntegerv(kvgl::kMaxCombinedTextureImageUnits, &total);
  // A total of 0 leaves the capacity as it was, so kAnyStage units can still be had without a
  // context, while the zero limits stored below refuse the other stages.
  setCapacity(total);
  GLint vertex = 0;
  GLint fragment = 0;
  GLint geometry = 0;
  gl.glGetIntegerv(kvgl::kMaxVertexTextureImageUnits, &vertex);
  gl.glGetIntegerv(kvgl::kMaxTextureImageUnits, &fragment);
  if (m_holder.hasContext() && queryExtensionCached(registry, GLExtension::kGeometryShader))
    gl.glGetIntegerv(kvgl::kMaxGeometryTextureImageUnits, &geometry);
  m_stages[int(TextureStage::kVertex)].limit = vertex;
  m_stages[int(TextureStage::kFragment)].limit = fragment;
  m_stages[int(TextureStage::kGeometry)].limit = geometry;
  m_stages[int(TextureStage::kTessControl)].limit = 0;
  m_stages[int(TextureStage::kTessEvaluation)].limit = 0;
  m_stages[int(TextureStage::kCompute)].limit = 0;
  m_sink = sink;
}

int TextureUnitAllocator::refuse(const char* text) {
  if (m_sink)
    m_sink->reportError(text);
  return kNoUnit;
}

int TextureUnitAllocator::activateUnit(TextureStage stage, GLenum target) {
  char text[160];
  if (m_freeCursor >= m_capacity) {
    std::snprintf(text, sizeof text, "Can't activate texture unit.\nAll texture units utilized. %u maximum reached.",
                  unsigned(m_capacity));
    return refuse(text);
  }
  if (stage != TextureStage::kAnyStage) {
    StageUse& use = m_stages[int(stage)];
    if (use.used >= use.limit) {
      std::snprintf(text, sizeof text,
                    "Can't activate texture unit.\nAll %s shader texture units utilized. %u maximum reached.",
                    kStageNames[int(stage)], unsigned(use.limit));
      return refuse(text);
    }
    ++use.used;
  }
  const int unit = m_freeCursor;
  m_usedBits[unit / 64] |= uint64_t(1) << (unit % 64);
  ++m_usedCount;
  ++m_freeCursor;
  // With units 0 to 3 taken and 1 released, the cursor is at 1; the next activation returns 1, and
  // this loop passes 2 and 3 to stop at 4.
  while (m_freeCursor < m_capacity && isUsed(m_freeCursor))
    ++m_freeCursor;
  m_units[unit] = {uint32_t(stage), target};
  return unit;
}

void TextureUnitAllocator::bindUnitTexture(int unit, GLuint texture) {
  if (unit < 0 || unit >= m_capacity)
    return;
  GLFunctions& gl = m_holder.gl();
  if (uint32_t(unit) != m_activeUnit) {
    gl.glActiveTexture(kvgl::kTexture0 + GLenum(unit));
    m_activeUnit = uint32_t(unit);
  }
  gl.glBindTexture(m_units[unit].target, texture);
}

void TextureUnitAllocator::releaseUnit(int unit) {
  if (unit < 0 || unit >= m_capacity || !isUsed(unit))
    return;
  bindUnitTexture(unit, 0);
  m_usedBits[unit / 64] &= ~(uint64_t(1) << (unit % 64));
  // Only a lower unit moves the cursor: releasing 5 while 2 is free leaves it at 2.
  if (unit < m_freeCursor)
    m_freeCursor = unit;
  if (m_units[unit].stage != uint32_t(TextureStage::kAnyStage))
    --m_stages[m_units[unit].stage].used;
  --m_usedCount;
}
