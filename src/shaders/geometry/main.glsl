// The geometry stage, present only with geometryShader (and written for 430 core text): the line-weight band of
// geometry/lineweight.glsl with lineweight, the pass-through of geometry/passthrough.glsl otherwise.
@if geometryShader
@include common/version.glsl
@include common/interface.glsl
@text vq = "in"
@text vinst = "kvIn[]"
@text src = "kvIn[0]."
@text dst = "kvOut."
@if lineweight
@if gsPointsInput
@error "Lineweights generation geometry shader can't process point primitive input."
@endif
@include geometry/lineweight.glsl
@else
@if gsAdjacencyInput
@error "Pass-through geometry shader can't process adjacency primitive input."
@endif
@include geometry/passthrough.glsl
@endif
@endif
