// The highlight of the fragment stage. A hovered entity is lightened halfway to white; a highlighted face (entity
// type 1) is drawn through a checker of u_HltOutlineSize pixel cells, every other cell left out, so that what lies
// behind it shows.
uniform bool u_HoverHighlight;
uniform int u_EntityType;
uniform vec2 u_HltOutlineSize;
vec4 kvHighlight(vec4 color) {
  if (u_HoverHighlight)
    color.rgb = mix(color.rgb, vec3(1.0), 0.5);
  if (u_EntityType == 1) {
    vec2 cell = floor(gl_FragCoord.xy / max(u_HltOutlineSize, vec2(1.0)));
    if (mod(cell.x + cell.y, 2.0) >= 1.0)
      discard;
  }
  return color;
}
