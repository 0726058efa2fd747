// The plan of the host's progress display for a geometry update of a drawing: how many drawables the update is
// expected to draw, and whether it advances once per view instead (layouts of many views).
#pragma once

#include <cstdint>

class KvDbDatabase;

// Drawables per step of the host's regeneration progress.
inline constexpr uint32_t kKvGsDrawablesPerProgressStep = 16;

struct KvGsRegenProgressPlan {
  uint32_t expectedDrawables = 0;
  bool stepPerView = false;
};

// With model space current, its entities; else, with at most two views, the current space's entities; with more than
// five views, 16 for each view, advanced per view; with three to five views, the current space's entities and the
// model space's once for every view past the second.
KvGsRegenProgressPlan kvgsRegenProgressPlan(const KvDbDatabase& database, uint32_t views);
