// The shader renderer's off-screen device. It is itself a raster image: the renderer writes each frame into its
// pixel buffer (or into an external raster image the host gives through "RasterImage"), and the host reads it back
// as an image, converted to the colour depth that "BitPerPixel" asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "renderer/device/KvTrVecDevice.h"

class KvBitmapTrVecDevice : public KvFinalTrVecDevice, public KvGiRasterImage {
 public:
  KvBitmapTrVecDevice();
  ~KvBitmapTrVecDevice() override;

  // The off-screen update: the pixel buffer is sized to the output, and failures reach the caller.
  void update(KvGsDCRect* updatedRect = nullptr) override;
  KvSmartPtr<KvRxDictionary> properties() override;

  // KvGiRasterImage: the last frame, bottom row first, BGR24 (or BGRA32 above 24 bits).
  KvRxClass* isA() const override;
  // The raster image protocol answers the image face; everything else is the device's.
  KvRxObject* subQueryX(const KvRxClass* protocol) const override;
  uint32_t pixelWidth() const override;
  uint32_t pixelHeight() const override;
  uint32_t colorDepth() const override;
  tagPixelFormatInfo pixelFormat() const override;
  uint32_t scanLinesAlignment() const override { return 4; }
  void scanLines(uint8_t* buffer, uint32_t firstRow, uint32_t rowCount) const override;
  const uint8_t* scanLines() const override { return m_pixels.data(); }

  // "RasterImage": the external image when set, else the device image converted to "BitPerPixel".
  KvSmartPtr<KvGiRasterImage> rasterImage();
  // A raster image, or null to render into the device's own buffer again.
  void setRasterImage(KvGiRasterImage* image);
  // "BitPerPixel": while a frame renders, the device image's own depth; KvError 506 without a device image.
  int32_t bitPerPixel() const;
  void setBitPerPixel(int32_t bits) { m_bitPerPixel = bits; }
  uint32_t asyncReadback() const { return m_asyncReadback; }
  void setAsyncReadback(uint32_t value) { m_asyncReadback = value; }
  // Whether the pixel buffer holds a finished frame.
  bool pixelsReady() const { return m_pixelsReady; }

  // Render client: the bitmap's buffer and whether it is transparent.
  bool transparentBackground(bool* transparent = nullptr) const override;
  void* outputBuffer(uint32_t* width, uint32_t* height, uint32_t* formatCode, uint32_t* alignment) override;

 protected:
  // The bitmap devices' own dictionary, with "RasterImage", "BitPerPixel" and "AsyncReadback" after the rest.
  KvRxDictionary* fallbackDictionary() const override;
  void generateProperties(KvRxDictionary& dictionary) const override;

 private:
  // The device image converted to "BitPerPixel", or the device image itself when the depths agree.
  const KvGiRasterImage* convertedImage(uint32_t backgroundColor);

  std::vector<uint8_t> m_pixels;
  KvSmartPtr<KvGiRasterImage> m_converted;
  int32_t m_bitPerPixel = 24;
  bool m_pixelsReady = true;
  KvSmartPtr<KvGiRasterImage> m_external;
  uint32_t m_asyncReadback = 0;
};
