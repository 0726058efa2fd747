#include "kvbase/si/KvSiSpatialIndex.h"

#include <algorithm>

#include "kvbase/si/KvSiEntity.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiVisitor.h"

namespace {

// Leaves hold up to this many items: small enough to prune well, large enough to keep the tree shallow.
constexpr int32_t kLeafSize = 8;
// Refreshed boxes kept beside the tree before it is built again: a few always, and a thirty-second of the tree.
constexpr size_t kLooseFloor = 64;
constexpr size_t kLooseShare = 32;

double coordinate(const KvGePoint3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The centre of a box along one axis, as KvGeExtents3d::center computes it.
double centre(const KvGeExtents3d& box, int axis) {
  return (coordinate(box.minPoint(), axis) + coordinate(box.maxPoint(), axis)) / 2;
}

// Asks for the cache line at p ahead of its use.
void prefetch(const void* p) { __builtin_prefetch(p); }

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
  takeOut(entity);
  Loose loose{entity, {}};
  if (!entity->extents(loose.box) || !loose.box.isValidExtents())
    return;
  if (m_loose.size() >= std::max(kLooseFloor, m_items.size() / kLooseShare)) {
    m_dirty = true;
    return;
  }
  entity->setIndexPlace(-2 - static_cast<int>(m_loose.size()));
  m_loose.push_back(loose);
}

// An entity's place is its item's index in the tree, or -2 - k for the k-th box of the loose list, or -1.
bool KvSiSpatialIndex::takeOut(KvSiEntity* entity) {
  const int place = entity->indexPlace();
  if (place >= 0 && size_t(place) < m_items.size() && m_items[place].entity == entity) {
    m_items[place].entity = nullptr;
    entity->setIndexPlace(-1);
    refitFrom(m_items[place].leaf);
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

// A leaf's box shrinks to its remaining items, and each node above it to its children's.
void KvSiSpatialIndex::refitFrom(int32_t leaf) {
  if (leaf < 0)
    return;
  Node& node = m_nodes[leaf];
  KvGeExtents3d box;
  for (int32_t i = node.first; i < node.first + node.count; ++i)
    if (m_items[i].entity)
      box.addExt(m_items[i].box);
  node.box = box;
  for (int32_t index = node.parent; index >= 0; index = m_nodes[index].parent) {
    Node& inner = m_nodes[index];
    KvGeExtents3d joined = m_nodes[index + 1].box;
    joined.addExt(m_nodes[inner.right].box);
    inner.box = joined;
  }
}

void KvSiSpatialIndex::clear() {
  m_entities.clear();
  m_items.clear();
  m_nodes.clear();
  m_loose.clear();
  m_dirty = false;
}

bool KvSiSpatialIndex::extents(KvGeExtents3d& extents) {
  if (m_dirty)
    rebuild();
  KvGeExtents3d all;
  if (!m_nodes.empty())
    all = m_nodes.front().box;
  for (const Loose& loose : m_loose)
    all.addExt(loose.box);
  if (!all.isValidExtents())
    return false;
  extents = all;
  return true;
}

bool KvSiSpatialIndex::takesChanges(size_t changes) const {
  return !m_dirty && m_loose.size() + changes < std::max(kLooseFloor, m_items.size() / kLooseShare);
}

bool KvSiSpatialIndex::hasExtents() {
  KvGeExtents3d all;
  return extents(all);
}

void KvSiSpatialIndex::rebuild() {
  m_items.clear();
  m_nodes.clear();
  m_loose.clear();
  m_items.reserve(m_entities.size());
  for (KvSiEntity* entity : m_entities) {
    Item item{entity, {}, -1};
    if (!entity->extents(item.box) || !item.box.isValidExtents())
      continue;
    m_items.push_back(item);
  }
  m_dirty = false;
  if (m_items.empty())
    return;
  m_nodes.reserve(2 * m_items.size() / kLeafSize + 2);
  build(0, static_cast<int32_t>(m_items.size()), -1);
  for (size_t i = 0; i < m_items.size(); ++i)
    m_items[i].entity->setIndexPlace(static_cast<int>(i));
}

// Top-down median split along the axis where the centres of the items' boxes spread most. A leaf's box is the union
// of its items' boxes, an inner node's the union of its children's, so every level reads the items once.
int32_t KvSiSpatialIndex::build(int32_t first, int32_t count, int32_t parent) {
  const auto index = static_cast<int32_t>(m_nodes.size());
  m_nodes.emplace_back();
  m_nodes[index].parent = parent;
  if (count <= kLeafSize) {
    KvGeExtents3d box;
    for (int32_t i = first; i < first + count; ++i) {
      box.addExt(m_items[i].box);
      m_items[i].leaf = index;
    }
    m_nodes[index].box = box;
    m_nodes[index].first = first;
    m_nodes[index].count = count;
    return index;
  }
  // The box of the centres, grown as KvGeExtents3d::addPoint grows a box: a box that is not valid (never for finite
  // centres) restarts at the next point.
  double low[3], high[3];
  const Item* item = &m_items[first];
  for (int axis = 0; axis < 3; ++axis)
    low[axis] = high[axis] = centre(item->box, axis);
  for (const Item* end = item + count; ++item != end;) {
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
  const int32_t half = count / 2;
  std::nth_element(m_items.begin() + first, m_items.begin() + first + half, m_items.begin() + first + count,
                   [axis](const Item& a, const Item& b) { return centre(a.box, axis) < centre(b.box, axis); });
  build(first, half, index);  // the left child: the node after this one
  const int32_t right = build(first + half, count - half, index);
  KvGeExtents3d box = m_nodes[index + 1].box;
  box.addExt(m_nodes[right].box);
  m_nodes[index].box = box;
  m_nodes[index].right = right;
  return index;
}

void KvSiSpatialIndex::visitAll(int32_t index, KvSiVisitor& visitor) {
  const Node& node = m_nodes[index];
  if (node.isLeaf()) {
    for (int32_t i = node.first; i < node.first + node.count; ++i)
      if (m_items[i].entity)
        visitor.visit(m_items[i].entity, true);
    return;
  }
  visitAll(index + 1, visitor);
  visitAll(node.right, visitor);
}

// Depth first, the left child before the right, as a recursive descent would go. The boxes of a query are scattered
// over the node and item arrays, so each is asked for as soon as it is known to be tested: a right child when its
// parent is entered (the left subtree is walked meanwhile), a leaf's items when the leaf is entered.
bool KvSiSpatialIndex::queryTree(const KvSiShape& shape, KvSiVisitor& visitor, const KvSiRecursiveVisitor* recursive,
                                 double tolerance) {
  // The right children still to walk, one for each level above: a median split of 2^31 items is 29 levels deep.
  int32_t pending[64];
  size_t depth = 0;
  int32_t index = 0;
  for (;;) {
    if (recursive && !recursive->wantMore())
      return false;
    const Node& node = m_nodes[index];
    ++m_boxTests;
    int32_t next = -1;
    if (shape.intersects(node.box, false, tolerance)) {
      if (shape.contains(node.box, false, tolerance)) {
        visitAll(index, visitor);
      } else if (node.isLeaf()) {
        const Item* items = m_items.data() + node.first;
        for (int32_t i = 1; i < node.count; ++i)
          prefetch(items + i);
        for (int32_t i = 0; i < node.count; ++i) {
          const Item& item = items[i];
          if (!item.entity)
            continue;
          ++m_boxTests;
          if (!shape.intersects(item.box, false, tolerance))
            continue;
          visitor.visit(item.entity, shape.contains(item.box, false, tolerance));
        }
      } else {
        prefetch(&m_nodes[node.right]);
        pending[depth++] = node.right;
        next = index + 1;
      }
    }
    if (next < 0) {
      if (depth == 0)
        return true;
      next = pending[--depth];
    }
    index = next;
  }
}

void KvSiSpatialIndex::query(const KvSiShape& shape, KvSiVisitor& visitor, double tolerance) {
  if (m_dirty)
    rebuild();
  m_boxTests = 0;
  // Asked once here rather than at every node of the descent.
  const auto* recursive = dynamic_cast<const KvSiRecursiveVisitor*>(&visitor);
  if (!m_nodes.empty() && !queryTree(shape, visitor, recursive, tolerance))
    return;
  for (const Loose& item : m_loose) {
    if (recursive && !recursive->wantMore())
      return;
    ++m_boxTests;
    if (shape.intersects(item.box, false, tolerance))
      visitor.visit(item.entity, shape.contains(item.box, false, tolerance));
  }
}

void KvSiSpatialIndex::collect(const KvSiShape& shape, std::vector<Found>& found, double tolerance) {
  class Collector final : public KvSiVisitor {
   public:
    explicit Collector(std::vector<Found>& found) : m_found(found) {}
    void visit(KvSiEntity* entity, bool whollyInside) override { m_found.push_back({entity, whollyInside}); }

   private:
    std::vector<Found>& m_found;
  };
  Collector collector(found);
  query(shape, collector, tolerance);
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
