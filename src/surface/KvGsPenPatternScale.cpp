// The module-wide pen-pattern scale; unset (-1) when the module loads.
#include "surface/KvGsPenPatternScale.h"

namespace {
constexpr double kUnsetScale = -1.0;
double g_penPatternScale = kUnsetScale;
} // namespace

double kvgsPenPatternScale() { return g_penPatternScale; }

void kvgsSetPenPatternScale(double scale) { g_penPatternScale = scale; }
