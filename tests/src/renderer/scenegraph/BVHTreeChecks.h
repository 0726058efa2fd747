// What the tree tests share: boxes as items, a thread pool published for one test, and the tree's invariants.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/si/KvSiEntity.h"

class KvGsBVHTree;
struct KvGsBVHNode;
class KvRxObject;
class KvRxThreadPoolService;

// An item whose extents are a box the test may move.
struct BoxItem : KvSiEntity {
  explicit BoxItem(const KvGeExtents3d& b = {}) : box(b) {}
  bool extents(KvGeExtents3d& out) const override {
    out = box;
    return box.isValidExtents();
  }
  KvGeExtents3d box;
};

KvGeExtents3d cube(double x, double y, double z, double half);

// Random boxes scattered in a 1000-unit cube, or gathered in a few tight clusters.
std::vector<BoxItem> randomBoxes(size_t count, uint32_t seed);
std::vector<BoxItem> clusteredBoxes(size_t count, uint32_t seed);

// Publishes a pool of the given size under the registry's thread-pool name for the scope, or none with 0 threads;
// whatever was registered before comes back afterwards.
class ScopedThreadPool {
 public:
  explicit ScopedThreadPool(unsigned threads);
  ~ScopedThreadPool();
  ScopedThreadPool(const ScopedThreadPool&) = delete;
  ScopedThreadPool& operator=(const ScopedThreadPool&) = delete;

 private:
  KvRxObject* m_previous;
  KvRxThreadPoolService* m_pool = nullptr;
};

// Checks that every item of `live` sits in exactly one leaf reached through nodes not marked removed, that nothing
// else does, that each parent's box holds its children's and each leaf's box its items', that a removed subtree holds
// no item, and (when maxLeaf is given) that no leaf holds more items. Empty when the tree is sound, else the faults.
std::string checkTree(const KvGsBVHTree& tree, const std::vector<const KvSiEntity*>& live, uint32_t maxLeaf = 0);

// Leaves in walking order (left first) with their item counts, removed subtrees included.
std::vector<uint32_t> leafCounts(const KvGsBVHNode* node);
uint32_t itemsBelow(const KvGsBVHNode* node);
