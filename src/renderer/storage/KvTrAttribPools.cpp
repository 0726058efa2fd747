#include "renderer/storage/KvTrAttribPools.h"

namespace {

constexpr uint32_t kRgbBits = 0x00FFFFFF;
constexpr uint32_t kAlphaBits = 0xFF000000;
constexpr uint32_t kIndexBits = 0x000000FF;

// Applies `change` to a copy of the element and writes it back, raising the changed bit, when the copy differs.
template <class F>
void changeLayer(GlPool::SinglePoolBuffer<GlLayerAttrib>& buffer, const KvTrElementHandle& handle, F change) {
  bool changed = false;
  buffer.update(handle.index, [&](GlLayerAttrib& element) {
    GlLayerAttrib next = element;
    change(next);
    changed = next.flags != element.flags || next.attribute != element.attribute || next.color != element.color;
    if (changed)
      element = next;
  });
  if (changed)
    buffer.dirty().fetch_or(kKvTrDirtyChanged, std::memory_order_acq_rel);
}

}  // namespace

void KvGlLayerPool::setAttribWord(const KvTrElementHandle& handle, uint32_t value) {
  changeLayer(buffer, handle, [&](GlLayerAttrib& e) { e.attribute = value; });
}

void KvGlLayerPool::setColor(const KvTrElementHandle& handle, uint32_t color) {
  changeLayer(buffer, handle, [&](GlLayerAttrib& e) {
    if (color > kRgbBits) {
      e.color = (e.color & ~kRgbBits) | (color >> 24);
      e.flags |= kIndexedColor;
    } else {
      e.color = (e.color & kAlphaBits) | (color & kRgbBits);
      e.flags &= ~kIndexedColor;
    }
  });
}

void KvGlLayerPool::setAlpha(const KvTrElementHandle& handle, uint8_t alpha) {
  changeLayer(buffer, handle, [&](GlLayerAttrib& e) {
    // An indexed colour keeps its index, index 0 included, and stays indexed.
    const uint32_t kept = (e.flags & kIndexedColor) ? (e.color & kIndexBits) : (e.color & kRgbBits);
    e.color = (uint32_t{alpha} << 24) | kept;
  });
}
