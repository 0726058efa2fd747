// The tessellation control stage of curves drawn by the tessellator, present only with tcsShader. An ellipse
// (ellipseDrawUseTs) is a patch of three points in clip space: its centre, the end of its major axis and the end of
// its minor axis. It becomes one isoline of as many segments as its larger radius in pixels halved, 8 to 64
// (u_ViewportDims holds the viewport's origin and size).
@if tcsShader
@if ellipseDrawUseTs
@include common/version.glsl
@include common/interface.glsl
@text vq = "in"
@text vinst = "kvIn[]"
layout(vertices = 3) out;
uniform vec4 u_ViewportDims;
@include common/varyings.glsl
@set vq = "out"
@set vinst = "kvOut[]"
@include common/varyings.glsl
@text src = "kvIn[gl_InvocationID]."
@text dst = "kvOut[gl_InvocationID]."
void main() {
  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
@include common/copyvaryings.glsl
  if (gl_InvocationID == 0) {
    vec2 halfViewport = 0.5 * u_ViewportDims.zw;
    vec2 centre = gl_in[0].gl_Position.xy / gl_in[0].gl_Position.w * halfViewport;
    vec2 major = gl_in[1].gl_Position.xy / gl_in[1].gl_Position.w * halfViewport;
    vec2 minor = gl_in[2].gl_Position.xy / gl_in[2].gl_Position.w * halfViewport;
    float radius = max(distance(centre, major), distance(centre, minor));
    gl_TessLevelOuter[0] = 1.0;
    gl_TessLevelOuter[1] = clamp(0.5 * radius, 8.0, 64.0);
  }
}
@endif
@endif
