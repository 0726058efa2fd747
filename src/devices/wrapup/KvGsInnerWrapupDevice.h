// The device of every classic view window, "Default(OPT2d+OGL3d)": it draws through the self-draw pair (the
// software rasteriser's window device and geometry) and, while its views show a shaded render mode, through a
// fixed-function OpenGL pair on the same window, made on the first switch and kept for later ones.
#pragma once

#include <memory>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "devices/opengl/KvGsOpenGLDevice.h"
#include "output/base/KvGiOutputQueries.h"
#include "output/selfdraw/KvGiSelfDrawGeometry.h"
#include "devices/selfdraw/KvGsSelfDrawDevice.h"
#include "devices/classic/KvGsVectorizeDevice.h"

class KvGsInnerWrapupDevice : public KvGsVectorizeDevice, public KvGiOutputDeviceQueries {
 public:
  KvGsInnerWrapupDevice();
  ~KvGsInnerWrapupDevice() override;

  const wchar_t* deviceName() const override { return L"Default(OPT2d+OGL3d)"; }
  bool isXORDrawSupported() const override { return !m_openGLOutput; }
  bool isOptimized2dSupported() const override { return true; }
  bool is3dSupported() const override { return true; }

  // The output pair: the OpenGL pair while on, the self-draw pair otherwise. The pair does not change during an
  // update: a request then is ignored.
  bool isOpenGLOutput() const override { return m_openGLOutput; }
  void setOpenGLOutput(bool on) override;

  // KvGsDeviceProps
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kWindow; }
  KvGsWin32Device* outputWindowDevice() const override { return m_selfDraw.get(); }
  KvGsDeviceContext* openGLContext(bool force) override;
  KvGsWin32Device* openGLDevice() const override { return m_openGLDevice.get(); }
  bool isOpenGLDeviceMade() const override { return m_openGLDevice.get() != nullptr; }

  KvGsWin32Device* currentOutputDevice() const override;
  KvGsDeviceGeometry* primaryGeometry() const override { return m_selfDrawGeometry.get(); }
  KvGsDeviceGeometry* currentGeometry() const override;
  KvGsDeviceGeometry* openGLGeometry() const override { return m_openGLGeometry.get(); }
  KvGiSelfDrawGeometry& selfDrawGeometry() const { return *m_selfDrawGeometry; }
  KvGiOpenGLGeometry* openGLOutputGeometry() const { return m_openGLGeometry.get(); }

  // KvGiOutputDeviceQueries
  bool isDrawDragging() const override { return isDragMode(); }
  bool isRtdisplay() const override { return KvGsVectorizeDevice::isRtdisplay(); }
  bool isUpdateDraw() const override { return KvGsVectorizeDevice::isUpdateDraw(); }

 private:
  void makeOpenGLDevice();

  // Reference counted: a caller may keep the device's property dictionary after the device is gone.
  KvSmartPtr<KvGsSelfDrawDevice> m_selfDraw;
  std::unique_ptr<KvGiSelfDrawGeometry> m_selfDrawGeometry;
  bool m_openGLOutput = false;
  // The window's GL context, which the OpenGL device draws through; released after it.
  std::unique_ptr<KvGsDeviceContext> m_openGLContext;
  KvSmartPtr<KvGsOpenGLDevice> m_openGLDevice;
  std::unique_ptr<KvGiOpenGLGeometry> m_openGLGeometry;
};
