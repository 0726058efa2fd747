// Without device contexts there is nothing to draw into.
#include "kvcore/CJnRasterImageService.h"

bool CJnRasterImageService::drawImage(void*, void*, const DevicePoint[3], double, double, double, uint32_t, uint32_t,
                                      int32_t, bool, uint32_t, const DevicePoint*, bool) const {
  return false;
}
