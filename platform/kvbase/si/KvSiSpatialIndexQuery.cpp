// The queries of the spatial index: a walk over the four-wide tree, level by level, that visits in the order of a
// depth-first descent (kept beside it as its reference), with two ways of testing boxes.
// An eye window (a click, a dragged window, a viewport) is tested inline: a node's four children at once in single
// precision with a margin that covers every rounding, so that it only prunes what surely misses and reports whole
// only what surely lies inside, and each item exactly, by the window's own functions. Any other shape, or a tree
// whose coordinates leave single precision no room, is asked through its virtual tests. A window query given a line
// reach drops, among the items whose boxes it finds, those that are one line passing beyond that reach.
#include "kvbase/si/KvSiSpatialIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include <emmintrin.h>

#include "kvbase/rx/basics/KvPrefetch.h"
#include "kvbase/si/KvSiEyeWindow.h"
#include "kvbase/si/KvSiLineReach.h"
#include "kvbase/si/KvSiLineTest.h"
#include "kvbase/si/KvSiOutwardFloat.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiVisitor.h"

namespace {

// Four single-precision lanes, one a child of a node, and the lane-wise answers of comparing them.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneFlags __attribute__((vector_size(16)));

Lanes lanesOf(const float* values) {
  Lanes lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

Lanes broadcast(float v) { return Lanes{v, v, v, v}; }

// The lanes whose flag is set, as bits. A comparison sets all of a lane's bits or none, so its sign bit tells, and
// one instruction gathers the four.
unsigned maskOf(LaneFlags flags) { return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(flags))); }

// A bound of a child's rectangle in single precision differs from the exact rectangle of any box inside the child
// by at most a few units of the last place of the sum of its terms' magnitudes (the child's bounds and the map's
// coefficients rounded to single precision, three additions, and the item's own rectangle in double precision).
// The margin is 2^-16 of that sum, many times the error.
constexpr double kMarginShare = 0x1.0p-16;
// Sums up to this size keep far from the single-precision overflow.
constexpr double kLargestSum = 1e36;

}  // namespace

// Asks for the lines of a leaf that its test reads first: the entities, and either the single-precision plan
// bounds or the exact bounds.
void KvSiSpatialIndex::prefetchLeaf(const Leaf& leaf, bool plan) {
  __builtin_prefetch(leaf.entity);
  if (plan) {
    kvPrefetchBytes(leaf.plan, sizeof leaf.plan);
    return;
  }
  kvPrefetchBytes(leaf.bound, sizeof leaf.bound);
}

// Reads a word of each cache line that a subtree's tests read first: both of an inner node's, a leaf's entities and
// either its plan bounds or its exact bounds, and only the entities of a leaf wholly inside. The sum only keeps the
// reads from being left out.
uintptr_t KvSiSpatialIndex::readAhead(const Pending& subtree, bool plan) const {
  if (subtree.leafSize == 0) {
    const Node& node = m_nodes[subtree.index];
    return std::bit_cast<uint32_t>(node.bound[0][0]) + static_cast<uint32_t>(node.child[0]);
  }
  const Leaf& leaf = m_leaves[subtree.index];
  uintptr_t sum = leaf.entity[0];
  if (subtree.wholly)
    return sum;
  if (plan)
    return sum + std::bit_cast<uint32_t>(leaf.plan[0][0]) + std::bit_cast<uint32_t>(leaf.plan[2][0]);
  for (int b = 0; b < 6; ++b)
    sum += std::bit_cast<uint64_t>(leaf.bound[b][0]);
  return sum;
}

