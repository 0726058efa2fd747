// The light that reaches a surface: the ambient light plus, from each of the numLights lights, its diffuse colour
// by the cosine between the normal and the direction towards it. A light is a 4x4 matrix: column 0 the direction
// towards the light in the normal's space, column 1 its diffuse colour. u_Lighting 0 leaves the colour unlit.
// With two-sided materials and lighting per vertex, a surface lit from behind is lit as from the front.
uniform int u_Lighting;
uniform vec4 u_AmbientLight;
@if numLights > 0
uniform mat4 u_Lights[${numLights}];
@endif
vec3 kvLightColor(vec3 normal) {
  if (u_Lighting == 0)
    return vec3(1.0);
  vec3 light = u_AmbientLight.rgb;
@if numLights > 0
  for (int i = 0; i < ${numLights}; ++i) {
    float facing = dot(normal, normalize(u_Lights[i][0].xyz));
@if twoSidedMtl && !fragmentLighting
    facing = abs(facing);
@endif
    light += max(facing, 0.0) * u_Lights[i][1].rgb;
  }
@endif
  return light;
}
