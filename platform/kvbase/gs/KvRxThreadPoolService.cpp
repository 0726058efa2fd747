/*
 * Runs queued functions on a fixed set of threads, and builds single jobs, awaited atom queues and
 * parallel loops on top of that one queue. All work enters through post and leaves through
 * workerLoop or runOnePending, which lets a waiting thread help out. Each kind of handle counts
 * its unfinished work under its own mutex, raising the count before posting and lowering it after
 * the run.
 */
#include "kvbase/gs/KvRxThreadPoolService.h"

#include <atomic>
#include <exception>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvThreadsCounter.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxRegistry.h"

KVRX_DEFINE_MEMBERS(KvRxThreadPoolService, KvRxObject, nullptr)

void KvApcThread::run(Entry entry, void* argument) {
  {
    std::lock_guard lock(m_mutex);
    // Counted before posting, so that a wait called straight after run cannot find zero and return
    // early.
    ++m_running;
  }
  // The handle stays alive until the function has run: the pool holds a reference for it.
  KvSmartPtr<KvApcThread> self(this);
  m_pool.post([self, entry, argument] {
    entry(argument);
    std::lock_guard lock(self->m_mutex);
    --self->m_running;
    self->m_done.notify_all();
  });
}

void KvApcThread::wait() {
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [this] { return m_running == 0; });
}

KvApcQueue::~KvApcQueue() {
  // Atoms refer to this queue until they have run.
  std::unique_lock lock(m_mutex);
  // An exception that no wait has collected is dropped with the queue.
  m_done.wait(lock, [this] { return m_pending == 0; });
}

void KvApcQueue::addEntryPoint(KvApcAtom* atom, void* argument) {
  {
    std::lock_guard lock(m_mutex);
    ++m_pending;
  }
  m_pool.post([this, atom, argument] {
    std::exception_ptr failure;
    try {
      atom->apcEntryPoint(argument);
    } catch (...) {
      // Caught here so that the pending count still falls and wait can end; only the first failure
      // is kept.
      failure = std::current_exception();
    }
    std::lock_guard lock(m_mutex);
    if (failure && !m_failure)
      m_failure = failure;
    --m_pending;
    // Notified under the lock: a waiting destructor cannot go on to destroy the members until this
    // thread lets go of the mutex.
    m_done.notify_all();
  });
}

void KvApcQueue::wait() {
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_pending == 0)
        break;
    }
    // Every atom still pending is either queued (and this thread may run it) or running on another thread.
    if (!m_pool.runOnePending()) {
      std::unique_lock lock(m_mutex);
      m_done.wait(lock, [this] { return m_pending == 0; });
      break;
    }
  }
  std::exception_ptr failure;
  {
    std::lock_guard lock(m_mutex);
    // Taken out while reading, so a later wait does not throw the same failure again.
    failure = std::exchange(m_failure, nullptr);
  }
  if (failure)
    std::rethrow_exception(failure);
}

KvRxThreadPoolService::KvRxThreadPoolService(unsigned threads) {
  if (threads == 0)
    threads = std::max(1u, std::thread::hardware_concurrency());
  m_threads.reserve(threads);
  for (unsigned i = 0; i < threads; ++i)
    m_threads.emplace_back([this] { workerLoop(); });
}

KvRxThreadPoolService::~KvRxThreadPoolService() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads)
    thread.join();
}

KvSmartPtr<KvApcThread> KvRxThreadPoolService::newThread() { return KvRxObjectImpl<KvApcThread>::createObject(*this); }

KvSmartPtr<KvApcQueue> KvRxThreadPoolService::newTaskQueue(unsigned maxThreads, unsigned minThreads,
                                                           unsigned priority) {
  if (maxThreads == 0 || minThreads == 0 || priority == 0)
    throw KvError(Kvix::eInvalidInput, "a task queue needs positive thread counts and priority");
  return KvRxObjectImpl<KvApcQueue>::createObject(*this);
}

void KvRxThreadPoolService::post(std::function<void()> work) {
  {
    std::lock_guard lock(m_mutex);
    m_work.push_back(std::move(work));
  }
  m_wake.notify_one();
}

bool KvRxThreadPoolService::runOnePending() {
  std::function<void()> work;
  {
    std::lock_guard lock(m_mutex);
    if (m_work.empty())
      return false;
    work = std::move(m_work.front());
    m_work.pop_front();
  }
  work();
  return true;
}

void KvRxThreadPoolService::workerLoop() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
      // Stopping alone does not end a worker: it leaves only once the queue is empty, so work
      // queued before destruction still runs.
      if (m_work.empty())
        return;
      work = std::move(m_work.front());
      m_work.pop_front();
    }
    // Run outside the lock, since the work may itself post or take more. An exception leaving a
    // pool thread would terminate the process, hence the catches in atoms and in drain.
    work();
  }
}

void KvRxThreadPoolService::parallelFor(unsigned count, unsigned workers, const std::function<void(unsigned)>& task) {
  if (count == 0)
    return;
  // The extra one is the caller. With 2 pool threads, 8 workers asked for and 10 items, this gives
  // 3, so 2 helpers are posted; 0 workers becomes 1 and the caller does everything.
  workers = std::max(1u, std::min({workers, count, numThreads() + 1}));
  // The caller and its helpers run the items side by side: what they share must lock meanwhile.
  KvThreadsCounterScope active(workers > 1 ? workers : 0);
  std::atomic<unsigned> next{0};
  std::mutex mutex;
  std::condition_variable done;
  unsigned helpersLeft = workers - 1;
  std::exception_ptr failure;
  // The shared counter hands each index to one worker. Catching matters on the caller's thread
  // too, because unwinding would destroy locals the helpers still refer to.
  auto drain = [&] {
    try {
      for (unsigned i = next.fetch_add(1); i < count; i = next.fetch_add(1))
        task(i);
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!failure)
        failure = std::current_exception();
      // The other workers stop at their next item.
      next.store(count);
    }
  };
  for (unsigned i = 1; i < workers; ++i) {
    post([&] {
      drain();
      std::lock_guard lock(mutex);
      --helpersLeft;
      done.notify_all();
    });
  }
  drain();
  // While helpers have not started (every pool thread may be busy), run queued work here instead of blocking.
  for (;;) {
    {
      std::unique_lock lock(mutex);
      // Helpers that found no items left still have to be counted out, as their closures refer to
      // this stack frame.
      if (helpersLeft == 0)
        break;
    }
    if (!runOnePending()) {
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return helpersLeft == 0; });
      break;
    }
  }
  // Readable without the lock, because every helper has finished with it by now.
  if (failure)
    std::rethrow_exception(failure);
}

KvRxThreadPoolService* kvrxThreadPoolService() {
  KvRxObject* object = kvrxSysRegistry()->at(kKvRxThreadPoolServiceName);
  if (!object)
    return nullptr;
  auto* pool = kvrxCast<KvRxThreadPoolService>(object);
  if (!pool)
    throw KvError_NotThatKindOfClass(object->isA() ? object->isA()->name() : nullptr, L"KvRxThreadPoolService");
  return pool;
}

KvRxThreadPoolService* kvrxEnsureThreadPoolService(unsigned threads) {
  static std::mutex mutex;
  // Makes lookup and registration one step, so two callers cannot both create a pool. The thread
  // count matters only to the call that creates it.
  std::lock_guard lock(mutex);
  if (KvRxThreadPoolService* pool = kvrxThreadPoolService())
    return pool;
  auto* pool = new KvRxThreadPoolService(threads);
  kvrxSysRegistry()->putAt(kKvRxThreadPoolServiceName, pool);
  return pool;
}
