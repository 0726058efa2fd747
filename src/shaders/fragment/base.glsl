// The fragment stage of every program: the colour of u_ColorVec.
@include common/version.glsl
uniform vec4 u_ColorVec;
@if enable430Core
out vec4 fragColor;
@endif
void main() {
@if enable430Core
  fragColor = u_ColorVec;
@else
  gl_FragColor = u_ColorVec;
@endif
}
