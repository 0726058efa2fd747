#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <mutex>

#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvPrefetch.h"
#include "kvbase/rx/basics/KvThreadsCounter.h"

KVRX_DEFINE_MEMBERS(KvGsBaseVectorizeViewMT, KvGsBaseVectorizeView, nullptr)

namespace {

// The most nodes a worker regenerates one after the other before it moves to its next run; fewer when that would
// leave a worker less than kRunsPerWorker runs.
constexpr size_t kLongestRun = 256;
constexpr size_t kRunsPerWorker = 8;

size_t runLengthFor(size_t nodes, unsigned workers) {
  return std::clamp<size_t>(nodes / (size_t{workers} * kRunsPerWorker), 1, kLongestRun);
}

// A listing of a container's children is shared among the workers in parts of at least this many children, at
// most kListingPartsPerWorker of them for each worker, so that a worker slowed by another process holds up little.
constexpr size_t kShortestListingPart = 8192;

// How many metafiles ahead of the one being released its release asks for a metafile, and how many cache lines from
// its start: an entity's metafile and its small records share one block of about three lines.
constexpr size_t kReleasePrefetchDistance = 16;
constexpr size_t kReleasePrefetchLines = 3;
constexpr size_t kListingPartsPerWorker = 4;

}  // namespace

// One regeneration on workers, from its start in the geometry update to its end. Runs are taken in drawing order from
// `nextRun`; `done` says which are recorded. The updating thread alone reads and moves the cursor.
struct KvGsBaseVectorizeViewMT::Regeneration {
  NodeList nodes;
  size_t runLength = 1;
  size_t runs = 0;
  // views[0] is the view itself, the others its clones, one per pool task.
  std::vector<KvGsBaseVectorizeView*> views;
  // The container whose children the screen update plays while the workers record; null when it waits for them.
  KvGsContainerNode* played = nullptr;
  std::unique_ptr<std::atomic<bool>[]> done;
  std::atomic<size_t> nextRun{0};
  // Which worker recorded each run, and what it recorded in the view `localId` (written by that worker before it
  // marks the run done); no summaries are made when localId is kAllViews.
  std::vector<uint8_t> recorders;
  std::vector<RecordedRun> recordedRuns;
  uint32_t localId = KvGsNode::kAllViews;

  std::mutex mutex;
  std::condition_variable changed;
  unsigned tasksLeft = 0;   // pool tasks that have not returned
  unsigned tasksBegun = 0;  // pool tasks whose view's vectorization has begun
  std::exception_ptr failure;

  // The updating thread's place in `nodes`: the first node not yet waited for, and its drawing order.
  size_t cursor = 0;
  uint32_t cursorOrder = 0;
  // Shared code locks while workers run (the pool's own parallel work counts them the same way).
  std::unique_ptr<KvThreadsCounterScope> active;

  // Records one run through a view; false when the view's context asked to stop.
  bool recordRun(KvGsBaseVectorizeView& view, size_t run, uint8_t recorder) {
    const size_t end = std::min(nodes.size(), (run + 1) * runLength);
    RecordedRun recorded;
    recorded.allRecorded = true;
    bool stopped = false;
    for (size_t i = run * runLength; i < end && !stopped; ++i) {
      stopped = view.regenAbort();
      if (stopped)
        break;
      view.regenerateNode(*nodes[i]);
      if (localId != KvGsNode::kAllViews)
        recorded.add(*nodes[i], localId);
    }
    recorded.allRecorded = recorded.allRecorded && !stopped;
    recorders[run] = recorder;
    if (localId != KvGsNode::kAllViews)
      recordedRuns[run] = recorded;
    {
      std::lock_guard lock(mutex);
      done[run].store(true, std::memory_order_release);
    }
    changed.notify_all();
    return !stopped;
  }
  // The workers take no more runs.
  void stopTaking() { nextRun.store(runs); }
};

KvGsBaseVectorizeViewMT::KvGsBaseVectorizeViewMT() = default;

KvGsBaseVectorizeViewMT::~KvGsBaseVectorizeViewMT() { abandonRegeneration(); }

void KvGsBaseVectorizeViewMT::abandonRegeneration() noexcept {
  if (!m_regeneration)
    return;
  m_regeneration->stopTaking();
  joinWorkers();
}