// The inline tests of an eye window.
class KvSiSpatialIndex::WindowTests {
 public:
  // False when the tree's box, the map or the window are too large (or not finite) for the single-precision tests.
  bool prepare(const KvSiEyeWindow& window, const KvGeExtents3d& treeBox, double tolerance,
               const KvSiLineReach* lines) {
    m_window = window;
    m_tolerance = tolerance;
    m_lines = lines != nullptr;
    const KvGePoint3d& a = treeBox.minPoint();
    const KvGePoint3d& b = treeBox.maxPoint();
    const double largest =
        std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
    if (!std::isfinite(largest) || !std::isfinite(tolerance))
      return false;
    // A row's thresholds: a box misses the window below missBelow or above missAbove, and lies inside it from
    // insideFrom to insideTo.
    struct Thresholds {
      double missBelow, missAbove, insideFrom, insideTo;
    };
    const auto setThresholds = [this](int r, const Thresholds& t) {
      m_missBelow[r] = broadcast(kvsiFloatAtOrBelow(t.missBelow));
      m_missAbove[r] = broadcast(kvsiFloatAtOrAbove(t.missAbove));
      m_insideFrom[r] = broadcast(kvsiFloatAtOrAbove(t.insideFrom));
      m_insideTo[r] = broadcast(kvsiFloatAtOrBelow(t.insideTo));
    };
    // Each row's thresholds in eye coordinates.
    Thresholds eyeThresholds[2];
    for (int r = 0; r < 2; ++r) {
      const double* m = window.row[r];
      const double sum = (std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2])) * largest + std::fabs(m[3]);
      const double grownLow = window.low[r] - tolerance;
      const double grownHigh = window.high[r] + tolerance;
      if (!(std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2]) < kLargestSum) || !(sum < kLargestSum) ||
          !(std::fabs(grownLow) < kLargestSum) || !(std::fabs(grownHigh) < kLargestSum))
        return false;
      const double margin = kMarginShare * sum;
      m_windowSize = std::max({m_windowSize, std::fabs(window.low[r]), std::fabs(window.high[r])});
      for (int axis = 0; axis < 3; ++axis) {
        m_coefficient[r][axis] = broadcast(static_cast<float>(m[axis]));
        // The low bound of a row takes each axis's minimum where its coefficient is not negative.
        m_lowBound[r][axis] = m[axis] >= 0 ? axis : 3 + axis;
        m_highBound[r][axis] = m[axis] >= 0 ? 3 + axis : axis;
      }
      for (int axis = 0; axis < 2; ++axis) {
        m_planLow[r][axis] = m[axis] >= 0 ? axis : 2 + axis;
        m_planHigh[r][axis] = m[axis] >= 0 ? 2 + axis : axis;
      }
      m_translation[r] = broadcast(static_cast<float>(m[3]));
      m_readsZ = m_readsZ || m[2] != 0.0;
      eyeThresholds[r] = {grownLow - margin, grownHigh + margin, grownLow + margin, grownHigh - margin};
      setThresholds(r, eyeThresholds[r]);
    }
    // A view along z that is not turned: each row reads one axis, x for the first and y for the second. Its
    // thresholds are then taken back to that axis, so that the bounds are compared as they stand, without the map.
    // Each stays on the side of its eye threshold that its test needs, by far more than the bounds' rounding: the
    // margin in world units is at least 2^-16 of the tree's largest coordinate.
    m_aligned = !m_readsZ && window.row[0][1] == 0.0 && window.row[1][0] == 0.0 && window.row[0][0] != 0.0 &&
                window.row[1][1] != 0.0;
    if (m_aligned) {
      for (int r = 0; r < 2; ++r) {
        const double coefficient = window.row[r][r];
        const auto onAxis = [&](double eye) { return (eye - window.row[r][3]) / coefficient; };
        const Thresholds& eye = eyeThresholds[r];
        Thresholds axis = {onAxis(eye.missBelow), onAxis(eye.missAbove), onAxis(eye.insideFrom), onAxis(eye.insideTo)};
        // A negative coefficient turns the axis around: the eye's low side is the axis's high side.
        if (coefficient < 0) {
          std::swap(axis.missBelow, axis.missAbove);
          std::swap(axis.insideFrom, axis.insideTo);
        }
        setThresholds(r, axis);
      }
    }
    if (lines)
      m_lineTest.prepare(window, tolerance, *lines, m_windowSize);
    return true;
  }

  // The children that may touch the window, and those that surely lie inside it, as masks of slots.
  [[gnu::always_inline]] void node(const Node& node, unsigned& touching, unsigned& inside) const {
    LaneFlags miss = {0, 0, 0, 0};
    LaneFlags within = {-1, -1, -1, -1};
    // A term whose coefficient is zero adds a zero to every lane (the bounds are finite), so a view along z leaves
    // the z bounds out.
    const int axes = m_readsZ ? 3 : 2;
    for (int r = 0; r < 2; ++r) {
      Lanes low = m_aligned ? lanesOf(node.bound[r]) : m_translation[r];
      Lanes high = m_aligned ? lanesOf(node.bound[3 + r]) : m_translation[r];
      for (int axis = 0; axis < (m_aligned ? 0 : axes); ++axis) {
        low += m_coefficient[r][axis] * lanesOf(node.bound[m_lowBound[r][axis]]);
        high += m_coefficient[r][axis] * lanesOf(node.bound[m_highBound[r][axis]]);
      }
      miss |= (high < m_missBelow[r]) | (low > m_missAbove[r]);
      within &= (low >= m_insideFrom[r]) & (high <= m_insideTo[r]);
    }
    const unsigned used = (1u << node.count) - 1;
    touching = ~maskOf(miss) & used;
    inside = m_window.holdsBoxes ? maskOf(within) & touching : 0u;
  }

  // Whether the map reads z. A term whose coefficient is zero adds a zero to an eye coordinate, whatever the bound,
  // so that in a view along z the items' plan bounds decide, and a zero for z in the exact test leaves every
  // comparison as it was.
  bool plan() const { return !m_readsZ; }

  // The live lanes of a leaf that touch the window, and those that lie inside it, as masks of lanes. In a view
  // along z the single-precision plan bounds decide every lane whose rectangle is clear of the window's edges by
  // the margin; only the others take the exact test.
  // Inlined into the walk: as a call, each leaf would save and restore the vector registers that a callee keeps.
  [[gnu::always_inline]] unsigned leaf(const Leaf& leaf, unsigned live, unsigned& inside) const {
    unsigned touching = leafBoxes(leaf, live, inside);
    if (m_lines)
      touching &= ~linesBeyondReach(leaf, touching & ~inside);
    return touching;
  }

  // Whether a walk may test the lines of many leaves together (gatherLines, linesMeet) rather than each leaf's
  // own.
  bool batchesLines() const { return m_lines; }

  // The lanes of leaf whose boxes touch the window, and those that lie inside it, before any line is tested.
  [[gnu::always_inline]] unsigned leafBoxes(const Leaf& leaf, unsigned live, unsigned& inside) const {
    unsigned touching = 0;
    unsigned exact = live;
    inside = 0;
    if (!m_readsZ) {
      exact = 0;
      for (int half = 0; half < kLeafSize; half += 4) {
        LaneFlags miss = {0, 0, 0, 0};
        LaneFlags meets = {-1, -1, -1, -1};
        LaneFlags within = {-1, -1, -1, -1};
        LaneFlags beyond = {0, 0, 0, 0};
        for (int r = 0; r < 2; ++r) {
          Lanes low = m_aligned ? lanesOf(leaf.plan[r] + half) : m_translation[r];
          Lanes high = m_aligned ? lanesOf(leaf.plan[2 + r] + half) : m_translation[r];
          for (int axis = 0; axis < (m_aligned ? 0 : 2); ++axis) {
            low += m_coefficient[r][axis] * lanesOf(leaf.plan[m_planLow[r][axis]] + half);
            high += m_coefficient[r][axis] * lanesOf(leaf.plan[m_planHigh[r][axis]] + half);
          }
          miss |= (high < m_missBelow[r]) | (low > m_missAbove[r]);
          meets &= (high >= m_insideFrom[r]) & (low <= m_insideTo[r]);
          within &= (low >= m_insideFrom[r]) & (high <= m_insideTo[r]);
          beyond |= (low < m_missBelow[r]) | (high > m_missAbove[r]);
        }
        const unsigned lanes = (live >> half) & 0xfu;
        const unsigned missing = maskOf(miss) & lanes;
        const unsigned meeting = maskOf(meets) & lanes & ~missing;
        const unsigned known = m_window.holdsBoxes ? meeting & (maskOf(within) | maskOf(beyond)) : meeting;
        touching |= known << half;
        inside |= (m_window.holdsBoxes ? known & maskOf(within) : 0u) << half;
        exact |= (lanes & ~missing & ~known) << half;
      }
    }
    for (unsigned rest = exact; rest != 0; rest &= rest - 1) {
      const int lane = std::countr_zero(rest);
      const double lowZ = m_readsZ ? leaf.bound[2][lane] : 0.0;
      const double highZ = m_readsZ ? leaf.bound[5][lane] : 0.0;
      const KvGeExtents3d box({leaf.bound[0][lane], leaf.bound[1][lane], lowZ},
                              {leaf.bound[3][lane], leaf.bound[4][lane], highZ});
      const KvSiEyeWindow::Rect rect = m_window.rectOf(box);
      if (!m_window.touches(rect, m_tolerance))
        continue;
      touching |= 1u << lane;
      if (m_window.holdsBoxes && m_window.holds(rect, m_tolerance))
        inside |= 1u << lane;
    }
    return touching;
  }

  // Of the given lanes, those whose entity is one line: each one's ends (lineEnds) go to the next free place of
  // `pairs` (two lines to an entry, `count` of them taken so far).
  [[gnu::always_inline]] unsigned gatherLines(const Leaf& leaf, unsigned lanes, std::vector<LinePair>& pairs,
                                              size_t& count) const {
    unsigned lines = 0;
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
      const int lane = std::countr_zero(rest);
      const unsigned line = lineOf(leaf.entity[lane]);
      if (line == 0)
        continue;
      lines |= 1u << lane;
      if (count % 2 == 0)
        pairs.emplace_back();
      double(&pairEnds)[2][3][2] = pairs.back().ends;
      const size_t at = count++ % 2;
      double ends[2][3];
      lineEnds(leaf, lane, line, ends);
      for (int end = 0; end < 2; ++end)
        for (int axis = 0; axis < 3; ++axis)
          pairEnds[end][axis][at] = ends[end][axis];
    }
    return lines;
  }

  // Whether each of the two lines of an entry comes within the reach, as bits.
  unsigned linesMeet(const LinePair& pair) const { return m_lineTest.meetsTwo(pair.ends); }

  // Of the given lanes, those whose entity is one line that passes the window beyond the reach, one lane at a
  // time.
  unsigned linesBeyondReach(const Leaf& leaf, unsigned lanes) const {
    unsigned beyond = 0;
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
      const int lane = std::countr_zero(rest);
      const unsigned line = lineOf(leaf.entity[lane]);
      if (line == 0)
        continue;
      double ends[2][3];
      lineEnds(leaf, lane, line, ends);
      if (!m_lineTest.meets(ends))
        beyond |= 1u << lane;
    }
    return beyond;
  }

  // The ends of a lane's line (`line` its corner word, not 0): the corner of its box where it starts and the
  // opposite one. In a view along z they are read from the plan bounds (z adds nothing), else from the exact
  // bounds. Each view reads only its own bounds: a plan query has not asked for the exact ones.
  [[gnu::always_inline]] void lineEnds(const Leaf& leaf, int lane, unsigned line, double (&ends)[2][3]) const {
    const int first = static_cast<int>(line) - 1;
    for (int end = 0; end < 2; ++end) {
      const int c = end == 0 ? first : first ^ 7;
      if (m_readsZ) {
        ends[end][0] = leaf.bound[(c & 1) ? 3 : 0][lane];
        ends[end][1] = leaf.bound[(c & 2) ? 4 : 1][lane];
        ends[end][2] = leaf.bound[(c & 4) ? 5 : 2][lane];
      } else {
        ends[end][0] = leaf.plan[(c & 1) ? 2 : 0][lane];
        ends[end][1] = leaf.plan[(c & 2) ? 3 : 1][lane];
        ends[end][2] = 0.0;
      }
    }
  }

 private:
  KvSiEyeWindow m_window;
  double m_tolerance = 0.0;
  // Whether lines are tested, how near they must pass, and the largest magnitude of the window's bounds.
  bool m_lines = false;
  KvSiLineTest m_lineTest;
  double m_windowSize = 0.0;
  bool m_readsZ = false;
  // Whether the thresholds below are on the axes rather than on the eye's rows.
  bool m_aligned = false;
  int m_planLow[2][2];
  int m_planHigh[2][2];
  Lanes m_coefficient[2][3];
  int m_lowBound[2][3];
  int m_highBound[2][3];
  Lanes m_translation[2];
  // On the eye's rows, or on the axes when aligned.
  Lanes m_missBelow[2];
  Lanes m_missAbove[2];
  Lanes m_insideFrom[2];
  Lanes m_insideTo[2];
};

