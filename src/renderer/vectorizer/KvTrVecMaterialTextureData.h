// The textures of materials as the shader renderer keeps them: the texture-data kinds that a material texture entry
// loads a channel's source into, the conversion of their images into renderer textures, and the resolver through
// which the renderer gets a texture again.
#pragma once

#include <cstdint>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/traits/KvGiMaterialTraitsData.h"
#include "kvbase/rx/KvRxClass.h"
#include "registration/KvGsClassCache.h"
#include "renderer/rendition/KvTrVisTexture.h"
#include "renderer/rendition/KvTrVisTexturePreserver.h"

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

// The generic kind of material texture: set from an image, it converts the image for its device and registers the
// result with the device's rendition under this object's address, with a resolver that loads the texture again from
// the kept texture source on the renderer's request. Unlinking it takes the texture out of the rendition.
class KvTrVecMaterialTextureData : public KvGiMaterialTextureData {
 public:
  KVGS_DECLARE_MEMBERS(KvTrVecMaterialTextureData);
  // A new, empty texture data object, reference-counted (the class's pseudo-constructor).
  static KvRxObject* pseudoConstructor();
  ~KvTrVecMaterialTextureData() override;

  // Converts the image for the device (a KvTrVecDevice) and sends it to the device's rendition as a texture; without
  // a device, an image or a rendition the object stays without data.
  void setTextureData(void* device, const KvGiRasterImage* image) override;
  bool haveData() const override { return m_texture != nullptr; }
  void textureSize(uint32_t& width, uint32_t& height) const override;
  // The reflection kind's class selects the six-face layout.
  void setKindClass(const KvRxClass* kind) override;
  // The material no longer uses the texture: it leaves the rendition through the device's deferred queue.
  void textureDataUnlinked() override;

  // The converted texture for a device: the rendition's information block is fetched once per device.
  static KvTrVecConvertedTexture extractTexture(KvTrVecDevice& device, const KvGiRasterImage& image,
                                                uint32_t kindFlags);

  // The source the texture was loaded from, which the resolver loads again.
  const KvGiMaterialMapEx& textureSource() const { return m_source; }
  void setTextureSource(const KvGiMaterialMapEx& source) { m_source = source; }
  // The texture-data kind's flags (kKvTrVecSixFaceTexture for the reflection kind).
  uint32_t kindFlags() const { return m_kindFlags; }
  // What was sent to the rendition; null before a device was given.
  const KvTrVisTexture* texture() const { return m_texture.get(); }
  uint32_t textureFlags() const { return m_textureFlags; }

 private:
  KvGiMaterialMapEx m_source;
  KvSmartPtr<KvDrawOrderMetafileContext> m_context;
  KvTrVisTexturePtr m_texture;
  uint32_t m_kindFlags = 0;
  uint32_t m_textureFlags = 0;
};

// The kinds of texture data for the opacity-like channels and for reflections; each is told apart by its class
// descriptor alone, a fresh one per use, which has no constructor of its own.
class KvTrVecMaterialTextureDataForOpacity : public KvTrVecMaterialTextureData {
 public:
  class Desc : public KvRxClass {
   public:
    Desc();
  };
};
class KvTrVecMaterialTextureDataForReflection : public KvTrVecMaterialTextureData {
 public:
  class Desc : public KvRxClass {
   public:
    Desc();
  };
};

// A texture data that only captures the converted texture, for the resolver.
class KvTrVecMaterialTextureDataExtractor : public KvGiMaterialTextureData {
 public:
  // The extractor's class for one resolve: its constructor makes a fresh extractor, which converts for the device
  // with the kind's flags.
  class Desc : public KvRxClass {
   public:
    Desc(KvTrVecDevice* device, uint32_t kindFlags);
    KvTrVecDevice* device() const { return m_device; }
    uint32_t kindFlags() const { return m_kindFlags; }

   private:
    KvTrVecDevice* m_device;
    uint32_t m_kindFlags;
  };

  void setTextureData(void* device, const KvGiRasterImage* image) override;
  bool haveData() const override { return m_converted.texture != nullptr; }
  void setKindClass(const KvRxClass* kind) override;
  const KvTrVecConvertedTexture& converted() const { return m_converted; }

 private:
  const Desc* m_desc = nullptr;
  KvTrVecConvertedTexture m_converted;
};

// The renderer's way back to a material texture: it loads the texture data's source again through an extractor.
// The texture data outlives its entry in the rendition (it takes the texture out when it goes), so the resolver
// holds it without counting (a counted reference would keep both alive for ever).
class KvTrVecMaterialTextureResolver : public KvTrVisTextureResolver {
 public:
  void init(const KvTrVecMaterialTextureData* data, KvTrVecDevice* device);
  KvTrVisTexturePtr& resolveTexture(KvTrVisTexturePtr& texture) override;
  // The last resolve's texture flags.
  uint32_t flags() const { return m_flags; }

 private:
  const KvTrVecMaterialTextureData* m_data = nullptr;
  KvTrVecDevice* m_device = nullptr;
  uint32_t m_flags = 0;
};
