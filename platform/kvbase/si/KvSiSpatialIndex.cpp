#include "kvbase/si/KvSiSpatialIndex.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/si/KvSiEntity.h"
#include "kvbase/si/KvSiOutwardFloat.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiVisitor.h"

namespace {

// Refreshed boxes kept beside the tree before it is built again: a few always, and a thirty-second of the tree.
constexpr size_t kLooseFloor = 64;
constexpr size_t kLooseShare = 32;
// Items read to choose the axis of a split.
constexpr int32_t kSpreadSamples = 256;
// The build's threads by default, and the smallest range whose splits go to the pool: a smaller one splits faster
// than the pool hands it out.
constexpr unsigned kBuildThreads = 8;
constexpr int32_t kShortestParallelRange = 1 << 14;
// The ranges handed to the pool for each thread once they have become many.
constexpr size_t kRangesPerThread = 4;

double coordinate(const KvGePoint3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The size of a split's first part: the whole number of leaves nearest to half the range, so that every leaf but
// the last of a range is full.
int32_t firstPartSize(int32_t count, int32_t leafSize) { return (count + leafSize) / (2 * leafSize) * leafSize; }

// A split near the median along the axis where the centres of the elements' boxes spread most; the size of the
// first part. sumOf(element, axis) is the sum of the element's box's bounds along the axis, which orders as the
// centre does (the centre, as KvGeExtents3d::center computes it, is that sum halved).
template <class Element, class SumOf>
int32_t splitAtMedian(Element* elements, int32_t count, int32_t leafSize, SumOf sumOf) {
  // The spread is read from evenly spaced elements, at most kSpreadSamples of them: reading every element at every
  // level would cost a third of the build, for an axis that a sample of the range already shows. The box of the
  // centres grows as KvGeExtents3d::addPoint grows a box: a box that is not valid (never for finite centres)
  // restarts at the next point.
  const int32_t step = std::max<int32_t>(1, count / kSpreadSamples);
  double low[3], high[3];
  for (int axis = 0; axis < 3; ++axis)
    low[axis] = high[axis] = sumOf(elements[0], axis) / 2;
  for (int32_t i = step; i < count; i += step) {
    const Element& element = elements[i];
    if (!(high[0] >= low[0] && high[1] >= low[1] && high[2] >= low[2])) {
      for (int axis = 0; axis < 3; ++axis)
        low[axis] = high[axis] = sumOf(element, axis) / 2;
      continue;
    }
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], sumOf(element, axis) / 2);
      high[axis] = std::max(high[axis], sumOf(element, axis) / 2);
    }
  }
  const double spread[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
  const int axis = spread[0] >= spread[1] && spread[0] >= spread[2] ? 0 : (spread[1] >= spread[2] ? 1 : 2);
  const int32_t half = firstPartSize(count, leafSize);
  // With the axis chosen once rather than at every comparison.
  const auto split = [&](auto axisConstant) {
    constexpr int kAxis = decltype(axisConstant)::value;
    std::nth_element(elements, elements + half, elements + count,
                     [sumOf](const Element& a, const Element& b) { return sumOf(a, kAxis) < sumOf(b, kAxis); });
  };
  if (axis == 0)
    split(std::integral_constant<int, 0>{});
  else if (axis == 1)
    split(std::integral_constant<int, 1>{});
  else
    split(std::integral_constant<int, 2>{});
  return half;
}

// Splits a range larger than a leaf, and each part again. Each split reorders its own range alone, so the order
// that comes out is the one a build splitting as it goes makes.
template <class Element, class SumOf>
void splitRange(Element* elements, int32_t count, int32_t leafSize, SumOf sumOf) {
  while (count > leafSize) {
    const int32_t half = splitAtMedian(elements, count, leafSize, sumOf);
    splitRange(elements, half, leafSize, sumOf);
    elements += half;
    count -= half;
  }
}

}  // namespace

KvSiSpatialIndex::KvSiSpatialIndex() : m_buildThreads(kBuildThreads) {}

