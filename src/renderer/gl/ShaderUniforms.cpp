/*
 * Describes the uniforms in a table of upload kind, element count and partner, and works out how
 * many scalars a stored value must have. A row's position is the uniform's id and partner numbers
 * are ids too, so inserting or moving a row breaks those links. Leader and follower name each
 * other, as rows 16 and 17 do; rows 9 and 10 also follow row 8, which itself names row 7.
 */
#include "renderer/gl/ShaderUniforms.h"

namespace {

using U = UniformUpload;
// Marks a row without a partner; uploadUniform reads the partner field just for kJitter and
// kLookupTexture rows.
constexpr uint8_t kNone = kNoPartner;

}  // namespace

// clang-format off
const UniformDescriptor kUniforms[kUniformCount] = {
    {U::kMatrix, 1, kNone, 4},
    {U::kDouble, 1, kNone, 1},
    {U::kMatrix, 1, kNone, 4},
    {U::kFloat2, 1, kNone, 1},
    {U::kMat4, 1, kNone, 4},
    {U::kInt, 1, kNone, 0},
    {U::kInt, 1, kNone, 1},
    {U::kWithLeader, 1, 8, 1},
    {U::kLightGroup, 1, 7, kLightSlots},
    {U::kWithLeader, 1, 8, 0},
    {U::kWithLeader, 1, 8, kLightSlots},
    {U::kFloat4, 1, kNone, 1},
    {U::kBool, 1, kNone, 1},
    {U::kBool, 1, kNone, 1},
    {U::kFloat, 1, kNone, 1},
    {U::kInt, 1, kNone, 1},
    {U::kWithLeader, 1, 17, 0},
    {U::kJitter, 1, 16, 1},
    {U::kFloat2, 1, kNone, 1},
    {U::kInt, 1, kNone, 1},
    {U::kInt, 1, kNone, 1},
    {U::kInt, 1, kNone, 1},
    {U::kMat4, 1, kNone, 4},
    {U::kMat4, 1, kNone, 4},
    {U::kFloat2, 1, kNone, 1},
    {U::kFloat4, 1, kNone, 1},
    {U::kInt, 1, kNone, 0},
    {U::kInt, 1, kNone, 1},
    {U::kFloat, 1, kNone, 1},
    {U::kMat4, 1, kNone, 4},
    {U::kMat3, 1, kNone, 3},
    {U::kMat4, 6, kNone, 24},
    {U::kInt, 1, kNone, 1},
    {U::kInt, 1, kNone, 1},
    {U::kFloat, 1, kNone, 1},
    {U::kColor, 1, kNone, 1},
    {U::kBool, 1, kNone, 1},
    {U::kInt, 1, kNone, 1},
    {U::kInt, 1, kNone, 0},
    {U::kLookupTexture, 1, 40, 1},
    {U::kWithLeader, 1, 39, 0},
    {U::kMat3, 1, kNone, 3},
    {U::kSectionPlanes, 1, kNone, kPlaneSlots},
    {U::kFloat4, 1, kNone, 1},
    {U::kInt, 1, kNone, 0},
    {U::kFloat4, 1, kNone, 1},
    {U::kInt, 1, kNone, 0},
    {U::kInt, 1, kNone, 0},
    {U::kInt, 1, kNone, 0},
    {U::kInt, 1, kNone, 0},
    {U::kInt, 1, kNone, 0},
    {U::kInt, 1, kNone, 0},
    {U::kLookupTexture, 1, 53, 1},
    {U::kWithLeader, 1, 52, 0},
    {U::kInt, 1, kNone, 0},
    {U::kMaterial, 1, kNone, 4},
    {U::kMat4, 1, kNone, 4},
    {U::kInt, 1, kNone, 0},
    {U::kFloat4, 2, kNone, 2},
    {U::kFloat4, 1, kNone, 1},
    {U::kColorMod, 1, 61, 1},
    {U::kWithLeader, 1, 60, 1},
    {U::kFloat4, 1, kNone, 1},
    {U::kFloat2, 1, kNone, 1},
    {U::kFloat2Values, 1, kNone, 1},
    {U::kFloat, 1, kNone, 1},
    {U::kBool, 1, kNone, 1},
    {U::kInt, 1, kNone, 0},
    {U::kIntArray, 6, kNone, 0},
    {U::kInt, 1, kNone, 1},
    {U::kIntArray, 2, kNone, 0},
};
// clang-format on

uint32_t uniformValueSize(uint32_t id) {
  // The answer counts scalars, not bytes, so that it compares directly with the length of a vector
  // of ints, floats or doubles.
  const UniformDescriptor& uniform = kUniforms[id];
  switch (uniform.upload) {
    case U::kMatrix:
    case U::kMat4:
    case U::kMaterial:
      // Row 31 has six matrices, which makes 16 * 6 = 96.
      return 16u * uniform.count;
    case U::kMat3:
      return 9u * uniform.count;
    case U::kFloat2:
    case U::kFloat2Values:
      return 2u * uniform.count;
    case U::kFloat4:
    case U::kColor:
    case U::kColorMod:
      return 4u * uniform.count;
    case U::kSectionPlanes:
      return 0;  // as many mat3 as the record holds
    case U::kWithLeader:
      // The kind of a follower says nothing about its size, so the two with four components are
      // picked out by id.
      return id == uint32_t(UniformId::kAmbientLight) || id == uint32_t(UniformId::kColorModValue) ? 4 : 1;
    default:
      // One scalar for each element: the int array with count 6 gives 6.
      return uniform.count;
  }
}
