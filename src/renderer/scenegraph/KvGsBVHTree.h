// The bounding-volume hierarchy that serves as a model's scene graph: a binary tree of boxes over the model's entity
// nodes, built top-down with a surface-area cost on the thread pool, and afterwards kept up to date item by item.
//
// Leaves index a run of the tree's item array (first, count); inner nodes have first = kNone and count = 0. Entries
// of the array outside every leaf's run may be stale or null. A node whose subtree holds no live item any more is
// marked removed and skipped; it stays in the tree until the tree is cleared or rebuilt.
//
// Locks: treeLock guards the item array and the node contents, structureLock the node structure, operationsLock the
// queue of operations that arrive during a build. treeLock is taken before structureLock; operationsLock is taken
// alone by a queueing caller and inside the other two by the build's replay. All three are re-entrant.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/rx/basics/KvMutex.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/scenegraph/KvGsSceneGraph.h"

class KvApcThread;

struct KvGsBVHNode {
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  KvGsBVHNode() = default;
  KvGsBVHNode(const KvGeExtents3d& box, uint32_t first, uint32_t count) : first(first), count(count), box(box) {}
  // The left subtree goes first, then the right one.
  ~KvGsBVHNode();
  KvGsBVHNode(const KvGsBVHNode&) = delete;
  KvGsBVHNode& operator=(const KvGsBVHNode&) = delete;

  bool isLeaf() const { return !left && !right; }
  void makeInner(std::unique_ptr<KvGsBVHNode> leftChild, std::unique_ptr<KvGsBVHNode> rightChild);

  std::atomic<uint32_t> first{kNone};
  std::atomic<uint32_t> count{0};
  KvGeExtents3d box;
  std::unique_ptr<KvGsBVHNode> left;
  std::unique_ptr<KvGsBVHNode> right;
  KvGsBVHNode* parent = nullptr;
  uint8_t removed = 0;
};

class KvGsBVHTree : public KvGsSceneGraph {
 public:
  // A leaf after a build holds at most this many items.
  static constexpr uint32_t kLeafSize = 16;
  // Split positions tried per axis and node, spread around the middle of the sorted run.
  static constexpr uint32_t kMaxCandidates = 100;

  KvGsBVHTree();
  // Aborts and awaits a build in progress before anything is freed.
  ~KvGsBVHTree() override;

  void clear() override;
  bool rebuild(uint32_t threads) override;
  void insert(KvSiEntity* item) override;
  bool addBeforeBuild(KvSiEntity* item) override;
  bool remove(KvSiEntity* item) override;
  bool removeBeforeBuild(KvSiEntity* item) override;
  bool queueUnlessBuilt(const KvGsSGOperation& operation) override;
  bool isBuilt() const override { return m_built.load() != 0; }

  // Returns once no build job is pending or running.
  void waitForBuild();

  // Read access for whoever walks the tree; hold treeLock (lockTree) while a build or changes may run.
  const KvGsBVHNode* root() const { return m_root.get(); }
  size_t itemCount() const { return m_items.size(); }
  KvSiEntity* itemAt(size_t index) const { return m_items[index].item; }
  KvMutex* treeLock() { return m_treeLock.get(); }
  // The thread count of the last rebuild.
  uint32_t buildThreads() const { return m_buildThreads; }
  // The number of operations waiting for the build's replay.
  size_t queuedOperations();

  // The box the tree reads from an item: its extents, or the empty box when it has none.
  static KvGeExtents3d boxOf(const KvSiEntity* item);
  // 2 (dx dy + dy dz + dz dx); 0 for an invalid box, the largest double for an infinite result.
  static double surfaceArea(const KvGeExtents3d& box);

 private:
  struct Entry {
    KvSiEntity* item = nullptr;
    KvGeExtents3d box;  // the box the tree placed the item by
  };
  class BuildSubTask;

  static void buildJob(void* tree);
  void runBuild();
  std::unique_ptr<KvGsBVHNode> buildNode(uint32_t first, uint32_t last, const KvGeExtents3d& box);
  void replay();
  void appendItem(KvSiEntity* item, const KvGeExtents3d& box);

  // Maintenance (KvGsBVHTreeMaintenance.cpp).
  KvGsBVHNode* chooseLeaf(const KvGeExtents3d& box) const;
  void splitLeaf(KvGsBVHNode& leaf, const Entry* extra);
  void refit(KvGsBVHNode* node);
  KvGsBVHNode* findLeaf(const KvSiEntity* item, const KvGeExtents3d& box, uint32_t& index) const;
  void markRemoved(KvGsBVHNode& leaf);
  void insertLocked(KvSiEntity* item, const KvGeExtents3d& box);

  std::atomic<uint8_t> m_built{0};
  std::vector<Entry> m_items;
  // The box each live item was placed by, so that an item is found again however its extents changed since.
  std::unordered_map<const KvSiEntity*, KvGeExtents3d> m_placedBox;
  std::vector<KvGsSGOperation> m_operations;
  KvMutexPtr m_operationsLock;
  std::atomic<uint8_t> m_replaying{0};
  std::atomic<uint8_t> m_abortRequested{0};
  std::unique_ptr<KvGsBVHNode> m_root;
  KvMutexPtr m_treeLock;
  KvMutexPtr m_structureLock;
  // Pool threads still free for subtasks; taken and given back by the threads that split.
  std::atomic<int32_t> m_threadBudget{0};
  KvSmartPtr<KvApcThread> m_job;
  uint32_t m_subtaskThreshold = 0;
  uint32_t m_buildThreads = 0;
};