uintptr_t KvSiSpatialIndex::entityWord(KvSiEntity* entity, int8_t lineCorner) {
  static_assert(alignof(KvSiEntity) > kLineBits, "an entity's address leaves its low bits free");
  const auto word = reinterpret_cast<uintptr_t>(entity);
  if (lineCorner < 0 || lineCorner > 7)
    return word;
  constexpr int kMaxZ = 4;
  const int corner = (lineCorner & kMaxZ) ? lineCorner ^ 7 : lineCorner;
  return word | static_cast<uintptr_t>(1 + corner);
}
KvSiSpatialIndex::~KvSiSpatialIndex() = default;

void KvSiSpatialIndex::insert(KvSiEntity* entity) {
  m_entities.push_back(entity);
  if (m_dirty || !entity->keepsIndexPlace()) {
    m_dirty = true;
    return;
  }
  entity->setIndexPlace(-1);
  refresh(entity);
}

bool KvSiSpatialIndex::remove(KvSiEntity* entity) {
  auto it = std::find(m_entities.begin(), m_entities.end(), entity);
  if (it == m_entities.end())
    return false;
  m_entities.erase(it);
  if (!entity->keepsIndexPlace())
    m_dirty = true;
  else if (!m_dirty)
    takeOut(entity);
  return true;
}

void KvSiSpatialIndex::refresh(KvSiEntity* entity) {
  if (m_dirty)
    return;
  if (!entity->keepsIndexPlace()) {
    m_dirty = true;
    return;
  }
  Loose loose{entity, {}};
  int8_t lineCorner = KvSiEntity::kNoLineCorner;
  const bool hasBox = entity->extentsAndLine(loose.box, lineCorner) && loose.box.isValidExtents();
  if (holds(entity, hasBox ? &loose.box : nullptr, lineCorner))
    return;
  takeOut(entity);
  if (!hasBox)
    return;
  if (m_loose.size() >= std::max(kLooseFloor, m_treeItems / kLooseShare)) {
    m_dirty = true;
    return;
  }
  entity->setIndexPlace(-2 - static_cast<int>(m_loose.size()));
  m_loose.push_back(loose);
}

