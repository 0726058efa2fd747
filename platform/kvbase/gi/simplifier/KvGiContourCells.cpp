#include "kvbase/gi/simplifier/KvGiContourCells.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells hold at most this many times the input's edges (plus a floor for small inputs) before cutting stops.
constexpr size_t kEdgeBudgetFactor = 8;
constexpr size_t kEdgeBudgetFloor = 65536;
constexpr int kMaxDepth = 64;

double along(const KvGiCellPoint& p, bool alongX) { return alongX ? p.x : p.y; }

class Cutter {
 public:
  Cutter(size_t maxCellEdges, size_t inputEdges, const KvGiCellSplit& split)
      : m_maxCellEdges(std::max<size_t>(maxCellEdges, 3)),
        m_budget(kEdgeBudgetFactor * inputEdges + kEdgeBudgetFloor),
        m_split(split) {}

  // Cuts the largest cell first, so that a budget spent on one part of the polygon leaves no other part whole.
  void cutAll(KvGiCellContours whole) {
    std::vector<Pending> heap;
    auto push = [&](KvGiCellContours cell, int depth) {
      const size_t edges = kvgiCellEdgeCount(cell);
      if (edges == 0)
        return;
      heap.push_back({edges, depth, std::move(cell)});
      std::push_heap(heap.begin(), heap.end());
    };
    push(std::move(whole), 0);
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end());
      Pending cell = std::move(heap.back());
      heap.pop_back();
      if (cell.edges <= m_maxCellEdges || cell.depth >= kMaxDepth || m_spent >= m_budget || !halve(cell)) {
        emit(std::move(cell.contours), cell.edges);
        continue;
      }
      push(std::move(m_below), cell.depth + 1);
      push(std::move(m_above), cell.depth + 1);
    }
  }

  KvGiContourCutting result;

 private:
  struct Pending {
    size_t edges;
    int depth;
    KvGiCellContours contours;
    bool operator<(const Pending& other) const { return edges < other.edges; }
  };

  // Halves a cell at the median of its vertices into m_below and m_above: along the longer side, or across it where
  // that splits the edges more evenly (spikes that run across the first cut land in both halves). False when the
  // cell has no extent to cut.
  bool halve(const Pending& cell) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& contour : cell.contours)
      for (const KvGiCellPoint& p : contour) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
    const bool longerX = maxX - minX >= maxY - minY;
    bool found = false;
    size_t largest = 0;
    for (bool alongX : {longerX, !longerX}) {
      const double low = alongX ? minX : minY, high = alongX ? maxX : maxY;
      const double at = median(cell.contours, alongX, low, high);
      if (!(low < at && at < high))
        continue;
      KvGiCellContours below = clip(cell.contours, alongX, at, true);
      KvGiCellContours above = clip(cell.contours, alongX, at, false);
      const size_t halfEdges = std::max(kvgiCellEdgeCount(below), kvgiCellEdgeCount(above));
      if (!found || halfEdges < largest) {
        m_below = std::move(below);
        m_above = std::move(above);
        largest = halfEdges;
        found = true;
      }
      if (largest <= cell.edges * 3 / 4)
        break;
    }
    if (!found)
      return false;
    const size_t halves = kvgiCellEdgeCount(m_below) + kvgiCellEdgeCount(m_above);
    if (halves > cell.edges)
      m_spent += halves - cell.edges;
    return true;
  }

  void emit(KvGiCellContours cell, size_t edges) {
    result.edges += edges;
    result.cells.push_back(std::move(cell));
  }

  // The median of the vertex coordinates, or the middle of the extent when the median lies on its edge (most
  // vertices on one line).
  double median(const KvGiCellContours& cell, bool alongX, double low, double high) {
    m_values.clear();
    for (const auto& contour : cell)
      for (const KvGiCellPoint& p : contour)
        m_values.push_back(along(p, alongX));
    auto middle = m_values.begin() + std::ptrdiff_t(m_values.size() / 2);
    std::nth_element(m_values.begin(), middle, m_values.end());
    const double value = *middle;
    return value > low && value < high ? value : low + (high - low) / 2.0;
  }

  // The contours cut to the side of the line at `at` below it (or above it); points on the line belong to both.
  KvGiCellContours clip(const KvGiCellContours& cell, bool alongX, double at, bool below) {
    KvGiCellContours out;
    auto inside = [&](const KvGiCellPoint& p) { return below ? along(p, alongX) <= at : along(p, alongX) >= at; };
    for (const auto& contour : cell) {
      std::vector<KvGiCellPoint> kept;
      const size_t n = contour.size();
      for (size_t i = 0; i < n; ++i) {
        const KvGiCellPoint& p = contour[i];
        const KvGiCellPoint& q = contour[(i + 1) % n];
        const bool pIn = inside(p), qIn = inside(q);
        if (pIn != qIn)
          push(kept, crossing(p, q, alongX, at));
        if (qIn)
          push(kept, q);
      }
      while (kept.size() > 1 && kept.back().index == kept.front().index)
        kept.pop_back();
      if (kept.size() >= 3)
        out.push_back(std::move(kept));
    }
    return out;
  }

  static void push(std::vector<KvGiCellPoint>& contour, const KvGiCellPoint& p) {
    if (contour.empty() || contour.back().index != p.index)
      contour.push_back(p);
  }

  // Where the edge from p to q meets the line; both sides compute it from the same edge the same way, so the
  // cells' shared boundary points coincide exactly.
  KvGiCellPoint crossing(const KvGiCellPoint& p, const KvGiCellPoint& q, bool alongX, double at) {
    const double t = (at - along(p, alongX)) / (along(q, alongX) - along(p, alongX));
    if (!(t > 0.0))
      return p;
    if (!(t < 1.0))
      return q;
    KvGiCellPoint made;
    made.x = alongX ? at : p.x + t * (q.x - p.x);
    made.y = alongX ? p.y + t * (q.y - p.y) : at;
    made.index = m_split(p.index, q.index, t);
    return made;
  }

  size_t m_maxCellEdges;
  size_t m_budget;
  size_t m_spent = 0;
  const KvGiCellSplit& m_split;
  std::vector<double> m_values;
  KvGiCellContours m_below, m_above;
};

}  // namespace

size_t kvgiCellEdgeCount(const KvGiCellContours& contours) {
  size_t edges = 0;
  for (const auto& contour : contours)
    edges += contour.size();
  return edges;
}

KvGiContourCutting kvgiCutContours(KvGiCellContours contours, size_t maxCellEdges, const KvGiCellSplit& split) {
  Cutter cutter(maxCellEdges, kvgiCellEdgeCount(contours), split);
  cutter.cutAll(std::move(contours));
  return std::move(cutter.result);
}
