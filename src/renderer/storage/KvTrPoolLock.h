// The reader-writer lock of the pools: a slim reader-writer lock on Windows, std::shared_mutex elsewhere. Growth of a
// buffer takes it exclusively; every access that must not see the buffer move takes it shared. It meets the standard
// Lockable and SharedLockable names, so std::unique_lock and std::shared_lock hold it.
#pragma once

#ifndef _WIN32
#include <shared_mutex>
#endif

class KvTrPoolLock {
 public:
  KvTrPoolLock() = default;
  KvTrPoolLock(const KvTrPoolLock&) = delete;
  KvTrPoolLock& operator=(const KvTrPoolLock&) = delete;

  void lock();
  void unlock();
  void lock_shared();
  void unlock_shared();

 private:
#ifdef _WIN32
  void* m_srw = nullptr;  // the SRWLOCK itself: one pointer-sized word, zero when free
#else
  std::shared_mutex m_mutex;
#endif
};
