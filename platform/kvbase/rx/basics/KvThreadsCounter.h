// The process-wide count of worker threads that run the base library's parallel work at this moment. Objects that
// worker threads may reach (a view's vectorizer pool) lock only while it is non-zero, so that the single-threaded
// path takes no lock.
#pragma once

#include <atomic>
#include <cstdint>

class KvThreadsCounter {
 public:
  // Worker threads active now, the calling thread included when it takes part.
  uint32_t count() const { return m_count.load(std::memory_order_acquire); }
  explicit operator bool() const { return count() != 0; }
  void increase(uint32_t threads) { m_count.fetch_add(threads, std::memory_order_acq_rel); }
  void decrease(uint32_t threads) { m_count.fetch_sub(threads, std::memory_order_acq_rel); }

 private:
  std::atomic<uint32_t> m_count{0};
};

// The one counter of the process.
KvThreadsCounter& kvThreadsCounter();

// Counts threads as active for one scope; zero threads count nothing.
class KvThreadsCounterScope {
 public:
  explicit KvThreadsCounterScope(uint32_t threads) : m_threads(threads) { kvThreadsCounter().increase(m_threads); }
  ~KvThreadsCounterScope() { kvThreadsCounter().decrease(m_threads); }
  KvThreadsCounterScope(const KvThreadsCounterScope&) = delete;
  KvThreadsCounterScope& operator=(const KvThreadsCounterScope&) = delete;

 private:
  uint32_t m_threads;
};
