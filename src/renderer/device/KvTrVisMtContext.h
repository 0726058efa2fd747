// The vectorization context of a renderer device: one sub-context per vectorization stream, and the two words that
// say whether the current update vectorizes in parallel and which streams take part. Pools of metafile slots hold a
// sub-context and lock only while its stream runs in parallel, so that single-threaded updates pay no locking.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvTrVisMtContext;

class KvTrVisMtSubContext : public KvRxObject {
 public:
  static constexpr uint32_t kNoStream = 0xFFFFFFFFu;

  void attach(KvTrVisMtContext* context, uint32_t index);
  void detach() { m_context = nullptr; }
  // The context it belongs to (a plain pointer; null once the context has gone) and its stream index.
  KvTrVisMtContext* context() const { return m_context; }
  uint32_t index() const { return m_index; }
  // Whether work on this stream must lock: its context vectorizes in parallel and includes the stream.
  bool runsInParallel() const;

 private:
  KvTrVisMtContext* m_context = nullptr;
  uint32_t m_index = kNoStream;
};

class KvTrVisMtContext : public KvRxObject {
 public:
  // Bit of the multithreading word.
  static constexpr uint32_t kParallelVectorization = 0x1;
  // The stream that pools use when nobody gave them another.
  static constexpr uint32_t kDefaultStream = 1;

  ~KvTrVisMtContext() override;

  // A new sub-context attached to this context with the index; the context does not keep it.
  KvSmartPtr<KvTrVisMtSubContext> createSubContext(uint32_t index);
  // Sub-context 1, made on the first call; entry 0 of the array is left as it is.
  KvTrVisMtSubContext* defaultSubContext();
  size_t numSubContextSlots() const { return m_subContexts.size(); }
  KvTrVisMtSubContext* subContextAt(size_t index) const { return m_subContexts[index].get(); }

  // Set by whoever runs a parallel update; the pools only read them.
  void setMultithreading(uint32_t flags, uint32_t streamMask);
  uint32_t multithreadingFlags() const { return m_flags.load(std::memory_order_acquire); }
  uint32_t streamMask() const { return m_streamMask.load(std::memory_order_acquire); }

 private:
  std::vector<KvSmartPtr<KvTrVisMtSubContext>> m_subContexts;
  std::atomic<uint32_t> m_flags{0};
  std::atomic<uint32_t> m_streamMask{0};
};
