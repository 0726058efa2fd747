// The base library's thread pool, published in the system registry under "KvRxThreadPoolService". Callers hand it
// work in two ways: a job (one function with one argument, run on a pool thread) and a task queue (atoms added one by
// one and awaited together). Regeneration on worker threads and the renderer's scene-graph build both run on it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// The registry key under which the service is published.
inline constexpr wchar_t kKvRxThreadPoolServiceName[] = L"KvRxThreadPoolService";

// One unit of queued work: the queue calls apcEntryPoint on a pool thread.
class KvApcAtom {
 public:
  virtual ~KvApcAtom() = default;
  virtual void apcEntryPoint(void* argument) = 0;
};

class KvRxThreadPoolService;

// A handle for one function run on a pool thread. wait returns once the function has returned; run may be called
// again after that.
class KvApcThread : public KvRxObject {
 public:
  using Entry = void (*)(void* argument);

  explicit KvApcThread(KvRxThreadPoolService& pool) : m_pool(pool) {}
  void run(Entry entry, void* argument);
  void wait();

 private:
  KvRxThreadPoolService& m_pool;
  std::mutex m_mutex;
  std::condition_variable m_done;
  int m_running = 0;
};

// A set of atoms run on pool threads. wait returns when every atom added so far has run; an exception thrown by an
// atom is kept and rethrown by wait, so that a failing worker is reported on the caller's thread. While it waits, the
// caller runs the pool's queued work itself, so that an atom that waits for atoms of its own on a pool thread cannot
// starve a small pool.
class KvApcQueue : public KvRxObject {
 public:
  explicit KvApcQueue(KvRxThreadPoolService& pool) : m_pool(pool) {}
  ~KvApcQueue() override;
  void addEntryPoint(KvApcAtom* atom, void* argument = nullptr);
  void wait();

 private:
  KvRxThreadPoolService& m_pool;
  std::mutex m_mutex;
  std::condition_variable m_done;
  int m_pending = 0;
  std::exception_ptr m_failure;
};

class KvRxThreadPoolService : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvRxThreadPoolService);

  // threads = 0 takes the machine's hardware concurrency (at least 1).
  explicit KvRxThreadPoolService(unsigned threads = 0);
  ~KvRxThreadPoolService() override;

  unsigned numThreads() const { return static_cast<unsigned>(m_threads.size()); }
  // A handle that runs one function on a pool thread.
  KvSmartPtr<KvApcThread> newThread();
  // A task queue. The three numbers say how many threads the queue may use at most, how many it wants at least and
  // its priority; this pool runs every queue on all of its threads, so they only have to be positive.
  KvSmartPtr<KvApcQueue> newTaskQueue(unsigned maxThreads = 1, unsigned minThreads = 1, unsigned priority = 1);

  // Runs task(i) for i in [0, count) on up to `workers` pool threads and waits for all of them. The caller's thread
  // takes part, so the call also finishes on a pool whose threads are all busy waiting themselves.
  void parallelFor(unsigned count, unsigned workers, const std::function<void(unsigned)>& task);

  // Queues one function; used by the handles above.
  void post(std::function<void()> work);
  // Runs one queued function on the calling thread; false when none is queued.
  bool runOnePending();

 private:
  void workerLoop();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_work;
  std::vector<std::thread> m_threads;
  bool m_stopping = false;
};

// The service registered in the system registry, or null when none is. A registered object of another class raises
// KvError_NotThatKindOfClass.
KvRxThreadPoolService* kvrxThreadPoolService();
// Registers a pool in the system registry when none is there yet and answers the registered one.
KvRxThreadPoolService* kvrxEnsureThreadPoolService(unsigned threads = 0);
