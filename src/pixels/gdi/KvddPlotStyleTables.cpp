#include "pixels/gdi/KvddPlotStyleTables.h"

#include "kvbase/gi/KvGiPsStyles.h"

// The tables are the base library's plot-style sets; the GDI render reads them through these two.
std::span<const uint32_t> kvddPlotLinetypeDashes(int32_t lineType) {
  return kvgiGetPsLinetypesManager(0)->dashes(lineType);
}

std::array<uint16_t, 8> kvddPlotFillPattern(int32_t fillStyle) {
  return kvgiGetPsFillstylesManager()->pattern(fillStyle);
}
