// The classic module's off-screen device "Preview(GDI)": it draws its views with the GDI geometry into a GDI bitmap
// device, whose DIB is the finished picture ("RasterImage" of its properties). Both are built and destroyed with it.
#pragma once

#include "output/gdi/KvGiGDIGeometry.h"
#include "devices/gdi/KvGsGDIDevice.h"
#include "output/base/KvGiOutputQueries.h"
#include "devices/classic/KvGsVectorizeDevice.h"

class KvGsInnerBitmapVectorizeDevice : public KvGsVectorizeDevice, public KvGiOutputDeviceQueries {
 public:
  static constexpr const wchar_t* kName = L"Preview(GDI)";

  KvGsInnerBitmapVectorizeDevice();
  ~KvGsInnerBitmapVectorizeDevice() override;

  const wchar_t* deviceName() const override { return kName; }
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kBitmap; }
  bool supportPartialUpdate() const override { return false; }
  bool isXORDrawSupported() const override { return false; }

  KvGsWin32Device* currentOutputDevice() const override { return &m_bitmap; }
  KvGsWin32Device* outputWindowDevice() const override { return &m_bitmap; }
  KvGsDeviceGeometry* primaryGeometry() const override { return &m_geometry; }
  KvGsGDIBitmapDevice& bitmapDevice() const { return m_bitmap; }
  KvGiGDIGeometry& geometry() const { return m_geometry; }

  // KvGiOutputDeviceQueries
  bool isDrawDragging() const override { return isDragMode(); }
  bool isRtdisplay() const override { return KvGsVectorizeDevice::isRtdisplay(); }
  bool isUpdateDraw() const override { return KvGsVectorizeDevice::isUpdateDraw(); }

 private:
  // Not reference counted: they live exactly as long as the device.
  mutable KvStaticRxObject<KvGsGDIBitmapDevice> m_bitmap;
  mutable KvGiGDIGeometry m_geometry;
};
