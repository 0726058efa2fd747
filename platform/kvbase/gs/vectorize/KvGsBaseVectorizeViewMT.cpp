#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"

#include <algorithm>

#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGsBaseVectorizeViewMT, KvGsBaseVectorizeView, nullptr)

namespace {

// The most nodes a worker regenerates one after the other before it moves to its next run; fewer when that would
// leave a worker less than kRunsPerWorker runs.
constexpr size_t kLongestRun = 256;
constexpr size_t kRunsPerWorker = 8;

}  // namespace

KvGsBaseVectorizeViewMT::~KvGsBaseVectorizeViewMT() = default;

void KvGsBaseVectorizeViewMT::updateGeometry() {
  const unsigned workers = std::max(1u, maxRegenThreads());
  if (workers <= 1 || !isMetafileCacheEnabled()) {
    KvGsBaseVectorizeView::updateGeometry();
    return;
  }
  m_statistics = {};
  // Listing the children and sizing the nodes' slots happen here, so that the workers only write node slots.
  beginViewVectorization();
  std::vector<KvGsEntityNode*> stale = staleEntityNodes();
  endViewVectorization();
  if (!stale.empty())
    regenerateOnWorkers(stale, std::min<unsigned>(workers, static_cast<unsigned>(stale.size())));
  summarizeWalkedContainers(stale);
}

KvGsBaseVectorizeView* KvGsBaseVectorizeViewMT::cloneForThread() {
  const int n = ++m_cloneCounter;
  if (n == 1)
    return this;
  if (static_cast<int>(m_clones.size()) < n - 1) {
    KvSmartPtr<KvRxObject> copy(clone(), kKvRxObjAttach);
    auto* view = kvrxCast<KvGsBaseVectorizeView>(copy.get());
    if (!view)
      return nullptr;
    view->setMainView(this);
    view->setDevice(baseDevice());
    m_clones.emplace_back(view);
  }
  return m_clones[n - 2].get();
}

void KvGsBaseVectorizeViewMT::releaseThreadClone() {
  if (m_cloneCounter > 0)
    --m_cloneCounter;
}

void KvGsBaseVectorizeViewMT::regenerateOnWorkers(std::vector<KvGsEntityNode*>& nodes, unsigned workers) {
  std::vector<KvGsBaseVectorizeView*> views;
  for (unsigned i = 0; i < workers; ++i) {
    KvGsBaseVectorizeView* view = cloneForThread();
    if (!view) {
      releaseThreadClone();
      break;
    }
    views.push_back(view);
  }
  // Every clone draws with the main view's camera, context and caching as of this update.
  for (KvGsBaseVectorizeView* view : views) {
    if (view == this)
      continue;
    view->setDevice(baseDevice());
    viewParameters(view);
    view->setUserGiContext(userGiContext());
    view->setMetafileCacheEnabled(true);
    view->resetStatistics();
  }
  struct Releaser {
    KvGsBaseVectorizeViewMT* owner;
    size_t count;
    ~Releaser() {
      for (size_t i = 0; i < count; ++i)
        owner->releaseThreadClone();
    }
  } releaser{this, views.size()};

  const auto count = static_cast<unsigned>(views.size());
  KvRxThreadPoolService* pool = kvrxEnsureThreadPoolService();
  // Worker w takes the runs of nodes w, w + count, w + 2 count, ...: a fixed split, so that a run is reproducible.
  // Runs rather than single nodes, because neighbouring nodes and their slots share cache lines, which workers writing
  // every count-th node would pass back and forth.
  const size_t runLength = std::clamp<size_t>(nodes.size() / (size_t{count} * kRunsPerWorker), 1, kLongestRun);
  pool->parallelFor(count, count, [&](unsigned w) {
    KvGsBaseVectorizeView* view = views[w];
    view->setVectThreadIndex(true, static_cast<int>(w));
    view->beginViewVectorization();
    bool aborted = false;
    for (size_t run = w * runLength; run < nodes.size() && !aborted; run += count * runLength) {
      const size_t end = std::min(nodes.size(), run + runLength);
      for (size_t i = run; i < end; ++i) {
        if (view->regenAbort()) {
          aborted = true;
          break;
        }
        view->regenerateNode(*nodes[i]);
      }
    }
    view->endViewVectorization();
    view->setVectThreadIndex(false, -1);
  });
  for (KvGsBaseVectorizeView* view : views)
    m_statistics.recorded += view == this ? 0 : view->statistics().recorded;
}
