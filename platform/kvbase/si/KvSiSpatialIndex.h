// A spatial index over entities with boxes: a bounding-volume tree, built over the entities' boxes when first queried
// after a change, whose queries descend only into subtrees whose box the shape touches and report whole subtrees at
// once when the shape contains their box. Entities without extents are not indexed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"

class KvSiEntity;
class KvSiShape;
class KvSiVisitor;

class KvSiSpatialIndex {
 public:
  KvSiSpatialIndex();
  ~KvSiSpatialIndex();

  void insert(KvSiEntity* entity);
  // False when the entity is not in the index.
  bool remove(KvSiEntity* entity);
  void clear();
  // The entities' boxes are read again at the next query.
  void setDirty() { m_dirty = true; }
  int size() const { return static_cast<int>(m_entities.size()); }

  // The union of the indexed boxes; false when no entity has extents.
  bool extents(KvGeExtents3d& extents);
  // Visits every entity whose box the shape touches, each once, in no particular order.
  void query(const KvSiShape& shape, KvSiVisitor& visitor, double tolerance = 1e-10);
  // Boxes tested by the last query, for measuring how much it pruned.
  uint64_t lastQueryBoxTests() const { return m_boxTests; }

 private:
  struct Item {
    KvSiEntity* entity;
    KvGeExtents3d box;
    double center[3];
  };
  struct Node {
    KvGeExtents3d box;
    int32_t left = -1;  // inner nodes: child indices; leaves: -1
    int32_t right = -1;
    int32_t first = 0;  // leaves: the range of items
    int32_t count = 0;
  };
  void rebuild();
  int32_t build(int32_t first, int32_t count);
  void visitAll(const Node& node, KvSiVisitor& visitor);
  bool queryNode(int32_t index, const KvSiShape& shape, KvSiVisitor& visitor, double tolerance);

  std::vector<KvSiEntity*> m_entities;
  std::vector<Item> m_items;
  std::vector<Node> m_nodes;
  bool m_dirty = true;
  uint64_t m_boxTests = 0;
};