void KvGsBaseVectorizeViewMT::updateGeometry() {
  finishRegeneration();
  const unsigned workers = std::max(1u, maxRegenThreads());
  if (workers <= 1 || !isMetafileCacheEnabled()) {
    m_lastRegenThreads = 1;
    KvGsBaseVectorizeView::updateGeometry();
    return;
  }
  m_statistics = {};
  // What invalidation retired is released on the pool while the stale nodes are listed here, and before the workers
  // record, so that no worker allocates in a heap that another thread frees into.
  std::unique_ptr<Release> release = startReleasingRetired();
  // Listing the children and sizing the nodes' slots happen here, so that the workers only write node slots.
  beginViewVectorization();
  NodeList stale = staleEntityNodes();
  endViewVectorization();
  release.reset();
  if (stale.empty()) {
    summarizeWalkedContainers(stale);
    return;
  }
  // The screen update may play while the workers record when it comes next in the device's update and walks the
  // children in drawing order anyway: an update that records this many children does not cull them through the
  // container's index (see displayVisibleChildren), and the walk waits for each child as it comes.
  KvGsContainerNode* played = nullptr;
  const KvGsBaseVectorizeDevice* device = baseDevice();
  if (device && device->screenUpdateFollows()) {
    if (KvGsContainerNode* container = soleStaleContainer(stale.size())) {
      const uint32_t localId = localViewportId(&container->model());
      if (isPerspective() || device->isSpatialIndexDisabled() ||
          !container->indexTakesChanges(localId, static_cast<uint32_t>(stale.size())))
        played = container;
    }
  }
  const unsigned count = std::min<unsigned>(workers, static_cast<unsigned>(stale.size()));
  startRegeneration(std::move(stale), count, played);
  if (!played)
    finishRegeneration();
}

void KvGsBaseVectorizeViewMT::startRegeneration(NodeList nodes, unsigned workers,
                                                KvGsContainerNode* playedWhileRecorded) {
  auto regeneration = std::make_unique<Regeneration>();
  Regeneration& r = *regeneration;
  for (unsigned i = 0; i < workers; ++i) {
    KvGsBaseVectorizeView* view = cloneForThread();
    if (!view) {
      releaseThreadClone();
      break;
    }
    r.views.push_back(view);
  }
  if (r.views.empty())
    r.views.push_back(this);
  // Every clone draws with the main view's camera, context and caching as of this update.
  for (KvGsBaseVectorizeView* view : r.views) {
    if (view == this)
      continue;
    view->setDevice(baseDevice());
    viewParameters(view);
    view->setUserGiContext(userGiContext());
    view->setMetafileCacheEnabled(true);
    view->resetStatistics();
  }
  m_lastRegenThreads = static_cast<unsigned>(r.views.size());
  r.nodes = std::move(nodes);
  r.runLength = runLengthFor(r.nodes.size(), static_cast<unsigned>(r.views.size()));
  r.runs = (r.nodes.size() + r.runLength - 1) / r.runLength;
  r.done = std::make_unique<std::atomic<bool>[]>(r.runs);
  r.recorders.assign(r.runs, 0);
  r.localId = walkedViewId();
  if (r.localId != KvGsNode::kAllViews)
    r.recordedRuns.resize(r.runs);
  r.played = playedWhileRecorded;
  r.cursorOrder = r.nodes.front()->drawOrder();
  const auto tasks = static_cast<unsigned>(r.views.size() - 1);
  r.tasksLeft = tasks;
  r.active = std::make_unique<KvThreadsCounterScope>(tasks > 0 ? tasks + 1 : 0);
  // The view itself works as worker 1 from here to the end: its own vectorization, the screen update's included,
  // leaves the state that the clones read (the device's outputs, the cached record) as it was prepared above.
  setVectThreadIndex(true, 0);
  m_regeneration = std::move(regeneration);

  KvRxThreadPoolService* pool = kvrxEnsureThreadPoolService();
  for (unsigned t = 1; t <= tasks; ++t) {
    pool->post([&r, t] {
      KvGsBaseVectorizeView& view = *r.views[t];
      view.setVectThreadIndex(true, static_cast<int>(t));
      std::exception_ptr failure;
      bool begun = false;
      try {
        view.beginViewVectorization();
        begun = true;
        {
          std::lock_guard lock(r.mutex);
          ++r.tasksBegun;
        }
        r.changed.notify_all();
        for (size_t run = r.nextRun.fetch_add(1); run < r.runs; run = r.nextRun.fetch_add(1)) {
          if (!r.recordRun(view, run, static_cast<uint8_t>(t)))
            break;
        }
        view.endViewVectorization();
      } catch (...) {
        // Reported on the updating thread when the regeneration ends; the other workers stop taking runs.
        failure = std::current_exception();
        r.stopTaking();
      }
      view.setVectThreadIndex(false, -1);
      {
        std::lock_guard lock(r.mutex);
        if (failure && !r.failure)
          r.failure = failure;
        if (!begun)
          ++r.tasksBegun;
        --r.tasksLeft;
      }
      r.changed.notify_all();
    });
  }
  // The clones begin their vectorization before the updating thread goes on to anything that could touch what they
  // copy from the view.
  std::unique_lock lock(r.mutex);
  r.changed.wait(lock, [&r, tasks] { return r.tasksBegun == tasks; });
}

