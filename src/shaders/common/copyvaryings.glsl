// Copies every varying of common/varyings.glsl from ${src} to ${dst}, for the stages between vertex and fragment.
@if colors
  ${dst}color = ${src}color;
@endif
@if texture
  ${dst}texCoord = ${src}texCoord;
@endif
@if normals && fragmentLighting
  ${dst}normal = ${src}normal;
@endif
@if lighting && !fragmentLighting
  ${dst}light = ${src}light;
@endif
