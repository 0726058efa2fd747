// The names that bind the shader templates to the rest of the renderer: the 127 option bits of the shader option
// key in bit order, the 14 variable options with their types and defaults, the 26 vertex attributes and the 71
// uniforms by id. Each list is written once, as an X-macro, and expanded into an enum of indices and a table of the
// GLSL names; the template translator, a build-machine tool, includes this header too, so it needs nothing but the
// standard library.
#pragma once

#include <cstdint>

// X(enumerator, name): option bit i is the i-th entry.
#define KV_SC_OPTIONS(X)                                           \
  X(kEnable430Core, "enable430Core")                               \
  X(kTexture, "texture")                                           \
  X(kLighting, "lighting")                                         \
  X(kOpacityMap, "opacityMap")                                     \
  X(kBumpMap, "bumpMap")                                           \
  X(kEnvironmentMap, "environmentMap")                             \
  X(kTint, "tint")                                                 \
  X(kCutoutsMap, "cutoutsMap")                                     \
  X(kNormalMap, "normalMap")                                       \
  X(kEmission, "emission")                                         \
  X(kEmissionMap, "emissionMap")                                   \
  X(kStippling, "stippling")                                       \
  X(kSectioning, "sectioning")                                     \
  X(kCrease, "crease")                                             \
  X(kOverhang, "overhang")                                         \
  X(kMultipass, "multipass")                                       \
  X(kJitter, "jitter")                                             \
  X(kSprites, "sprites")                                           \
  X(kFlatten, "flatten")                                           \
  X(kDepthOffset, "depthOffset")                                   \
  X(kColorMod, "colorMod")                                         \
  X(kBackFacing, "backFacing")                                     \
  X(kOverwriteTransparency, "overwriteTransparency")               \
  X(kDiscardTransparency, "discardTransparency")                   \
  X(kOitEffect, "oitEffect")                                       \
  X(kOitPostprocess, "oitPostprocess")                             \
  X(kOitMultipass, "oitMultipass")                                 \
  X(kTextureTransform, "textureTransform")                         \
  X(kTextureBrightness, "textureBrightness")                       \
  X(kSphereMap, "sphereMap")                                       \
  X(kObjectID, "objectID")                                         \
  X(kDepthMerge, "depthMerge")                                     \
  X(kTextAA, "textAA")                                             \
  X(kGlyphByBezier, "glyphByBezier")                               \
  X(kGpuSelection, "gpuSelection")                                 \
  X(kInstancing, "instancing")                                     \
  X(kFragmentLighting, "fragmentLighting")                         \
  X(kTwoSidedMtl, "twoSidedMtl")                                   \
  X(kAttenuationLimits, "attenuationLimits")                       \
  X(kLightMaps, "lightMaps")                                       \
  X(kDepthColor, "depthColor")                                     \
  X(kNormalsColor, "normalsColor")                                 \
  X(kSecondaryNormal, "secondaryNormal")                           \
  X(kCombinedLighting, "combinedLighting")                         \
  X(kTexturePalette, "texturePalette")                             \
  X(kTextureModulate, "textureModulate")                           \
  X(kTextureBlur, "textureBlur")                                   \
  X(kTextureOverlay, "textureOverlay")                             \
  X(kEmissionPalette, "emissionPalette")                           \
  X(kCubeMap, "cubeMap")                                           \
  X(kGoochLighting, "goochLighting")                               \
  X(kFlatLighting, "flatLighting")                                 \
  X(kFragDepth, "fragDepth")                                       \
  X(kSoftAlphaDiscard, "softAlphaDiscard")                         \
  X(kXformNormals, "xformNormals")                                 \
  X(kModelPreXform, "modelPreXform")                               \
  X(kSectionAccum, "sectionAccum")                                 \
  X(kSectionApply, "sectionApply")                                 \
  X(kTextAAClearType, "textAAClearType")                           \
  X(kGsTrianglesInput, "gsTrianglesInput")                         \
  X(kGsAdjacencyInput, "gsAdjacencyInput")                         \
  X(kGsPointsInput, "gsPointsInput")                               \
  X(kLayeredRender, "layeredRender")                               \
  X(kGeometryShader, "geometryShader")                             \
  X(kDesktop, "desktop")                                           \
  X(kLineEquation, "lineEquation")                                 \
  X(kExcludeGSLineEquation, "excludeGSLineEquation")               \
  X(kTesShader, "tesShader")                                       \
  X(kTcsShader, "tcsShader")                                       \
  X(kUse3dVertex, "use3dVertex")                                   \
  X(kUse2dVertex, "use2dVertex")                                   \
  X(kUseDrawIDARB, "useDrawIDARB")                                 \
  X(kUseBaseInstanceARB, "useBaseInstanceARB")                     \
  X(kColors, "colors")                                             \
  X(kColorFromInputParam, "colorFromInputParam")                   \
  X(kColorFromAttrBuffer, "colorFromAttrBuffer")                   \
  X(kAttrIdxFromAttrIndexBuffer, "attrIdxFromAttrIndexBuffer")     \
  X(kInputCoverVerextColor, "inputCoverVerextColor")               \
  X(kLineweight, "lineweight")                                     \
  X(kEnablePointCloudPointSize, "enablePointCloudPointSize")       \
  X(kLwFromAttrBuffer, "lwFromAttrBuffer")                         \
  X(kMtFromMaterialBuffer, "mtFromMaterialBuffer")                 \
  X(kEnablePrepMC, "enablePrepMC")                                 \
  X(kMaterialProcColorReset, "materialProcColorReset")             \
  X(kMaterialProcColorTint, "materialProcColorTint")               \
  X(kMaterialProcColorDesaturate, "materialProcColorDesaturate")   \
  X(kMaterialProcResetAlpha, "materialProcResetAlpha")             \
  X(kMaterialProcMergeAlpha, "materialProcMergeAlpha")             \
  X(kMaterialProcDisableSpecular, "materialProcDisableSpecular")   \
  X(kMaterialProcSpecularPower, "materialProcSpecularPower")       \
  X(kMaterialProcResetTexture, "materialProcResetTexture")         \
  X(kMaterialProcResetMaterial, "materialProcResetMaterial")       \
  X(kEllipseDrawUseTs, "ellipseDrawUseTs")                         \
  X(kEllipseArcDrawUseTs, "ellipseArcDrawUseTs")                   \
  X(kCubicBezierDrawUseTs, "cubicBezierDrawUseTs")                 \
  X(kQuadraticBezierDrawUseTs, "quadraticBezierDrawUseTs")         \
  X(kDynBoxDrawUseTs, "dynBoxDrawUseTs")                           \
  X(kDynBoxDrawSideFaceUseGs, "dynBoxDrawSideFaceUseGs")           \
  X(kDynBoxFrameLineDrawUseTs, "dynBoxFrameLineDrawUseTs")         \
  X(kRowOfDotsDrawUseTs, "rowOfDotsDrawUseTs")                     \
  X(kRowOfDashesDrawUseVs, "rowOfDashesDrawUseVs")                 \
  X(kXlineRayDrawUseTs, "xlineRayDrawUseTs")                       \
  X(kTransferDoublePoint, "transferDoublePoint")                   \
  X(kGetNormalDataFromTextureInTs, "getNormalDataFromTextureInTs") \
  X(kCalculateFaceNormal, "calculateFaceNormal")                   \
  X(kGetFaceVerAttrFromTexture, "getFaceVerAttrFromTexture")       \
  X(kBlockInfoFromBuffer, "blockInfoFromBuffer")                   \
  X(kEnableTextureArrayUnit, "enableTextureArrayUnit")             \
  X(kDiffuseMap, "diffuseMap")                                     \
  X(kGsForcedOutputLine, "gsForcedOutputLine")                     \
  X(kGsForcedOutputPoint, "gsForcedOutputPoint")                   \
  X(kLineJoinStyleMiter, "lineJoinStyleMiter")                     \
  X(kLineJoinStyleBevel, "lineJoinStyleBevel")                     \
  X(kLineJoinStyleRound, "lineJoinStyleRound")                     \
  X(kLineJoinStyleDiamond, "lineJoinStyleDiamond")                 \
  X(kLineEndStyleSqua, "lineEndStyleSqua")                         \
  X(kLineEndStyleRound, "lineEndStyleRound")                       \
  X(kLineEndStyleDiamond, "lineEndStyleDiamond")                   \
  X(kLwDrawUseAdjacency, "lwDrawUseAdjacency")                     \
  X(kHighlight, "highlight")                                       \
  X(kEnableHltPointOutline, "enableHltPointOutline")               \
  X(kForceCloseFading, "forceCloseFading")                         \
  X(kEnableLayerFading, "enableLayerFading")                       \
  X(kEnableRefEditFade, "enableRefEditFade")                       \
  X(kImageStippling, "imageStippling")                             \
  X(kAntiAlias2, "antiAlias2")                                     \
  X(kDrawGPUSelectStyleForDynRow, "drawGPUSelectStyleForDynRow")

