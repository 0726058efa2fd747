#include "kvbase/si/KvSiSpatialIndex.h"

#include <algorithm>

#include "kvbase/si/KvSiEntity.h"
#include "kvbase/si/KvSiShape.h"
#include "kvbase/si/KvSiVisitor.h"

namespace {

// Leaves hold up to this many items: small enough to prune well, large enough to keep the tree shallow.
constexpr int32_t kLeafSize = 8;

double coordinate(const KvGePoint3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

KvSiSpatialIndex::KvSiSpatialIndex() = default;
KvSiSpatialIndex::~KvSiSpatialIndex() = default;

void KvSiSpatialIndex::insert(KvSiEntity* entity) {
  m_entities.push_back(entity);
  m_dirty = true;
}

bool KvSiSpatialIndex::remove(KvSiEntity* entity) {
  auto it = std::find(m_entities.begin(), m_entities.end(), entity);
  if (it == m_entities.end())
    return false;
  m_entities.erase(it);
  m_dirty = true;
  return true;
}

void KvSiSpatialIndex::clear() {
  m_entities.clear();
  m_items.clear();
  m_nodes.clear();
  m_dirty = false;
}

bool KvSiSpatialIndex::extents(KvGeExtents3d& extents) {
  if (m_dirty)
    rebuild();
  if (m_nodes.empty())
    return false;
  extents = m_nodes.front().box;
  return true;
}

void KvSiSpatialIndex::rebuild() {
  m_items.clear();
  m_nodes.clear();
  m_items.reserve(m_entities.size());
  for (KvSiEntity* entity : m_entities) {
    Item item{entity, {}, {}};
    if (!entity->extents(item.box) || !item.box.isValidExtents())
      continue;
    const KvGePoint3d c = item.box.center();
    item.center[0] = c.x;
    item.center[1] = c.y;
    item.center[2] = c.z;
    m_items.push_back(item);
  }
  m_dirty = false;
  if (m_items.empty())
    return;
  m_nodes.reserve(2 * m_items.size() / kLeafSize + 2);
  build(0, static_cast<int32_t>(m_items.size()));
}

// Top-down median split along the axis where the item centres spread most.
int32_t KvSiSpatialIndex::build(int32_t first, int32_t count) {
  const auto index = static_cast<int32_t>(m_nodes.size());
  m_nodes.emplace_back();
  KvGeExtents3d box;
  KvGeExtents3d centers;
  for (int32_t i = first; i < first + count; ++i) {
    box.addExt(m_items[i].box);
    centers.addPoint({m_items[i].center[0], m_items[i].center[1], m_items[i].center[2]});
  }
  m_nodes[index].box = box;
  if (count <= kLeafSize) {
    m_nodes[index].first = first;
    m_nodes[index].count = count;
    return index;
  }
  const KvGeVector3d spread = centers.diagonal();
  const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
  const int32_t half = count / 2;
  std::nth_element(m_items.begin() + first, m_items.begin() + first + half, m_items.begin() + first + count,
                   [axis](const Item& a, const Item& b) { return a.center[axis] < b.center[axis]; });
  const int32_t left = build(first, half);
  const int32_t right = build(first + half, count - half);
  m_nodes[index].left = left;
  m_nodes[index].right = right;
  return index;
}

void KvSiSpatialIndex::visitAll(const Node& node, KvSiVisitor& visitor) {
  if (node.left < 0) {
    for (int32_t i = node.first; i < node.first + node.count; ++i)
      visitor.visit(m_items[i].entity, true);
    return;
  }
  visitAll(m_nodes[node.left], visitor);
  visitAll(m_nodes[node.right], visitor);
}

bool KvSiSpatialIndex::queryNode(int32_t index, const KvSiShape& shape, KvSiVisitor& visitor, double tolerance) {
  auto* recursive = dynamic_cast<KvSiRecursiveVisitor*>(&visitor);
  if (recursive && !recursive->wantMore())
    return false;
  const Node& node = m_nodes[index];
  ++m_boxTests;
  if (!shape.intersects(node.box, false, tolerance))
    return true;
  if (shape.contains(node.box, false, tolerance)) {
    visitAll(node, visitor);
    return true;
  }
  if (node.left < 0) {
    for (int32_t i = node.first; i < node.first + node.count; ++i) {
      const Item& item = m_items[i];
      ++m_boxTests;
      if (!shape.intersects(item.box, false, tolerance))
        continue;
      visitor.visit(item.entity, shape.contains(item.box, false, tolerance));
    }
    return true;
  }
  return queryNode(node.left, shape, visitor, tolerance) && queryNode(node.right, shape, visitor, tolerance);
}

void KvSiSpatialIndex::query(const KvSiShape& shape, KvSiVisitor& visitor, double tolerance) {
  if (m_dirty)
    rebuild();
  m_boxTests = 0;
  if (!m_nodes.empty())
    queryNode(0, shape, visitor, tolerance);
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
