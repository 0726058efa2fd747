// The host's raster-image service: draws the images that the raster module decoded (KvRasterImageBGRA) into a
// device context, mapped onto a parallelogram of device pixels, with brightness, contrast, fade, a constant
// opacity, the image's own transparency and a clip polygon.
#pragma once

#include "kvbase/gi/raster/KvGiRasterImageService.h"

class CJnRasterImageService : public KvGiRasterImageService {
 public:
  bool drawImage(void* internalData, void* dc, const DevicePoint corners[3], double brightness, double contrast,
                 double fade, uint32_t currentColor, uint32_t backgroundColor, int32_t alpha, bool transparent,
                 uint32_t clipCount, const DevicePoint* clip, bool highQuality) const override;
};
