// The rectangle that a world box covers in eye coordinates (x and y of the world-to-eye transform), as the view's
// culling tests it against the viewport for every box of a spatial index query.
#pragma once

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"

// The plain form: the rectangle of the box's eight corners, each transformed.
void kvgsEyeRectOfCorners(const KvGeMatrix3d& worldToEye, const KvGeExtents3d& box, KvGePoint2d& low,
                          KvGePoint2d& high);

// The same rectangle, exactly, without transforming eight corners when the transform is affine (its last row 0 0 0 1)
// and the box finite: an eye coordinate is then a sum of one term per world axis plus the translation, added in the
// order the transform adds them, and rounding is monotonic in each term, so the smallest of the eight sums is the
// sum of the smallest terms, and likewise the largest. Anything else takes the plain form.
void kvgsEyeRect(const KvGeMatrix3d& worldToEye, const KvGeExtents3d& box, KvGePoint2d& low, KvGePoint2d& high);
