// The texture of a material as the shader renderer keeps it: a standalone copy of the image's pixels (so that the
// database's image may change or go meanwhile) and, once a device is given, the renderer texture made of it and
// registered with the device's rendition under this object's address. Its resolver makes the texture again from the
// kept copy on the renderer's request; unlinking it takes the texture out of the rendition.
#pragma once

#include <cstdint>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "registration/KvGsClassCache.h"
#include "renderer/rendition/KvTrVisTexture.h"

class KvDrawOrderMetafileContext;
class KvTrVecDevice;

// Flags of a material texture, or-ed into the texture definition's flags.
enum KvTrVecMaterialTextureFlag : uint32_t {
  kKvTrVecMaterialTexture = 0x1,
  // The image holds six faces in two columns and three rows (the environment of reflections).
  kKvTrVecSixFaceTexture = 0x40,
  // Added to six-face textures when the rendition does not read the face layout itself.
  kKvTrVecSixFaceUnpacked = 0x20,
};
// Bits of the rendition's texture options that the conversion reads.
enum KvTrVecMaterialTextureOption : uint32_t {
  kKvTrVecAnyWidth = 0x1,
  kKvTrVecAnyHeight = 0x2,
  kKvTrVecKeepBgraOrder = 0x8,
  kKvTrVecKeepBgrOrder = 0x10,
  kKvTrVecReadsSixFaces = 0x100,
};

// The result of converting an image into a renderer texture.
struct KvTrVecConvertedTexture {
  KvTrVisTexturePtr texture;
  uint32_t flags = 0;
};
// Converts a 32-bit image into a renderer texture for a rendition with the options and the maximum texture size:
// BGRA8, turned into RGBA8 unless the rendition keeps BGR(A) order, then fitted to the size limit (sides raised to
// powers of two unless the rendition takes any size). A six-face image is fitted face by face.
KvTrVecConvertedTexture kvTrVecConvertMaterialTexture(const KvGiRasterImage& image, uint32_t kindFlags,
                                                      uint32_t options, uint32_t maxTextureSize);

class KvTrVecMaterialTextureData : public KvGiMaterialTextureData {
 public:
  KVGS_DECLARE_MEMBERS(KvTrVecMaterialTextureData);
  // A new, empty texture data object, reference-counted (the class's pseudo-constructor).
  static KvRxObject* pseudoConstructor();
  ~KvTrVecMaterialTextureData() override;

  // Copies the image's pixels (32-bit BGRA); a null image leaves the object without data. With a device (a
  // KvTrVecDevice), the copy is converted and sent to the device's rendition as a texture.
  void setTextureData(void* device, const KvGiRasterImage* image) override;
  bool haveData() const override { return m_image != nullptr; }
  // The copy, null before the first image.
  const KvGiRasterImage* image() const { return m_image.get(); }
  // The texture-data kind's flags (kKvTrVecSixFaceTexture for the reflection kind).
  uint32_t kindFlags() const { return m_kindFlags; }
  void setKindFlags(uint32_t flags) { m_kindFlags = flags; }
  // What was sent to the rendition; null before a device was given.
  const KvTrVisTexture* texture() const { return m_texture.get(); }
  uint32_t textureFlags() const { return m_textureFlags; }
  // The texture again from the kept copy, for the device (the resolver's answer); null without data.
  KvTrVecConvertedTexture convert(KvTrVecDevice& device) const;
  // The material no longer uses the texture: it leaves the rendition through the device's deferred queue.
  void textureDataUnlinked();

 private:
  KvSmartPtr<KvGiRasterImage> m_image;
  KvSmartPtr<KvDrawOrderMetafileContext> m_context;
  KvTrVisTexturePtr m_texture;
  uint32_t m_kindFlags = 0;
  uint32_t m_textureFlags = 0;
};
