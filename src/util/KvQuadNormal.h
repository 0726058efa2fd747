// The normal of a quadrilateral given by four consecutive corners, robust against a bent or crossed quad: the two
// fan triangles from the first corner vote, and a pair that cancels out (a bow-tie) falls back on the triangle that
// disagrees with the first. The result points against the counter-clockwise normal of p0, p1, p2, p3; callers that
// want the counter-clockwise normal negate it.
#pragma once

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

// A unit vector; the z axis when the quad has no area.
KvGeVector3d computeQuadNormal(const KvGePoint3d& p0, const KvGePoint3d& p1, const KvGePoint3d& p2,
                               const KvGePoint3d& p3);