// The plain tests: the shape's own, on the children's single-precision bounds (which hold their exact boxes) and on
// the items' exact boxes.
class KvSiSpatialIndex::ShapeTests {
 public:
  ShapeTests(const KvSiShape& shape, double tolerance) : m_shape(shape), m_tolerance(tolerance) {}

  void node(const Node& node, unsigned& touching, unsigned& inside) const {
    touching = inside = 0;
    for (int slot = 0; slot < node.count; ++slot) {
      const KvGeExtents3d box({node.bound[0][slot], node.bound[1][slot], node.bound[2][slot]},
                              {node.bound[3][slot], node.bound[4][slot], node.bound[5][slot]});
      if (!m_shape.intersects(box, false, m_tolerance))
        continue;
      touching |= 1u << slot;
      if (m_shape.contains(box, false, m_tolerance))
        inside |= 1u << slot;
    }
  }

  bool plan() const { return false; }

  unsigned leaf(const Leaf& leaf, unsigned live, unsigned& inside) const {
    unsigned touching = 0;
    inside = 0;
    for (int lane = 0; lane < kLeafSize; ++lane) {
      bool within = false;
      if ((live & (1u << lane)) && item(KvGeExtents3d({leaf.bound[0][lane], leaf.bound[1][lane], leaf.bound[2][lane]},
                                                      {leaf.bound[3][lane], leaf.bound[4][lane], leaf.bound[5][lane]}),
                                        within)) {
        touching |= 1u << lane;
        inside |= within ? 1u << lane : 0u;
      }
    }
    return touching;
  }
  bool item(const KvGeExtents3d& box, bool& inside) const {
    if (!m_shape.intersects(box, false, m_tolerance))
      return false;
    inside = m_shape.contains(box, false, m_tolerance);
    return true;
  }

