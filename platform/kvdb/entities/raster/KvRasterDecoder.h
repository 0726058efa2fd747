// The raster module's service object: image files decoded with stb_image (PNG and BMP), device bitmaps read with
// the platform's bitmap functions.
#pragma once

#include "kvdb/entities/images/KvRasterServices.h"

class KvRasterDecoder : public KvRasterServices {
 public:
  KvGiRasterImagePtr loadRasterImage(const std::wstring& path) const override;
  KvGiRasterImagePtr loadRasterImage(const uint8_t* data, size_t size) const override;
  KvGiRasterImagePtr convertBitmapToRasterImage(void* bitmap, int reserved1, int reserved2) const override;
};

// Registers a decoder in the system registry under kKvRasterServicesKey (replacing one that is there), and takes
// it out again. The module's entry point calls them; native tests, which have no module to load, call them too.
void kvRasterRegisterServices();
void kvRasterUnregisterServices();
