/*
 * Gives a metafile its own reference count, its list of held resources and its way back to the
 * pool. Counting runs through subQueryX, where special protocol values stand for adding, releasing
 * and reading references. When the count falls to zero, lastReleased either deletes the metafile
 * or returns it to its pool, and reset brings it back to the state of a new one.
 */
#include "renderer/vectorizer/KvTrVecServerMetafile.h"

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/vectorizer/KvTrVecMetafilesPool.h"

KvTrVecServerMetafile::KvTrVecServerMetafile(KvDrawOrderMetafileContext* context) : KvDrawOrderBaseMetafile(context) {}

KvTrVecServerMetafile::~KvTrVecServerMetafile() = default;

KvRxObject* KvTrVecServerMetafile::subQueryX(const KvRxClass* protocol) const {
  if (protocol == kvrxIsAddRef()) {
    // Taking a reference orders no other memory, so relaxed is enough; the release below uses
    // acq_rel so that the last owner sees the other owners' writes before clean-up.
    m_references.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  if (protocol == kvrxIsRelease()) {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
      const_cast<KvTrVecServerMetafile*>(this)->lastReleased();
    return nullptr;
  }
  // The count itself travels in the pointer value and must not be dereferenced.
  if (protocol == kvrxIsNumRefs())
    return reinterpret_cast<KvRxObject*>(static_cast<uintptr_t>(m_references.load(std::memory_order_relaxed)));
  return KvDrawOrderBaseMetafile::subQueryX(protocol);
}

void KvTrVecServerMetafile::lastReleased() {
  KvTrVecMetafilesPool* pool = KvTrVecMetafilesPool::of(*this);
  if (!pool) {
    delete this;
    return;
  }
  // Resetting the metafile releases its owner, which may hold the last reference to the pool.
  const KvSmartPtr<KvTrVecMetafilesPool> keep(pool);
  // The metafile must not be touched after this call, and it may go together with the pool when
  // keep ends.
  pool->release(this);
}

KvTrVecServerMetafile* KvTrVecServerMetafile::cast(KvRxObject* object) {
  return dynamic_cast<KvTrVecServerMetafile*>(object);
}

const KvTrVecServerMetafile* KvTrVecServerMetafile::cast(const KvRxObject* object) {
  return dynamic_cast<const KvTrVecServerMetafile*>(object);
}

void KvTrVecServerMetafile::setOwner(KvDrawOrderMetafileContext* context) { setContext(context); }

void KvTrVecServerMetafile::setLayerShown(bool shown) {
  setFlags(shown ? static_cast<uint16_t>(flags() | kLayerShown) : static_cast<uint16_t>(flags() & ~kLayerShown));
}

void KvTrVecServerMetafile::attach(KvRxObject* resource) {
  if (!resource)
    return;
  // A resource met again by the same metafile (a material used by several of its primitives) is kept once.
  for (const auto& attached : m_attachments)
    if (attached.get() == resource)
      return;
  m_attachments.emplace_back(resource);
}

void KvTrVecServerMetafile::reset() {
  m_attachments.clear();
  m_attachments.shrink_to_fit();
  // The owner and the flags decide how the package is released, so both are read before they are
  // cleared below.
  KvDrawOrderMetafileContext* owner = context();
  KvDrawOrderBaseDeviceMCCallback* callback = owner ? owner->callback() : nullptr;
  if (callback && (flags() & kPackageAttached))
    callback->invoke(&KvDrawOrderBaseMetafile::onContextGone, this, nullptr);
  else
    attachSlot(nullptr);
  setContext(nullptr);
  setLayer(nullptr);
  setFlags(0);
  m_references.store(0, std::memory_order_relaxed);
}