 private:
  const KvSiShape& m_shape;
  double m_tolerance;
};

template <class Visitor>
void KvSiSpatialIndex::visitAll(const Pending& subtree, Visitor& visitor) const {
  if (subtree.leafSize > 0) {
    const Leaf& leaf = m_leaves[subtree.index];
    for (int lane = 0; lane < subtree.leafSize; ++lane)
      if (leaf.entity[lane])
        visitor.visit(entityOf(leaf.entity[lane]), true);
    return;
  }
  const Node& node = m_nodes[subtree.index];
  for (int slot = 0; slot < node.count; ++slot)
    visitAll({node.child[slot], node.leafSize[slot], true}, visitor);
}

[[gnu::always_inline]] inline unsigned KvSiSpatialIndex::liveLanes(const Pending& subtree) {
  const Leaf& leaf = m_leaves[subtree.index];
  unsigned live = 0;
  for (int lane = 0; lane < subtree.leafSize; ++lane)
    live |= leaf.entity[lane] ? 1u << lane : 0u;
  m_boxTests += static_cast<unsigned>(std::popcount(live));
  return live;
}

// Tests a leaf's items that are still in the tree and visits those the shape touches, in the order of their lanes.
template <class Tests, class Visitor>
[[gnu::always_inline]] inline void KvSiSpatialIndex::visitLeaf(const Tests& tests, const Pending& subtree,
                                                               Visitor& visitor) {
  const Leaf& leaf = m_leaves[subtree.index];
  unsigned inside = 0;
  const unsigned touching = tests.leaf(leaf, liveLanes(subtree), inside);
  // The lanes found, lowest first: one step for each rather than a branch at every lane.
  for (unsigned rest = touching; rest != 0; rest &= rest - 1) {
    const int lane = std::countr_zero(rest);
    visitor.visit(entityOf(leaf.entity[lane]), (inside & (1u << lane)) != 0);
  }
}

