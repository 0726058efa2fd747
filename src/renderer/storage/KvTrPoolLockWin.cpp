// The pools' reader-writer lock on Windows: one SRWLOCK, a pointer-sized word that is zero while free.
#include "renderer/storage/KvTrPoolLock.h"

#include <windows.h>

static_assert(sizeof(SRWLOCK) <= KvTrPoolLock::kStateBytes);

namespace {
PSRWLOCK srw(unsigned char* state) { return reinterpret_cast<PSRWLOCK>(state); }
}  // namespace

KvTrPoolLock::KvTrPoolLock() { InitializeSRWLock(srw(m_state)); }
KvTrPoolLock::~KvTrPoolLock() = default;
void KvTrPoolLock::lock() { AcquireSRWLockExclusive(srw(m_state)); }
void KvTrPoolLock::unlock() { ReleaseSRWLockExclusive(srw(m_state)); }
void KvTrPoolLock::lock_shared() { AcquireSRWLockShared(srw(m_state)); }
void KvTrPoolLock::unlock_shared() { ReleaseSRWLockShared(srw(m_state)); }
