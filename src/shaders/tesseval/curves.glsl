// The tessellation evaluation stage of curves, present only with tesShader: the points of an ellipse patch
// (tesscontrol/curves.glsl) along one isoline, centre + cos(t) * major + sin(t) * minor for t once around.
@if tesShader
@if ellipseDrawUseTs
@include common/version.glsl
@include common/interface.glsl
@text vq = "in"
@text vinst = "kvIn[]"
layout(isolines, equal_spacing) in;
@include common/varyings.glsl
@set vq = "out"
@set vinst = "kvOut"
@include common/varyings.glsl
@text src = "kvIn[0]."
@text dst = "kvOut."
const float kTurn = 6.28318530718;
void main() {
  float t = kTurn * gl_TessCoord.x;
  vec4 centre = gl_in[0].gl_Position;
  gl_Position = centre + cos(t) * (gl_in[1].gl_Position - centre) + sin(t) * (gl_in[2].gl_Position - centre);
@include common/copyvaryings.glsl
}
@endif
@endif
