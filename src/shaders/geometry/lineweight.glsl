// Turns each line segment into a band u_SpriteSize pixels wide: a strip of four vertices around the segment in
// window pixels (u_ViewportDims holds the viewport's origin and size). End style 1 of u_LineJoinAndEndStyle (its low
// four bits) squares the ends, reaching half the width beyond each end point; other styles end flat. Each vertex
// tells the fragment stage which side of the band it lies on and the band's half width, for anti-aliasing.
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform int u_SpriteSize;
uniform vec4 u_ViewportDims;
uniform int u_LineJoinAndEndStyle;
@include common/varyings.glsl
@set lineMembers = 1
@set vq = "out"
@set vinst = "kvOut"
@include common/varyings.glsl
const int kSquareEnds = 1;
void kvEmit(vec4 clip, vec2 offsetPixels, vec2 halfViewport, float side, int from, float halfWidth) {
  gl_Position = vec4(clip.xy + offsetPixels / halfViewport * clip.w, clip.zw);
@set src = "kvIn[from]."
@include common/copyvaryings.glsl
  kvOut.side = side;
  kvOut.halfWidth = halfWidth;
  EmitVertex();
}
void main() {
  vec2 halfViewport = 0.5 * u_ViewportDims.zw;
  vec4 p0 = gl_in[0].gl_Position;
  vec4 p1 = gl_in[1].gl_Position;
  vec2 a = p0.xy / p0.w * halfViewport;
  vec2 b = p1.xy / p1.w * halfViewport;
  float length = distance(a, b);
  vec2 along = length > 0.0 ? (b - a) / length : vec2(1.0, 0.0);
  vec2 across = vec2(-along.y, along.x);
  float halfWidth = 0.5 * max(float(u_SpriteSize), 1.0);
  vec2 extend = (u_LineJoinAndEndStyle & 15) == kSquareEnds ? along * halfWidth : vec2(0.0);
  kvEmit(p0, -extend + across * halfWidth, halfViewport, 1.0, 0, halfWidth);
  kvEmit(p0, -extend - across * halfWidth, halfViewport, -1.0, 0, halfWidth);
  kvEmit(p1, extend + across * halfWidth, halfViewport, 1.0, 1, halfWidth);
  kvEmit(p1, extend - across * halfWidth, halfViewport, -1.0, 1, halfWidth);
  EndPrimitive();
}
