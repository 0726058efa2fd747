// A raster image as the graphics interface hands it around: its size, pixel format and scan lines. Images are
// reference counted; implementations hold the pixels (a DIB section, a caller's buffer, a decoded file).
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiRasterImageInternalData;

class KvGiRasterImage : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiRasterImage);

  // How an image shows its transparency: as its format says (a pixel of alpha 0 is transparent, any other opaque),
  // not at all, by a one-bit alpha (opaque only at 255), or by its alpha.
  enum class TransparencyMode : int32_t { kDefault = -1, kOff = 0, kAlpha1Bit = 1, kAlpha8Bit = 2 };

  // The layout of a pixel: bits per pixel and the position of each channel (shift and bit count).
  struct tagPixelFormatInfo {
    uint8_t redOffset = 0, numRedBits = 0;
    uint8_t greenOffset = 0, numGreenBits = 0;
    uint8_t blueOffset = 0, numBlueBits = 0;
    uint8_t alphaOffset = 0, numAlphaBits = 0;
    uint8_t bitsPerPixel = 0;

    bool isRGB() const { return bitsPerPixel == 24 && redOffset == 0 && greenOffset == 8 && blueOffset == 16; }
    bool isBGR() const { return bitsPerPixel == 24 && redOffset == 16 && greenOffset == 8 && blueOffset == 0; }
    bool isRGBA() const {
      return bitsPerPixel == 32 && redOffset == 0 && greenOffset == 8 && blueOffset == 16 && alphaOffset == 24 &&
             numAlphaBits == 8;
    }
    bool isBGRA() const {
      return bitsPerPixel == 32 && redOffset == 16 && greenOffset == 8 && blueOffset == 0 && alphaOffset == 24 &&
             numAlphaBits == 8;
    }
    static tagPixelFormatInfo bgra32() { return {16, 8, 8, 8, 0, 8, 24, 8, 32}; }
    static tagPixelFormatInfo bgr24() { return {16, 8, 8, 8, 0, 8, 0, 0, 24}; }
  };

  // Where the pixels come from; kFromBGRA32Memory marks an image over memory its caller owns, which keepers must
  // copy before the caller frees it.
  enum class ImageSource : int32_t {
    kUndefinedSource = -1,
    kFromDwg = 0,
    kFromFile = 1,
    kFromPixelBuffer = 8,
    kFromBGRA32Memory = 11,
  };

  virtual uint32_t pixelWidth() const = 0;
  virtual uint32_t pixelHeight() const = 0;
  // The size of the full picture the image shows (an image may hold a reduced copy of it).
  virtual uint32_t realPixelWidth() const { return pixelWidth(); }
  virtual uint32_t realPixelHeight() const { return pixelHeight(); }
  virtual uint32_t colorDepth() const = 0;
  // Palette entries for images of up to 8 bits per pixel (0x00RRGGBB), else 0.
  virtual uint32_t numColors() const { return 0; }
  virtual uint32_t color(uint32_t index) const { return 0; }
  virtual tagPixelFormatInfo pixelFormat() const = 0;
  // Scan lines are padded to this many bytes.
  virtual uint32_t scanLinesAlignment() const { return 4; }
  // Copies rows [firstRow, firstRow + rowCount) into the buffer, bottom row first, each padded to the alignment.
  virtual void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const = 0;
  // The rows in memory when the image keeps them contiguously (bottom row first), else null.
  virtual const uint8_t* scanLines() const { return nullptr; }
  virtual ImageSource imageSource() const { return ImageSource::kUndefinedSource; }
  virtual void changeImageSource(ImageSource source) {}
  // The native form behind the image (a bitmap handle or raw bitmap of a back end), null when there is none.
  virtual void* internalData() const { return nullptr; }
  virtual TransparencyMode transparencyMode() const { return TransparencyMode::kOff; }
  // The palette index drawn transparent, or -1.
  virtual int32_t transparentColor() const { return -1; }
  // The host raster module's processed copy of the image, when the module made the image; null otherwise.
  virtual KvGiRasterImageInternalData* processedData() const { return nullptr; }

  // A new image in the size, pixel format and scan-line alignment of the target descriptor: the pixels resampled
  // (nearest pixel), optionally mirrored, palettes expanded, and brightness, contrast (percent, 50 leaves them) and
  // fade (percent towards the background colour, 0x00BBGGRR) applied. Alpha is kept only when asked for and the
  // target has an alpha channel. A target of 1, 4 or 8 bits gets the target's palette and each pixel the nearest
  // entry of it. Null when either image has a format this cannot read or write (reads 1, 8, 24, 32 bits).
  KvSmartPtr<KvGiRasterImage> convert(bool expandPalette, double brightness, double contrast, double fade,
                                      uint32_t backgroundColor, bool flipX, bool flipY, bool swapXY,
                                      const KvGiRasterImage* target, bool keepAlpha) const;

  // Bytes of one scan line of the given width and depth, padded to 4 bytes.
  static uint32_t calcBMPScanLineSize(uint32_t width, uint32_t bitsPerPixel);
  uint32_t scanLineSize() const;
};

