// The GDI draw device: draws through a GDI render straight on the window's device context or, double buffered,
// into a compatible bitmap selected into a memory device context, which `present` copies to the window.
#pragma once

#include <windows.h>

#include "pixels/gdi/KvddGDIRender.h"
#include "pixels/render/KvddDrawDevice.h"
#include "pixels/win32/GdiHandles.h"

// A bitmap compatible with a device context, selected into a memory device context of its own.
struct KvddCompatibleBackBuffer {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depthClass = 1;  // 1 up to 8 bits per pixel, 2 up to 16, 3 up to 24, 4 above
  MemoryDc memoryDC;
  GdiBitmap bitmap;
  HGDIOBJ previousBitmap = nullptr;

  // The bitmap deselected and deleted; the context stays.
  void releaseBitmap();
};

// Makes the record's bitmap (width x height, compatible with dc) and selects it into the record's memory device
// context; false when GDI cannot make the bitmap.
bool kvddCreateCompatibleBackBuffer(KvddCompatibleBackBuffer& record, HDC dc, int32_t width, int32_t height);

class KvddWinGDIDrawDevice : public KvddDrawDevice {
 public:
  KvddWinGDIDrawDevice() = default;
  ~KvddWinGDIDrawDevice() override;

  KvddSurfaceRender* render() override { return &m_gdiRender; }
  void refreshDeviceContext() override;
  KvGsSelfDrawDevice* ownerDevice() const override { return m_owner; }
  void setOwnerDevice(KvGsSelfDrawDevice* owner) override { m_owner = owner; }
  bool create(int32_t flags, int32_t width, int32_t height) override;
  void release() override;
  bool resize(int32_t width, int32_t height) override;
  void clear(KvddColor color) override;
  void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, KvddColor color) override;
  bool presentRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool present() override;
  bool copyTo(KvddDeviceContext target, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
              int32_t sourceY) override;
  KvddDeviceContext windowDC() const override { return reinterpret_cast<KvddDeviceContext>(m_windowDC); }
  KvddDeviceContext backBufferDC() const override {
    return reinterpret_cast<KvddDeviceContext>(m_backBuffer.memoryDC.get());
  }
  KvddDeviceContext drawDC() const override { return reinterpret_cast<KvddDeviceContext>(m_drawDC); }
  KvddDrawTarget setDrawTarget(KvddDrawTarget target) override;
  bool hasBackBuffer() const override { return (m_mode & kKvddBackBuffer) != 0; }
  int32_t width() const override { return m_width; }
  int32_t height() const override { return m_height; }
  void setPresentContext(KvGsDeviceContext* context) override { m_presentContext = context; }
  bool isValid() const override;

  bool selectPalette(HPALETTE palette);
  const KvddCompatibleBackBuffer& backBuffer() const { return m_backBuffer; }

 private:
  void releaseBackBuffer();

  bool m_created = false;
  int32_t m_mode = kKvddDrawOnWindow;
  HDC m_drawDC = nullptr;
  HDC m_windowDC = nullptr;
  KvddCompatibleBackBuffer m_backBuffer;
  KvddGDIRender m_gdiRender;
  int32_t m_width = 0;
  int32_t m_height = 0;
  KvGsSelfDrawDevice* m_owner = nullptr;
  KvGsDeviceContext* m_presentContext = nullptr;
};
