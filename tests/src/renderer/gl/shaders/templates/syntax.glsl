// Exercises every construct of the template syntax; ShaderTemplateSyntaxTest holds the texts it must give.
@int n = 3
@float f = 0.5
@text word = "in"
@if texture
tex
@elif lighting || sprites
lit or sprites
@else
plain
@endif
@for i in numLights
up ${i}
@endfor
@for i in numLights reversed
down ${i}
@endfor
@for i in n
@for j in numPlanes
pair ${i} ${j}
@if j == 0
first of ${i}
@endif
@endfor
@endfor
@set n *= 4
@set n += 1
@set f += 0.25
n=${n} f=${f} planes=${numPlanes}
@set word .= "side"
@set word .= n
w=${word}
@if selectionLevel >= 2 && !texture
level ${selectionLevel}
@endif
@if blurMinVal > 0.5
blurry
@endif
uniform vec4 u_ColorVec;
layout(location = 0) in vec3 a_VertPosition;
@if texture
${word} vec2 a_TexCoord;
@endif
vec3 n = a_Normal;
@if instancing
@error "No instancing here."
@endif
@if jitter
@warning "Jitter is ignored."
@endif
