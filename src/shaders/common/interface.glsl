// How the varyings of common/varyings.glsl are declared: inside the block under 430 core, each on its own with the
// "varying" keyword otherwise.
@text vmember = "varying "
@text vprefix = "v_"
@bool lineMembers = 0
// Normals only where a light uses them: with numLights 0 lighting is the ambient light alone.
@bool normals = 0
@if lighting && numLights > 0
@set normals = 1
@endif
@if enable430Core
@set vmember = "  "
@set vprefix = ""
@endif
