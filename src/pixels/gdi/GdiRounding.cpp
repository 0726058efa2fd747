#include "pixels/gdi/GdiRounding.h"

#include "kvbase/rx/basics/KvError.h"

int32_t roundToInt32Checked(double value) {
  // The test is made on the shifted value before truncation: anything below 2^31 truncates to at most 2^31 - 1, and
  // anything above -2^31 - 1 to at least -2^31. So 2147483646.6 (shifted 2147483647.1) still gives 2147483647.
  // Comparisons that are false for NaN make NaN fail too.
  if (value >= 0.0) {
    const double shifted = value + 0.5;
    if (!(shifted < 2147483648.0))
      throw KvError(KvixEx::eValueOutOfInt32Range);
    return static_cast<int32_t>(shifted);
  }
  const double shifted = value - 0.5;
  if (!(shifted > -2147483649.0))
    throw KvError(KvixEx::eValueOutOfInt32Range);
  return static_cast<int32_t>(shifted);
}
