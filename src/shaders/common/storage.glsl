// The storage keywords of the stage's inputs and outputs: "in" and "out" for 430 core and 310 es text, "attribute"
// and "varying" for the vertex stage of older text (fragment inputs of older text are "varying" too).
@text in
@text out
@if enable430Core
@set in = "in"
@set out = "out"
@else
@set in = "attribute"
@set out = "varying"
@endif