// A copy of an image that the host raster module processes for drawing: a region of the image, resampled to a
// target size with the colours and adjustments applied, held as pixels of its own until dropped.
class KvGiRasterImageInternalData {
 public:
  // Rectangles are {left, top, right, bottom} in pixels; the source in the image, the target from 0, 0.
  virtual bool processRegion(const int32_t source[4], const int32_t target[4], uint32_t foreground, uint32_t background,
                             const double adjust[3], uint8_t alpha, bool transparency, bool highQuality) = 0;
  virtual uint32_t bitsPerPixel() const = 0;
  virtual uint32_t width() const = 0;
  virtual uint32_t height() const = 0;
  virtual size_t byteSize() const = 0;
  virtual const uint8_t* pixels() const = 0;
  virtual bool hasPixels() const { return pixels() != nullptr; }
  virtual void dropPixels() = 0;
  // The size of the picture that can be processed.
  virtual uint32_t availableWidth() const = 0;
  virtual uint32_t availableHeight() const = 0;

 protected:
  ~KvGiRasterImageInternalData() = default;
};

// Shows a one-bit image in two colours: the index whose palette colour is the brighter one (index 1 on a tie)
// becomes the foreground, the other the background, transparent when asked. Reads as 32-bit BGRA.
class KvGiBitonalRasterTransformer : public KvGiRasterImage {
 public:
  KVRX_DECLARE_MEMBERS(KvGiBitonalRasterTransformer);
  // Colours are 0x00BBGGRR.
  void setInput(const KvGiRasterImage* image, uint32_t foreground, uint32_t background, bool transparent);
  // The colour an index of the one-bit image shows as (0x00BBGGRR).
  uint32_t colorOfIndex(uint32_t index) const;

  uint32_t pixelWidth() const override { return m_image ? m_image->pixelWidth() : 0; }
  uint32_t pixelHeight() const override { return m_image ? m_image->pixelHeight() : 0; }
  uint32_t colorDepth() const override { return 32; }
  tagPixelFormatInfo pixelFormat() const override { return tagPixelFormatInfo::bgra32(); }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  TransparencyMode transparencyMode() const override {
    return m_transparent ? TransparencyMode::kAlpha1Bit : TransparencyMode::kOff;
  }

 private:
  KvSmartPtr<KvGiRasterImage> m_image;
  uint32_t m_foreground = 0;
  uint32_t m_background = 0;
  bool m_transparent = false;
};

// An image of a size and format without pixels, to describe what convert makes.
class KvGiRasterImageDesc : public KvGiRasterImage {
 public:
  KVRX_DECLARE_MEMBERS(KvGiRasterImageDesc);
  static KvSmartPtr<KvGiRasterImageDesc> createObject(uint32_t width, uint32_t height, tagPixelFormatInfo format);

