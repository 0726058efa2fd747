// The output devices of the fixed-function OpenGL back end. KvGsOpenGLDevice draws through a double-buffered WGL
// context on a window: each update makes the context current, the OpenGL geometry draws into GL's back buffer, the
// end of the update reads the picture into a 32-bit DIB section (so it can be copied to other device contexts) and
// presenting swaps the buffers. KvGsOpenGLBitmapDevice draws into a 32-bit DIB section of its own through a bitmap
// context that lives for one update.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "output/opengl/KvGsDeviceContext.h"
#include "output/opengl/KvGsViewPixelRecord.h"
#include "devices/properties/KvGsWin32Device.h"
#include "pixels/win32/GdiHandles.h"

// A 32-bit DIB section with rows bottom-up, as glReadPixels delivers them, selected into its own memory DC.
class KvGsGLPictureBuffer {
 public:
  KvGsGLPictureBuffer() = default;
  ~KvGsGLPictureBuffer() { release(); }
  KvGsGLPictureBuffer(const KvGsGLPictureBuffer&) = delete;
  KvGsGLPictureBuffer& operator=(const KvGsGLPictureBuffer&) = delete;

  // False (and empty) for a size below 1 x 1 or when GDI refuses.
  bool create(HDC reference, int32_t width, int32_t height);
  void release();
  HDC dc() const { return m_dc.get(); }
  uint32_t* bits() const { return m_bits; }
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  // Copies a rectangle (rows from the top) to a target DC's origin; false when nothing of it lies in the buffer.
  bool copyTo(HDC target, int32_t x, int32_t y, int32_t width, int32_t height) const;

 private:
  MemoryDc m_dc;
  GdiBitmap m_bitmap;
  HGDIOBJ m_previous = nullptr;
  uint32_t* m_bits = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

class KvGsOpenGLDevice : public KvGsWin32Device, public KvGiOpenGLOutputDevice {
 public:
  KvGsOpenGLDevice();
  ~KvGsOpenGLDevice() override;
  KvGsOpenGLDevice(const KvGsOpenGLDevice&) = delete;
  KvGsOpenGLDevice& operator=(const KvGsOpenGLDevice&) = delete;

  bool isOnScreen() const { return true; }
  // The window's GL context when the drawing device supplies one (not owned); otherwise the device makes its own.
  void setGLContext(KvGsDeviceContext* context) { m_suppliedContext = context; }
  KvGsDeviceContext* glContext() const;
  // Whether the context was made current for the update under way.
  bool isValid() const;

  // The pass: the context current from the device state's hand-over until the end of the update.
  void copyDeviceState(const KvGsDeviceState& state) override;
  void onEndUpdate() override;

  int32_t setBackBufferTarget(bool backBuffer) override;
  bool copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool beginDragMode(bool saveBackground) override { return false; }
  void endDragMode() override {}
  void setOutputRect(const KvGsDCRect& rect) override;
  intptr_t drawingDC() const override;
  const KvGsGLPictureBuffer& picture() const { return m_picture; }

  // KvGiOpenGLOutputDevice: the window keeps a background copy of each view, read back from GL once the view's
  // drawables are drawn and drawn back when only transients change (KvGsOpenGLViewBackgrounds.cpp).
  bool keepsViewBackgrounds() const override { return true; }
  void restoreViewPixels(KvGsViewImpl* view, bool clearScreen) override;
  void saveViewPixels(KvGsViewImpl* view) override;
  bool holdsViewBackground(KvGsViewImpl* view) override;
  void onViewportFinished(KvGsViewImpl*) override {}
  void beginBackup() override { m_restorePending = true; }
  void endBackup() override { m_restorePending = false; }
  bool isBackupOpen() const { return m_restorePending; }

 protected:
  void createOutputContext(const KvGsDevice* paletteSource) override;
  void releaseOutputContext() override;
  void defaultPresent() override;
  void onWindowDCChanged() override;

 private:
  HWND window() const { return reinterpret_cast<HWND>(windowHandle()); }
  HDC dc() const { return reinterpret_cast<HDC>(windowDC()); }
  void readPicture();
  // A record whose drag bracket has closed takes its last saved picture as its background.
  void settle(KvGsViewPixelRecord& record) const;
  void drawViewPixels(const KvGsViewPixelRecord& record, KvGsViewPixelRecord::Store store) const;

  KvGsDeviceContext* m_suppliedContext = nullptr;
  std::unique_ptr<KvGsOpenGLOnScreenContext> m_ownContext;
  KvGsGLPictureBuffer m_picture;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_useBackBuffer = true;
  bool m_ownsDC = false;
  bool m_changingDC = false;
  bool m_drawing = false;
  bool m_restorePending = false;
  // The copies restored in the update under way: each is drawn back once, before the first transient over it.
  std::vector<const KvGsViewPixelRecord*> m_restored;
};

class KvGsOpenGLBitmapDevice : public KvGsWin32Device, public KvGiOpenGLOutputDevice {
 public:
  KvGsOpenGLBitmapDevice();
  ~KvGsOpenGLBitmapDevice() override;
  KvGsOpenGLBitmapDevice(const KvGsOpenGLBitmapDevice&) = delete;
  KvGsOpenGLBitmapDevice& operator=(const KvGsOpenGLBitmapDevice&) = delete;

  bool isOnScreen() const { return false; }
  bool isValid() const { return m_context.isCurrent(); }
  void copyDeviceState(const KvGsDeviceState& state) override;
  void onEndUpdate() override;
  bool copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool beginDragMode(bool) override { return false; }
  void endDragMode() override {}
  void setOutputRect(const KvGsDCRect& rect) override;
  intptr_t drawingDC() const override;
  const KvGsGLPictureBuffer& picture() const { return m_picture; }

  // A bitmap is drawn in full every time.
  bool keepsViewBackgrounds() const override { return false; }
  void restoreViewPixels(KvGsViewImpl*, bool) override {}
  void saveViewPixels(KvGsViewImpl*) override {}
  bool holdsViewBackground(KvGsViewImpl*) override { return false; }
  void onViewportFinished(KvGsViewImpl*) override {}

 protected:
  void createOutputContext(const KvGsDevice* paletteSource) override;
  void releaseOutputContext() override;
  void defaultPresent() override {}

 private:
  KvGsOpenGLBitmapContext m_context;
  KvGsGLPictureBuffer m_picture;
  int32_t m_width = 0;
  int32_t m_height = 0;
};
