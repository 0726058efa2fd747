// The window device of the self-draw back end: it owns one draw device (the 32-bit DIB device or a GDI device),
// tells it the window's device context and size, and presents its back buffer on the window, by a block transfer
// or, with a present context, through OpenGL. Every classic view window draws through one, paired with one
// self-draw geometry. Its switches, window and callbacks are the window device's properties.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "output/base/KvGiOutputQueries.h"
#include "output/selfdraw/KvGiSelfDrawGeometry.h"
#include "pixels/render/KvddDrawDevice.h"
#include "devices/properties/KvGsWin32Device.h"
#include "pixels/win32/GdiHandles.h"

class KvGsDeviceContext;
class KvGsViewImpl;

class KvGsSelfDrawDevice : public KvGsWin32Device, public KvGiSelfDrawOutputDevice, public KvddDeviceProperty {
 public:
  KvGsSelfDrawDevice();
  ~KvGsSelfDrawDevice() override;
  KvGsSelfDrawDevice(const KvGsSelfDrawDevice&) = delete;
  KvGsSelfDrawDevice& operator=(const KvGsSelfDrawDevice&) = delete;

  bool isOnScreen() const { return true; }
  // Takes the drawing device's pass switches, and the host's anti-aliasing and software wide-line settings.
  void copyDeviceState(const KvGsDeviceState& state) override;
  // The GL context to present through (not owned), or null for block transfers; taken at the next context.
  void setPresentContext(KvGsDeviceContext* context) { m_presentContext = context; }

  // Draws into the back buffer (on) or on the window; answers 1 when drawing now goes where it was asked to.
  int32_t setBackBufferTarget(bool backBuffer) override;
  bool copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool beginDragMode(bool saveBackground) override;
  void endDragMode() override;
  void setOutputRect(const KvGsDCRect& rect) override;
  intptr_t drawingDC() const override;
  bool isValid() const;
  void presentRect(int32_t x, int32_t y, int32_t width, int32_t height);

  // KvddDeviceProperty
  KvddWindowHandle windowHandle() const override { return reinterpret_cast<KvddWindowHandle>(windowHandleValue()); }
  void setWindowHandle(KvddWindowHandle window) override {
    KvGsWin32Device::setWindowHandle(reinterpret_cast<intptr_t>(window));
  }
  KvddDeviceContext deviceContext() const override { return reinterpret_cast<KvddDeviceContext>(windowDC()); }
  void setDeviceContext(KvddDeviceContext dc) override;
  int32_t width() const override { return m_width; }
  int32_t height() const override { return m_height; }

  KvddDrawDevice* drawDevice() const override { return m_drawDevice; }
  KvGsClearDrawCallback clearCallback() const override {
    return reinterpret_cast<KvGsClearDrawCallback>(clearDrawCallback());
  }
  int32_t drawCallbackMode() const override { return int32_t(drawCallback()); }

 protected:
  void createOutputContext(const KvGsDevice* paletteSource) override;
  void releaseOutputContext() override;
  void defaultPresent() override;
  void onWindowDCChanged() override;

 private:
  intptr_t windowHandleValue() const { return KvGsWin32Device::windowHandle(); }
  HWND window() const { return reinterpret_cast<HWND>(windowHandleValue()); }
  void createDrawTarget();
  void releaseDrawTarget();
  template <class PresentCall>
  void presentThrough(PresentCall call);
  bool clipToDevice(int32_t x, int32_t y, int32_t width, int32_t height, RECT& clipped) const;
  void releaseOwnDC();

  // The device's own draw device, and the one drawn into now: the own one, or the process-wide backup device
  // while it stands in for it (savedDrawDevice then holds the own one).
  std::unique_ptr<KvddDrawDevice> m_ownDrawDevice;
  KvddDrawDevice* m_drawDevice = nullptr;
  KvddDrawDevice* m_savedDrawDevice = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  // The window device context when it was obtained here (from the window, or a memory context without one).
  WindowOrMemoryDc m_ownDC;
  bool m_changingDC = false;
  KvGsDeviceContext* m_presentContext = nullptr;
};
