// The tree's data, its gathering before the first build and the build itself: a top-down split of the item array by
// the surface-area cost, with large halves handed to further pool tasks.
#include "renderer/scenegraph/KvGsBVHTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/si/KvSiEntity.h"

namespace {

constexpr double kMaxCost = std::numeric_limits<double>::max();
// The item array and the operation queue grow by these many entries at a time.
constexpr size_t kItemGrowth = 4096;
constexpr size_t kOperationGrowth = 256;

template <class T>
void growBy(std::vector<T>& array, size_t step) {
  if (array.size() == array.capacity())
    array.reserve(array.capacity() + step);
}

KvGeExtents3d unite(const KvGeExtents3d& a, const KvGeExtents3d& b) {
  const KvGePoint3d& amin = a.minPoint();
  const KvGePoint3d& amax = a.maxPoint();
  const KvGePoint3d& bmin = b.minPoint();
  const KvGePoint3d& bmax = b.maxPoint();
  return {{std::min(amin.x, bmin.x), std::min(amin.y, bmin.y), std::min(amin.z, bmin.z)},
          {std::max(amax.x, bmax.x), std::max(amax.y, bmax.y), std::max(amax.z, bmax.z)}};
}

double axisKey(const KvGeExtents3d& box, int axis) { return box.minPoint()[axis] + box.maxPoint()[axis]; }

}  // namespace

KvGsBVHNode::~KvGsBVHNode() {
  left.reset();
  right.reset();
}

void KvGsBVHNode::makeInner(std::unique_ptr<KvGsBVHNode> leftChild, std::unique_ptr<KvGsBVHNode> rightChild) {
  first.store(kNone);
  count.store(0);
  leftChild->parent = this;
  rightChild->parent = this;
  left = std::move(leftChild);
  right = std::move(rightChild);
}

KvGeExtents3d KvGsBVHTree::boxOf(const KvSiEntity* item) {
  KvGeExtents3d box;
  if (!item || !item->extents(box))
    box.setInvalid();
  return box;
}

double KvGsBVHTree::surfaceArea(const KvGeExtents3d& box) {
  if (!box.isValidExtents())
    return 0.0;
  const KvGeVector3d d = box.diagonal();
  const double half = std::fma(d.x, d.y, std::fma(d.y, d.z, d.z * d.x));
  const double area = 2.0 * half;
  return std::isinf(area) ? kMaxCost : area;
}

KvGsBVHTree::KvGsBVHTree() = default;

KvGsBVHTree::~KvGsBVHTree() {
  m_abortRequested.store(1);
  // A job that is queued but has not started still refers to the tree.
  waitForBuild();
  clear();
}

void KvGsBVHTree::waitForBuild() {
  KvSmartPtr<KvApcThread> job = m_job;
  if (job)
    job->wait();
}

void KvGsBVHTree::clear() {
  m_abortRequested.store(1);
  KvMutexPtrAutoLock tree(&m_treeLock);
  KvMutexPtrAutoLock structure(&m_structureLock);
  std::vector<Entry>().swap(m_items);
  m_placedBox.clear();
  m_root.reset();
}

void KvGsBVHTree::appendItem(KvSiEntity* item, const KvGeExtents3d& box) {
  growBy(m_items, kItemGrowth);
  m_items.push_back({item, box});
  m_placedBox[item] = box;
}

bool KvGsBVHTree::addBeforeBuild(KvSiEntity* item) {
  KvMutexPtrAutoLock tree(&m_treeLock);
  if (m_root || !item)
    return false;
  appendItem(item, boxOf(item));
  return true;
}

bool KvGsBVHTree::removeBeforeBuild(KvSiEntity* item) {
  KvMutexPtrAutoLock tree(&m_treeLock);
  if (m_root)
    return false;
  const auto end = std::remove_if(m_items.begin(), m_items.end(), [item](const Entry& e) { return e.item == item; });
  if (end == m_items.end())
    return false;
  m_items.erase(end, m_items.end());
  m_placedBox.erase(item);
  return true;
}

