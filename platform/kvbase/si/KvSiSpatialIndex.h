// A spatial index over entities with boxes: a bounding-volume tree, built over the entities' boxes when first queried
// after a change, whose queries descend only into subtrees whose box the shape touches and report whole subtrees at
// once when the shape contains their box. Entities without extents are not indexed.
//
// An entity whose box changes after the build is refreshed alone when it keeps its place in the index: its old item
// leaves the tree (whose boxes shrink to what stays), and its new box joins a short list beside the tree that every
// query also tests. When that list grows past a small share of the tree, the next query builds the tree again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"

class KvSiEntity;
class KvSiShape;
class KvSiRecursiveVisitor;
class KvSiVisitor;

class KvSiSpatialIndex {
 public:
  KvSiSpatialIndex();
  ~KvSiSpatialIndex();

  void insert(KvSiEntity* entity);
  // False when the entity is not in the index.
  bool remove(KvSiEntity* entity);
  // The box of an entity of the index changed, or it gained or lost its extents.
  void refresh(KvSiEntity* entity);
  void clear();
  // The entities' boxes are read again at the next query.
  void setDirty() { m_dirty = true; }
  int size() const { return static_cast<int>(m_entities.size()); }
  // Whether any entity of the index has extents now.
  bool hasExtents();
  // Whether the next query answers without building the tree again after `changes` more refreshed entities.
  bool takesChanges(size_t changes) const;

  // The union of the indexed boxes; false when no entity has extents.
  bool extents(KvGeExtents3d& extents);
  // Visits every entity whose box the shape touches, each once, in no particular order.
  void query(const KvSiShape& shape, KvSiVisitor& visitor, double tolerance = 1e-10);
  // What query finds, in the order it visits it: a caller that reads scattered memory for each entity can then ask
  // for the memory of the entities ahead of the one it visits.
  struct Found {
    KvSiEntity* entity;
    bool whollyInside;
  };
  void collect(const KvSiShape& shape, std::vector<Found>& found, double tolerance = 1e-10);
  // Boxes tested by the last query, for measuring how much it pruned.
  uint64_t lastQueryBoxTests() const { return m_boxTests; }

 private:
  // An item and a node each fill one cache line, so that a query reads one line for each box it tests.
  struct alignas(64) Item {
    KvSiEntity* entity;  // null once the entity left the tree
    KvGeExtents3d box;
    int32_t leaf = -1;
  };
  struct alignas(64) Node {
    KvGeExtents3d box;
    // Inner nodes: the right child; the left child is the next node, as the tree is laid out depth first. Leaves: -1.
    int32_t right = -1;
    int32_t first = 0;  // leaves: the range of items
    int32_t count = 0;
    int32_t parent = -1;
    bool isLeaf() const { return right < 0; }
  };
  struct Loose {
    KvSiEntity* entity;
    KvGeExtents3d box;
  };
  void rebuild();
  int32_t build(int32_t first, int32_t count, int32_t parent);
  // Takes the entity's item out of the tree and its box out of the loose list; false when it is in neither.
  bool takeOut(KvSiEntity* entity);
  void refitFrom(int32_t leaf);
  void visitAll(int32_t index, KvSiVisitor& visitor);
  bool queryTree(const KvSiShape& shape, KvSiVisitor& visitor, const KvSiRecursiveVisitor* recursive, double tolerance);

  std::vector<KvSiEntity*> m_entities;
  std::vector<Item> m_items;
  std::vector<Node> m_nodes;
  std::vector<Loose> m_loose;
  bool m_dirty = true;
  uint64_t m_boxTests = 0;
};
