// The fragment stage of every program: the colour (per vertex or u_ColorVec), replaced or modulated by the texture
// and its palette, lit per fragment, faded across the edges of a wide line, and marked as highlighted.
@include common/version.glsl
@include common/interface.glsl
@text vq = "in"
@text vinst = "kvIn"
@text vin = "v_"
@text sample = "texture2D"
@text fragColor = "gl_FragColor"
@if enable430Core
@set vin = "kvIn."
@set sample = "texture"
@set fragColor = "fragColor"
@endif
@if lineweight && geometryShader
@set lineMembers = 1
@endif
@include common/varyings.glsl
@if !colors
uniform vec4 u_ColorVec;
@endif
@if texture
uniform sampler2D u_TextureUnit;
uniform int u_TextureLut;
uniform sampler2D u_TexturePaletteUnit;
@endif
@if lighting && fragmentLighting
@include common/lighting.glsl
@endif
@if lineMembers
uniform vec2 u_AntiAliasLevel;
@endif
@if highlight
@include fragment/highlight.glsl
@endif
@if enable430Core
out vec4 fragColor;
@endif
void main() {
@if colors
  vec4 color = ${vin}color;
@else
  vec4 color = u_ColorVec;
@endif
@if texture
  // A palette texture holds indices in its red channel; u_TextureLut looks them up in the palette.
  vec4 texel = ${sample}(u_TextureUnit, ${vin}texCoord);
  if (u_TextureLut != 0)
    texel = ${sample}(u_TexturePaletteUnit, vec2(texel.r, 0.5));
@if textureModulate
  color *= texel;
@else
  // Replacing keeps the colour's transparency.
  color = vec4(texel.rgb, texel.a * color.a);
@endif
@endif
@if normals && fragmentLighting
  vec3 normal = normalize(${vin}normal);
@if twoSidedMtl
  if (!gl_FrontFacing)
    normal = -normal;
@endif
  color.rgb *= kvLightColor(normal);
@elif lighting && fragmentLighting
  color.rgb *= kvLightColor(vec3(0.0, 0.0, 1.0));
@elif lighting
  color.rgb *= ${vin}light;
@endif
@if lineMembers
  // Anti-aliasing fades the last u_AntiAliasLevel.x pixels of the band's half width.
  if (u_AntiAliasLevel.x > 0.0)
    color.a *= clamp((1.0 - abs(${vin}side)) * ${vin}halfWidth / u_AntiAliasLevel.x, 0.0, 1.0);
@endif
@if highlight
  color = kvHighlight(color);
@endif
  ${fragColor} = color;
}
