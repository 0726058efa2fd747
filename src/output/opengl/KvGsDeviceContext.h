// The GL rendering context of a device: made on a window's device context, made current around drawing and
// presenting, and released with its owner. KvGsOpenGLOnScreenContext implements it with WGL.
#pragma once

#include <windows.h>

class KvGsDeviceContext {
 public:
  virtual ~KvGsDeviceContext();
  virtual bool isValid() const = 0;
  virtual bool isCurrent() const = 0;
  virtual bool isOffscreen() const { return false; }
  // Makes the context on the window's device context (obtained from the window when dc is null).
  virtual bool create(HWND window, HDC dc) = 0;
  virtual void release() = 0;
  virtual void makeCurrent(bool on) = 0;
};

// A WGL context on a window's device context, double-buffered. Asked again for the same window with a device
// context of the same depth, it keeps the context it has.
class KvGsOpenGLOnScreenContext : public KvGsDeviceContext {
 public:
  KvGsOpenGLOnScreenContext() = default;
  ~KvGsOpenGLOnScreenContext() override;
  KvGsOpenGLOnScreenContext(const KvGsOpenGLOnScreenContext&) = delete;
  KvGsOpenGLOnScreenContext& operator=(const KvGsOpenGLOnScreenContext&) = delete;

  bool isValid() const override { return m_context != nullptr; }
  bool isCurrent() const override { return m_current; }
  bool create(HWND window, HDC dc) override;
  void release() override;
  void makeCurrent(bool on) override;
  HDC dc() const { return m_dc; }
  HGLRC glContext() const { return m_context; }

 private:
  HWND m_window = nullptr;
  HDC m_dc = nullptr;
  HGLRC m_context = nullptr;
  bool m_current = false;
  bool m_ownsDC = false;
};

// The pixel formats: a double-buffered window, and a bitmap (a memory device context with a DIB section).
enum class KvGsPixelFormatUse { kWindow, kBitmap };

// Chooses and sets the pixel format of dc for the use (a dc that has one keeps it), falling back to format 1 when
// none matches. False when no format can be set.
bool kvgsSetupPixelFormat(HDC dc, KvGsPixelFormatUse use);

// The GL context of a bitmap device for one update: made on the device's drawing context when it has none, made
// current, and released at the end of the update.
class KvGsOpenGLBitmapContext {
 public:
  ~KvGsOpenGLBitmapContext() { end(); }
  // Starts an update drawing into dc; false when no context can be made on it.
  bool begin(HDC dc);
  void end();
  bool isCurrent() const { return m_current; }
  HGLRC glContext() const { return m_context; }

 private:
  HDC m_dc = nullptr;
  HGLRC m_context = nullptr;
  bool m_current = false;
};
