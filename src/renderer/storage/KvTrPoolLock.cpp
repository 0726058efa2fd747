/*
 * Forwards exclusive and shared locking to the platform's own lock, which is not recursive: a
 * thread holding it must not lock again.
 */
#include "renderer/storage/KvTrPoolLock.h"

#ifdef _WIN32
#include <windows.h>

// srw() views a pointer-sized word as the SRWLOCK, so both must have one size.
static_assert(sizeof(SRWLOCK) == sizeof(void*));

namespace {
PSRWLOCK srw(void** word) { return reinterpret_cast<PSRWLOCK>(word); }
}  // namespace

void KvTrPoolLock::lock() { AcquireSRWLockExclusive(srw(&m_srw)); }
void KvTrPoolLock::unlock() { ReleaseSRWLockExclusive(srw(&m_srw)); }
void KvTrPoolLock::lock_shared() { AcquireSRWLockShared(srw(&m_srw)); }
void KvTrPoolLock::unlock_shared() { ReleaseSRWLockShared(srw(&m_srw)); }
#else
void KvTrPoolLock::lock() { m_mutex.lock(); }
void KvTrPoolLock::unlock() { m_mutex.unlock(); }
void KvTrPoolLock::lock_shared() { m_mutex.lock_shared(); }
void KvTrPoolLock::unlock_shared() { m_mutex.unlock_shared(); }
#endif
