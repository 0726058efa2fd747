// A loop that wanders round a centre at random, crossing itself about as often as the square of its vertices over
// 190, and the plain answers to compare its fills with: the odd rule at a point by a ray over every edge, and whether
// a point lies near the loop, where fills of different rasterisers may differ by the pixels of an edge.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

struct LoopPoint {
  double x, y;
};

// n vertices round (cx, cy), at radii from inner to outer, the angle of each jittered by up to 0.17 radians.
inline std::vector<LoopPoint> wanderingLoop(int n, double cx, double cy, double inner, double outer, uint32_t seed) {
  std::vector<LoopPoint> loop;
  uint32_t state = seed;
  const auto unit = [&state] {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n + (unit() - 0.5) * 0.34;
    const double r = inner + (outer - inner) * unit();
    loop.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return loop;
}

// Whether (x, y) is inside the closed loops by the odd rule, and whether it lies within `reach` of one of their edges.
inline bool insideByTheOddRule(const std::vector<std::vector<LoopPoint>>& loops, double x, double y, double reach,
                               bool& nearALoop) {
  bool inside = false;
  nearALoop = false;
  for (const std::vector<LoopPoint>& loop : loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      const LoopPoint a = loop[i];
      const LoopPoint b = loop[(i + 1) % loop.size()];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
        inside = !inside;
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double length = dx * dx + dy * dy;
      const double t = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
      nearALoop = nearALoop || std::hypot(x - a.x - t * dx, y - a.y - t * dy) <= reach;
    }
  return inside;
}