// X(enumerator, name, type, integer default, float default).
#define KV_SC_VARIABLES(X)                                    \
  X(kNumLights, "numLights", kInt, 2, 0.0f)                   \
  X(kNumPlanes, "numPlanes", kInt, 1, 0.0f)                   \
  X(kAaLevels, "aaLevels", kInt, 1, 0.0f)                     \
  X(kNumLayers, "numLayers", kInt, 6, 0.0f)                   \
  X(kDepthColorTarget, "depthColorTarget", kInt, 0, 0.0f)     \
  X(kNormalsColorTarget, "normalsColorTarget", kInt, 0, 0.0f) \
  X(kLineEquationTarget, "lineEquationTarget", kInt, 0, 0.0f) \
  X(kObjectIDTarget, "objectIDTarget", kInt, 1, 0.0f)         \
  X(kBlurRadius, "blurRadius", kInt, 2, 0.0f)                 \
  X(kBlurMinVal, "blurMinVal", kFloat, 0, 0.1f)               \
  X(kBlurPower, "blurPower", kFloat, 0, 1.0f)                 \
  X(kSelectionLevel, "selectionLevel", kInt, 0, 0.0f)         \
  X(kTextAANumSamples, "textAANumSamples", kInt, 1, 0.0f)     \
  X(kBorderPixelCount, "borderPixelCount", kInt, 2, 0.0f)

