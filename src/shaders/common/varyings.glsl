// The values that one stage hands to the next, by the key: the colour when it comes per vertex, texture
// coordinates, the normal for fragment lighting (when a light uses it) or the vertex's light otherwise, and, behind the line-weight geometry
// stage, where a fragment lies across its band. Under 430 core they form the block KvVarying, declared with the
// storage ${vq} and the instance ${vinst}; older text declares each as a varying of its own, named v_ and the member.
@if colors || texture || normals || lineMembers || lighting && !fragmentLighting
@if enable430Core
${vq} KvVarying {
@endif
@if colors
${vmember}vec4 ${vprefix}color;
@endif
@if texture
${vmember}vec2 ${vprefix}texCoord;
@endif
@if normals && fragmentLighting
${vmember}vec3 ${vprefix}normal;
@endif
@if lighting && !fragmentLighting
${vmember}vec3 ${vprefix}light;
@endif
@if lineMembers
${vmember}float ${vprefix}side;
${vmember}float ${vprefix}halfWidth;
@endif
@if enable430Core
} ${vinst};
@endif
@endif
