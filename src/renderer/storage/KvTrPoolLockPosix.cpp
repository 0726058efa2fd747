// The pools' reader-writer lock on the native leg: a std::shared_mutex constructed in the lock's own storage.
#include "renderer/storage/KvTrPoolLock.h"

#include <new>
#include <shared_mutex>

static_assert(sizeof(std::shared_mutex) <= KvTrPoolLock::kStateBytes);
static_assert(alignof(std::shared_mutex) <= alignof(std::max_align_t));

namespace {
std::shared_mutex& mutexOf(unsigned char* state) { return *std::launder(reinterpret_cast<std::shared_mutex*>(state)); }
}  // namespace

KvTrPoolLock::KvTrPoolLock() { new (m_state) std::shared_mutex(); }
KvTrPoolLock::~KvTrPoolLock() { mutexOf(m_state).~shared_mutex(); }
void KvTrPoolLock::lock() { mutexOf(m_state).lock(); }
void KvTrPoolLock::unlock() { mutexOf(m_state).unlock(); }
void KvTrPoolLock::lock_shared() { mutexOf(m_state).lock_shared(); }
void KvTrPoolLock::unlock_shared() { mutexOf(m_state).unlock_shared(); }
