// The thirty formats as instances of one template, and the factory that makes them by id.
#include "renderer/rendition/KvTrVisTextureTemplate.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"
#include "renderer/rendition/KvTrVisPaletteTexture.h"

namespace {

using F = KvTrVisFormat;
using U8 = UnsignedChannel<uint8_t>;
using U16 = UnsignedChannel<uint16_t>;
using U32 = UnsignedChannel<uint32_t>;
using S8 = SNormChannel<KvSNorm8>;
using S16 = SNormChannel<KvSNorm16>;
using Int8 = TextureInfoInt<0xFF>;
using Int16 = TextureInfoInt<0xFFFF>;
using Int24 = TextureInfoInt<0xFFFFFF>;
using Int32 = TextureInfoInt<0xFFFFFFFF>;

// Returns the base type rather than the interface, because initialise is declared on
// KvTrVisTextureBase and the factory has to call it.
template <class Texture>
KvTrVisTextureBase* make() {
  return new KvRxObjectImpl<Texture>();
}
// The template arguments choose between the two overloads: a single class goes to the one above, a
// pixel, info and format triple comes here. Both have the same signature, so the palette texture
// fits into the same table as the template formats.
template <class Pixel, class Info, KvTrVisFormat kFormat>
KvTrVisTextureBase* make() {
  return make<KvTrVisTextureTemplate<Pixel, Info, kFormat>>();
}

using Maker = KvTrVisTextureBase* (*)();
// Indexed by format id.
constexpr Maker kMakers[kTrVisFormatCount] = {
    make<PixelR<U8>, Int8, F::kR8>,
    make<PixelAlpha<U8>, Int8, F::kA8>,
    make<PixelRG<U8>, Int8, F::kRG8>,
    make<PixelRGB<U8>, Int8, F::kRGB8>,
    make<PixelRGBA<U8>, Int8, F::kRGBA8>,
    make<PixelBGR<U8>, Int8, F::kBGR8>,
    make<PixelBGRA<U8>, Int8, F::kBGRA8>,
    make<KvTrVisPaletteTexture>,
    make<PixelDepth<U8>, Int8, F::kDepth8>,
    make<PixelDepth<U16>, Int16, F::kDepth16>,
    make<PixelDepth24Stencil8, Int24, F::kDepth24Stencil8>,
    make<PixelDepth<U32>, Int32, F::kDepth32>,
    make<PixelR<U16>, Int16, F::kR16>,
    make<PixelRG<U16>, Int16, F::kRG16>,
    make<PixelRGBA<U16>, Int16, F::kRGBA16>,
    make<PixelAlpha<U16>, Int16, F::kA16>,
    make<PixelR<FloatChannel>, TextureInfoFloat, F::kR32F>,
    make<PixelRG<FloatChannel>, TextureInfoFloat, F::kRG32F>,
    make<PixelRGBA<FloatChannel>, TextureInfoFloat, F::kRGBA32F>,
    make<PixelR<HalfChannel>, TextureInfoFloat, F::kR16F>,
    make<PixelRG<HalfChannel>, TextureInfoFloat, F::kRG16F>,
    make<PixelRGBA<HalfChannel>, TextureInfoFloat, F::kRGBA16F>,
    make<PixelR<S8>, TextureInfoSigned, F::kR8S>,
    make<PixelAlpha<S8>, TextureInfoSigned, F::kA8S>,
    make<PixelRG<S8>, TextureInfoSigned, F::kRG8S>,
    make<PixelRGBA<S8>, TextureInfoSigned, F::kRGBA8S>,
    make<PixelR<S16>, TextureInfoSigned, F::kR16S>,
    make<PixelAlpha<S16>, TextureInfoSigned, F::kA16S>,
    make<PixelRG<S16>, TextureInfoSigned, F::kRG16S>,
    make<PixelRGBA<S16>, TextureInfoSigned, F::kRGBA16S>,
};

}  // namespace

KvTrVisTexturePtr createTextureForFormat(uint32_t format, uint32_t width, uint32_t height, uint8_t* callerData,
                                         uint32_t rowAlignment) {
  // The id arrives as a plain integer and indexes the table directly, so this test is what keeps
  // ids of 30 and above from reading past its end.
  if (format >= kTrVisFormatCount)
    return nullptr;
  KvTrVisTextureBase* texture = kMakers[format]();
  // The holder takes the new object's reference, so that a failed allocation below destroys it.
  KvTrVisTexturePtr held(texture, kKvRxObjAttach);
  // Runs on the finished object because it calls the virtual bytesPerPixel(). For format 4, 3 x 2
  // pixels and alignment 8, a row of 12 bytes becomes a stride of 16 and the buffer 32 bytes.
  // Callers thus see null for an unknown id, but a KvError for memory that cannot be had.
  texture->initialise(width, height, rowAlignment, callerData);
  return held;
}