namespace {

// Whether two boxes are the same to the bit, so that a query cannot tell one from the other.
bool sameBox(const double a[6], const KvGeExtents3d& b) {
  const KvGePoint3d& low = b.minPoint();
  const KvGePoint3d& high = b.maxPoint();
  const double other[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
  return std::memcmp(a, other, sizeof other) == 0;
}

}  // namespace

bool KvSiSpatialIndex::holdsBoxOf(KvSiEntity* entity) const {
  if (m_dirty || !entity->keepsIndexPlace())
    return false;
  KvGeExtents3d box;
  int8_t lineCorner = KvSiEntity::kNoLineCorner;
  const bool hasBox = entity->extentsAndLine(box, lineCorner) && box.isValidExtents();
  return holds(entity, hasBox ? &box : nullptr, lineCorner);
}

// Whether the index holds exactly `box` for the entity (nothing when it is null), and in the tree the same line.
// The loose list keeps no lines: its boxes are found by themselves, which holds for any line inside them.
bool KvSiSpatialIndex::holds(KvSiEntity* entity, const KvGeExtents3d* box, int8_t lineCorner) const {
  const int place = entity->indexPlace();
  const size_t leaf = size_t(place) / kLeafSize;
  if (place >= 0 && leaf < m_leaves.size() && entityOf(m_leaves[leaf].entity[place % kLeafSize]) == entity) {
    if (!box)
      return false;
    const Leaf& block = m_leaves[leaf];
    const int lane = place % kLeafSize;
    const double held[6] = {block.bound[0][lane], block.bound[1][lane], block.bound[2][lane],
                            block.bound[3][lane], block.bound[4][lane], block.bound[5][lane]};
    return sameBox(held, *box) && block.entity[lane] == entityWord(entity, lineCorner);
  }
  const size_t loose = size_t(-2 - static_cast<int64_t>(place));
  if (place <= -2 && loose < m_loose.size() && m_loose[loose].entity == entity) {
    if (!box)
      return false;
    const KvGeExtents3d& heldBox = m_loose[loose].box;
    const double held[6] = {heldBox.minPoint().x, heldBox.minPoint().y, heldBox.minPoint().z,
                            heldBox.maxPoint().x, heldBox.maxPoint().y, heldBox.maxPoint().z};
    return sameBox(held, *box);
  }
  return !box;
}

void KvSiSpatialIndex::prefetchPlace(int place) const {
  const size_t leaf = size_t(place) / kLeafSize;
  if (place >= 0 && leaf < m_leaves.size()) {
    const Leaf& block = m_leaves[leaf];
    const int lane = place % kLeafSize;
    // One line for the entity and one for each bound: a lane's bounds lie in six rows of the leaf.
    __builtin_prefetch(&block.entity[lane]);
    for (int b = 0; b < 6; ++b)
      __builtin_prefetch(&block.bound[b][lane]);
  }
}

size_t KvSiSpatialIndex::changesTaken() const {
  if (m_dirty)
    return 0;
  const size_t limit = std::max(kLooseFloor, m_treeItems / kLooseShare);
  return m_loose.size() < limit ? limit - m_loose.size() - 1 : 0;
}

// An entity's place is its item's index in the tree, or -2 - k for the k-th box of the loose list, or -1.
bool KvSiSpatialIndex::takeOut(KvSiEntity* entity) {
  const int place = entity->indexPlace();
  const size_t leaf = size_t(place) / kLeafSize;
  if (place >= 0 && leaf < m_leaves.size() && entityOf(m_leaves[leaf].entity[place % kLeafSize]) == entity) {
    m_leaves[leaf].entity[place % kLeafSize] = 0;
    entity->setIndexPlace(-1);
    refitFrom(m_leafSlots[leaf]);
    return true;
  }
  const size_t loose = size_t(-2 - static_cast<int64_t>(place));
  if (place <= -2 && loose < m_loose.size() && m_loose[loose].entity == entity) {
    entity->setIndexPlace(-1);
    m_loose[loose] = m_loose.back();
    m_loose.pop_back();
    if (loose < m_loose.size())
      m_loose[loose].entity->setIndexPlace(-2 - static_cast<int>(loose));
    return true;
  }
  return false;
}

// The union of a leaf's items that are still in the tree.
KvGeExtents3d KvSiSpatialIndex::leafBox(int32_t leaf) const {
  const Leaf& block = m_leaves[leaf];
  KvGeExtents3d box;
  for (int lane = 0; lane < kLeafSize; ++lane)
    if (block.entity[lane])
      box.addExt({{block.bound[0][lane], block.bound[1][lane], block.bound[2][lane]},
                  {block.bound[3][lane], block.bound[4][lane], block.bound[5][lane]}});
  return box;
}

// A child's bounds widen its exact box to single precision. An empty box (minimum above maximum) stays empty.
void KvSiSpatialIndex::setBound(Node& node, int slot, const KvGeExtents3d& box) {
  for (int axis = 0; axis < 3; ++axis) {
    node.bound[axis][slot] = kvsiFloatAtOrBelow(coordinate(box.minPoint(), axis));
    node.bound[3 + axis][slot] = kvsiFloatAtOrAbove(coordinate(box.maxPoint(), axis));
  }
}

// The changed leaf's bounds are its remaining items', and each node above it takes its children's.
void KvSiSpatialIndex::refitFrom(int32_t slot) {
  for (int32_t at = slot; at >= 0;) {
    const int32_t index = at / kWidth;
    Node& node = m_nodes[index];
    KvGeExtents3d box;
    for (int s = 0; s < node.count; ++s) {
      const KvGeExtents3d child = node.leafSize[s] > 0 ? leafBox(node.child[s]) : m_nodeBoxes[node.child[s]];
      if (s == at % kWidth)
        setBound(node, s, child);
      box.addExt(child);
    }
    m_nodeBoxes[index] = box;
    at = node.parent;
  }
}

void KvSiSpatialIndex::clear() {
  m_entities.clear();
  m_leaves.clear();
  m_treeItems = 0;
  m_leafSlots.clear();
  m_nodes.clear();
  m_nodeBoxes.clear();
  m_loose.clear();
  m_dirty = false;
}

bool KvSiSpatialIndex::extents(KvGeExtents3d& extents) {
  if (m_dirty)
    rebuild();
  KvGeExtents3d all;
  if (!m_nodes.empty())
    all = m_nodeBoxes.front();
  for (const Loose& loose : m_loose)
    all.addExt(loose.box);
  if (!all.isValidExtents())
    return false;
  extents = all;
  return true;
}

bool KvSiSpatialIndex::takesChanges(size_t changes) const {
  return !m_dirty && m_loose.size() + changes < std::max(kLooseFloor, m_treeItems / kLooseShare);
}

bool KvSiSpatialIndex::hasExtents() {
  KvGeExtents3d all;
  return extents(all);
}

void KvSiSpatialIndex::rebuild() {
  m_leaves.clear();
  m_leafSlots.clear();
  m_nodes.clear();
  m_nodeBoxes.clear();
  m_loose.clear();
  m_dirty = false;
  std::vector<Item> items;
  items.reserve(m_entities.size());
  for (KvSiEntity* entity : m_entities) {
    Item item{{}, entity, KvSiEntity::kNoLineCorner};
    if (!entity->extentsAndLine(item.box, item.lineCorner) || !item.box.isValidExtents())
      continue;
    items.push_back(item);
  }
  m_treeItems = items.size();
  if (items.empty())
    return;
  // Every leaf but a few is full, four children a node: about a third as many nodes as leaves.
  const size_t leaves = (items.size() + kLeafSize - 1) / kLeafSize;
  m_leaves.reserve(leaves);
  m_leafSlots.resize(leaves);
  m_nodes.reserve(leaves / (kWidth - 1) + 2);
  m_nodeBoxes.reserve(leaves / (kWidth - 1) + 2);
  orderItems(items);
  build(items, 0, static_cast<int32_t>(items.size()), -1);
  // Apart from the build, so that the processor waits for many of the scattered entities at once.
  for (size_t i = 0; i < items.size(); ++i)
    entityOf(m_leaves[i / kLeafSize].entity[i % kLeafSize])->setIndexPlace(static_cast<int>(i));
}

// Fills a leaf with a range of items; the union of their boxes.
KvGeExtents3d KvSiSpatialIndex::fillLeaf(int32_t leaf, const Item* items, int32_t count) {
  // The build makes the leaves in the order of their items, which is the order of their indices.
  m_leaves.resize(leaf + 1);
  Leaf& block = m_leaves[leaf];
  KvGeExtents3d box;
  for (int32_t lane = 0; lane < count; ++lane) {
    const Item& item = items[lane];
    const KvGePoint3d& low = item.box.minPoint();
    const KvGePoint3d& high = item.box.maxPoint();
    const double bounds[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
    for (int b = 0; b < 6; ++b)
      block.bound[b][lane] = bounds[b];
    block.plan[0][lane] = kvsiFloatAtOrBelow(low.x);
    block.plan[1][lane] = kvsiFloatAtOrBelow(low.y);
    block.plan[2][lane] = kvsiFloatAtOrAbove(high.x);
    block.plan[3][lane] = kvsiFloatAtOrAbove(high.y);
    block.entity[lane] = entityWord(item.entity, item.lineCorner);
    box.addExt(item.box);
  }
  return box;
}

// A large tree's ranges are split on the pool: level by level, each level's ranges side by side, while they are
// fewer than the threads could share out, and then each range with all of its parts on one thread.
void KvSiSpatialIndex::orderItems(std::vector<Item>& items) const {
  const auto sumOf = [](const Item& item, int axis) {
    return coordinate(item.box.minPoint(), axis) + coordinate(item.box.maxPoint(), axis);
  };
  const auto count = static_cast<int32_t>(items.size());
  KvRxThreadPoolService* pool =
      m_buildThreads > 1 && count >= kShortestParallelRange ? kvrxEnsureThreadPoolService() : nullptr;
  if (!pool) {
    splitRange(items.data(), count, kLeafSize, sumOf);
    return;
  }
  struct Range {
    int32_t first, count;
  };
  std::vector<Range> ranges{{0, count}};
  std::vector<Range> halves;
  while (!ranges.empty() && ranges.size() < kRangesPerThread * m_buildThreads) {
    halves.assign(2 * ranges.size(), Range{0, 0});
    pool->parallelFor(static_cast<unsigned>(ranges.size()), m_buildThreads, [&](unsigned r) {
      const Range range = ranges[r];
      const int32_t half = splitAtMedian(items.data() + range.first, range.count, kLeafSize, sumOf);
      halves[2 * r] = {range.first, half};
      halves[2 * r + 1] = {range.first + half, range.count - half};
    });
    ranges.clear();
    for (const Range& half : halves)
      if (half.count > kLeafSize)
        ranges.push_back(half);
  }
  pool->parallelFor(static_cast<unsigned>(ranges.size()), m_buildThreads,
                    [&](unsigned r) { splitRange(items.data() + ranges[r].first, ranges[r].count, kLeafSize, sumOf); });
}

// Top down over the items in the order of orderItems: a node's range is halved where its split fell, and each half
// again while it is larger than a leaf, into up to four children; a child larger than a leaf becomes a node of its
// own. Each range starts at a multiple of the leaf size, so that a leaf's items are those of one block.
int32_t KvSiSpatialIndex::build(const std::vector<Item>& items, int32_t first, int32_t count, int32_t parent) {
  const auto index = static_cast<int32_t>(m_nodes.size());
  m_nodes.emplace_back();
  m_nodeBoxes.emplace_back();
  m_nodes[index].parent = parent;
  int32_t starts[kWidth] = {first};
  int32_t sizes[kWidth] = {count};
  int parts = 1;
  for (int round = 0; round < 2; ++round) {
    int32_t halvedStarts[kWidth], halvedSizes[kWidth];
    int halved = 0;
    for (int part = 0; part < parts; ++part) {
      const int32_t half = sizes[part] > kLeafSize ? firstPartSize(sizes[part], kLeafSize) : sizes[part];
      halvedStarts[halved] = starts[part];
      halvedSizes[halved++] = half;
      if (half < sizes[part]) {
        halvedStarts[halved] = starts[part] + half;
        halvedSizes[halved++] = sizes[part] - half;
      }
    }
    std::copy_n(halvedStarts, halved, starts);
    std::copy_n(halvedSizes, halved, sizes);
    parts = halved;
  }
  KvGeExtents3d box;
  for (int slot = 0; slot < kWidth; ++slot) {
    KvGeExtents3d child;
    int32_t at = 0;
    int32_t leafSize = 0;
    if (slot < parts && sizes[slot] <= kLeafSize) {
      at = starts[slot] / kLeafSize;
      leafSize = sizes[slot];
      m_leafSlots[at] = index * kWidth + slot;
      child = fillLeaf(at, &items[starts[slot]], leafSize);
    } else if (slot < parts) {
      at = build(items, starts[slot], sizes[slot], index * kWidth + slot);
      child = m_nodeBoxes[at];
    }
    Node& node = m_nodes[index];
    node.child[slot] = at;
    node.leafSize[slot] = static_cast<uint8_t>(leafSize);
    setBound(node, slot, child);
    box.addExt(child);
  }
  m_nodes[index].count = static_cast<uint8_t>(parts);
  m_nodeBoxes[index] = box;
  return index;
}

KvSiBoxShape::KvSiBoxShape(const KvGeExtents3d& box) {
  for (int axis = 0; axis < 3; ++axis) {
    m_min[axis] = coordinate(box.minPoint(), axis);
    m_max[axis] = coordinate(box.maxPoint(), axis);
  }
}

KvSiBoxShape::~KvSiBoxShape() = default;

bool KvSiBoxShape::contains(const KvGeExtents3d& box, bool planar, double tolerance) const {
  const int axes = planar ? 2 : 3;
  for (int axis = 0; axis < axes; ++axis) {
    if (coordinate(box.minPoint(), axis) < m_min[axis] - tolerance ||
        coordinate(box.maxPoint(), axis) > m_max[axis] + tolerance)
      return false;
  }
  return true;
}

bool KvSiBoxShape::intersects(const KvGeExtents3d& box, bool planar, double tolerance) const {
  const int axes = planar ? 2 : 3;
  for (int axis = 0; axis < axes; ++axis) {
    if (coordinate(box.maxPoint(), axis) < m_min[axis] - tolerance ||
        coordinate(box.minPoint(), axis) > m_max[axis] + tolerance)
      return false;
  }
  return true;
}