// Depth first, each node's children in the order of their slots, as a recursive descent would go. The boxes of a
// query are scattered over the node and item arrays, so each child is asked for as soon as it is known to be
// walked.
template <class Tests, class Visitor>
bool KvSiSpatialIndex::queryTree(const Tests& tests, Visitor& visitor, const KvSiRecursiveVisitor* recursive) {
  // Each level leaves at most three children on the stack for later, and a median split of 2^31 items into four
  // children a node is 15 levels deep.
  Pending pending[64];
  size_t depth = 0;
  pending[depth++] = {0, 0, false};
  while (depth > 0) {
    if (recursive && !recursive->wantMore())
      return false;
    const Pending current = pending[--depth];
    if (current.wholly) {
      visitAll(current, visitor);
      continue;
    }
    if (current.leafSize > 0) {
      visitLeaf(tests, current, visitor);
      continue;
    }
    const Node& node = m_nodes[current.index];
    m_boxTests += node.count;
    unsigned touching = 0;
    unsigned inside = 0;
    tests.node(node, touching, inside);
    // Pushed last slot first, so that the first slot is walked first.
    for (int slot = node.count - 1; slot >= 0; --slot) {
      if (!(touching & (1u << slot)))
        continue;
      const Pending child{node.child[slot], node.leafSize[slot], (inside & (1u << slot)) != 0};
      if (child.leafSize > 0)
        prefetchLeaf(m_leaves[child.index], tests.plan());
      else
        kvPrefetchBytes(&m_nodes[child.index], sizeof(Node));
      pending[depth++] = child;
    }
  }
  return true;
}

