// The vertex stage of every program: the position by u_XformMatrix (a dmat4 under 430 core), the colour from the
// key's colour source, texture coordinates through u_TextureXformMatrix, the normal or the light of the vertex, and
// the widened points of the highlight's point outline.
//
// Colour sources: with colors and colorFromAttrBuffer (430 core) each vertex's RGBA8 colour is read from the
// storage buffer at binding 0, indexed by the vertex id, or, with attrIdxFromAttrIndexBuffer and useDrawIDARB, by
// the entry of the draw in the integer array at uniform binding 1 (16 bytes an entry). With colors alone or with
// colorFromInputParam the colour is the attribute a_VertColorVec4. Without colors the fragment stage takes
// u_ColorVec.
@include common/version.glsl
@include common/storage.glsl
@include common/interface.glsl
@text vq = "out"
@text vinst = "kvOut"
@text vout = "v_"
@if enable430Core
@set vout = "kvOut."
@endif
@text position = "vec3"
@text homogeneous = ", 1.0"
@if use2dVertex && !use3dVertex
@set position = "vec2"
@set homogeneous = ", 0.0, 1.0"
@endif
${in} ${position} a_VertPosition;
@if enable430Core
uniform dmat4 u_XformMatrix;
@else
uniform mat4 u_XformMatrix;
@endif
@if colors && colorFromAttrBuffer && enable430Core
layout(std430, binding = 0) readonly buffer KvAttrColors {
  uint kvAttrColors[];
};
@if attrIdxFromAttrIndexBuffer && useDrawIDARB
layout(std140, binding = 1) uniform KvAttrIndices {
  int kvAttrIndices[1024];
};
@endif
@elif colors
${in} vec4 a_VertColorVec4;
@endif
@if texture
${in} vec2 a_TexCoord;
uniform mat4 u_TextureXformMatrix;
@endif
@if normals
${in} vec3 a_Normal;
uniform mat3 u_NormalMatrix;
@endif
@if lighting && !fragmentLighting
@include common/lighting.glsl
@endif
@if highlight && enableHltPointOutline
uniform vec2 u_HltOutlineSize;
@endif
@include common/varyings.glsl
void main() {
@if enable430Core
  gl_Position = vec4(u_XformMatrix * dvec4(a_VertPosition${homogeneous}));
@else
  gl_Position = u_XformMatrix * vec4(a_VertPosition${homogeneous});
@endif
@if colors && colorFromAttrBuffer && enable430Core
@if attrIdxFromAttrIndexBuffer && useDrawIDARB
  ${vout}color = unpackUnorm4x8(kvAttrColors[kvAttrIndices[gl_DrawIDARB]]);
@else
  ${vout}color = unpackUnorm4x8(kvAttrColors[gl_VertexID]);
@endif
@elif colors
  ${vout}color = a_VertColorVec4;
@endif
@if texture
  ${vout}texCoord = (u_TextureXformMatrix * vec4(a_TexCoord, 0.0, 1.0)).xy;
@endif
@if normals
  vec3 normal = normalize(u_NormalMatrix * a_Normal);
@if fragmentLighting
  ${vout}normal = normal;
@else
  ${vout}light = kvLightColor(normal);
@endif
@elif lighting && !fragmentLighting
  ${vout}light = kvLightColor(vec3(0.0, 0.0, 1.0));
@endif
@if highlight && enableHltPointOutline
  // The outline widens a point by its size on every side.
  gl_PointSize = 1.0 + 2.0 * u_HltOutlineSize.x;
@endif
}
