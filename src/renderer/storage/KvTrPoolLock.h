// The reader-writer lock of the pools: a slim reader-writer lock on Windows, std::shared_mutex elsewhere, each leg in
// its own source file. Growth of a buffer takes it exclusively; every access that must not see the buffer move takes
// it shared. It meets the standard Lockable and SharedLockable names, so std::unique_lock and std::shared_lock hold it.
#pragma once

#include <cstddef>

class KvTrPoolLock {
 public:
  KvTrPoolLock();
  ~KvTrPoolLock();
  KvTrPoolLock(const KvTrPoolLock&) = delete;
  KvTrPoolLock& operator=(const KvTrPoolLock&) = delete;

  void lock();
  void unlock();
  void lock_shared();
  void unlock_shared();

  // Room for the leg's own lock object, which its source file constructs in place and checks to fit.
  static constexpr std::size_t kStateBytes = 64;

 private:
  alignas(std::max_align_t) unsigned char m_state[kStateBytes];
};
