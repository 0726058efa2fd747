// The thread-pool service: every task runs once, failures reach the caller, and the registry entry is checked.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "kvbase/gs/KvRxThreadPoolService.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvThreadsCounter.h"
#include "kvbase/rx/KvRxRegistry.h"

namespace {

TEST(ThreadPool, ParallelForRunsEveryIndexOnceForAnyWorkerCount) {
  KvRxThreadPoolService pool(3);
  for (unsigned workers : {1u, 2u, 8u, 64u}) {
    std::vector<std::atomic<int>> runs(500);
    pool.parallelFor(500, workers, [&](unsigned i) { runs[i].fetch_add(1); });
    for (size_t i = 0; i < runs.size(); ++i)
      ASSERT_EQ(runs[i].load(), 1) << "index " << i << " with " << workers << " workers";
  }
  // Nested use from inside a task must not deadlock, even when every pool thread waits.
  std::atomic<int> inner{0};
  pool.parallelFor(8, 8, [&](unsigned) { pool.parallelFor(4, 4, [&](unsigned) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 32);
}

// What the workers share locks while the counter is non-zero: it must be up on every worker, also on the caller taking
// part, and down again after the run, also after a failure; a run on the caller alone counts nothing.
TEST(ThreadPool, TheThreadsCounterIsUpExactlyWhileWorkersRun) {
  KvRxThreadPoolService pool(3);
  std::atomic<int> uncounted{0};
  pool.parallelFor(64, 4, [&](unsigned) {
    if (kvThreadsCounter().count() < 2)
      uncounted.fetch_add(1);
  });
  EXPECT_EQ(uncounted.load(), 0);
  EXPECT_EQ(kvThreadsCounter().count(), 0u);

  pool.parallelFor(8, 1, [&](unsigned) {
    if (kvThreadsCounter())
      uncounted.fetch_add(1);
  });
  EXPECT_EQ(uncounted.load(), 0) << "one worker is the caller alone";

  EXPECT_THROW(pool.parallelFor(16, 3,
                                [](unsigned i) {
                                  if (i == 5)
                                    throw std::runtime_error("worker failed");
                                }),
               std::runtime_error);
  EXPECT_EQ(kvThreadsCounter().count(), 0u);
}

TEST(ThreadPool, FailuresAreRethrownOnTheCallingThread) {
  KvRxThreadPoolService pool(2);
  EXPECT_THROW(pool.parallelFor(100, 4,
                                [](unsigned i) {
                                  if (i == 37)
                                    throw std::runtime_error("worker failed");
                                }),
               std::runtime_error);

  struct Failing : KvApcAtom {
    void apcEntryPoint(void*) override { throw KvError(Kvix::eInvalidInput, "atom failed"); }
  } failing;
  struct Counting : KvApcAtom {
    std::atomic<int> runs{0};
    void apcEntryPoint(void*) override { runs.fetch_add(1); }
  } counting;
  KvSmartPtr<KvApcQueue> queue = pool.newTaskQueue(1, 1, 1);
  for (int i = 0; i < 10; ++i)
    queue->addEntryPoint(&counting);
  queue->addEntryPoint(&failing);
  EXPECT_THROW(queue->wait(), KvError);
  EXPECT_EQ(counting.runs.load(), 10);
  EXPECT_THROW(pool.newTaskQueue(0, 1, 1), KvError);
}

TEST(ThreadPool, JobHandleRunsAFunctionWithItsArgument) {
  KvRxThreadPoolService pool(1);
  std::atomic<int> value{0};
  KvSmartPtr<KvApcThread> job = pool.newThread();
  job->run([](void* argument) { static_cast<std::atomic<int>*>(argument)->store(42); }, &value);
  job->wait();
  EXPECT_EQ(value.load(), 42);
}

TEST(ThreadPool, RegistryEntryOfAnotherClassIsRefused) {
  KvRxObject* previous = kvrxSysRegistry()->remove(kKvRxThreadPoolServiceName);
  KvRxObject stranger;
  kvrxSysRegistry()->putAt(kKvRxThreadPoolServiceName, &stranger);
  EXPECT_THROW(kvrxThreadPoolService(), KvError_NotThatKindOfClass);
  kvrxSysRegistry()->remove(kKvRxThreadPoolServiceName);
  EXPECT_EQ(kvrxThreadPoolService(), nullptr);
  KvRxThreadPoolService* registered = kvrxEnsureThreadPoolService(2);
  EXPECT_EQ(kvrxThreadPoolService(), registered);
  EXPECT_EQ(registered->numThreads(), 2u);
  (void)previous;
}

TEST(ThreadPool, AtomWaitingForItsOwnAtomsFinishesOnOneThread) {
  // The only pool thread runs an atom that queues two more and waits for them: it has to run them itself.
  KvRxThreadPoolService pool(1);
  struct Leaf : KvApcAtom {
    std::atomic<int>* done;
    void apcEntryPoint(void*) override { done->fetch_add(1); }
  };
  struct Parent : KvApcAtom {
    KvRxThreadPoolService* pool;
    std::atomic<int>* done;
    void apcEntryPoint(void*) override {
      Leaf a, b;
      a.done = b.done = done;
      KvSmartPtr<KvApcQueue> inner = pool->newTaskQueue();
      inner->addEntryPoint(&a);
      inner->addEntryPoint(&b);
      inner->wait();
      done->fetch_add(1);
    }
  };
  std::atomic<int> done{0};
  Parent parent;
  parent.pool = &pool;
  parent.done = &done;
  KvSmartPtr<KvApcQueue> outer = pool.newTaskQueue();
  outer->addEntryPoint(&parent);
  outer->wait();
  EXPECT_EQ(done.load(), 3);
}

}  // namespace
