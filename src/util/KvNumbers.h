// Number helpers shared by the module: the tolerance compare and rounding to 32-bit device coordinates.
#pragma once

#include <cmath>
#include <cstdint>

// True when |a - b| <= tol; for a tolerance below 1e-7 also when the difference relative to the larger magnitude is
// within tol. A tolerance of 1e-7 or more is absolute only.
bool isEqualWithTolerance(double a, double b, double tol);

// Rounds half away from zero, saturating at the ends of the 32-bit range; NaN gives 0 (roundToPixel of the device
// rectangles).
int32_t roundToInt32(double x);

// The nearest integer, ties to even, as std::nearbyint in the default rounding mode, without its switch of the
// floating-point control word. Below 2^52 in magnitude, adding 2^52 of the value's sign leaves no fraction bits, so
// the sum is rounded to the nearest integer and subtracting it again is exact; from 2^52 on (and for NaN and the
// infinities) the value is its own answer. A zero result may lose the sign of the value.
inline double kvRoundHalfEven(double value) {
  if (!(std::fabs(value) < 0x1p52))
    return value;
  const double shift = std::copysign(0x1p52, value);
  return (value + shift) - shift;
}
