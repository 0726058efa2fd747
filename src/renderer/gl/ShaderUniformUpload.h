// Sends one uniform of a uniform-state record to the bound program, as the uniform table says: plain values with
// the GL call of their type, the light group with its partners, the colour and the material through the active
// colour modifiers, the lookup textures with their palette units. Partners are sent with their leader.
#pragma once

#include "renderer/gl/KvTrRndNoGLShadersRuntime.h"
#include "renderer/gl/KvTrRndNoGLUniformStates.h"

struct UniformUploadContext {
  const KvTrRndNoGLShadersRuntime::NoGLProgram& program;
  bool core430;       // the option key has enable430Core: the transform matrices are dmat4
  int32_t numLights;  // the variable option that bounds the light group
};

void uploadUniform(const KvTrRndNoGLUniformStates& record, uint32_t id, const UniformUploadContext& context);
