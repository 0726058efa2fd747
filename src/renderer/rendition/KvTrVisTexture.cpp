// The texture interface's per-pixel row loops and the ownership of pixel buffers.
#include "renderer/rendition/KvTrVisTexture.h"

#include <cstring>

#include "kvbase/rx/basics/KvAllocator.h"
#include "kvbase/rx/basics/KvError.h"

// Pads rows to their alignment, walks rows of colour records through the virtual per-pixel calls,
// and tracks who must free a texture's pixel buffer. That last duty rests on m_externalData: an
// owned buffer is freed before its pointer is replaced, while a caller's pointer is merely
// dropped. initialise has to run before row access or an ownership copy, because both depend on
// the stride it stores.
uint64_t kvTrVisRowStride(uint64_t width, uint32_t bytesPerPixel, uint32_t rowAlignment) {
  const uint64_t alignment = rowAlignment ? rowAlignment : 1;
  uint64_t stride = width * bytesPerPixel;
  if (const uint64_t rest = stride % alignment)
    stride += alignment - rest;
  return stride > 0xFFFFFFFFu ? 0 : stride;
}

void KvTrVisTexture::getColors(uint32_t firstRow, uint32_t rowCount, std::span<TextureColor> colors) const {
  size_t index = 0;
  for (uint32_t y = firstRow; y < firstRow + rowCount; ++y) {
    for (uint32_t x = 0; x < m_width; ++x)
      getColor(x, y, colors[index++]);
  }
}

void KvTrVisTexture::setColors(uint32_t firstRow, uint32_t rowCount, std::span<const TextureColor> colors) {
  size_t index = 0;
  for (uint32_t y = firstRow; y < firstRow + rowCount; ++y) {
    for (uint32_t x = 0; x < m_width; ++x)
      setColor(x, y, colors[index++]);
  }
}

KvTrVisTextureBase::~KvTrVisTextureBase() { freeOwnedData(); }

void KvTrVisTextureBase::freeOwnedData() {
  if (!m_externalData)
    mimalloc_free(m_data);
  m_data = nullptr;
}

void KvTrVisTextureBase::initialise(uint32_t width, uint32_t height, uint32_t rowAlignment, uint8_t* callerData) {
  freeOwnedData();
  // Cleared only after freeOwnedData has read it; the other order would free a buffer that belongs
  // to the caller.
  m_externalData = false;
  m_width = width;
  m_height = height;
  m_rowAlignment = rowAlignment ? rowAlignment : 1;
  const uint64_t stride = kvTrVisRowStride(width, bytesPerPixel(), m_rowAlignment);
  // A zero width also gives stride 0, so only a zero stride with a nonzero width means the row was
  // too long.
  if (width && !stride)
    throw KvError(Kvix::eOutOfMemory, "texture row does not fit 32 bits");
  m_rowStride = static_cast<uint32_t>(stride);
  if (callerData) {
    setExternalData(callerData);
    return;
  }
  m_data = static_cast<uint8_t*>(mimalloc_alloc(dataSize()));
  if (!m_data)
    throw KvError(Kvix::eOutOfMemory, "no memory for texture pixels");
}

void KvTrVisTextureBase::setExternalData(uint8_t* data) {
  freeOwnedData();
  m_data = data;
  m_externalData = true;
}

void KvTrVisTextureBase::takeOwnershipOfData() {
  if (!m_externalData)
    return;
  // The caller's pointer is dropped before allocating, so that after a throw the destructor cannot
  // free memory the texture never owned.
  m_externalData = false;
  uint8_t* external = m_data;
  m_data = nullptr;
  if (!external)
    return;
  uint8_t* owned = static_cast<uint8_t*>(mimalloc_alloc(dataSize()));
  if (!owned)
    throw KvError(Kvix::eOutOfMemory, "no memory for texture pixels");
  std::memcpy(owned, external, dataSize());
  m_data = owned;
}
