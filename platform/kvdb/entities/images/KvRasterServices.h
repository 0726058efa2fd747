// The services of the raster-image module "KvRaster": decoding image files into raster images, and turning a device
// bitmap into one. The module is loaded on demand through the base library's dynamic linker; its load message puts
// its service object into the system registry, where kvRasterServices finds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

using KvGiRasterImagePtr = KvSmartPtr<KvGiRasterImage>;

class KvRasterServices : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvRasterServices);

  // A PNG or BMP file decoded into a 32-bit image (pixels bottom row first, blue, green, red, alpha); null when the
  // file cannot be read or decoded.
  virtual KvGiRasterImagePtr loadRasterImage(const std::wstring& path) const = 0;
  // The same for an image file held in memory.
  virtual KvGiRasterImagePtr loadRasterImage(const uint8_t* data, size_t size) const = 0;
  // A device bitmap (a native bitmap handle) read into an image; the two further arguments are reserved and must
  // be 0. Null where there are no device bitmaps, for a null handle, or when the bitmap cannot be read.
  virtual KvGiRasterImagePtr convertBitmapToRasterImage(void* bitmap, int reserved1, int reserved2) const = 0;
};

inline constexpr const wchar_t* kKvRasterModuleName = L"KvRaster";
inline constexpr const wchar_t* kKvRasterServicesKey = L"KvRasterServices";

// The registered services; when none are registered, loads the module once through the dynamic linker. Null when
// the module cannot be loaded.
KvRasterServices* kvRasterServices();