// X(enumerator, name): attribute id i is the i-th entry.
#define KV_SC_ATTRIBUTES(X)                    \
  X(kTtfMatrixCol0, "a_TtfMatrixCol0")         \
  X(kTtfMatrixCol1, "a_TtfMatrixCol1")         \
  X(kTtfMatrixCol2, "a_TtfMatrixCol2")         \
  X(kTtfMatrixCol3, "a_TtfMatrixCol3")         \
  X(kTtfPatternIndex, "a_TtfPatternIndex")     \
  X(kVertPosition, "a_VertPosition")           \
  X(kVertColorInt, "a_VertColorInt")           \
  X(kCoverVertColor, "a_CoverVertColor")       \
  X(kVertColorVec4, "a_VertColorVec4")         \
  X(kTexCoord, "a_TexCoord")                   \
  X(kOpacityTexCoord, "a_OpacityTexCoord")     \
  X(kCutoutsTexCoord, "a_CutoutsTexCoord")     \
  X(kBumpTexCoord, "a_BumpTexCoord")           \
  X(kBumpTNormal, "a_BumpTNormal")             \
  X(kBumpBNormal, "a_BumpBNormal")             \
  X(kNormalMapTexCoord, "a_NormalMapTexCoord") \
  X(kNormalMapTNormal, "a_NormalMapTNormal")   \
  X(kNormalMapBNormal, "a_NormalMapBNormal")   \
  X(kEmissionTexCoord, "a_EmissionTexCoord")   \
  X(kSpriteCoord, "a_SpriteCoord")             \
  X(kNormal, "a_Normal")                       \
  X(kNormal2, "a_Normal2")                     \
  X(kFaceVertAttrPos, "a_FaceVertAttrPos")     \
  X(kVertAttrIndex, "a_VertAttrIndex")         \
  X(kInstanceXform, "a_InstanceXform")         \
  X(kSelection, "a_Selection")

