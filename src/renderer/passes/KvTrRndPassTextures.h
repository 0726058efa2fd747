// The stipple pattern of a pass: bound on a texture unit of its own, which the pass keeps from one call to the
// next, with the uniforms that tell the stipple programs the unit and the pattern's size.
#pragma once

#include <cstdint>

#include "renderer/gl/GLFunctions.h"
#include "renderer/gl/shaders/KvTrVisScNames.h"

class TextureUnitAllocator;

// What the binding asks of the reader: the pattern textures and the uniform cache.
class KvTrRndPassTextureHost {
 public:
  virtual ~KvTrRndPassTextureHost() = default;
  // The GL texture of pattern index of group; its size goes to packedSize, width in the low 16 bits and height in
  // the high 16 bits, both signed.
  virtual GLuint patternTexture(uint32_t group, uint32_t index, uint32_t* packedSize) = 0;
  // Each uploads the value only when it differs from the cached one.
  virtual void setUniformInt(KvTrVisScUniform uniform, int32_t value) = 0;
  virtual void setUniformVec4(KvTrVisScUniform uniform, const float (&value)[4]) = 0;
};

// The reader's stipple state: the unit its pattern is bound on (-1 before the first binding) and the stipple kind
// with the pattern's bits.
struct KvTrRndStippleBinding {
  int32_t unit = -1;
  uint16_t state = 0;
};

// Binds the pattern of the stipple kind (1 and 2 name the two patterns) and sets u_StippleUnit and u_StippleSize.
// Answers false, binding nothing and changing no uniform, when no texture unit is free: the pass then draws
// without its stipple options.
bool bindPassTextures(TextureUnitAllocator& units, KvTrRndPassTextureHost& host, KvTrRndStippleBinding& binding,
                      uint32_t stippleKind);
