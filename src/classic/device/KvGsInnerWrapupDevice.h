// The device of every classic view window, "Default(OPT2d+OGL3d)": it draws through the self-draw pair (the
// software rasteriser's window device and geometry).
#pragma once

#include <memory>

#include "backends/output/KvGiOutputQueries.h"
#include "backends/selfdraw/KvGiSelfDrawGeometry.h"
#include "backends/selfdraw/KvGsSelfDrawDevice.h"
#include "classic/device/KvGsVectorizeDevice.h"

class KvGsInnerWrapupDevice : public KvGsVectorizeDevice, public KvGiOutputDeviceQueries {
 public:
  KvGsInnerWrapupDevice();
  ~KvGsInnerWrapupDevice() override;

  const wchar_t* deviceName() const override { return L"Default(OPT2d+OGL3d)"; }
  bool isXORDrawSupported() const override { return true; }
  bool isOptimized2dSupported() const override { return true; }
  bool is3dSupported() const override { return true; }

  // KvGsDeviceProps
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kWindow; }
  KvGsWin32Device* outputWindowDevice() const override { return m_selfDraw.get(); }
  KvGsDeviceContext* openGLContext(bool force) override;

  KvGsWin32Device* currentOutputDevice() const override { return m_selfDraw.get(); }
  KvGsDeviceGeometry* primaryGeometry() const override { return m_selfDrawGeometry.get(); }
  KvGiSelfDrawGeometry& selfDrawGeometry() const { return *m_selfDrawGeometry; }

  // KvGiOutputDeviceQueries
  bool isDrawDragging() const override { return isDragMode(); }
  bool isRtdisplay() const override { return KvGsVectorizeDevice::isRtdisplay(); }
  bool isUpdateDraw() const override { return KvGsVectorizeDevice::isUpdateDraw(); }

 private:
  // Reference counted: a caller may keep the device's property dictionary after the device is gone.
  KvSmartPtr<KvGsSelfDrawDevice> m_selfDraw;
  std::unique_ptr<KvGiSelfDrawGeometry> m_selfDrawGeometry;
  std::unique_ptr<KvGsDeviceContext> m_openGLContext;
};
