#include "kvbase/si/KvSiSpatialIndex.h"

#include <algorithm>
#include <cstring>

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

double coordinate(const KvGePoint3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The centre of a box along one axis, as KvGeExtents3d::center computes it.
double centre(const KvGeExtents3d& box, int axis) {
  return (coordinate(box.minPoint(), axis) + coordinate(box.maxPoint(), axis)) / 2;
}

}  // namespace

KvSiSpatialIndex::KvSiSpatialIndex() = default;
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
  const bool hasBox = entity->extents(loose.box) && loose.box.isValidExtents();
  if (holds(entity, hasBox ? &loose.box : nullptr))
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
  const bool hasBox = entity->extents(box) && box.isValidExtents();
  return holds(entity, hasBox ? &box : nullptr);
}

// Whether the index holds exactly `box` for the entity (nothing when it is null).
bool KvSiSpatialIndex::holds(KvSiEntity* entity, const KvGeExtents3d* box) const {
  const int place = entity->indexPlace();
  const size_t leaf = size_t(place) / kLeafSize;
  if (place >= 0 && leaf < m_leaves.size() && m_leaves[leaf].entity[place % kLeafSize] == entity) {
    if (!box)
      return false;
    const Leaf& block = m_leaves[leaf];
    const int lane = place % kLeafSize;
    const double held[6] = {block.bound[0][lane], block.bound[1][lane], block.bound[2][lane],
                            block.bound[3][lane], block.bound[4][lane], block.bound[5][lane]};
    return sameBox(held, *box);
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
  if (place >= 0 && leaf < m_leaves.size() && m_leaves[leaf].entity[place % kLeafSize] == entity) {
    m_leaves[leaf].entity[place % kLeafSize] = nullptr;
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
    Item item{{}, entity};
    if (!entity->extents(item.box) || !item.box.isValidExtents())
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
  build(items, 0, static_cast<int32_t>(items.size()), -1);
  // Apart from the build, so that the processor waits for many of the scattered entities at once.
  for (size_t i = 0; i < items.size(); ++i)
    m_leaves[i / kLeafSize].entity[i % kLeafSize]->setIndexPlace(static_cast<int>(i));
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
    block.entity[lane] = item.entity;
    box.addExt(item.box);
  }
  return box;
}

// A split near the median along the axis where the centres of the items' boxes spread most; the size of the first
// part, a multiple of the leaf size.
int32_t KvSiSpatialIndex::splitAtMedian(std::vector<Item>& items, int32_t first, int32_t count) {
  // The spread is read from evenly spaced items, at most kSpreadSamples of them: reading every item at every level
  // would cost a third of the build, for an axis that a sample of the range already shows. The box of the centres
  // grows as KvGeExtents3d::addPoint grows a box: a box that is not valid (never for finite centres) restarts at the
  // next point.
  const int32_t step = std::max<int32_t>(1, count / kSpreadSamples);
  double low[3], high[3];
  for (int axis = 0; axis < 3; ++axis)
    low[axis] = high[axis] = centre(items[first].box, axis);
  for (int32_t i = first + step; i < first + count; i += step) {
    const Item* item = &items[i];
    if (!(high[0] >= low[0] && high[1] >= low[1] && high[2] >= low[2])) {
      for (int axis = 0; axis < 3; ++axis)
        low[axis] = high[axis] = centre(item->box, axis);
      continue;
    }
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], centre(item->box, axis));
      high[axis] = std::max(high[axis], centre(item->box, axis));
    }
  }
  const double spread[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
  const int axis = spread[0] >= spread[1] && spread[0] >= spread[2] ? 0 : (spread[1] >= spread[2] ? 1 : 2);
  // At the whole leaf nearest to the median, so that every leaf but the last of a range is full.
  const int32_t half = (count + kLeafSize) / (2 * kLeafSize) * kLeafSize;
  // Ordered by the sum of the bounds, which orders as the centre does (the centre is that sum halved), with the axis
  // chosen once rather than at every comparison.
  const auto split = [&](auto coordinate) {
    std::nth_element(items.begin() + first, items.begin() + first + half, items.begin() + first + count,
                     [coordinate](const Item& a, const Item& b) {
                       return coordinate(a.box.minPoint()) + coordinate(a.box.maxPoint()) <
                              coordinate(b.box.minPoint()) + coordinate(b.box.maxPoint());
                     });
  };
  if (axis == 0)
    split([](const KvGePoint3d& p) { return p.x; });
  else if (axis == 1)
    split([](const KvGePoint3d& p) { return p.y; });
  else
    split([](const KvGePoint3d& p) { return p.z; });
  return half;
}

// Top down: a node's items are halved at the median, and each half again while it is larger than a leaf, into up to
// four children; a child larger than a leaf becomes a node of its own. Every level reads the items once. Each range
// starts at a multiple of the leaf size, so that a leaf's items are those of one block.
int32_t KvSiSpatialIndex::build(std::vector<Item>& items, int32_t first, int32_t count, int32_t parent) {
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
      const int32_t half = sizes[part] > kLeafSize ? splitAtMedian(items, starts[part], sizes[part]) : sizes[part];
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
