#include "renderer/passes/KvTrRndPassTextures.h"

#include "renderer/gl/TextureUnitAllocator.h"

namespace {

struct StipplePattern {
  uint32_t group;
  uint32_t index;
  uint16_t bits;
};

// Kind 1 is the first group's pattern 31, kind 2 the second group's pattern 9, any other kind the second group's
// first pattern.
StipplePattern patternOf(uint32_t stippleKind) {
  if (stippleKind == 1)
    return {0, 31, 0x1F00};
  if (stippleKind == 2)
    return {1, 9, 0x0900};
  return {1, 0, 0};
}

float signedHalf(uint32_t packed, int shift) { return static_cast<float>(static_cast<int16_t>(packed >> shift)); }

}  // namespace

bool bindPassTextures(TextureUnitAllocator& units, KvTrRndPassTextureHost& host, KvTrRndStippleBinding& binding,
                      uint32_t stippleKind) {
  const StipplePattern pattern = patternOf(stippleKind);
  uint32_t size = 0;
  const GLuint texture = host.patternTexture(pattern.group, pattern.index, &size);
  if (binding.unit == TextureUnitAllocator::kNoUnit) {
    const int unit = units.activateUnit(TextureStage::kFragment, kvgl::kTexture2D);
    // Without a free unit the binding would go to unit -1: nothing is bound and the stipple stays off.
    if (unit == TextureUnitAllocator::kNoUnit)
      return false;
    binding.unit = unit;
  }
  units.bindUnitTexture(binding.unit, texture);
  host.setUniformInt(KvTrVisScUniform::kStippleUnit, binding.unit);
  const float width = signedHalf(size, 0);
  const float height = signedHalf(size, 16);
  const float first[4] = {width, height, 1.0f, 0.0f};
  const float other[4] = {width, height, 0.0f, 1.0f};
  host.setUniformVec4(KvTrVisScUniform::kStippleSize, stippleKind == 1 ? first : other);
  binding.state = static_cast<uint16_t>(stippleKind | pattern.bits);
  return true;
}
