// Hands each primitive on: points, lines (the default input) or triangles (gsTrianglesInput), the same primitive
// out, or with gsForcedOutputLine the closed outline of each triangle, with gsForcedOutputPoint its corners.
@int corners = 2
@if gsTrianglesInput
layout(triangles) in;
@set corners = 3
@elif gsPointsInput
layout(points) in;
@set corners = 1
@else
layout(lines) in;
@endif
@if gsForcedOutputPoint
layout(points, max_vertices = ${corners}) out;
@elif gsForcedOutputLine && gsTrianglesInput
layout(line_strip, max_vertices = 4) out;
@elif gsTrianglesInput
layout(triangle_strip, max_vertices = 3) out;
@elif gsPointsInput
layout(points, max_vertices = 1) out;
@else
layout(line_strip, max_vertices = 2) out;
@endif
@include common/varyings.glsl
@set vq = "out"
@set vinst = "kvOut"
@include common/varyings.glsl
void kvEmit(int from) {
  gl_Position = gl_in[from].gl_Position;
@set src = "kvIn[from]."
@include common/copyvaryings.glsl
  EmitVertex();
}
void main() {
  for (int i = 0; i < ${corners}; ++i)
    kvEmit(i);
@if gsForcedOutputLine && gsTrianglesInput && !gsForcedOutputPoint
  kvEmit(0);
@endif
  EndPrimitive();
}