// X(enumerator, name): uniform id i is the i-th entry.
#define KV_SC_UNIFORMS(X)                                  \
  X(kXformMatrix, "u_XformMatrix")                         \
  X(kFixScaleValueForPtZ, "u_FixScaleValueForPtZ")         \
  X(kXformMatrixRemoveScale, "u_XformMatrixRemoveScale")   \
  X(kHltOutlineSize, "u_HltOutlineSize")                   \
  X(kTextureXformMatrix, "u_TextureXformMatrix")           \
  X(kDepthTextureUnit, "u_DepthTextureUnit")               \
  X(kLighting, "u_Lighting")                               \
  X(kAmbientLight, "u_AmbientLight")                       \
  X(kLights, "u_Lights")                                   \
  X(kLightMapUnits, "u_LightMapUnits")                     \
  X(kExtendedLights, "u_ExtendedLights")                   \
  X(kDepthSourcePosition, "u_DepthSourcePosition")         \
  X(kForceUseInitMaterial, "u_ForceUseInitMaterial")       \
  X(kUseShadOrRealMaterial, "u_UseShadOrRealMaterial")     \
  X(kOverhangLength, "u_OverhangLength")                   \
  X(kCurrentPass, "u_CurrentPass")                         \
  X(kJitterUnit, "u_JitterUnit")                           \
  X(kJitterLength, "u_JitterLength")                       \
  X(kAntiAliasLevel, "u_AntiAliasLevel")                   \
  X(kSpriteSize, "u_SpriteSize")                           \
  X(kImageDrawOrder, "u_ImageDrawOrder")                   \
  X(kDrawOrderBase, "u_drawOrderBase")                     \
  X(kViewPosition, "u_ViewPosition")                       \
  X(kModelMatrix, "u_ModelMatrix")                         \
  X(kWindowDims, "u_WindowDims")                           \
  X(kViewportDims, "u_ViewportDims")                       \
  X(kFaceVerAttrTextureUnit, "u_FaceVerAttrTextureUnit")   \
  X(kFaceVerAttrTextureSize, "u_FaceVerAttrTextureSize")   \
  X(kViewportDpiLen, "u_ViewportDpiLen")                   \
  X(kPreModelMatrix, "u_PreModelMatrix")                   \
  X(kNormalMatrix, "u_NormalMatrix")                       \
  X(kLayerTransforms, "u_LayerTransforms")                 \
  X(kLinestripPointsCount, "u_LinestripPointsCount")       \
  X(kLineJoinAndEndStyle, "u_LineJoinAndEndStyle")         \
  X(kNDCDpiLen, "u_NDCDpiLen")                             \
  X(kColorVec, "u_ColorVec")                               \
  X(kHoverHighlight, "u_HoverHighlight")                   \
  X(kEntityType, "u_EntityType")                           \
  X(kTextureUnit, "u_TextureUnit")                         \
  X(kTextureLut, "u_TextureLut")                           \
  X(kTexturePaletteUnit, "u_TexturePaletteUnit")           \
  X(kNormalsColorMatrix, "u_NormalsColorMatrix")           \
  X(kSectionPlanes, "u_SectionPlanes")                     \
  X(kSectionApplyRange, "u_SectionApplyRange")             \
  X(kSectionAccumUnit, "u_SectionAccumUnit")               \
  X(kBackFaceColor, "u_BackFaceColor")                     \
  X(kDiffuseTextureUnit, "u_DiffuseTextureUnit")           \
  X(kOpacityTextureUnit, "u_OpacityTextureUnit")           \
  X(kCutoutsTextureUnit, "u_CutoutsTextureUnit")           \
  X(kBumpMapTextureUnit, "u_BumpMapTextureUnit")           \
  X(kNormalMapTextureUnit, "u_NormalMapTextureUnit")       \
  X(kEmissionTextureUnit, "u_EmissionTextureUnit")         \
  X(kEmissionTextureLut, "u_EmissionTextureLut")           \
  X(kEmissionPaletteUnit, "u_EmissionPaletteUnit")         \
  X(kEnvironmentTextureUnit, "u_EnvironmentTextureUnit")   \
  X(kRayTraceMaterial, "u_RayTraceMaterial")               \
  X(kTextureBrightness, "u_TextureBrightness")             \
  X(kStippleUnit, "u_StippleUnit")                         \
  X(kStippleColor, "u_StippleColor")                       \
  X(kStippleSize, "u_StippleSize")                         \
  X(kColorModState, "u_ColorModState")                     \
  X(kColorModValue, "u_ColorModValue")                     \
  X(kCreaseFilter, "u_CreaseFilter")                       \
  X(kTransparencyDiscardFunc, "u_TransparencyDiscardFunc") \
  X(kTextureBlurDirection, "u_TextureBlurDirection")       \
  X(kCoverageByPower, "u_CoverageByPower")                 \
  X(kGlphyAntiAliasing, "u_GlphyAntiAliasing")             \
  X(kOverlayTextureUnit, "u_OverlayTextureUnit")           \
  X(kSphereMapUnits, "u_SphereMapUnits")                   \
  X(kOITPass, "u_OITPass")                                 \
  X(kOITAccumUnits, "u_OITAccumUnits")

