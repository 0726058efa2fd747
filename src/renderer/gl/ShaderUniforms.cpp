#include "renderer/gl/ShaderUniforms.h"

namespace {

using U = UniformUpload;
constexpr uint8_t kNone = kNoPartner;

}  // namespace

// clang-format off
const UniformDescriptor kUniforms[kUniformCount] = {
    {"u_XformMatrix", U::kMatrix, 1, kNone, 4},
    {"u_FixScaleValueForPtZ", U::kDouble, 1, kNone, 1},
    {"u_XformMatrixRemoveScale", U::kMatrix, 1, kNone, 4},
    {"u_HltOutlineSize", U::kFloat2, 1, kNone, 1},
    {"u_TextureXformMatrix", U::kMat4, 1, kNone, 4},
    {"u_DepthTextureUnit", U::kInt, 1, kNone, 0},
    {"u_Lighting", U::kInt, 1, kNone, 1},
    {"u_AmbientLight", U::kWithLeader, 1, 8, 1},
    {"u_Lights", U::kLightGroup, 1, 7, kLightSlots},
    {"u_LightMapUnits", U::kWithLeader, 1, 8, 0},
    {"u_ExtendedLights", U::kWithLeader, 1, 8, kLightSlots},
    {"u_DepthSourcePosition", U::kFloat4, 1, kNone, 1},
    {"u_ForceUseInitMaterial", U::kBool, 1, kNone, 1},
    {"u_UseShadOrRealMaterial", U::kBool, 1, kNone, 1},
    {"u_OverhangLength", U::kFloat, 1, kNone, 1},
    {"u_CurrentPass", U::kInt, 1, kNone, 1},
    {"u_JitterUnit", U::kWithLeader, 1, 17, 0},
    {"u_JitterLength", U::kJitter, 1, 16, 1},
    {"u_AntiAliasLevel", U::kFloat2, 1, kNone, 1},
    {"u_SpriteSize", U::kInt, 1, kNone, 1},
    {"u_ImageDrawOrder", U::kInt, 1, kNone, 1},
    {"u_drawOrderBase", U::kInt, 1, kNone, 1},
    {"u_ViewPosition", U::kMat4, 1, kNone, 4},
    {"u_ModelMatrix", U::kMat4, 1, kNone, 4},
    {"u_WindowDims", U::kFloat2, 1, kNone, 1},
    {"u_ViewportDims", U::kFloat4, 1, kNone, 1},
    {"u_FaceVerAttrTextureUnit", U::kInt, 1, kNone, 0},
    {"u_FaceVerAttrTextureSize", U::kInt, 1, kNone, 1},
    {"u_ViewportDpiLen", U::kFloat, 1, kNone, 1},
    {"u_PreModelMatrix", U::kMat4, 1, kNone, 4},
    {"u_NormalMatrix", U::kMat3, 1, kNone, 3},
    {"u_LayerTransforms", U::kMat4, 6, kNone, 24},
    {"u_LinestripPointsCount", U::kInt, 1, kNone, 1},
    {"u_LineJoinAndEndStyle", U::kInt, 1, kNone, 1},
    {"u_NDCDpiLen", U::kFloat, 1, kNone, 1},
    {"u_ColorVec", U::kColor, 1, kNone, 1},
    {"u_HoverHighlight", U::kBool, 1, kNone, 1},
    {"u_EntityType", U::kInt, 1, kNone, 1},
    {"u_TextureUnit", U::kInt, 1, kNone, 0},
    {"u_TextureLut", U::kLookupTexture, 1, 40, 1},
    {"u_TexturePaletteUnit", U::kWithLeader, 1, 39, 0},
    {"u_NormalsColorMatrix", U::kMat3, 1, kNone, 3},
    {"u_SectionPlanes", U::kSectionPlanes, 1, kNone, kPlaneSlots},
    {"u_SectionApplyRange", U::kFloat4, 1, kNone, 1},
    {"u_SectionAccumUnit", U::kInt, 1, kNone, 0},
    {"u_BackFaceColor", U::kFloat4, 1, kNone, 1},
    {"u_DiffuseTextureUnit", U::kInt, 1, kNone, 0},
    {"u_OpacityTextureUnit", U::kInt, 1, kNone, 0},
    {"u_CutoutsTextureUnit", U::kInt, 1, kNone, 0},
    {"u_BumpMapTextureUnit", U::kInt, 1, kNone, 0},
    {"u_NormalMapTextureUnit", U::kInt, 1, kNone, 0},
    {"u_EmissionTextureUnit", U::kInt, 1, kNone, 0},
    {"u_EmissionTextureLut", U::kLookupTexture, 1, 53, 1},
    {"u_EmissionPaletteUnit", U::kWithLeader, 1, 52, 0},
    {"u_EnvironmentTextureUnit", U::kInt, 1, kNone, 0},
    {"u_RayTraceMaterial", U::kMaterial, 1, kNone, 4},
    {"u_TextureBrightness", U::kMat4, 1, kNone, 4},
    {"u_StippleUnit", U::kInt, 1, kNone, 0},
    {"u_StippleColor", U::kFloat4, 2, kNone, 2},
    {"u_StippleSize", U::kFloat4, 1, kNone, 1},
    {"u_ColorModState", U::kColorMod, 1, 61, 1},
    {"u_ColorModValue", U::kWithLeader, 1, 60, 1},
    {"u_CreaseFilter", U::kFloat4, 1, kNone, 1},
    {"u_TransparencyDiscardFunc", U::kFloat2, 1, kNone, 1},
    {"u_TextureBlurDirection", U::kFloat2Values, 1, kNone, 1},
    {"u_CoverageByPower", U::kFloat, 1, kNone, 1},
    {"u_GlphyAntiAliasing", U::kBool, 1, kNone, 1},
    {"u_OverlayTextureUnit", U::kInt, 1, kNone, 0},
    {"u_SphereMapUnits", U::kIntArray, 6, kNone, 0},
    {"u_OITPass", U::kInt, 1, kNone, 1},
    {"u_OITAccumUnits", U::kIntArray, 2, kNone, 0},
};
// clang-format on

uint32_t uniformValueSize(uint32_t id) {
  const UniformDescriptor& uniform = kUniforms[id];
  switch (uniform.upload) {
    case U::kMatrix:
    case U::kMat4:
    case U::kMaterial:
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
      return id == uint32_t(UniformId::kAmbientLight) || id == uint32_t(UniformId::kColorModValue) ? 4 : 1;
    default:
      return uniform.count;
  }
}
