/*
 * Makes repeatable boxes and a temporary thread pool for the tree tests, and walks a finished tree
 * looking for broken rules. checkTree sends Walk down from the root, which notes in how many
 * leaves each item turns up, and then compares that with the caller's list of live items. Faults
 * are collected as text, so one call can report several and an empty string means none were found.
 * The walk takes no lock, so a build has to be waited for first.
 */
#include "BVHTreeChecks.h"

#include <map>
#include <sstream>

#include "kvbase/ge/KvGeTol.h"
#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "renderer/scenegraph/KvGsBVHTree.h"

KvGeExtents3d cube(double x, double y, double z, double half) {
  return {{x - half, y - half, z - half}, {x + half, y + half, z + half}};
}

// The fixed seed gives the same boxes on each run with one standard library; the distributions may
// produce other numbers with another, so tests should not rely on exact positions.
std::vector<BoxItem> randomBoxes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> where(0.0, 1000.0);
  std::uniform_real_distribution<double> size(0.01, 20.0);
  std::vector<BoxItem> items;
  for (size_t i = 0; i < count; ++i) {
    // Braces evaluate their parts from left to right, which keeps the order of the random draws
    // fixed.
    const KvGePoint3d p{where(random), where(random), where(random)};
    const KvGeVector3d h{size(random), size(random), size(random)};
    items.emplace_back(KvGeExtents3d(p - h, p + h));
  }
  return items;
}

std::vector<BoxItem> clusteredBoxes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> where(0.0, 1000.0);
  std::normal_distribution<double> spread(0.0, 0.5);
  std::vector<KvGePoint3d> centres;
  for (int i = 0; i < 5; ++i)
    centres.push_back({where(random), where(random), where(random)});
  std::vector<BoxItem> items;
  for (size_t i = 0; i < count; ++i) {
    // With five centres, each i that is a multiple of 10 is also a multiple of 5, so all the
    // repeated boxes fall on the first centre: 600 equal ones among 6000.
    const KvGePoint3d& c = centres[i % centres.size()];
    // Every tenth box is the same point, so that equal keys occur.
    const KvGePoint3d p =
        i % 10 == 0 ? c : KvGePoint3d{c.x + spread(random), c.y + spread(random), c.z + spread(random)};
    items.emplace_back(cube(p.x, p.y, p.z, 0.05));
  }
  return items;
}

// The registered service is taken out and remembered before another goes in. With 0 threads
// nothing is registered, so code that asks for the pool finds none.
ScopedThreadPool::ScopedThreadPool(unsigned threads)
    : m_previous(kvrxSysRegistry()->remove(kKvRxThreadPoolServiceName)) {
  if (threads > 0) {
    m_pool = new KvRxThreadPoolService(threads);
    kvrxSysRegistry()->putAt(kKvRxThreadPoolServiceName, m_pool);
  }
}

ScopedThreadPool::~ScopedThreadPool() {
  // The pool leaves the registry before it is deleted, so the registry never holds a pointer to a
  // deleted one. Only then does the earlier service return.
  kvrxSysRegistry()->remove(kKvRxThreadPoolServiceName);
  delete m_pool;
  if (m_previous)
    kvrxSysRegistry()->putAt(kKvRxThreadPoolServiceName, m_previous);
}

namespace {

bool holds(const KvGeExtents3d& outer, const KvGeExtents3d& inner) {
  // An item without valid extents has nothing to enclose, so it counts as held by any box.
  if (!inner.isValidExtents())
    return true;
  const double t = KvGeContext::gTol.equalPoint();
  for (int a = 0; a < 3; ++a) {
    // An inner box may stick out by up to the point tolerance on each side, which lets rounding in
    // merged boxes pass.
    if (inner.minPoint()[a] + t < outer.minPoint()[a] || inner.maxPoint()[a] - t > outer.maxPoint()[a])
      return false;
  }
  return true;
}

// Collects faults and goes on, so one walk shows all it meets. A node counts as removed when it or
// a node above it is marked.
struct Walk {
  const KvGsBVHTree& tree;
  uint32_t maxLeaf;
  std::map<const KvSiEntity*, int> seen;
  std::ostringstream faults;

  void visit(const KvGsBVHNode* node, bool underRemoved) {
    const bool removed = underRemoved || node->removed;
    if (node->isLeaf()) {
      const uint32_t first = node->first.load();
      const uint32_t count = node->count.load();
      if (removed) {
        // Only a leaf that is itself the topmost removed node has to be empty; leaves below a
        // removed inner node may keep their old ranges.
        if (count != 0 && !underRemoved)
          faults << "removed leaf holds " << count << " items; ";
        return;
      }
      // The range is checked before itemAt is called, so a bad leaf is reported and not read past
      // the end.
      if (first + count > tree.itemCount()) {
        faults << "leaf range " << first << "+" << count << " beyond " << tree.itemCount() << "; ";
        return;
      }
      // A maxLeaf of 0 switches the size limit off.
      if (maxLeaf && count > maxLeaf)
        faults << "leaf of " << count << "; ";
      for (uint32_t i = first; i < first + count; ++i) {
        const KvSiEntity* item = tree.itemAt(i);
        if (!item) {
          faults << "null entry inside a leaf; ";
          continue;
        }
        ++seen[item];
        if (!holds(node->box, KvGsBVHTree::boxOf(item)))
          faults << "leaf box misses an item; ";
      }
      return;
    }
    if (node->first.load() != KvGsBVHNode::kNone || node->count.load() != 0)
      faults << "inner node with an item range; ";
    for (const KvGsBVHNode* child : {node->left.get(), node->right.get()}) {
      if (child->parent != node)
        faults << "child with a wrong parent; ";
      // A removed child may stick out of its parent, since its old box no longer matters.
      if (!holds(node->box, child->box) && !child->removed)
        faults << "parent box misses a child; ";
      visit(child, removed);
    }
    // When both children are removed the parent must be marked too, or an empty part of the tree
    // would still count as live.
    if (!removed && node->left->removed && node->right->removed)
      faults << "live inner node over two removed children; ";
  }
};

}  // namespace

std::string checkTree(const KvGsBVHTree& tree, const std::vector<const KvSiEntity*>& live, uint32_t maxLeaf) {
  Walk walk{tree, maxLeaf, {}, {}};
  if (tree.root())
    walk.visit(tree.root(), false);
  for (const KvSiEntity* item : live) {
    const int times = walk.seen.count(item) ? walk.seen[item] : 0;
    if (times != 1)
      walk.faults << "live item in " << times << " leaves; ";
    // Erasing what was expected leaves only the strays for the check below. An item listed twice
    // in live would be found in 0 leaves the second time.
    walk.seen.erase(item);
  }
  if (!walk.seen.empty())
    walk.faults << walk.seen.size() << " items in leaves that are not live; ";
  return walk.faults.str();
}

// Lists the counts from left to right, removed leaves included. A missing node gives an empty
// list, and itemsBelow then adds up to 0.
std::vector<uint32_t> leafCounts(const KvGsBVHNode* node) {
  if (!node)
    return {};
  if (node->isLeaf())
    return {node->count.load()};
  std::vector<uint32_t> counts = leafCounts(node->left.get());
  for (uint32_t c : leafCounts(node->right.get()))
    counts.push_back(c);
  return counts;
}

uint32_t itemsBelow(const KvGsBVHNode* node) {
  uint32_t total = 0;
  for (uint32_t c : leafCounts(node))
    total += c;
  return total;
}