bool KvGsBaseVectorizeViewMT::recordsChildrenOf(const KvGsContainerNode& container) const {
  return m_regeneration && m_regeneration->played == &container;
}

uint32_t KvGsBaseVectorizeViewMT::awaitRecordedThrough(uint32_t drawOrder) {
  if (!m_regeneration)
    return std::numeric_limits<uint32_t>::max();
  Regeneration& r = *m_regeneration;
  while (r.cursor < r.nodes.size() && r.cursorOrder <= drawOrder) {
    const size_t run = r.cursor / r.runLength;
    // Until a worker has recorded the run, the updating thread records the first run that none took yet (the run
    // itself, when none took it) rather than wait.
    while (!r.done[run].load(std::memory_order_acquire)) {
      size_t untaken = r.nextRun.load();
      if (untaken < r.runs && r.nextRun.compare_exchange_strong(untaken, untaken + 1)) {
        r.recordRun(*this, untaken, 0);
        continue;
      }
      std::unique_lock lock(r.mutex);
      r.changed.wait(lock, [&r, run] { return r.done[run].load(std::memory_order_acquire); });
    }
    r.cursor = std::min(r.nodes.size(), (run + 1) * r.runLength);
    r.cursorOrder = r.cursor < r.nodes.size() ? r.nodes[r.cursor]->drawOrder() : std::numeric_limits<uint32_t>::max();
  }
  // Every stale child before the cursor is recorded, and the children that were not stale need no recording.
  return r.cursorOrder;
}

void KvGsBaseVectorizeViewMT::listStaleChildren(std::span<KvGsEntityNode* const> children, uint32_t localId,
                                                uint32_t slots, ChildrenListing& listing) {
  const unsigned workers = std::max(1u, maxRegenThreads());
  const size_t parts = std::min(size_t{workers} * kListingPartsPerWorker, children.size() / kShortestListingPart);
  if (workers <= 1 || parts < 2) {
    listChildren(children, localId, slots, listing);
    return;
  }
  // Each part lists its children on its own; joined in order, the parts give the listing of one walk.
  std::vector<ChildrenListing> listings(parts);
  const size_t partLength = (children.size() + parts - 1) / parts;
  kvrxEnsureThreadPoolService()->parallelFor(static_cast<unsigned>(parts), workers, [&](unsigned part) {
    const size_t begin = part * partLength;
    if (begin >= children.size())
      return;
    const size_t length = std::min(partLength, children.size() - begin);
    listings[part].room = listing.room.subspan(begin, length);
    listChildren(children.subspan(begin, length), localId, slots, listings[part]);
  });
  for (ChildrenListing& part : listings)
    listing.append(std::move(part));
}

void KvGsBaseVectorizeViewMT::recordRemainingRuns() {
  Regeneration& r = *m_regeneration;
  if (r.nextRun.load() >= r.runs)
    return;
  beginViewVectorization();
  for (size_t run = r.nextRun.fetch_add(1); run < r.runs; run = r.nextRun.fetch_add(1)) {
    if (!r.recordRun(*this, run, 0))
      break;
  }
  endViewVectorization();
}

KvGsBaseVectorizeViewMT::Ended KvGsBaseVectorizeViewMT::joinWorkers() noexcept {
  Regeneration& r = *m_regeneration;
  {
    std::unique_lock lock(r.mutex);
    r.changed.wait(lock, [&r] { return r.tasksLeft == 0; });
  }
  for (KvGsBaseVectorizeView* view : r.views) {
    if (view != this)
      m_statistics.recorded += view->statistics().recorded;
  }
  for (size_t i = 0; i < r.views.size(); ++i)
    releaseThreadClone();
  setVectThreadIndex(false, -1);
  m_runRecorders = std::move(r.recorders);
  m_recordedRunLength = r.runLength;
  m_recordedNodes = r.nodes.size();
  Ended ended{std::move(r.nodes), r.failure, r.played != nullptr, std::move(r.recordedRuns), r.runLength, r.localId};
  m_regeneration.reset();
  return ended;
}

