// The OpenGL graphics kernel's own devices: "Shader(OpenGL3d)" on a window and "Preview(OpenGL)" off screen. Each
// pairs one OpenGL output device with one OpenGL geometry, made with the device and released with it (geometry
// first).
#pragma once

#include <memory>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "devices/opengl/KvGsOpenGLDevice.h"
#include "output/base/KvGiOutputQueries.h"
#include "devices/classic/KvGsVectorizeDevice.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// Joins the drawing device to its output and geometry. OutputDevice must derive from
// KvGsWin32Device, as the single m_output object answers for the current output, the window's
// device and the OpenGL device alike.
template <class OutputDevice>
class KvGsOpenGLVectorizeDeviceBase : public KvGsVectorizeDevice, public KvGiOutputDeviceQueries {
 public:
  KvGsOpenGLVectorizeDeviceBase()
      : m_output(KvRxObjectImpl<OutputDevice>::createObject()), m_geometry(std::make_unique<KvGiOpenGLGeometry>()) {
    m_geometry->setFrameDrawingEnabled(false);
  }
  ~KvGsOpenGLVectorizeDeviceBase() override {
    // Resetting the geometry by hand keeps the order even if the members are rearranged.
    m_geometry.reset();
    m_output.release();
  }

  bool is3dSupported() const override { return true; }
  bool isOpenGLOutput() const override { return true; }
  KvGsWin32Device* currentOutputDevice() const override { return m_output.get(); }
  KvGsDeviceGeometry* primaryGeometry() const override { return m_geometry.get(); }
  KvGsWin32Device* outputWindowDevice() const override { return m_output.get(); }
  // Set from construction on, so callers need not wait for a first OpenGL draw to get it.
  KvGsWin32Device* openGLDevice() const override { return m_output.get(); }
  OutputDevice& outputDevice() const { return *m_output; }
  KvGiOpenGLGeometry& geometry() const { return *m_geometry; }

  // KvGiOutputDeviceQueries
  bool isDrawDragging() const override { return isDragMode(); }
  // The qualified name is essential: this override also replaces the base device's function of the
  // same name, so an unqualified call would call itself without end.
  bool isRtdisplay() const override { return KvGsVectorizeDevice::isRtdisplay(); }
  bool isUpdateDraw() const override { return KvGsVectorizeDevice::isUpdateDraw(); }

 private:
  KvSmartPtr<OutputDevice> m_output;
  std::unique_ptr<KvGiOpenGLGeometry> m_geometry;
};

class KvGsVectorizeDeviceOpenGL : public KvGsOpenGLVectorizeDeviceBase<KvGsOpenGLDevice> {
 public:
  static constexpr const wchar_t* kName = L"Shader(OpenGL3d)";
  const wchar_t* deviceName() const override { return kName; }
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kOpenGLWindow; }
  bool isXORDrawSupported() const override { return false; }
};

// Answers kBitmap as its kind although it draws with OpenGL, so code that needs to know the
// renderer must ask isOpenGLOutput().
class KvGsBitmapVectorizeDeviceOpenGL : public KvGsOpenGLVectorizeDeviceBase<KvGsOpenGLBitmapDevice> {
 public:
  static constexpr const wchar_t* kName = L"Preview(OpenGL)";
  const wchar_t* deviceName() const override { return kName; }
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kBitmap; }
  bool isXORDrawSupported() const override { return false; }
  // The bitmap output keeps no view backgrounds to restore from, so an update has to draw the
  // whole picture.
  bool supportPartialUpdate() const override { return false; }
};
