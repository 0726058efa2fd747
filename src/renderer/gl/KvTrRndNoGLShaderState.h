// What the base shader state asks of the shader state attached to it, the one that knows the programs: the
// uniform mask, the program's resource count, applying the current option key, changing variable options,
// attribute locations and the bracket around legacy fixed-function drawing.
#pragma once

#include <cstdint>
#include <string>

#include "renderer/gl/GLFunctions.h"

class KvTrRndNoGLBaseShaderState;

class KvTrRndNoGLShaderState : public nogl {
 public:
  static constexpr uint32_t kNoLocation = 0xFFFFFFFF;

  virtual void attachState(KvTrRndNoGLBaseShaderState* owner) { m_owner = owner; }
  virtual ~KvTrRndNoGLShaderState() = default;
  // Writes the 128-bit mask of the uniform ids that programs list into mask and answers it.
  virtual uint64_t* uniformMask(uint64_t* mask) const = 0;
  // The vec4 slots that a program's non-sampler uniforms use.
  virtual uint32_t programResourceCount(bool boundProgram, bool withoutVariables,
                                        const uint32_t* variableValues) const = 0;
  // Binds the program of the current option key and brings its uniforms up to date.
  virtual void applyShaderState() = 0;
  // Change a variable option; apply binds the program for it at once, otherwise the selection is left pending.
  virtual void setIntVariableOption(uint32_t id, int32_t value, bool apply) {}
  virtual void setFloatVariableOption(uint32_t id, float value, bool apply) {}
  virtual void setStringVariableOption(uint32_t id, const std::string& value, bool apply) {}
  // The first location of the attribute record in the bound program, or kNoLocation.
  virtual uint32_t attributeLocation(uint32_t recordIndex) const = 0;
  // Fixed-function drawing with the given 4x4 matrix (column-major doubles) between the two calls.
  virtual void beginLegacyDraw(const double* matrix) {}
  virtual void endLegacyDraw() {}

  KvTrRndNoGLBaseShaderState* owner() const { return m_owner; }

 protected:
  KvTrRndNoGLBaseShaderState* m_owner = nullptr;
};
