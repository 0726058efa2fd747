// The mutex classes over the C++ runtime's recursive mutex.
#include "kvbase/rx/basics/KvMutex.h"

#include <mutex>

struct KvMutex::Impl {
  std::recursive_mutex mutex;
};

KvMutex::KvMutex() : m_impl(new Impl) {}

KvMutex::~KvMutex() { delete m_impl; }

void KvMutex::lock() { m_impl->mutex.lock(); }

void KvMutex::unlock() { m_impl->mutex.unlock(); }

bool KvMutex::tryLock() { return m_impl->mutex.try_lock(); }

KvMutexPtr::~KvMutexPtr() { clear(); }

KvMutex* KvMutexPtr::get() {
  KvMutex* mutex = m_mutex.load(std::memory_order_acquire);
  if (mutex)
    return mutex;
  // Losers of the race free their own mutex and take the winner's.
  auto* fresh = new KvMutex;
  if (m_mutex.compare_exchange_strong(mutex, fresh, std::memory_order_acq_rel))
    return fresh;
  delete fresh;
  return mutex;
}

void KvMutexPtr::clear() { delete m_mutex.exchange(nullptr, std::memory_order_acq_rel); }
