// Checked rounding of device-space doubles to 32-bit pixel integers, for the GDI output routines and every other
// caller that hands doubles to a 32-bit API and must not let an overflow wrap around.
#pragma once

#include <cstdint>

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3). Throws KvError with KvixEx::eValueOutOfInt32Range when the
// rounded value does not fit in 32 bits, and for NaN.
int32_t roundToInt32Checked(double value);
