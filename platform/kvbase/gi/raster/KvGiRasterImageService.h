// The host's raster-image service (runtime service KvRxServiceId::kRasterImage): it draws the native form of an
// image (KvGiRasterImage::internalData) into a device context, so that back ends need not know how the host keeps
// its images.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxObject.h"

class KvGiRasterImageService : public KvRxObject {
 public:
  struct DevicePoint {
    int32_t x = 0;
    int32_t y = 0;
  };

  // Draws the image that internalData stands for into the parallelogram whose corners (device pixels of dc) are
  // the image's top-left, top-right and bottom-left, clipped to the polygon of clipCount points when it has three
  // or more. Brightness and contrast are percentages (50 leaves the image as it is), fade the percentage towards
  // the background colour (0x00BBGGRR); the current colour stands for the set pixels of one-bit images. alpha is
  // a constant opacity 0..255 (negative: opaque); transparent lets the image's own alpha show what lies beneath.
  // False when internalData is not an image of this service or nothing could be drawn.
  virtual bool drawImage(void* internalData, void* dc, const DevicePoint corners[3], double brightness, double contrast,
                         double fade, uint32_t currentColor, uint32_t backgroundColor, int32_t alpha, bool transparent,
                         uint32_t clipCount, const DevicePoint* clip, bool highQuality) const = 0;
};
