// The window device of the self-draw back end: it owns one draw device (the 32-bit DIB device or a GDI device),
// tells it the window's device context and size, and presents its back buffer on the window, by a block transfer
// or, with a present context, through OpenGL. Every classic view window draws through one, paired with one
// self-draw geometry.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "backends/output/KvGiOutputQueries.h"
#include "backends/selfdraw/KvddDrawDevice.h"

class KvGsDeviceContext;
class KvGsViewImpl;

// What the classic device hands a window device when it makes or resizes its context.
struct KvGsContextParameters {
  RECT clientRect{0, 0, 0, 0};
  HPALETTE palette = nullptr;
  KvGsDeviceContext* presentContext = nullptr;  // a GL context to present through; not owned
};

// Clears a viewport rectangle in place of (or besides) the plain fill; answers whether it cleared.
using KvGsClearDrawCallback = bool (*)(HDC dc, const RECT& rect, COLORREF color, KvGsViewImpl* view);

// The device switches that the window device reads, by their property names.
struct KvGsSelfDrawSwitches {
  bool drawDragging = false;         // "DrawDragging"
  bool rtDisplaying = false;         // "RtDisplaying"
  bool doubleBufferEnabled = true;   // "DoubleBufferEnabled"
  bool clearScreen = true;           // "ClearScreen"
  bool discardBackFaces = false;     // "DiscardBackFaces"
  bool hardwareAccelerated = false;  // "HardwareAccelerated"
  bool antialiasDraw = false;        // "AntialiasDraw"
};

class KvGsSelfDrawDevice : public KvGiOutputDevice, public KvddDeviceProperty {
 public:
  KvGsSelfDrawDevice();
  ~KvGsSelfDrawDevice() override;
  KvGsSelfDrawDevice(const KvGsSelfDrawDevice&) = delete;
  KvGsSelfDrawDevice& operator=(const KvGsSelfDrawDevice&) = delete;

  bool isOnScreen() const { return true; }
  // Copies the vectorize device's switches and the host's anti-aliasing and software wide-line settings.
  void takeDeviceProperties(const KvGsSelfDrawSwitches& vectorizeDevice);
  void createContext(const KvGsContextParameters* parameters);
  void deleteContext();
  // Draws into the back buffer (on) or on the window; true when drawing went to the back buffer before.
  bool setUseBackBuffer(bool on);
  bool copyBackBufferTo(HDC target, int32_t x, int32_t y, int32_t width, int32_t height);
  bool beginBackup(bool copy);
  void endBackup();
  void onSize(const RECT& rect);
  bool isValid() const;
  void createDrawTarget(const KvGsContextParameters* parameters);
  void releaseDrawTarget();
  void presentRect(const KvGsContextParameters* parameters, int32_t x, int32_t y, int32_t width, int32_t height);
  void present(const KvGsContextParameters* parameters);
  HDC drawDC() const;

  // KvddDeviceProperty
  KvddWindowHandle windowHandle() const override { return reinterpret_cast<KvddWindowHandle>(m_window); }
  void setWindowHandle(KvddWindowHandle window) override { m_window = reinterpret_cast<HWND>(window); }
  KvddDeviceContext deviceContext() const override { return reinterpret_cast<KvddDeviceContext>(m_windowDC); }
  void setDeviceContext(KvddDeviceContext dc) override;
  int32_t width() const override { return m_width; }
  int32_t height() const override { return m_height; }

  KvddDrawDevice* drawDevice() const { return m_drawDevice; }
  KvGsSelfDrawSwitches& switches() { return m_switches; }
  const KvGsSelfDrawSwitches& switches() const { return m_switches; }
  bool isContextCreated() const { return m_contextCreated; }
  // "ClearDrawCallback" and "DrawCallback": how the self-draw geometry clears viewports (see beginViewport).
  KvGsClearDrawCallback clearDrawCallback() const { return m_clearDrawCallback; }
  void setClearDrawCallback(KvGsClearDrawCallback callback) { m_clearDrawCallback = callback; }
  int32_t drawCallbackMode() const { return m_drawCallbackMode; }
  void setDrawCallbackMode(int32_t mode) { m_drawCallbackMode = mode; }

 private:
  template <class PresentCall>
  void presentThrough(PresentCall call);
  bool clipToDevice(int32_t x, int32_t y, int32_t width, int32_t height, RECT& clipped) const;
  void releaseWindowDC();

  KvGsSelfDrawSwitches m_switches;
  HWND m_window = nullptr;
  HDC m_windowDC = nullptr;
  bool m_contextCreated = false;
  KvGsClearDrawCallback m_clearDrawCallback = nullptr;
  int32_t m_drawCallbackMode = 0;

  // The device's own draw device, and the one drawn into now: the own one, or the process-wide backup device
  // while it stands in for it (savedDrawDevice then holds the own one).
  std::unique_ptr<KvddDrawDevice> m_ownDrawDevice;
  KvddDrawDevice* m_drawDevice = nullptr;
  KvddDrawDevice* m_savedDrawDevice = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_ownsDC = false;
  KvGsDeviceContext* m_presentContext = nullptr;
};
