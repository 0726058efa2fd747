// How the varyings of common/varyings.glsl are declared: inside the block under 430 core, each on its own with the
// "varying" keyword otherwise.
@text vmember = "varying "
@text vprefix = "v_"
@bool lineMembers = 0
@if enable430Core
@set vmember = "  "
@set vprefix = ""
@endif