// Takes the first argument of an entry and lets the ellipsis absorb the rest, so one expander
// serves both the two-argument lists and the five-argument variable list. The comma has to come
// from here because the lists put nothing between their entries; the one after the last entry is
// legal in an enum and in a braced initialiser.
#define KV_SC_ENUMERATOR(id, ...) id,
// Takes the second argument, the GLSL spelling, as an array element. The option, attribute and
// uniform lists pass just two arguments, so the ellipsis receives nothing, which standard C++
// accepts from C++20 on.
#define KV_SC_NAME(id, name, ...) name,

// No entry gives a value, so position decides it: kEnable430Core is 0, kTexture 1, kLighting 2.
// Inserting, removing or reordering an entry renumbers those behind it, and both the bits of an
// option key and the operands of translated instructions hold these numbers. Programs and keys
// therefore have to be produced from the same state of the list.
enum class KvTrVisScOption : uint32_t { KV_SC_OPTIONS(KV_SC_ENUMERATOR) };
// The value is the variable's id and also its row in kShaderVariables, for example 0 for
// kNumLights and 9 for kBlurMinVal. The interpreter derives text references from the same id, with
// -130 standing for variable 0 and -139 for variable 9, so a reorder changes those as well.
enum class KvTrVisScVariable : uint32_t { KV_SC_VARIABLES(KV_SC_ENUMERATOR) };
// Attribute ids start at 0 with kTtfMatrixCol0, which puts kVertPosition at 5. A declare
// instruction carries the id as its operand, and the interpreter sets the bit of that number in
// the usage record, so whoever reads the record must number attributes by this enum.
enum class KvTrVisScAttribute : uint32_t { KV_SC_ATTRIBUTES(KV_SC_ENUMERATOR) };
// Scoping matters here, since the lists share some enumerator names: kLighting is 2 as an option
// but 6 as a uniform, and kTextureBrightness also occurs in both. A plain enum would make them
// collide, and a number taken from one list means something else in another.
enum class KvTrVisScUniform : uint32_t { KV_SC_UNIFORMS(KV_SC_ENUMERATOR) };

// Written out by hand so that bounds can be stated without expanding the list; the assertions
// below tie it to the real length. It is one past the last id, so valid option bits run from 0 to
// 126.
inline constexpr uint32_t kShaderOptionCount = 127;
// The interpreter uses this as the bound before it indexes kShaderVariables: ids 0 to 13 are
// looked up, while 14 and above read as integer 0 and leave no trace in the usage record. It also
// limits which text references name a variable.
inline constexpr uint32_t kShaderVariableCount = 14;
// Bounds the operand of an attribute declaration. An id of 26 or more is passed over during a run
// without failing it, so a translator working from a longer list would lose its declarations
// silently.
inline constexpr uint32_t kShaderAttributeCount = 26;
// Bounds the operand of a uniform declaration in the same way: 70, the id of kOITAccumUnits, is
// the last one recorded, and 71 or more is skipped without a report.
inline constexpr uint32_t kShaderUniformCount = 71;

