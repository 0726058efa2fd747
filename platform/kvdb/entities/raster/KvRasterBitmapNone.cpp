// Device bitmaps exist only on the Windows leg; elsewhere there is nothing to convert.
#include "KvRasterDecoder.h"

KvGiRasterImagePtr KvRasterDecoder::convertBitmapToRasterImage(void* bitmap, int reserved1, int reserved2) const {
  return nullptr;
}
