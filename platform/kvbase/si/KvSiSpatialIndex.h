// A spatial index over entities with boxes: a bounding-volume tree of four children a node, built over the entities'
// boxes when first queried after a change, whose queries descend only into subtrees whose box the shape touches and
// report whole subtrees at once when the shape contains their box. Entities without extents are not indexed.
//
// The inner nodes keep their children's boxes in single precision, rounded outward, so that they only steer the
// descent: whether an entity is found, and whether it lies wholly inside, comes out as its exact box decides. A shape
// that is an eye window (KvSiEyeWindow) is tested inline; any other through its virtual tests.
//
// An entity whose box changes after the build is refreshed alone when it keeps its place in the index: its old item
// leaves the tree (whose boxes shrink to what stays), and its new box joins a short list beside the tree that every
// query also tests. When that list grows past a small share of the tree, the next query builds the tree again. A
// refresh that finds the box the index holds for the entity changes nothing, so that entities recorded again where
// they were keep the tree as it was built.
//
// The tree also keeps, for each entity that is one line between opposite corners of its box, which of the box's
// diagonals the line is (KvSiEntity::extentsAndLine), in the spare low bits of its entity pointer. A query of an eye
// window given a KvSiLineReach then finds such an entity only when its line comes that near the window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"

class KvSiEntity;
struct KvSiLineReach;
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
  // How many more refreshed entities whose boxes moved the next query answers without building the tree again.
  size_t changesTaken() const;
  // Whether the index holds the entity's present box as it stands (or nothing for an entity without extents), so
  // that refreshing it changes nothing. False while the index is to be built again.
  bool holdsBoxOf(KvSiEntity* entity) const;
  // Asks for the memory where the index keeps an entity at the given place (its indexPlace), ahead of holdsBoxOf.
  void prefetchPlace(int place) const;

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
  // With `lines`, an entity in the tree that is one line is found only when its line comes within that reach of a
  // shape that is an eye window (other shapes find by boxes alone).
  void collect(const KvSiShape& shape, std::vector<Found>& found, double tolerance = 1e-10,
               const KvSiLineReach* lines = nullptr);
  // What collect finds, by the plain depth-first descent that asks for each node as it reaches it and the plain test
  // of one line at a time: the reference of the walk by levels that the queries take, and of its test of lines two
  // at a time, which must find the same entities in the same order.
  void collectDepthFirst(const KvSiShape& shape, std::vector<Found>& found, double tolerance = 1e-10,
                         const KvSiLineReach* lines = nullptr);
  // Boxes tested by the last query, for measuring how much it pruned.
  uint64_t lastQueryBoxTests() const { return m_boxTests; }
  // The threads of the base library's pool on which the next builds may split a large tree's items (the caller's
  // among them); 1 splits them all on the caller's thread. Each split reorders its own range alone, so every number
  // of threads builds the same tree.
  void setBuildThreads(unsigned threads) { m_buildThreads = threads; }

 private:
  // Children of an inner node, and items of a leaf.
  static constexpr int kWidth = 4;
  static constexpr int kLeafSize = 8;
  // An entity and its box while the tree is built, and its line corner (KvSiEntity::extentsAndLine).
  struct Item {
    KvGeExtents3d box;
    KvSiEntity* entity;
    int8_t lineCorner;
  };
  // A leaf lane's entity word: the entity's address, whose low bits are free (an entity has a table of virtual
  // operations, so it is aligned to a pointer at least), holding which diagonal of the box the entity's one line is:
  // 0 for none, else 1 + the corner of the line's end whose z is the box's minimum (a line from corner c and one
  // from c ^ 7 are the same segment).
  static constexpr uintptr_t kLineBits = 7;
  static uintptr_t entityWord(KvSiEntity* entity, int8_t lineCorner);
  static KvSiEntity* entityOf(uintptr_t word) { return reinterpret_cast<KvSiEntity*>(word & ~kLineBits); }
  static unsigned lineOf(uintptr_t word) { return static_cast<unsigned>(word & kLineBits); }
  // A leaf: its items' exact boxes, one array a bound with one lane an item, and their plan bounds in single
  // precision, rounded outward, which decide most items of a view along z in two cache lines. A lane without an
  // entity holds no item, or one that left the tree.
  struct alignas(64) Leaf {
    float plan[4][kLeafSize];          // minimum x, y, then maximum x, y
    double bound[6][kLeafSize];        // minimum x, y, z, then maximum x, y, z
    uintptr_t entity[kLeafSize] = {};  // entityWord; 0 for no entity
  };
  // An inner node: its children's boxes in single precision, rounded outward, laid out as a leaf's are, so that one
  // visit tests every child with a few vector operations. A node fills two cache lines.
  struct alignas(64) Node {
    float bound[6][kWidth];
    int32_t child[kWidth];     // an inner node's index, or a leaf's
    uint8_t leafSize[kWidth];  // the lanes in use of a leaf child; 0 for an inner node
    int32_t parent = -1;       // the parent's index * kWidth + the child's slot; -1 for the root
    uint8_t count = 0;         // the slots in use
  };
  // A subtree still to walk: an inner node, a leaf, or a subtree whose every item lies inside the shape.
  struct Pending {
    int32_t index;
    int32_t leafSize;  // 0 for an inner node
    bool wholly;
  };
  struct Loose {
    KvSiEntity* entity;
    KvGeExtents3d box;
  };
  class WindowTests;
  class ShapeTests;

  void rebuild();
  // Puts the items in the order of the tree's leaves: each range larger than a leaf split at its median, and each
  // part again.
  void orderItems(std::vector<Item>& items) const;
  int32_t build(const std::vector<Item>& items, int32_t first, int32_t count, int32_t parent);
  KvGeExtents3d fillLeaf(int32_t leaf, const Item* items, int32_t count);
  KvGeExtents3d leafBox(int32_t leaf) const;
  static void setBound(Node& node, int slot, const KvGeExtents3d& box);
  // Takes the entity's item out of the tree and its box out of the loose list; false when it is in neither.
  bool takeOut(KvSiEntity* entity);
  bool holds(KvSiEntity* entity, const KvGeExtents3d* box, int8_t lineCorner) const;
  void refitFrom(int32_t slot);
  static void prefetchLeaf(const Leaf& leaf, bool plan);
  uintptr_t readAhead(const Pending& subtree, bool plan) const;
  template <class Visitor>
  void visitAll(const Pending& subtree, Visitor& visitor) const;
  // The lanes of a leaf whose items are still in the tree, counted as box tests.
  unsigned liveLanes(const Pending& leaf);
  template <class Tests, class Visitor>
  void visitLeaf(const Tests& tests, const Pending& leaf, Visitor& visitor);
  template <class Tests, class Visitor>
  bool queryTree(const Tests& tests, Visitor& visitor, const KvSiRecursiveVisitor* recursive);
  // The ends of two lines, ends[end][axis][line], that a walk tests together.
  struct alignas(16) LinePair {
    double ends[2][3][2];
  };
  template <class Visitor>
  void visitLeavesTestingLinesTogether(const WindowTests& tests, Visitor& visitor);
  template <class Tests, class Visitor>
  bool queryByLevels(const Tests& tests, Visitor& visitor, const KvSiRecursiveVisitor* recursive);
  enum class Walk { kDepthFirst, kByLevels };
  template <class Visitor>
  void run(const KvSiShape& shape, Visitor& visitor, const KvSiRecursiveVisitor* recursive, double tolerance,
           Walk walk = Walk::kByLevels, const KvSiLineReach* lines = nullptr);

  std::vector<KvSiEntity*> m_entities;
  // An item's place is its leaf's index * kLeafSize + its lane.
  std::vector<Leaf> m_leaves;
  size_t m_treeItems = 0;
  // For each leaf, its slot in its parent: the node's index * kWidth + the slot.
  std::vector<int32_t> m_leafSlots;
  std::vector<Node> m_nodes;
  // Each node's exact box, the union of its items' boxes: the index's extents and what a refit starts from.
  std::vector<KvGeExtents3d> m_nodeBoxes;
  std::vector<Loose> m_loose;
  // The subtrees that a walk by levels has reached, in the order of a depth-first descent, and the next level's;
  // kept between queries so that a query allocates nothing once they have grown.
  std::vector<Pending> m_level;
  std::vector<Pending> m_nextLevel;
  // For the leaves of m_level, what visitLeavesTestingLinesTogether keeps between its steps: the lanes of each
  // leaf, the ends of the lines it tests, and which of them meet the reach, two bits an entry of m_linePairs.
  std::vector<uint32_t> m_leafLanes;
  std::vector<LinePair> m_linePairs;
  std::vector<uint8_t> m_lineMeets;
  // Whether a walk by levels is under way, so that a visitor querying again takes the descent.
  bool m_walking = false;
  bool m_dirty = true;
  unsigned m_buildThreads;
  uint64_t m_boxTests = 0;
};
