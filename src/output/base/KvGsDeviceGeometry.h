// What the classic device asks of the output geometry that its views' records are played into: the preparation
// and end of each pass, the output rectangle and the palette.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/gs/KvGsDCRect.h"

class KvGsBaseDevice;
class KvGiOutputDevice;

class KvGsDeviceGeometry {
 public:
  virtual ~KvGsDeviceGeometry() = default;
  // A pass of the device begins on this output device; endPass closes it.
  virtual void setupForPass(KvGsBaseDevice* device, KvGiOutputDevice* outputDevice) = 0;
  virtual void endPass() = 0;
  virtual void setDeviceRect(const KvGsDCRect& rect) = 0;
  // Colours are 0x00BBGGRR words.
  virtual void setDevicePalette(std::span<const uint32_t> palette) = 0;
};

// A device that draws through output geometries: the one paired with its current output device.
class KvGsDeviceGeometrySource {
 public:
  virtual ~KvGsDeviceGeometrySource() = default;
  virtual KvGsDeviceGeometry* currentGeometry() const = 0;
};