bool KvGsBVHTree::queueUnlessBuilt(const KvGsSGOperation& operation) {
  KvMutexPtrAutoLock lock(&m_operationsLock);
  if (m_built.load())
    return false;
  growBy(m_operations, kOperationGrowth);
  m_operations.push_back(operation);
  return true;
}

size_t KvGsBVHTree::queuedOperations() {
  KvMutexPtrAutoLock lock(&m_operationsLock);
  return m_operations.size();
}

bool KvGsBVHTree::rebuild(uint32_t threads) {
  threads = std::max(threads, 1u);
  m_buildThreads = threads;
  m_abortRequested.store(0);
  m_threadBudget.store(static_cast<int32_t>(threads));
  {
    KvMutexPtrAutoLock tree(&m_treeLock);
    m_subtaskThreshold = static_cast<uint32_t>(m_items.size() / (2 * static_cast<size_t>(threads)));
  }
  KvRxThreadPoolService* pool = kvrxThreadPoolService();
  KvSmartPtr<KvApcThread> job = pool ? pool->newThread() : nullptr;
  if (!job) {
    // Without a pool the tree is built here, so that it never stays unbuilt with every change queued for ever.
    runBuild();
    return false;
  }
  m_job = job;
  m_threadBudget.fetch_sub(1);
  job->run(&KvGsBVHTree::buildJob, this);
  return true;
}

void KvGsBVHTree::buildJob(void* tree) { static_cast<KvGsBVHTree*>(tree)->runBuild(); }

void KvGsBVHTree::runBuild() {
  KvMutexPtrAutoLock tree(&m_treeLock);
  KvMutexPtrAutoLock structure(&m_structureLock);
  // Items are placed by their extents at the time of the build.
  m_placedBox.clear();
  for (Entry& entry : m_items) {
    entry.box = boxOf(entry.item);
    m_placedBox[entry.item] = entry.box;
  }
  std::unique_ptr<KvGsBVHNode> root;
  if (!m_items.empty())
    root = buildNode(0, static_cast<uint32_t>(m_items.size() - 1), KvGeExtents3d());
  if (root && !root->isLeaf())
    root->box = unite(root->left->box, root->right->box);
  m_root = std::move(root);
  replay();
}

void KvGsBVHTree::replay() {
  m_replaying.store(1);
  {
    // Appends that come in during the replay wait for it, and see the tree built after it.
    KvMutexPtrAutoLock lock(&m_operationsLock);
    for (const KvGsSGOperation& operation : m_operations) {
      if (operation.kind == KvGsSGOperation::kInsert)
        insert(operation.item);
      else
        remove(operation.item);
    }
    std::vector<KvGsSGOperation>().swap(m_operations);
    m_built.store(1);
  }
  m_replaying.store(0);
}

// A pool task that builds the left half of a split.
class KvGsBVHTree::BuildSubTask : public KvApcAtom {
 public:
  BuildSubTask(KvGsBVHTree& tree, uint32_t first, uint32_t last, const KvGeExtents3d& box)
      : m_tree(tree), m_first(first), m_last(last), m_box(box) {}
  void apcEntryPoint(void*) override { result = m_tree.buildNode(m_first, m_last, m_box); }

  std::unique_ptr<KvGsBVHNode> result;

 private:
  KvGsBVHTree& m_tree;
  uint32_t m_first;
  uint32_t m_last;
  KvGeExtents3d m_box;
};

namespace {

struct Split {
  double cost = kMaxCost;
  KvGeExtents3d leftBox;
  KvGeExtents3d rightBox;
};

template <class Entry>
KvGeExtents3d bounds(const Entry* begin, const Entry* end) {
  KvGeExtents3d box;
  for (const Entry* e = begin; e != end; ++e)
    box = unite(box, e->box);
  return box;
}

// The expected cost of visiting both halves of a sorted run cut after its first nL items.
template <class Entry>
Split splitCost(const std::vector<Entry>& run, size_t nL) {
  Split split;
  const size_t n = run.size();
  if (nL > n)
    return split;
  split.leftBox = bounds(run.data(), run.data() + nL);
  split.rightBox = bounds(run.data() + nL, run.data() + n);
  const double sl = KvGsBVHTree::surfaceArea(split.leftBox);
  const double sr = KvGsBVHTree::surfaceArea(split.rightBox);
  split.cost = static_cast<double>(n - nL) * sr / (sl + sr) + static_cast<double>(nL) * sl / (sl + sr);
  return split;
}

}  // namespace