void KvGsBaseVectorizeViewMT::finishRegeneration() {
  if (!m_regeneration)
    return;
  {
    // Should the view's own share throw, the workers are still waited for before the exception leaves.
    struct JoinOnThrow {
      KvGsBaseVectorizeViewMT& view;
      int before = std::uncaught_exceptions();
      ~JoinOnThrow() {
        if (std::uncaught_exceptions() > before)
          view.abandonRegeneration();
      }
    } join{*this};
    recordRemainingRuns();
  }
  const Ended ended = joinWorkers();
  if (ended.failure)
    std::rethrow_exception(ended.failure);
  if (m_statistics.recorded > 0)
    noteRecordedDeviation();
  if (ended.localId != KvGsNode::kAllViews)
    summarizeWalkedContainers(ended.nodes, RecordedRuns{ended.runs, ended.runLength, ended.localId});
  else
    summarizeWalkedContainers(ended.nodes);
  if (ended.played)
    onRecordedWhilePlayed();
}

void KvGsBaseVectorizeViewMT::releaseRetiredMetafiles() { startReleasingRetired(); }

// Retired metafiles released on pool threads, each task freeing the runs that one worker recorded, while the updating
// thread goes on. The release is over when the object goes.
struct KvGsBaseVectorizeViewMT::Release {
  KvRxThreadPoolService& pool;
  std::vector<KvRxObjectPtr> metafiles;
  std::vector<uint8_t> owners;  // the task that frees each run
  size_t runLength = 1;
  std::mutex mutex;
  std::condition_variable done;
  unsigned tasksLeft = 0;

  explicit Release(KvRxThreadPoolService& service) : pool(service) {}
  ~Release() {
    // Runs queued work meanwhile, as the pool's own waits do, so that a busy pool cannot keep the tasks waiting.
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (tasksLeft == 0)
          return;
      }
      if (!pool.runOnePending()) {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return tasksLeft == 0; });
        return;
      }
    }
  }
  void releaseRunsOf(unsigned task) {
    for (size_t run = 0; run < owners.size(); ++run) {
      if (owners[run] != task)
        continue;
      const size_t end = std::min(metafiles.size(), (run + 1) * runLength);
      for (size_t i = run * runLength; i < end; ++i) {
        // The metafiles lie scattered over the heap: the ones a little further on are asked for while this one goes.
        if (i + kReleasePrefetchDistance < end) {
          kvPrefetchLines(metafiles[i + kReleasePrefetchDistance].get(), kReleasePrefetchLines);
        }
        metafiles[i] = nullptr;
      }
    }
  }
};

std::unique_ptr<KvGsBaseVectorizeViewMT::Release> KvGsBaseVectorizeViewMT::startReleasingRetired() {
  const unsigned workers = std::max(1u, maxRegenThreads());
  std::vector<KvRxObjectPtr> retired;
  for (const RootDrawable& root : rootDrawables()) {
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    if (!model)
      continue;
    if (retired.empty())
      retired = model->takeRetired();
    else
      std::ranges::move(model->takeRetired(), std::back_inserter(retired));
  }
  if (workers <= 1 || retired.size() < 2)
    return nullptr;
  auto release = std::make_unique<Release>(*kvrxEnsureThreadPoolService());
  // The metafiles were retired in the order of the nodes, which is the drawing order that the last regeneration
  // recorded them in. When they are as many as it recorded, each task releases the runs that one worker recorded,
  // whose blocks lie in that worker's heap, so that no two tasks free into one heap; otherwise they are split in
  // runs as a regeneration would split them.
  const bool asRecorded = retired.size() == m_recordedNodes && !m_runRecorders.empty();
  release->runLength = asRecorded ? m_recordedRunLength : runLengthFor(retired.size(), workers);
  const size_t runs = (retired.size() + release->runLength - 1) / release->runLength;
  unsigned tasks = workers;
  if (asRecorded) {
    release->owners = m_runRecorders;
    tasks = 1u + *std::max_element(m_runRecorders.begin(), m_runRecorders.end());
  } else {
    for (size_t run = 0; run < runs; ++run)
      release->owners.push_back(static_cast<uint8_t>(run % workers));
  }
  release->metafiles = std::move(retired);
  release->tasksLeft = tasks;
  for (unsigned task = 0; task < tasks; ++task) {
    release->pool.post([r = release.get(), task] {
      r->releaseRunsOf(task);
      {
        std::lock_guard lock(r->mutex);
        --r->tasksLeft;
      }
      r->done.notify_all();
    });
  }
  return release;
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
