// Locks of the base library. KvMutex is re-entrant: a thread that holds it may lock it again (scene-graph builds
// insert while they hold their own locks). KvMutexPtr holds a mutex that it creates on the first get, so that
// objects with many optional locks pay only for the ones in use; KvMutexPtrAutoLock locks for one scope.
#pragma once

#include <atomic>

class KvMutex {
 public:
  KvMutex();
  ~KvMutex();
  KvMutex(const KvMutex&) = delete;
  KvMutex& operator=(const KvMutex&) = delete;

  void lock();
  void unlock();
  bool tryLock();

 private:
  struct Impl;
  Impl* m_impl;
};

class KvMutexPtr {
 public:
  KvMutexPtr() = default;
  ~KvMutexPtr();
  KvMutexPtr(const KvMutexPtr&) = delete;
  KvMutexPtr& operator=(const KvMutexPtr&) = delete;

  // The mutex, created on the first call; threads that race here all get the same one.
  KvMutex* get();
  // The mutex if one was created, without creating it.
  KvMutex* peek() const { return m_mutex.load(std::memory_order_acquire); }
  // Frees the mutex; it must not be held.
  void clear();

 private:
  std::atomic<KvMutex*> m_mutex{nullptr};
};

// Holds a mutex from construction to destruction; a null mutex locks nothing.
class KvMutexPtrAutoLock {
 public:
  explicit KvMutexPtrAutoLock(KvMutex* mutex) : m_mutex(mutex) {
    if (m_mutex)
      m_mutex->lock();
  }
  // Locks the holder's mutex, creating it first; a null holder locks nothing.
  explicit KvMutexPtrAutoLock(KvMutexPtr* holder) : KvMutexPtrAutoLock(holder ? holder->get() : nullptr) {}
  ~KvMutexPtrAutoLock() {
    if (m_mutex)
      m_mutex->unlock();
  }
  KvMutexPtrAutoLock(const KvMutexPtrAutoLock&) = delete;
  KvMutexPtrAutoLock& operator=(const KvMutexPtrAutoLock&) = delete;

 private:
  KvMutex* m_mutex;
};
