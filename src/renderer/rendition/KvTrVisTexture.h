// The renderer's CPU-side texture: a rectangle of pixels in one of thirty pixel formats, read and written through
// colour records of four 32-bit components, so that code which does not know a format can still copy and convert
// it. Pixel (x, y) starts at byte y x stride + x x bytesPerPixel of the pixel data; rows start on multiples of the
// row alignment. Coordinates and row ranges are the caller's duty: no operation checks them.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// The format ids, owned here for the whole renderer. Ids 30 and above name no format.
enum class KvTrVisFormat : uint32_t {
  kR8 = 0,
  kA8 = 1,
  kRG8 = 2,
  kRGB8 = 3,
  kRGBA8 = 4,
  kBGR8 = 5,
  kBGRA8 = 6,
  kPalette = 7,
  kDepth8 = 8,
  kDepth16 = 9,
  kDepth24Stencil8 = 10,
  kDepth32 = 11,
  kR16 = 12,
  kRG16 = 13,
  kRGBA16 = 14,
  kA16 = 15,
  kR32F = 16,
  kRG32F = 17,
  kRGBA32F = 18,
  kR16F = 19,
  kRG16F = 20,
  kRGBA16F = 21,
  kR8S = 22,
  kA8S = 23,
  kRG8S = 24,
  kRGBA8S = 25,
  kR16S = 26,
  kA16S = 27,
  kRG16S = 28,
  kRGBA16S = 29,
};
constexpr uint32_t kTrVisFormatCount = 30;

// Four components in the order red, green, blue, alpha. Integer records hold raw stored channel values (0 to 255
// for an 8-bit channel), float records the channel as a float.
template <class T>
struct TextureColorTemplate {
  T c[4];
};
enum TextureChannel { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

// The record that crosses the texture interface; the texture's isFloatFormat says which member is meant.
union TextureColor {
  TextureColorTemplate<uint32_t> i;
  TextureColorTemplate<float> f;

  static TextureColor ofInt(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    TextureColor color;
    color.i = {{r, g, b, a}};
    return color;
  }
  static TextureColor ofFloat(float r, float g, float b, float a) {
    TextureColor color;
    color.f = {{r, g, b, a}};
    return color;
  }
};
static_assert(sizeof(TextureColor) == 16);

class KvTrVisTexture;
using KvTrVisTexturePtr = KvSmartPtr<KvTrVisTexture>;

class KvTrVisTexture : public KvRxObject {
 public:
  // Kinds of pixel storage; every texture of this renderer is linear. Bytes may be copied between two textures
  // of one format only when the source's layout is below kFirstOpaqueLayout.
  enum DataLayout : uint32_t { kLinear = 0, kFirstOpaqueLayout = 2 };

  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }
  uint32_t rowAlignment() const { return m_rowAlignment; }
  uint32_t rowStride() const { return m_rowStride; }
  uint8_t* data() { return m_data; }
  const uint8_t* data() const { return m_data; }
  uint8_t* row(uint32_t y) { return m_data + static_cast<size_t>(y) * m_rowStride; }
  const uint8_t* row(uint32_t y) const { return m_data + static_cast<size_t>(y) * m_rowStride; }
  size_t dataSize() const { return static_cast<size_t>(m_rowStride) * m_height; }

  virtual uint32_t dataLayout() const = 0;
  virtual bool isFloatFormat() const = 0;
  virtual void getColor(uint32_t x, uint32_t y, TextureColor& color) const = 0;
  virtual void setColor(uint32_t x, uint32_t y, const TextureColor& color) = 0;
  // Rows firstRow to firstRow + rowCount - 1, row after row, each from x = 0: rowCount x width records.
  virtual void getColors(uint32_t firstRow, uint32_t rowCount, std::span<TextureColor> colors) const;
  virtual void setColors(uint32_t firstRow, uint32_t rowCount, std::span<const TextureColor> colors);
  // Only the palette texture keeps a palette; every other texture ignores it and answers null.
  virtual void setPalette(KvTrVisTexture* palette) {}
  virtual KvTrVisTexture* palette() { return nullptr; }
  virtual const KvTrVisTexture* palette() const { return nullptr; }
  virtual bool hasPixelAccess() const { return true; }
  virtual uint32_t format() const = 0;
  virtual uint32_t bytesPerPixel() const = 0;
  virtual TextureColor maxColor() const = 0;
  virtual TextureColor minColor() const { return TextureColor::ofInt(0, 0, 0, 0); }
  // Bracket every run of writes; only the palette texture does anything here.
  virtual void beginEdit() {}
  virtual void endEdit() {}
  virtual void setExternalData(uint8_t* data) = 0;
  virtual bool hasExternalData() const = 0;
  virtual void takeOwnershipOfData() = 0;

 protected:
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_rowAlignment = 1;
  uint32_t m_rowStride = 0;
  uint8_t* m_data = nullptr;
  bool m_externalData = false;
};

// The owner of the pixel buffer: frees it unless it is the caller's, and makes its own copy on request.
class KvTrVisTextureBase : public KvTrVisTexture {
 public:
  ~KvTrVisTextureBase() override;

  // Sets the size and the row alignment (at least 1) and computes the stride; with a caller's buffer the texture
  // points at it, otherwise it allocates stride x height bytes. Throws KvError (out of memory) when the buffer
  // cannot be had, leaving the texture without pixel data.
  void initialise(uint32_t width, uint32_t height, uint32_t rowAlignment, uint8_t* callerData);

  // On a texture that owns a buffer, the buffer is freed first.
  void setExternalData(uint8_t* data) override;
  bool hasExternalData() const override { return m_externalData; }
  // Turns the caller's buffer into an owned copy; throws KvError (out of memory) and leaves the texture without
  // pixel data when the copy cannot be allocated.
  void takeOwnershipOfData() override;

 private:
  void freeOwnedData();
};

// width x bytesPerPixel rounded up to a multiple of the alignment; 0 when it does not fit 32 bits.
uint64_t kvTrVisRowStride(uint64_t width, uint32_t bytesPerPixel, uint32_t rowAlignment);
