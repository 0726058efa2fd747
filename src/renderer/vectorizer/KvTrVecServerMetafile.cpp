#include "renderer/vectorizer/KvTrVecServerMetafile.h"

KvTrVecServerMetafile::KvTrVecServerMetafile(KvDrawOrderMetafileContext* context) : KvDrawOrderBaseMetafile(context) {}

KvTrVecServerMetafile::~KvTrVecServerMetafile() = default;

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
  KvDrawOrderMetafileContext* owner = context();
  KvDrawOrderBaseDeviceMCCallback* callback = owner ? owner->callback() : nullptr;
  if (callback && (flags() & kPackageAttached))
    callback->invoke(&KvDrawOrderBaseMetafile::onContextGone, this, nullptr);
  else
    attachSlot(nullptr);
  setContext(nullptr);
  setLayer(nullptr);
  setFlags(0);
}
