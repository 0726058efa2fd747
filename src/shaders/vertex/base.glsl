// The vertex stage of every program: transforms the position by u_XformMatrix.
@include common/version.glsl
@include common/storage.glsl
@int location = 0
@if enable430Core
layout(location = ${location}) in vec3 a_VertPosition;
@set location += 1
uniform dmat4 u_XformMatrix;
@else
attribute vec3 a_VertPosition;
uniform mat4 u_XformMatrix;
@endif
void main() {
@if enable430Core
  gl_Position = vec4(u_XformMatrix * dvec4(a_VertPosition, 1.0));
@else
  gl_Position = u_XformMatrix * vec4(a_VertPosition, 1.0);
@endif
}
