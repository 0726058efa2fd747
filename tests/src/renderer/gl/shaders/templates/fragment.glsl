// A fragment stage whose uniforms are found in the text; attributes are a vertex stage's only.
uniform sampler2D u_TextureUnit;
in vec3 a_VertPosition;
@if texture
uniform mat4 u_TextureXformMatrix;
@endif
