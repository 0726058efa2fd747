// Cuts the contours of one polygon into cells, so that a tessellator whose cost grows with the square of a face's
// edges (the GLU tessellator relabels a whole face each time it splits one) only ever sees small faces.
//
// A cell is the polygon clipped to a box. The boxes come from halving the polygon at the median of its vertex
// coordinates along the longer side, again and again, until a cell holds at most the given number of edges.
// Clipping against a line (Sutherland-Hodgman) moves what lies beyond the line onto it, which leaves the winding
// number of every point on the kept side as it was: the cells filled by the odd winding rule cover exactly what the
// whole polygon covers, self-crossing contours and holes included, and neighbouring cells meet on the cut lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A contour point: its coordinates in the polygon's plane and the index of the point it stands for.
struct KvGiCellPoint {
  double x = 0.0;
  double y = 0.0;
  uint32_t index = 0;
};

using KvGiCellContours = std::vector<std::vector<KvGiCellPoint>>;

// Makes the point at t (0 < t < 1) of the way from point `from` to point `to` and answers its index.
using KvGiCellSplit = std::function<uint32_t(uint32_t from, uint32_t to, double t)>;

struct KvGiContourCutting {
  std::vector<KvGiCellContours> cells;
  // The edges of all cells together: the work the cells hand on.
  size_t edges = 0;
};

// The cells of the contours, none of more than maxCellEdges edges where cutting can get there. The largest cell is
// cut first; cutting stops once the cells hold eight times the input's edges (long edges that cross many cells add
// to every one) or where a cell cannot be cut (all its points on one spot): the cells are then larger, never wrong.
KvGiContourCutting kvgiCutContours(KvGiCellContours contours, size_t maxCellEdges, const KvGiCellSplit& split);

// The number of edges of a set of contours (each closed, so as many edges as points).
size_t kvgiCellEdgeCount(const KvGiCellContours& contours);