std::unique_ptr<KvGsBVHNode> KvGsBVHTree::buildNode(uint32_t first, uint32_t last, const KvGeExtents3d& box) {
  if (m_abortRequested.load() || last >= m_items.size() || first > last)
    return nullptr;
  const uint32_t count = last - first + 1;
  auto node = std::make_unique<KvGsBVHNode>(box, first, count);
  auto asLeaf = [&] {
    if (!node->box.isValidExtents())
      node->box = bounds(&m_items[first], &m_items[first] + count);
    return std::move(node);
  };
  if (count <= kLeafSize)
    return asLeaf();

  // Candidates go out from the middle, the right one first at each distance; a later candidate, and a later axis,
  // wins only with a strictly lower cost (a NaN cost never wins).
  const uint32_t candidates = std::min(count, kMaxCandidates);
  const float step = static_cast<float>(count) / static_cast<float>(candidates);
  const uint32_t mid = count / 2;
  std::vector<Entry> sorted[3];
  Split best;
  int bestAxis = -1;
  uint32_t bestCut = 0;
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<Entry>& run = sorted[axis];
    run.assign(m_items.begin() + first, m_items.begin() + first + count);
    std::sort(run.begin(), run.end(),
              [axis](const Entry& a, const Entry& b) { return axisKey(a.box, axis) < axisKey(b.box, axis); });
    auto consider = [&](uint32_t cut) {
      Split split = splitCost(run, cut);
      if (split.cost < best.cost) {
        best = split;
        bestAxis = axis;
        bestCut = cut;
      }
    };
    for (uint32_t i = 0; i < candidates / 2; ++i) {
      const uint32_t offset = count > kMaxCandidates + 1 ? static_cast<uint32_t>(static_cast<float>(i) * step) : i;
      consider(mid + offset);
      if (i > 0)
        consider(mid - offset);
    }
  }
  if (bestAxis < 0)
    return asLeaf();

  std::copy(sorted[bestAxis].begin(), sorted[bestAxis].end(), m_items.begin() + first);
  for (auto& run : sorted)
    std::vector<Entry>().swap(run);
  const uint32_t split = first + bestCut;
  std::unique_ptr<KvGsBVHNode> leftNode;
  std::unique_ptr<KvGsBVHNode> rightNode;
  const bool bigHalves = split - first > m_subtaskThreshold && last - split > m_subtaskThreshold;
  KvRxThreadPoolService* pool = bigHalves ? kvrxThreadPoolService() : nullptr;
  // The budget is shared by every thread of the build: take one thread only when one is left.
  bool tookThread = false;
  if (pool) {
    if (m_threadBudget.fetch_sub(1) >= 1)
      tookThread = true;
    else
      m_threadBudget.fetch_add(1);
  }
  if (tookThread) {
    // The task outlives the queue, whose destructor waits for it.
    BuildSubTask task(*this, first, split - 1, best.leftBox);
    KvSmartPtr<KvApcQueue> queue = pool->newTaskQueue(1, 1, 1);
    queue->addEntryPoint(&task, nullptr);
    rightNode = buildNode(split, last, best.rightBox);
    queue->wait();
    m_threadBudget.fetch_add(1);
    leftNode = std::move(task.result);
  } else {
    leftNode = buildNode(first, split - 1, best.leftBox);
    rightNode = buildNode(split, last, best.rightBox);
  }
  if (!leftNode || !rightNode)
    return asLeaf();
  node->makeInner(std::move(leftNode), std::move(rightNode));
  return node;
}