  uint32_t pixelWidth() const override { return m_width; }
  uint32_t pixelHeight() const override { return m_height; }
  uint32_t colorDepth() const override { return m_format.bitsPerPixel; }
  tagPixelFormatInfo pixelFormat() const override { return m_format; }
  uint32_t scanLinesAlignment() const override { return m_alignment; }
  void setScanLinesAlignment(uint32_t alignment) { m_alignment = alignment ? alignment : 1; }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override {}

 protected:
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  tagPixelFormatInfo m_format;
  uint32_t m_alignment = 4;
};

// An image that owns its pixels: rows bottom first, each padded to the alignment.
class KvGiRasterImagePixels : public KvGiRasterImageDesc {
 public:
  KVRX_DECLARE_MEMBERS(KvGiRasterImagePixels);
  static KvSmartPtr<KvGiRasterImagePixels> createObject(uint32_t width, uint32_t height, tagPixelFormatInfo format,
                                                        uint32_t alignment = 4);

  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  const uint8_t* scanLines() const override { return m_pixels.data(); }
  uint8_t* pixels() { return m_pixels.data(); }
  ImageSource imageSource() const override { return m_source; }
  void changeImageSource(ImageSource source) override { m_source = source; }
  // The palette of an image of up to 8 bits per pixel (0x00RRGGBB).
  uint32_t numColors() const override { return static_cast<uint32_t>(m_palette.size()); }
  uint32_t color(uint32_t index) const override { return index < m_palette.size() ? m_palette[index] : 0; }
  void setPalette(std::vector<uint32_t> palette) { m_palette = std::move(palette); }
  TransparencyMode transparencyMode() const override { return m_transparency; }
  void setTransparencyMode(TransparencyMode mode) { m_transparency = mode; }
  int32_t transparentColor() const override { return m_transparentColor; }
  void setTransparentColor(int32_t index) { m_transparentColor = index; }

 private:
  TransparencyMode m_transparency = TransparencyMode::kOff;
  int32_t m_transparentColor = -1;
  std::vector<uint8_t> m_pixels;
  std::vector<uint32_t> m_palette;
  ImageSource m_source = ImageSource::kFromPixelBuffer;
};

// A 32-bit BGRA image over memory its caller owns (rows top first, no padding); keepers copy it before the caller
// frees the memory (KvGiRasterImageBGRA32Copy).
class KvGiRasterImageBGRA32 : public KvGiRasterImage {
 public:
  KVRX_DECLARE_MEMBERS(KvGiRasterImageBGRA32);
  KvGiRasterImageBGRA32() = default;
  KvGiRasterImageBGRA32(const uint32_t* pixels, uint32_t width, uint32_t height)
      : m_pixels(pixels), m_width(width), m_height(height) {}

  uint32_t pixelWidth() const override { return m_width; }
  uint32_t pixelHeight() const override { return m_height; }
  uint32_t colorDepth() const override { return 32; }
  tagPixelFormatInfo pixelFormat() const override { return tagPixelFormatInfo::bgra32(); }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  ImageSource imageSource() const override { return ImageSource::kFromBGRA32Memory; }

 private:
  const uint32_t* m_pixels = nullptr;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
};

// A standalone copy of any readable image in 32-bit BGRA.
class KvGiRasterImageBGRA32Copy {
 public:
  static KvSmartPtr<KvGiRasterImage> createObject(const KvGiRasterImage* image);
};

// The texture of a material in the form a back end keeps it (a GL texture, a device bitmap).
class KvGiMaterialTextureData : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiMaterialTextureData);
  // Takes the pixels of an image as the texture's data.
  virtual void setTextureData(void* device, const KvGiRasterImage* image) = 0;
  virtual bool haveData() const = 0;
  // The size of the texture in pixels as the back end holds it; 0 x 0 when it does not say.
  virtual void textureSize(uint32_t& width, uint32_t& height) const {
    width = 0;
    height = 0;
  }
  // The class a texture entry made this object for: its own, or one without a constructor that this object stands
  // in for (a kind of texture data told apart by its class alone).
  virtual void setKindClass(const KvRxClass* kind) { (void)kind; }
  // The last holder let go of the data: a back end takes its texture out of wherever it registered it.
  virtual void textureDataUnlinked() {}
};
