// The first lines of every stage: the version by the key, the draw-parameters extension and the ES precision block.
// 430 core for desktop text and 310 es otherwise when enable430Core is set; without it 150 for desktop GPU
// selection at level 2 and 120 in every other case.
@if enable430Core
@if desktop
#version 430 core
@else
#version 310 es
@endif
@if useDrawIDARB || useBaseInstanceARB
#extension GL_ARB_shader_draw_parameters : enable
@endif
@if !desktop
#ifdef GL_ES
precision highp float;
precision highp int;
#endif
@endif
@elif desktop && gpuSelection && selectionLevel == 2
#version 150
@else
#version 120
@endif
