// What the base shader state asks of the shader state attached to it, the one that knows the programs: the
// uniform mask, the program's resource count, applying the current option key, and attribute locations.
#pragma once

#include <cstdint>

#include "renderer/gl/GLFunctions.h"

class KvTrRndNoGLShaderState : public nogl {
 public:
  static constexpr uint32_t kNoLocation = 0xFFFFFFFF;

  virtual ~KvTrRndNoGLShaderState() = default;
  // Writes the 128-bit mask of the uniform ids that programs list into mask and answers it.
  virtual uint64_t* uniformMask(uint64_t* mask) const = 0;
  // The vec4 slots that a program's non-sampler uniforms use.
  virtual uint32_t programResourceCount(bool boundProgram, bool withoutVariables,
                                        const uint32_t* variableValues) const = 0;
  // Binds the program of the current option key and brings its uniforms up to date.
  virtual void applyShaderState() = 0;
  // The first location of the attribute record in the bound program, or kNoLocation.
  virtual uint32_t attributeLocation(uint32_t recordIndex) const = 0;
};