// Indexed by the numeric value of KvTrVisScOption. Because enum and table expand the same list,
// entry i names option i without any further bookkeeping. The elements point to string literals,
// which live for the whole program and are not to be freed.
inline constexpr const char* kShaderOptionNames[] = {KV_SC_OPTIONS(KV_SC_NAME)};
// Indexed by KvTrVisScAttribute, so element 5 is "a_VertPosition". The strings carry the a_ prefix
// that the enumerators leave out, so a GLSL name cannot be rebuilt from the enumerator and should
// be taken from here.
inline constexpr const char* kShaderAttributeNames[] = {KV_SC_ATTRIBUTES(KV_SC_NAME)};
// Indexed by KvTrVisScUniform. GLSL names are case-sensitive and the spellings do not follow one
// pattern, as "u_drawOrderBase" next to "u_DepthSourcePosition" shows, so a change here has to be
// matched letter for letter in the shader text.
inline constexpr const char* kShaderUniformNames[] = {KV_SC_UNIFORMS(KV_SC_NAME)};

// The value type of a variable option, by its stored code.
enum class KvTrVisScVariableType : uint32_t { kInt = 0, kFloat = 1, kText = 2 };

// One row of the variable table. The type says which of the three defaults is the meaningful one;
// the other two are filled merely to complete the row, so code that reads a default should look at
// the type first.
struct KvTrVisScVariableDesc {
  const char* name;
  // Also steers the interpreter when a program reads the variable: a float is taken as the raw
  // bits of its slot, a text as a reference that is resolved later, and an integer through the
  // integer accessor. Changing a row's type thus changes how stored values are interpreted.
  KvTrVisScVariableType type;
  // Meaningful for kInt rows, for instance 6 for numLayers. The float rows blurMinVal and
  // blurPower hold 0 here, which is not their default.
  int32_t intDefault;
  // Meaningful for kFloat rows: 0.1 for blurMinVal and 1.0 for blurPower. The integer rows carry
  // 0.0f as filler.
  float floatDefault;
  // Supplied by the row macro, since the list has no column for it. Giving a kText variable its
  // own default would mean adding such a column to the list and to the macro.
  const char* textDefault;
};

// The list writes the type as a bare enumerator and the scope is put in front of it here, so the
// blurMinVal entry becomes {"blurMinVal", KvTrVisScVariableType::kFloat, 0, 0.1f, ""}. The values
// are positional: their order must follow the fields of KvTrVisScVariableDesc, and swapping the
// two numeric defaults could still compile.
#define KV_SC_VARIABLE_DESC(id, name, type, intDefault, floatDefault) \
  {name, KvTrVisScVariableType::type, intDefault, floatDefault, ""},
// Row i describes variable id i, because the enum above expands the same list. Indexing is
// unchecked, so an id that comes from a program has to be compared with kShaderVariableCount
// first, as the interpreter does.
inline constexpr KvTrVisScVariableDesc kShaderVariables[] = {KV_SC_VARIABLES(KV_SC_VARIABLE_DESC)};
#undef KV_SC_VARIABLE_DESC

#undef KV_SC_ENUMERATOR
#undef KV_SC_NAME

// The array takes its length from the list, so an added or removed option fails to compile until
// the constant follows. The check covers the length alone: two swapped entries still pass,
// although their bits have changed places.
static_assert(sizeof(kShaderOptionNames) / sizeof(kShaderOptionNames[0]) == kShaderOptionCount);
// Guards the bound used before kShaderVariables is indexed; a constant larger than the table would
// let an id read past its end.
static_assert(sizeof(kShaderVariables) / sizeof(kShaderVariables[0]) == kShaderVariableCount);
// Keeps the limit for recorded attribute declarations equal to the list; too small a constant
// would drop the newest attributes from the usage record.
static_assert(sizeof(kShaderAttributeNames) / sizeof(kShaderAttributeNames[0]) == kShaderAttributeCount);
// Does the same for uniforms, where a lagging constant would leave the ids at the end of the list
// unrecorded.
static_assert(sizeof(kShaderUniformNames) / sizeof(kShaderUniformNames[0]) == kShaderUniformCount);

// A scoped enum does not convert to a number by itself, so this gives the bit position wherever
// one is needed: kLighting yields 2. It returns the index of the bit and not a mask, and being
// constexpr it can be used in constant expressions.
constexpr uint32_t shaderOptionIndex(KvTrVisScOption option) { return static_cast<uint32_t>(option); }
