// A raster image as the graphics interface hands it around: its size, pixel format and scan lines. Images are
// reference counted; implementations hold the pixels (a DIB section, a caller's buffer, a decoded file).
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxClass.h"

class KvGiRasterImage : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiRasterImage);

  // The layout of a pixel: bits per pixel and the position of each channel (shift and bit count).
  struct PixelFormatInfo {
    uint8_t redOffset = 0, numRedBits = 0;
    uint8_t greenOffset = 0, numGreenBits = 0;
    uint8_t blueOffset = 0, numBlueBits = 0;
    uint8_t alphaOffset = 0, numAlphaBits = 0;
    uint8_t bitsPerPixel = 0;

    bool isRGB() const { return bitsPerPixel == 24 && redOffset == 0 && greenOffset == 8 && blueOffset == 16; }
    bool isBGR() const { return bitsPerPixel == 24 && redOffset == 16 && greenOffset == 8 && blueOffset == 0; }
    bool isRGBA() const { return bitsPerPixel == 32 && redOffset == 0 && greenOffset == 8 && blueOffset == 16 &&
                                 alphaOffset == 24 && numAlphaBits == 8; }
    bool isBGRA() const { return bitsPerPixel == 32 && redOffset == 16 && greenOffset == 8 && blueOffset == 0 &&
                                 alphaOffset == 24 && numAlphaBits == 8; }
    static PixelFormatInfo bgra32() { return {16, 8, 8, 8, 0, 8, 24, 8, 32}; }
    static PixelFormatInfo bgr24() { return {16, 8, 8, 8, 0, 8, 0, 0, 24}; }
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
  virtual uint32_t colorDepth() const = 0;
  // Palette entries for images of up to 8 bits per pixel (0x00RRGGBB), else 0.
  virtual uint32_t numColors() const { return 0; }
  virtual uint32_t color(uint32_t index) const { return 0; }
  virtual PixelFormatInfo pixelFormat() const = 0;
  // Scan lines are padded to this many bytes.
  virtual uint32_t scanLinesAlignment() const { return 4; }
  // Copies rows [firstRow, firstRow + rowCount) into the buffer, bottom row first, each padded to the alignment.
  virtual void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const = 0;
  // The rows in memory when the image keeps them contiguously (bottom row first), else null.
  virtual const uint8_t* scanLines() const { return nullptr; }
  virtual ImageSource imageSource() const { return ImageSource::kUndefinedSource; }
  virtual void changeImageSource(ImageSource source) {}

  // Bytes of one scan line of the given width and depth, padded to 4 bytes.
  static uint32_t calcBMPScanLineSize(uint32_t width, uint32_t bitsPerPixel);
  uint32_t scanLineSize() const;
};

// The texture of a material in the form a back end keeps it (a GL texture, a device bitmap).
class KvGiMaterialTextureData : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiMaterialTextureData);
  // Takes the pixels of an image as the texture's data.
  virtual void setTextureData(void* device, const KvGiRasterImage* image) = 0;
  virtual bool haveData() const = 0;
};
