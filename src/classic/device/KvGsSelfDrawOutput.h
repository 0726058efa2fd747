// The window side of the wrap-up device: the self-draw window device of the back end, carried as a classic output
// device so that its properties, context, drag surface and present follow the classic device protocol, and the
// link through which the device drives the self-draw geometry.
#pragma once

#include "backends/selfdraw/KvGiSelfDrawGeometry.h"
#include "backends/selfdraw/KvGsSelfDrawDevice.h"
#include "classic/device/KvGsDeviceGeometry.h"
#include "classic/properties/KvGsWin32Device.h"

class KvGsSelfDrawOutput : public KvGsWin32Device {
 public:
  KvGsSelfDrawOutput();
  ~KvGsSelfDrawOutput() override;

  KvGsSelfDrawDevice& windowDevice() { return m_device; }
  const KvGsSelfDrawDevice& windowDevice() const { return m_device; }

  bool beginDragMode(bool saveBackground) override { return m_device.beginBackup(saveBackground); }
  void endDragMode() override { m_device.endBackup(); }
  void setOutputRect(const KvGsDCRect& rect) override;
  int32_t setBackBufferTarget(bool backBuffer) override { return m_device.setUseBackBuffer(backBuffer) ? 1 : 0; }
  bool copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) override;
  // The back buffer while there is one, else the window DC.
  intptr_t drawingDC() const override;
  void copyDeviceState(const KvGsDeviceState& state) override;

 protected:
  void createOutputContext(const KvGsDevice* paletteSource) override;
  void releaseOutputContext() override { m_device.deleteContext(); }
  void defaultPresent() override;
  void onWindowDCChanged() override;

 private:
  KvGsContextParameters parameters() const;

  KvGsSelfDrawDevice m_device;
  RECT m_outputRect{0, 0, 0, 0};
};

// Drives an output geometry for the classic device: each pass is prepared against the geometry's own back-end
// device, whatever classic output device the pass names.
class KvGsOutputGeometryLink : public KvGsDeviceGeometry {
 public:
  KvGsOutputGeometryLink(KvGiBaseGeometry& geometry, KvGiOutputDevice& outputDevice)
      : m_geometry(geometry), m_outputDevice(outputDevice) {}
  void setupForPass(KvGsBaseDevice* device, KvGsWin32Device* outputDevice) override;
  void endPass() override { m_geometry.endView(); }
  void setDeviceRect(const KvGsDCRect& rect) override;
  void setDevicePalette(std::span<const uint32_t> palette) override;

 private:
  KvGiBaseGeometry& m_geometry;
  KvGiOutputDevice& m_outputDevice;
  std::vector<KvddColor> m_palette;
};
