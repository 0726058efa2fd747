// Drives an output geometry of the back ends for the classic device: each pass is prepared against the back-end
// device that the geometry draws into, and the device's rectangle and palette are handed on.
#pragma once

#include <vector>

#include "backends/output/KvGiBaseGeometry.h"
#include "classic/device/KvGsDeviceGeometry.h"

class KvGiOutputDevice;

class KvGsOutputGeometryLink : public KvGsDeviceGeometry {
 public:
  KvGsOutputGeometryLink(KvGiBaseGeometry& geometry, KvGiOutputDevice& outputDevice)
      : m_geometry(geometry), m_outputDevice(outputDevice) {}
  void setupForPass(KvGsBaseDevice* device, KvGsWin32Device* outputDevice) override;
  void endPass() override { m_geometry.endView(); }
  void setDeviceRect(const KvGsDCRect& rect) override;
  // The geometry reads the palette in place, so the link keeps the copy.
  void setDevicePalette(std::span<const uint32_t> palette) override;

 private:
  KvGiBaseGeometry& m_geometry;
  KvGiOutputDevice& m_outputDevice;
  std::vector<KvddColor> m_palette;
};
