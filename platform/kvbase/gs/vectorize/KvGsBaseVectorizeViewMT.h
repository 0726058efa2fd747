// A vectorize view that regenerates on worker threads. The geometry update hands the stale entity nodes of the view to
// as many workers as maxRegenThreads answers; worker 1 draws through the view itself, every further worker through a
// clone of the view made by cloneForThread. Each worker records the metafiles of the nodes it takes; the screen update
// then plays every metafile on the updating thread in drawing order, so that the picture does not depend on the number
// of workers. The workers run on the thread-pool service "KvRxThreadPoolService".
#pragma once

#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"

class KvGsBaseVectorizeViewMT : public KvGsBaseVectorizeView {
 public:
  KVRX_DECLARE_MEMBERS(KvGsBaseVectorizeViewMT);
  ~KvGsBaseVectorizeViewMT() override;

  void updateGeometry() override;

  // How many workers may regenerate this view; 1 regenerates on the updating thread.
  virtual unsigned maxRegenThreads() const { return 1; }
  // The view that worker n (counted from 1) draws through: the view itself for the first, a clone for the others.
  // The default clones through clone() and keeps the clones for the life of the view.
  virtual KvGsBaseVectorizeView* cloneForThread();
  virtual void releaseThreadClone();
  int numThreadClones() const { return static_cast<int>(m_clones.size()); }

 private:
  void regenerateOnWorkers(std::vector<KvGsEntityNode*>& nodes, unsigned workers);

  std::vector<KvSmartPtr<KvGsBaseVectorizeView>> m_clones;
  int m_cloneCounter = 0;
};
