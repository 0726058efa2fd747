#include "kvbase/gs/vectorize/KvGsViewOverlayData.h"

namespace {

const KvGsViewOverlayDataAllocator& plainAllocator() {
  static const KvGsViewOverlayDataAllocator allocator;
  return allocator;
}

}  // namespace

KvGsViewOverlayDataContainer::KvGsViewOverlayDataContainer() : m_allocator(&plainAllocator()) { ensure(0); }

void KvGsViewOverlayDataContainer::setAllocator(const KvGsViewOverlayDataAllocator* allocator) {
  m_allocator = allocator ? allocator : &plainAllocator();
  for (size_t overlay = 0; overlay < m_data.size(); ++overlay) {
    if (!m_data[overlay])
      continue;
    m_data[overlay].reset();
    ensure(static_cast<int>(overlay));
  }
}

KvGsViewOverlayData* KvGsViewOverlayDataContainer::data(int overlay) const {
  if (overlay < 0 || overlay >= kNumOverlays)
    return nullptr;
  return m_data[static_cast<size_t>(overlay)].get();
}

KvGsViewOverlayData* KvGsViewOverlayDataContainer::ensure(int overlay) {
  if (overlay < 0 || overlay >= kNumOverlays)
    return nullptr;
  auto& slot = m_data[static_cast<size_t>(overlay)];
  if (!slot) {
    slot = m_allocator->create();
    slot->setOverlayId(overlay);
  }
  return slot.get();
}

void KvGsViewOverlayDataContainer::clearInvalidRects(uint32_t overlayMask) {
  forEach(overlayMask, [](int, KvGsViewOverlayData& data) { data.invalidRect.setNull(); });
}

void KvGsViewOverlayDataContainer::setOverlaysInvalid(uint32_t overlayMask, bool invalid) {
  forEach(overlayMask, [invalid](int, KvGsViewOverlayData& data) { data.invalid = invalid; });
}