// The leaves that a walk by levels has reached, each visited as visitLeaf would, but with the lines of all of them
// tested together: first each leaf's boxes, which gathers the ends of the lines among the lanes found; then the
// lines, two at a time, in one short loop whose every pair is independent of the others, so that the processor
// works on several at once where each leaf's own few would wait for one long chain of arithmetic after another;
// then the visits, in the order of the leaves and their lanes.
template <class Visitor>
void KvSiSpatialIndex::visitLeavesTestingLinesTogether(const WindowTests& tests, Visitor& visitor) {
  // Each leaf's lanes found by their boxes, those inside, and those whose line is tested, a byte each.
  m_leafLanes.resize(m_level.size());
  m_linePairs.clear();
  size_t lines = 0;
  for (size_t i = 0; i < m_level.size(); ++i) {
    const Pending& current = m_level[i];
    if (current.wholly) {
      m_leafLanes[i] = 0;
      continue;
    }
    const Leaf& leaf = m_leaves[current.index];
    unsigned inside = 0;
    const unsigned touching = tests.leafBoxes(leaf, liveLanes(current), inside);
    const unsigned tested = tests.gatherLines(leaf, touching & ~inside, m_linePairs, lines);
    m_leafLanes[i] = touching | inside << 8 | tested << 16;
  }
  // A last line without a partner is tested twice.
  if (lines % 2 == 1)
    for (auto& end : m_linePairs.back().ends)
      for (auto& axis : end)
        axis[1] = axis[0];
  m_lineMeets.resize(m_linePairs.size());
  for (size_t p = 0; p < m_linePairs.size(); ++p)
    m_lineMeets[p] = static_cast<uint8_t>(tests.linesMeet(m_linePairs[p]));
  size_t line = 0;
  for (size_t i = 0; i < m_level.size(); ++i) {
    const Pending& current = m_level[i];
    if (current.wholly) {
      visitAll(current, visitor);
      continue;
    }
    const Leaf& leaf = m_leaves[current.index];
    unsigned touching = m_leafLanes[i] & 0xffu;
    const unsigned inside = (m_leafLanes[i] >> 8) & 0xffu;
    for (unsigned rest = m_leafLanes[i] >> 16; rest != 0; rest &= rest - 1, ++line)
      if (!((m_lineMeets[line / 2] >> (line % 2)) & 1u))
        touching &= ~(1u << std::countr_zero(rest));
    for (unsigned rest = touching; rest != 0; rest &= rest - 1) {
      const int lane = std::countr_zero(rest);
      visitor.visit(entityOf(leaf.entity[lane]), (inside & (1u << lane)) != 0);
    }
  }
}

