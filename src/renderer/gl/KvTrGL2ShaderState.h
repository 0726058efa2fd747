// The shader state that turns the current option key into a bound GL program: it asks the runtime's program cache
// for the program of the current key and variables, binds it, carries the enabled vertex attributes over to it and
// sends the new program every uniform it lists, from the owner's uniform-state chain. It also changes variable
// options (forgetting a bound program that depends on them), counts a program's uniform vectors and brackets
// legacy fixed-function drawing.
#pragma once

#include "renderer/gl/KvTrRndNoGLBaseShaderState.h"
#include "renderer/gl/KvTrRndNoGLShaderState.h"

class KvTrGL2ShaderState : public KvTrRndNoGLShaderState {
 public:
  using NoGLProgram = KvTrRndNoGLShadersRuntime::NoGLProgram;

  // The ids that programs list: every uniform except the seven that ride with their leader.
  static constexpr uint64_t kUniformMask[2] = {0xDFDFFEFFFFFEF97Full, 0x7Full};

  uint64_t* uniformMask(uint64_t* mask) const override;
  uint32_t programResourceCount(bool boundProgram, bool withoutVariables,
                                const uint32_t* variableValues) const override;
  void applyShaderState() override;
  void setIntVariableOption(uint32_t id, int32_t value, bool apply) override;
  void setFloatVariableOption(uint32_t id, float value, bool apply) override;
  void setStringVariableOption(uint32_t id, const std::string& value, bool apply) override;
  uint32_t attributeLocation(uint32_t recordIndex) const override;
  void beginLegacyDraw(const double* matrix) override;
  void endLegacyDraw() override;

  // Turns off the GL arrays of the bound program's enabled attributes (and their instance divisors).
  void disableProgramAttributes();

 private:
  KvTrRndNoGLShadersRuntime* runtime() const { return m_owner->runtime(); }
  // Forgets the bound program when it depends on the variable, so that the next apply selects again.
  void dropProgramUsing(uint32_t variable);
  void finishVariableChange(bool apply);
  void sendUniforms(const NoGLProgram& program);
};
