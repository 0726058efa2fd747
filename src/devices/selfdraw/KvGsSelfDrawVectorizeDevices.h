// The self-draw graphics kernel's own devices: "Wireframe(Optimized2d)" for windows and "Preview(GDI)" for
// off-screen drawing. Each pairs one self-draw window device with one self-draw geometry, made with the device and
// released with it.
#pragma once

#include "output/base/KvGiOutputQueries.h"
#include "output/selfdraw/KvGiSelfDrawGeometry.h"
#include "devices/selfdraw/KvGsSelfDrawDevice.h"
#include "devices/classic/KvGsVectorizeDevice.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// Holds the output pair for both devices below, which differ in name, kind and the features they
// report. There is a single window device, so currentOutputDevice and outputWindowDevice answer
// the same object.
class KvGsSelfDrawDeviceBase : public KvGsVectorizeDevice, public KvGiOutputDeviceQueries {
 public:
  KvGsSelfDrawDeviceBase();
  ~KvGsSelfDrawDeviceBase() override;

  KvGsWin32Device* currentOutputDevice() const override { return m_window.get(); }
  KvGsDeviceGeometry* primaryGeometry() const override { return &m_geometry; }
  KvGsWin32Device* outputWindowDevice() const override { return m_window.get(); }
  KvGsSelfDrawDevice& windowDevice() const { return *m_window; }
  KvGiSelfDrawGeometry& geometry() const { return m_geometry; }

  // KvGiOutputDeviceQueries
  bool isDrawDragging() const override { return isDragMode(); }
  // The qualified name picks the vectorize device's answer; an unqualified call would call this
  // function again without end.
  bool isRtdisplay() const override { return KvGsVectorizeDevice::isRtdisplay(); }
  bool isUpdateDraw() const override { return KvGsVectorizeDevice::isUpdateDraw(); }

 private:
  // Declared before the geometry and therefore destroyed after it.
  KvSmartPtr<KvGsSelfDrawDevice> m_window;
  // Mutable because the const accessors hand it out for drawing as a non-const object.
  mutable KvGiSelfDrawGeometry m_geometry;
};

class KvGsSelfDrawVectorizeDevice : public KvGsSelfDrawDeviceBase {
 public:
  static constexpr const wchar_t* kName = L"Wireframe(Optimized2d)";
  const wchar_t* deviceName() const override { return kName; }
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kWindow; }
  bool isOptimized2dSupported() const override { return true; }
  bool isXORDrawSupported() const override { return true; }
};

// Partial update is off in two places, the switch set by the constructor and the answer of
// supportPartialUpdate.
class KvGsBitmapVectorizeDeviceForSD : public KvGsSelfDrawDeviceBase {
 public:
  static constexpr const wchar_t* kName = L"Preview(GDI)";
  const wchar_t* deviceName() const override { return kName; }
  KvGsBitmapVectorizeDeviceForSD();
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kBitmap; }
  bool supportPartialUpdate() const override { return false; }
  bool isXORDrawSupported() const override { return false; }
};
