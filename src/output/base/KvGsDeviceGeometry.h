// What the classic device asks of the output geometry that its views' records are played into: the preparation
// and end of each pass, the output rectangle and the palette.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/gs/KvGsDCRect.h"

class KvGsBaseDevice;
class KvGsWin32Device;

class KvGsDeviceGeometry {
 public:
  virtual ~KvGsDeviceGeometry() = default;
  // A pass of the device begins on this output device; endPass closes it.
  virtual void setupForPass(KvGsBaseDevice* device, KvGsWin32Device* outputDevice) = 0;
  virtual void endPass() = 0;
  virtual void setDeviceRect(const KvGsDCRect& rect) = 0;
  // Colours are 0x00BBGGRR words.
  virtual void setDevicePalette(std::span<const uint32_t> palette) = 0;
};
