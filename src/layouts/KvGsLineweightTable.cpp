/*
 * Turns a display scale into one byte of pen width per standard line weight and gives that table
 * to a view, or sets the view's device-context scale to 0 when line weights are off.
 */
#include "layouts/KvGsLineweightTable.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gs/KvGsView.h"

std::vector<uint8_t> buildLineweightTable(double scale) {
  // Pixels at scale 1 of each standard line weight.
  static constexpr double kPixels[kStandardLineweights] = {2,  2,  2,  2,  2,  2,  2,  2,  6,  6,  8,  10,
                                                           10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30};
  std::vector<uint8_t> table(kStandardLineweights);
  // Adding 0.5 before truncating rounds halves up: 6 at scale 1.25 is 7.5 and becomes 8. The clamp
  // must precede the cast, because a double outside the byte's range has no defined conversion.
  for (int i = 0; i < kStandardLineweights; ++i)
    table[i] = static_cast<uint8_t>(std::clamp(std::trunc(kPixels[i] * scale + 0.5), 0.0, 255.0));
  return table;
}

void setViewLineweightDisplay(KvGsView& view, bool show, double scale) {
  if (show)
    view.setLineweightEnum(buildLineweightTable(scale));
  else
    view.setLineweightToDcScale(0.0);
}
