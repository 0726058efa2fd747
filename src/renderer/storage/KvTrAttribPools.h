// The layer and material attribute pools that the renderer core keeps beside the element storages: plain buffers
// of one element a layer or material, addressed by element handles, whose dirty word tells the renderer what to
// upload again. A layer element changes in place through three setters.
#pragma once

#include "renderer/storage/KvTrTypedPools.h"

#pragma pack(push, 4)
struct GlLayerAttrib {
  uint32_t flags;
  uint32_t attribute;
  // Bits 0-23 the RGB colour, or with kIndexedColor bits 0-7 a colour index; bits 24-31 the alpha.
  uint32_t color;
};
struct GlMaterialAttrib {
  uint8_t bytes[512];
};
#pragma pack(pop)
static_assert(sizeof(GlLayerAttrib) == 12 && sizeof(GlMaterialAttrib) == 512);

namespace GlPool {

// Adds and removes of both pools are their buffer's; the handles are single-buffer handles of one block.
template <class Ele, KvTrPrimitiveCode kCode>
class KvGlAttribPool : public SinglePool<Ele> {
 public:
  KvGlAttribPool() : SinglePool<Ele>(1024, 1, 1048576) {}
  ~KvGlAttribPool() override { this->buffer.release(); }

  KvTrElementHandle add(const Ele& element) {
    const uint32_t place = this->buffer.allocSlot();
    this->buffer.write(place, element);
    KvTrElementHandle handle;
    handle.index = place;
    handle.code = kvTrCode(kCode);
    return handle;
  }
  bool remove(const KvTrElementHandle& handle) { return this->buffer.freeSlot(handle.index); }
};

}  // namespace GlPool

class KvGlLayerPool : public GlPool::KvGlAttribPool<GlLayerAttrib, KvTrPrimitiveCode::kLayerAttrib> {
 public:
  // The flag bit that says the colour word holds a colour index.
  static constexpr uint32_t kIndexedColor = 4;

  // Each setter changes the element and raises the changed bit of the dirty word only when the element differs;
  // a handle that names no element changes nothing.
  void setAttribWord(const KvTrElementHandle& handle, uint32_t value);
  // A value above 0xFFFFFF carries a colour index in its top byte; any other value is an RGB colour.
  void setColor(const KvTrElementHandle& handle, uint32_t color);
  void setAlpha(const KvTrElementHandle& handle, uint8_t alpha);
};

class KvGlMaterialPool : public GlPool::KvGlAttribPool<GlMaterialAttrib, KvTrPrimitiveCode::kMaterialAttrib> {};