// The same walk by levels: each round puts in place of every inner node the children that the shape may touch (or,
// under a node wholly inside, all of them), in the order of their slots, and keeps the leaves where they stand, so
// that the list stays in the order of the depth-first descent and the visits come in that order. The nodes of a
// level are all known before any is read, so the processor waits for them at once, where the descent waits for each
// in turn (a click at a million items tests about a hundred nodes on nine levels); each leaf is asked for when it is
// found and tested once no inner node is left.
template <class Tests, class Visitor>
bool KvSiSpatialIndex::queryByLevels(const Tests& tests, Visitor& visitor, const KvSiRecursiveVisitor* recursive) {
  m_level.clear();
  m_level.push_back({0, 0, false});
  // Before each round, and before the leaves, the memory of every subtree in the list is read in a loop of a few
  // independent loads each, so that the processor waits for all of it at once: the requests made as each child is
  // found do not bring its memory in time on every processor (a click at a million items waited for most of its
  // leaves after them), and the loads of the tests themselves, among their arithmetic, overlap only a few subtrees.
  const auto readAheadAll = [&] {
    uintptr_t sum = 0;
    for (const Pending& current : m_level)
      sum += readAhead(current, tests.plan());
    asm volatile("" : : "r"(sum));
  };
  for (bool inner = true; inner;) {
    inner = false;
    m_nextLevel.clear();
    readAheadAll();
    for (const Pending& current : m_level) {
      if (current.leafSize > 0) {
        m_nextLevel.push_back(current);
        continue;
      }
      if (recursive && !recursive->wantMore())
        return false;
      const Node& node = m_nodes[current.index];
      unsigned touching = (1u << node.count) - 1;
      unsigned inside = touching;
      if (!current.wholly) {
        m_boxTests += node.count;
        tests.node(node, touching, inside);
      }
      for (unsigned rest = touching; rest != 0; rest &= rest - 1) {
        const int slot = std::countr_zero(rest);
        const Pending child{node.child[slot], node.leafSize[slot], (inside & (1u << slot)) != 0};
        if (child.leafSize == 0) {
          kvPrefetchBytes(&m_nodes[child.index], sizeof(Node));
          inner = true;
        } else if (child.wholly) {
          // All a whole leaf's visit reads.
          __builtin_prefetch(m_leaves[child.index].entity);
        } else {
          prefetchLeaf(m_leaves[child.index], tests.plan());
        }
        m_nextLevel.push_back(child);
      }
    }
    m_level.swap(m_nextLevel);
  }
  readAheadAll();
  if constexpr (std::is_same_v<Tests, WindowTests>) {
    if (!recursive && tests.batchesLines()) {
      visitLeavesTestingLinesTogether(tests, visitor);
      return true;
    }
  }
  for (const Pending& current : m_level) {
    if (recursive && !recursive->wantMore())
      return false;
    if (current.wholly)
      visitAll(current, visitor);
    else
      visitLeaf(tests, current, visitor);
  }
  return true;
}

template <class Visitor>
void KvSiSpatialIndex::run(const KvSiShape& shape, Visitor& visitor, const KvSiRecursiveVisitor* recursive,
                           double tolerance, Walk walk, const KvSiLineReach* lines) {
  if (m_dirty)
    rebuild();
  m_boxTests = 0;
  KvSiEyeWindow window;
  const bool isWindow = shape.eyeWindow(window);
  if (!m_nodes.empty()) {
    // The walk by levels keeps its lists in the index: a visitor that queries the index again while it is visited
    // gets the plain descent.
    const bool byLevels = walk == Walk::kByLevels && !m_walking;
    const auto walkWith = [&](const auto& tests) {
      if (!byLevels)
        return queryTree(tests, visitor, recursive);
      // Cleared also when a visitor throws.
      struct Walking {
        bool& flag;
        ~Walking() { flag = false; }
      };
      m_walking = true;
      const Walking walking{m_walking};
      return queryByLevels(tests, visitor, recursive);
    };
    WindowTests windowTests;
    const bool finished = isWindow && windowTests.prepare(window, m_nodeBoxes.front(), tolerance, lines)
                              ? walkWith(windowTests)
                              : walkWith(ShapeTests(shape, tolerance));
    if (!finished)
      return;
  }
  const ShapeTests shapeTests(shape, tolerance);
  for (const Loose& item : m_loose) {
    if (recursive && !recursive->wantMore())
      return;
    ++m_boxTests;
    bool inside = false;
    if (shapeTests.item(item.box, inside))
      visitor.visit(item.entity, inside);
  }
}

void KvSiSpatialIndex::query(const KvSiShape& shape, KvSiVisitor& visitor, double tolerance) {
  // Asked once here rather than at every node of the descent.
  const auto* recursive = dynamic_cast<const KvSiRecursiveVisitor*>(&visitor);
  run(shape, visitor, recursive, tolerance);
}

void KvSiSpatialIndex::collect(const KvSiShape& shape, std::vector<Found>& found, double tolerance,
                               const KvSiLineReach* lines) {
  struct Collector {
    std::vector<Found>& found;
    void visit(KvSiEntity* entity, bool whollyInside) { found.push_back({entity, whollyInside}); }
  };
  Collector collector{found};
  run(shape, collector, nullptr, tolerance, Walk::kByLevels, lines);
}

void KvSiSpatialIndex::collectDepthFirst(const KvSiShape& shape, std::vector<Found>& found, double tolerance,
                                         const KvSiLineReach* lines) {
  struct Collector {
    std::vector<Found>& found;
    void visit(KvSiEntity* entity, bool whollyInside) { found.push_back({entity, whollyInside}); }
  };
  Collector collector{found};
  run(shape, collector, nullptr, tolerance, Walk::kDepthFirst, lines);
}
