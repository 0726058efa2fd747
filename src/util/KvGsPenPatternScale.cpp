#include "util/KvGsPenPatternScale.h"

#include <atomic>

namespace {
constexpr double kUnsetScale = -1.0;
// Written on the host's thread; pens made on a regen worker read it too, hence atomic.
std::atomic<double> g_penPatternScale{kUnsetScale};
}  // namespace

double kvgsPenPatternScale() { return g_penPatternScale.load(std::memory_order_relaxed); }

void kvgsSetPenPatternScale(double scale) { g_penPatternScale.store(scale, std::memory_order_relaxed); }
