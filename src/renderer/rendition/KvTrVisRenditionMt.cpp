/*
 * Turns the target's packed lock descriptors into one entry per kind, naming the mutexes a call
 * holds and the rendition it reaches. configure must run before calls are forwarded: until then
 * the entries have no target and such calls answer their neutral values. The inherited forwarding
 * uses lockKind first, then targetOf. beginUpdate and renditionInfo bypass that path and share one
 * cached copy.
 */
#include "renderer/rendition/KvTrVisRenditionMt.h"

KvTrVisRenditionMt::KvTrVisRenditionMt(KvTrVisRendition* target) : KvTrVisRenditionRedir(target) {}

KvTrVisRenditionMt::~KvTrVisRenditionMt() = default;

bool KvTrVisRenditionMt::configure() {
  bool any = false;
  for (uint32_t kind = 1; kind < kKvTrVisLockKinds; ++kind) {
    const uint32_t descriptor = m_target ? m_target->lockDescriptor(kind) : 0;
    setUp(m_entries[kind], descriptor);
    any = any || descriptor != 0;
  }
  return any;
}

void KvTrVisRenditionMt::setUp(LockEntry& entry, uint32_t descriptor) {
  entry.descriptor = descriptor;
  entry.locks = {};
  entry.target = m_target;
  switch (descriptor & kTypeMask) {
    case kNoLock:
      break;
    case kSharedLock:
      entry.locks[0] = &m_sharedMutex;
      break;
    case kOwnLock:
      entry.locks[0] = &entry.ownMutex;
      break;
    case kLinkedLocks:
      for (size_t i = 0; i < entry.locks.size(); ++i) {
        // Descriptor 772 is type 4 plus 12 << 6, so the first link is kind 12.
        const uint32_t linked = (descriptor >> (kLinkBits * (i + 1))) & kTypeMask;
        // A link outside the kinds would name no entry: it locks nothing.
        if (linked != 0 && linked < kKvTrVisLockKinds)
          entry.locks[i] = &m_entries[linked].ownMutex;
      }
      break;
    default:
      // Descriptor 0 lands here too, which is why an update must not use the wrapper when
      // configure returns false.
      entry.target = &m_noop;
      break;
  }
}

KvTrVisRendition* KvTrVisRenditionMt::targetOf(KvTrVisLockKind kind) const {
  if (kind == KvTrVisLockKind::kNone)
    return m_target;
  return m_entries[index(kind)].target;
}

void KvTrVisRenditionMt::lockKind(KvTrVisLockKind kind, std::array<KvMutex*, 4>& held) {
  const LockEntry& entry = m_entries[index(kind)];
  for (size_t i = 0; i < entry.locks.size(); ++i) {
    KvMutex* mutex = entry.locks[i] ? entry.locks[i]->get() : nullptr;
    if (!mutex)
      continue;
    mutex->lock();
    // Recorded only once locked, so the KindLock destructor never unlocks a mutex that isn't held.
    held[i] = mutex;
  }
}

void KvTrVisRenditionMt::beginUpdate(KvTrVisRenderClient* client) {
  if (!m_target)
    return;
  m_target->beginUpdate(client);
  m_target->renditionInfo(m_info);
}

KvTrVisRenditionInfo& KvTrVisRenditionMt::renditionInfo(KvTrVisRenditionInfo& info) {
  info = m_info;
  return info;
}
