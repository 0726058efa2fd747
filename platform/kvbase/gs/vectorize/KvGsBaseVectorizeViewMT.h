// A vectorize view that regenerates on worker threads. The geometry update hands the stale entity nodes of the view to
// as many workers as maxRegenThreads answers; worker 1 draws through the view itself, every further worker through a
// clone of the view made by cloneForThread. The nodes go in runs of neighbours, which the workers take in drawing
// order as each finishes its last. The screen update plays every metafile on the updating thread in drawing order, so
// that the picture does not depend on the number of workers; when the device's screen update follows at once and the
// view shows one container, it starts while the workers still record and plays each run as soon as it is recorded
// (while it waits for one, the updating thread records the next run that no worker took yet). The workers run on
// the thread-pool service "KvRxThreadPoolService". The walk that lists a long container's stale children before
// the workers start is shared among them too, and each run's summary of what it recorded is made by its recorder,
// so that the updating thread only joins small results.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"

class KvGsBaseVectorizeViewMT : public KvGsBaseVectorizeView {
 public:
  KVRX_DECLARE_MEMBERS(KvGsBaseVectorizeViewMT);
  KvGsBaseVectorizeViewMT();
  ~KvGsBaseVectorizeViewMT() override;

  void updateGeometry() override;
  bool isRegenerating() const override { return m_regeneration != nullptr; }
  void finishRegeneration() override;
  void abandonRegeneration() noexcept override;

  // How many workers may regenerate this view; 1 regenerates on the updating thread.
  virtual unsigned maxRegenThreads() const { return 1; }
  // The view that worker n (counted from 1) draws through: the view itself for the first, a clone for the others.
  // The default clones through clone() and keeps the clones for the life of the view.
  virtual KvGsBaseVectorizeView* cloneForThread();
  virtual void releaseThreadClone();
  int numThreadClones() const { return static_cast<int>(m_clones.size()); }
  // Releases the retired metafiles on as many workers as maxRegenThreads answers.
  void releaseRetiredMetafiles() override;
  // How many threads the view's last geometry update recorded on (1 before the first): the models share the
  // invalidation of everything in the view among as many, between updates, when maxRegenThreads answers nothing.
  unsigned lastRegenThreads() const { return m_lastRegenThreads; }

 protected:
  bool recordsChildrenOf(const KvGsContainerNode& container) const override;
  uint32_t awaitRecordedThrough(uint32_t drawOrder) override;
  void listStaleChildren(std::span<KvGsEntityNode* const> children, uint32_t localId, uint32_t slots,
                         ChildrenListing& listing) override;

 private:
  struct Regeneration;
  struct Release;
  // Starts releasing the retired metafiles on the pool; they are released when the answer goes (at once when it is
  // null).
  std::unique_ptr<Release> startReleasingRetired();
  // Starts the workers on the nodes; the updating thread takes part when it finishes the regeneration.
  void startRegeneration(NodeList nodes, unsigned workers, KvGsContainerNode* playedWhileRecorded);
  // Records the runs that no worker took yet through the view itself, inside a vectorization bracket of its own.
  void recordRemainingRuns();
  // Waits for the workers and ends the regeneration: answers its nodes, what a worker threw (if one did), whether
  // the screen update played while they recorded, and what each run recorded (none when the nodes were not all
  // read in one view).
  struct Ended {
    NodeList nodes;
    std::exception_ptr failure;
    bool played = false;
    std::vector<RecordedRun> runs;
    size_t runLength = 0;
    uint32_t localId = 0;
  };
  Ended joinWorkers() noexcept;

  std::vector<KvSmartPtr<KvGsBaseVectorizeView>> m_clones;
  int m_cloneCounter = 0;
  std::unique_ptr<Regeneration> m_regeneration;
  // Which worker (0 for the view itself) recorded each run of the last regeneration, and the runs' length, so that
  // the metafiles that the next regeneration retires are released by worker heap.
  std::vector<uint8_t> m_runRecorders;
  size_t m_recordedRunLength = 0;
  size_t m_recordedNodes = 0;
  unsigned m_lastRegenThreads = 1;
};
