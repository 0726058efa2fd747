/*
 * Manages a metafile's counted use of a pooled slot, from attaching to the final drop. Destruction
 * goes through the device's callback when there is one and recording has ended, and otherwise
 * drops the slot directly.
 */
#include "renderer/device/KvDrawOrderBaseMetafile.h"

#include "renderer/device/KvTrVisDescStub.h"
#include "renderer/device/KvTrVisMetafilesPool.h"

namespace {

using DevicePool = KvTrVisMetafilesPoolBase<KvTrVisMetafilesPoolClient>;

// Drops one use of a slot; the last use gives it back to the pool that owns its block.
void dropSlotUse(KvTrVisMetafileSlot* slot) {
  // fetch_sub returns the count before the subtraction, so 1 means this was the last use.
  if (slot->useCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  if (slot->block && slot->block->pool)
    static_cast<DevicePool*>(slot->block->pool)->release(slot);
  else
    KvTrVisMetafilesPoolClient::releasePackage(*slot);
}

}  // namespace

KvDrawOrderBaseMetafile::KvDrawOrderBaseMetafile(KvDrawOrderMetafileContext* context) : m_context(context) {}

KvDrawOrderBaseMetafile::~KvDrawOrderBaseMetafile() {
  KvDrawOrderBaseDeviceMCCallback* callback = m_context ? m_context->callback() : nullptr;
  if (callback && (m_flags & kRecordingEnded))
    callback->invoke(&KvDrawOrderBaseMetafile::onContextGone, this, nullptr);
  // Does nothing if the callback already dropped the slot, because releaseSlot clears m_slot
  // before dropping the use.
  releaseSlot();
}

void KvDrawOrderBaseMetafile::attachSlot(KvTrVisMetafileSlot* slot) {
  // The new use is taken before the old one is dropped, so attaching the same slot again can't
  // bring its count to zero in between.
  if (slot)
    slot->useCount.fetch_add(1, std::memory_order_acq_rel);
  releaseSlot();
  m_slot = slot;
}

void KvDrawOrderBaseMetafile::releaseSlot() {
  if (KvTrVisMetafileSlot* slot = m_slot) {
    m_slot = nullptr;
    dropSlotUse(slot);
  }
}

void KvDrawOrderBaseMetafile::onContextGone(KvDrawOrderBaseDevice&, void* metafile) {
  static_cast<KvDrawOrderBaseMetafile*>(metafile)->releaseSlot();
}

KvRxClass* KvDrawOrderBaseMetafile::isA() const { return kvTrVisMetafileDesc(); }
