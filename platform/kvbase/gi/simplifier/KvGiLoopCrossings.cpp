// The crossing count of KvGiLoopCrossings.h: the edges go into a square grid over the loops' box, about one cell per
// edge, and the edges of each cell are compared pairwise. A crossing is counted in the cell that holds its point,
// so that two edges sharing several cells are counted once.
#include "kvbase/gi/simplifier/KvGiLoopCrossings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Grid cells an edge may be entered into, per edge and in all, before the grid is made coarser: long edges that
// cross many cells would otherwise fill memory.
constexpr size_t kCellEntriesPerEdge = 16;
constexpr size_t kCellEntriesFloor = size_t(1) << 16;
// Pairs of edges compared, per edge and in all, before the count gives up.
constexpr size_t kPairTestsPerEdge = 64;
constexpr size_t kPairTestsFloor = size_t(1) << 20;
constexpr size_t kMaxGridSide = 2048;

struct Edge {
  KvGePoint2d a, b;
};

double orientation(const KvGePoint2d& a, const KvGePoint2d& b, const KvGePoint2d& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A square grid of side x side cells over a box; the cell of a point is clamped to the grid.
class Grid {
 public:
  Grid(const KvGePoint2d& low, const KvGePoint2d& high, size_t side)
      : m_low(low),
        m_side(side),
        m_cellWidth((high.x - low.x) / double(side)),
        m_cellHeight((high.y - low.y) / double(side)) {}

  size_t side() const { return m_side; }
  size_t column(double x) const { return clampCell((x - m_low.x) / m_cellWidth); }
  size_t row(double y) const { return clampCell((y - m_low.y) / m_cellHeight); }
  size_t cellOf(const KvGePoint2d& p) const { return row(p.y) * m_side + column(p.x); }

  // Calls visit(cell) for every cell that the edge passes through (and perhaps a neighbour where it runs along a
  // cell's side): row by row, the columns between where the edge enters and leaves the row.
  template <class Visit>
  void forEachCell(const Edge& edge, Visit visit) const {
    const double yLow = std::min(edge.a.y, edge.b.y);
    const double yHigh = std::max(edge.a.y, edge.b.y);
    const size_t firstRow = row(yLow);
    const size_t lastRow = row(yHigh);
    const double dy = edge.b.y - edge.a.y;
    for (size_t r = firstRow; r <= lastRow; ++r) {
      double x0 = edge.a.x;
      double x1 = edge.b.x;
      if (firstRow != lastRow) {
        const double bandLow = std::max(yLow, m_low.y + double(r) * m_cellHeight);
        const double bandHigh = std::min(yHigh, m_low.y + double(r + 1) * m_cellHeight);
        x0 = edge.a.x + (bandLow - edge.a.y) * (edge.b.x - edge.a.x) / dy;
        x1 = edge.a.x + (bandHigh - edge.a.y) * (edge.b.x - edge.a.x) / dy;
      }
      const size_t c0 = column(std::min(x0, x1));
      const size_t c1 = column(std::max(x0, x1));
      for (size_t c = c0; c <= c1; ++c)
        visit(r * m_side + c);
    }
  }

 private:
  size_t clampCell(double at) const {
    if (!(at > 0.0))
      return 0;
    return std::min(m_side - 1, size_t(at));
  }

  KvGePoint2d m_low;
  size_t m_side;
  double m_cellWidth, m_cellHeight;
};

// The edges of each cell, in one array: cell c holds edges[start[c]] up to edges[start[c + 1]].
struct CellLists {
  std::vector<size_t> start;
  std::vector<uint32_t> edges;
};

// Sorts the edges into the grid's cells, or answers false when they would take more than `maxEntries` entries.
bool fillCells(const Grid& grid, const std::vector<Edge>& edges, size_t maxEntries, CellLists& lists) {
  const size_t cells = grid.side() * grid.side();
  lists.start.assign(cells + 1, 0);
  size_t entries = 0;
  for (const Edge& edge : edges) {
    grid.forEachCell(edge, [&](size_t cell) {
      ++lists.start[cell + 1];
      ++entries;
    });
    if (entries > maxEntries)
      return false;
  }
  for (size_t c = 0; c < cells; ++c)
    lists.start[c + 1] += lists.start[c];
  lists.edges.resize(entries);
  std::vector<size_t> next(lists.start.begin(), lists.start.end() - 1);
  for (size_t e = 0; e < edges.size(); ++e)
    grid.forEachCell(edges[e], [&](size_t cell) { lists.edges[next[cell]++] = uint32_t(e); });
  return true;
}

}  // namespace

KvGiLoopCrossingCount kvgiCountLoopCrossings(std::span<const KvGePoint2d> points, std::span<const uint32_t> loopSizes,
                                             size_t limit) {
  KvGiLoopCrossingCount count;
  std::vector<Edge> edges;
  KvGePoint2d low(INFINITY, INFINITY), high(-INFINITY, -INFINITY);
  size_t first = 0;
  for (const uint32_t size : loopSizes) {
    if (size > points.size() - first)
      break;
    for (uint32_t i = 0; i < size; ++i) {
      const KvGePoint2d& a = points[first + i];
      const KvGePoint2d& b = points[first + (i + 1) % size];
      // A point at infinity or not a number spans no area; such loops are not counted.
      if (!std::isfinite(a.x) || !std::isfinite(a.y))
        return count;
      low = {std::min(low.x, a.x), std::min(low.y, a.y)};
      high = {std::max(high.x, a.x), std::max(high.y, a.y)};
      if (a.x != b.x || a.y != b.y)
        edges.push_back({a, b});
    }
    first += size;
  }
  if (edges.size() < 2 || !(high.x > low.x) || !(high.y > low.y) || limit == 0)
    return count;

  const size_t maxEntries = kCellEntriesPerEdge * edges.size() + kCellEntriesFloor;
  size_t side = std::min(kMaxGridSide, size_t(std::ceil(std::sqrt(double(edges.size())))));
  CellLists lists;
  while (!fillCells(Grid(low, high, side), edges, maxEntries, lists))
    side = std::max<size_t>(1, side / 2);
  const Grid grid(low, high, side);

  const size_t maxPairTests = kPairTestsPerEdge * edges.size() + kPairTestsFloor;
  size_t pairTests = 0;
  for (size_t cell = 0; cell + 1 < lists.start.size(); ++cell) {
    const size_t begin = lists.start[cell];
    const size_t end = lists.start[cell + 1];
    for (size_t i = begin; i < end; ++i) {
      const Edge& p = edges[lists.edges[i]];
      for (size_t j = i + 1; j < end; ++j) {
        if (++pairTests > maxPairTests) {
          count.complete = false;
          return count;
        }
        const Edge& q = edges[lists.edges[j]];
        const double o1 = orientation(p.a, p.b, q.a);
        const double o2 = orientation(p.a, p.b, q.b);
        if (!((o1 < 0.0 && o2 > 0.0) || (o1 > 0.0 && o2 < 0.0)))
          continue;
        const double o3 = orientation(q.a, q.b, p.a);
        const double o4 = orientation(q.a, q.b, p.b);
        if (!((o3 < 0.0 && o4 > 0.0) || (o3 > 0.0 && o4 < 0.0)))
          continue;
        // The crossing lies at o3 / (o3 - o4) of the way along p.
        const double t = o3 / (o3 - o4);
        const KvGePoint2d at(p.a.x + t * (p.b.x - p.a.x), p.a.y + t * (p.b.y - p.a.y));
        if (grid.cellOf(at) != cell)
          continue;
        if (++count.crossings >= limit)
          return count;
      }
    }
  }
  return count;
}
