/*
 * Ties a vectorization stream to its context and answers whether work on that stream must lock.
 * Sub-contexts hold a plain pointer back, which the context's destructor clears for the entries of
 * its array. setMultithreading publishes the two words that runsInParallel reads afresh on each
 * call.
 */
#include "renderer/device/KvTrVisMtContext.h"

void KvTrVisMtSubContext::attach(KvTrVisMtContext* context, uint32_t index) {
  m_context = context;
  m_index = index;
}

bool KvTrVisMtSubContext::runsInParallel() const {
  if (!m_context)
    return false;
  if ((m_context->multithreadingFlags() & KvTrVisMtContext::kParallelVectorization) == 0)
    return false;
  // Streams 32 apart share a mask bit: index 33 tests bit 1, as index 1 does.
  return (m_context->streamMask() & (1u << (m_index % 32))) != 0;
}

KvTrVisMtContext::~KvTrVisMtContext() {
  // Sub-contexts held elsewhere (by pools) outlive the context: they must not reach it any more.
  for (auto& subContext : m_subContexts) {
    if (subContext)
      subContext->detach();
  }
}

KvSmartPtr<KvTrVisMtSubContext> KvTrVisMtContext::createSubContext(uint32_t index) {
  KvSmartPtr<KvTrVisMtSubContext> subContext = KvRxObjectImpl<KvTrVisMtSubContext>::createObject();
  subContext->attach(this, index);
  return subContext;
}

KvTrVisMtSubContext* KvTrVisMtContext::defaultSubContext() {
  if (m_subContexts.size() <= kDefaultStream)
    m_subContexts.resize(kDefaultStream + 1);
  if (!m_subContexts[kDefaultStream])
    m_subContexts[kDefaultStream] = createSubContext(kDefaultStream);
  return m_subContexts[kDefaultStream].get();
}

void KvTrVisMtContext::setMultithreading(uint32_t flags, uint32_t streamMask) {
  // The mask goes first because runsInParallel reads the flags before the mask: a thread that sees
  // the new flags also sees this mask or a later one.
  m_streamMask.store(streamMask, std::memory_order_release);
  m_flags.store(flags, std::memory_order_release);
}
