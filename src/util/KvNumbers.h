// Number helpers shared by the module: the tolerance compare and rounding to 32-bit device coordinates.
#pragma once

#include <cstdint>

// True when |a - b| <= tol; for a tolerance below 1e-7 also when the difference relative to the larger magnitude is
// within tol. A tolerance of 1e-7 or more is absolute only.
bool isEqualWithTolerance(double a, double b, double tol);

// Rounds half away from zero, saturating at the ends of the 32-bit range; NaN gives 0 (roundToPixel of the device
// rectangles).
int32_t roundToInt32(double x);
