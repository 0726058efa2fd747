// The 71 uniforms that the shader templates may declare, by uniform id (their GLSL names are kShaderUniformNames):
// how the shader state sends each one, and how many vec4 slots each takes in a program. The templates, the runtime's
// location lookup and the uniform upload all index this one table.
#pragma once

#include <cstdint>

#include "renderer/gl/shaders/KvTrVisScNames.h"

inline constexpr uint32_t kUniformCount = kShaderUniformCount;
// The uniform ids by name; the value is the id.
using UniformId = KvTrVisScUniform;

// How a uniform's value reaches GL. Matrices are sent without transposition; counts are GL element counts.
enum class UniformUpload : uint8_t {
  kMatrix,         // 4x4 doubles through uploadMatrixUniform: dmat4 with enable430Core, a float copy otherwise
  kDouble,         // glUniform1d
  kInt,            // glUniform1i
  kBool,           // glUniform1i of 0 or 1
  kFloat,          // glUniform1f
  kFloat2,         // glUniform2fv
  kFloat2Values,   // glUniform2f of the two floats
  kFloat4,         // glUniform4fv
  kMat3,           // glUniformMatrix3fv
  kMat4,           // glUniformMatrix4fv
  kIntArray,       // glUniform1iv
  kSectionPlanes,  // glUniformMatrix3fv, as many as the record's section-plane count
  kLightGroup,     // u_AmbientLight, u_Lights and, when their lists are not empty, u_ExtendedLights, u_LightMapUnits
  kJitter,         // u_JitterUnit (glUniform1i), then u_JitterLength (glUniform1f)
  kLookupTexture,  // glUniform1i, then the palette unit named as partner with glUniform1i
  kColor,          // the colour through the active colour modifiers
  kMaterial,       // the material matrix through the active colour modifiers' material functions
  kColorMod,       // u_ColorModState (glUniform4iv), then u_ColorModValue (glUniform4fv)
  kWithLeader,     // never sent alone: the uniform named as its leader sends it
};

struct UniformDescriptor {
  UniformUpload upload;
  uint8_t count;    // GL elements sent, for the fixed-size kinds
  uint8_t partner;  // the other id sent with a leader, or the leader of a kWithLeader entry; kNoPartner otherwise
  uint8_t slots;    // vec4 slots a program spends on it; kLightSlots and kPlaneSlots scale with variables
};

inline constexpr uint8_t kNoPartner = 0xFF;
// Slot weights that are multiplied by a variable option: 4 per light, 3 per section plane.
inline constexpr uint8_t kLightSlots = 0xF4;
inline constexpr uint8_t kPlaneSlots = 0xF3;

extern const UniformDescriptor kUniforms[kUniformCount];

// The number of floats, integers or doubles that a value of the uniform holds (for the list-valued light group,
// the ambient light's four floats).
uint32_t uniformValueSize(uint32_t id);
