// A gradient fill drawn as a shell of triangles whose vertices carry the gradient's colours, so that every output
// that shades by vertex colour (a Gouraud fill) shows the gradient.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/simplifier/KvGiFill.h"

class KvGiWorldDraw;

// The gradient parameter of a point, 0 at the first colour and 1 at the second. The extent is that of the filled
// loops: a linear gradient runs across it along the gradient's angle (the first colour where the direction starts),
// a cylinder gradient has the second colour along its middle line and the first at both sides, a spherical one the
// second colour in the centre and the first at the farthest corner.
double kvdbGradientParameter(const KvGiGradientFill& gradient, const std::vector<KvGePoint3d>& loopPoints,
                             const KvGePoint3d& point);
// The colour (0x00BBGGRR) of parameter t between the gradient's first and last colours.
uint32_t kvdbGradientColor(const KvGiGradientFill& gradient, double t);

// Fills the loops (a shell face list: counts, negative for holes, then vertex indices) with the gradient.
void kvdbDrawGradientShell(KvGiWorldDraw* worldDraw, const KvGiGradientFill& gradient,
                           const std::vector<KvGePoint3d>& vertices, const std::vector<int32_t>& faceList);
