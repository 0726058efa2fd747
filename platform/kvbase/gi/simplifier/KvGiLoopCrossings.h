// How often the loops of one face cross each other or themselves. A tessellator adds a vertex at every crossing, and
// a loop that wanders at random crosses itself about as often as the square of its edges: such a face is cheaper
// to fill by its fill rule directly than to cut into triangles. The count answers that question cheaply, so it
// stops as soon as it reaches the caller's limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kvbase/ge/KvGePoint2d.h"

struct KvGiLoopCrossingCount {
  // Proper crossings found: two edges that cross at a point inside both. Edges that only touch, share an end or
  // overlap along a line do not count.
  size_t crossings = 0;
  // False when the count gave up before it had looked at every pair of edges near each other (the edges bunch up
  // so that comparing them would cost more than the count is worth); `crossings` then holds what was found.
  bool complete = true;
};

// Counts the crossings of the closed loops that follow each other in `points` (loopSizes[i] points each, the last
// point of a loop joined to its first), up to `limit`: a count that reaches the limit stops there. Edges are
// sorted into a grid of cells and compared only with those in the same cell, so the work grows with the edges and
// the crossings found, not with the square of the edges.
KvGiLoopCrossingCount kvgiCountLoopCrossings(std::span<const KvGePoint2d> points, std::span<const uint32_t> loopSizes,
                                             size_t limit);
