// The 32-bit DIB draw device: a top-down 32-bit DIB section selected into a memory device context, drawn by the
// software rasteriser's wrap-up render and presented by a block transfer or, with a GL present context, as a
// textured quad. The extended device can also draw straight on the window through a GDI render of its own.
#pragma once

#include <windows.h>

#include "pixels/gdi/KvddGDIRender.h"
#include "pixels/raster/KvddRasterSurface.h"
#include "pixels/render/KvddDrawDevice.h"
#include "pixels/drawdevices/KvddSelfDrawRenderWrapup.h"
#include "pixels/win32/GdiHandles.h"

// A top-down 32-bit DIB section in a memory device context, and the raster surface bound to its pixels.
struct KvddDib32Surface {
  int32_t width = 0;
  int32_t rowLength = 0;  // pixels from one row to the next
  int32_t height = 0;
  int32_t bytesPerPixel = 4;
  MemoryDc memoryDC;
  GdiBitmap bitmap;
  HGDIOBJ previousBitmap = nullptr;
  uint32_t* bits = nullptr;
  KvddRasterSurface raster;

  // The bitmap deselected and deleted; the context stays.
  void releaseBitmap();
};

// Makes the record's DIB section against `reference` (the screen's context when that one lacks 32 bits per pixel)
// and selects it into the record's memory device context. False when no pixels were obtained.
bool kvddCreateDib32(KvddDib32Surface& surface, HDC reference, int32_t width, int32_t height);

// Draws the surface's pixels as a texture into the current GL context: the rectangle (x, y, width, height) of the
// picture (y from the top) lands at the same place of a viewport as large as the surface.
bool kvddPresentGLTexture(const KvddDib32Surface& surface, int32_t x, int32_t y, int32_t width, int32_t height);

class KvddSelfDraw32Device : public KvddDrawDevice {
 public:
  KvddSelfDraw32Device();
  ~KvddSelfDraw32Device() override;

  KvddSurfaceRender* render() override { return m_currentRender; }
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
  // The contexts and the pixels are handed out with every kept-back line drawn.
  KvddDeviceContext backBufferDC() const override {
    flushLines();
    return reinterpret_cast<KvddDeviceContext>(m_surface.memoryDC.get());
  }
  KvddDeviceContext drawDC() const override {
    flushLines();
    return reinterpret_cast<KvddDeviceContext>(m_drawDC);
  }
  KvddDrawTarget setDrawTarget(KvddDrawTarget target) override;
  bool hasBackBuffer() const override { return true; }
  int32_t width() const override { return m_surface.width; }
  int32_t height() const override { return m_surface.height; }
  void setAntialias(bool on) override;
  void setSoftwareWideLines(bool on) override { m_wrapup.setSoftwareWideLines(on); }
  void setPresentContext(KvGsDeviceContext* context) override { m_presentContext = context; }
  bool isValid() const override;

  const KvddDib32Surface& surface() const {
    flushLines();
    return m_surface;
  }
  KvddSelfDrawRenderWrapup& wrapup() { return m_wrapup; }

 protected:
  KvddDrawTarget currentTarget() const {
    return m_drawDC == m_windowDC ? KvddDrawTarget::kWindow : KvddDrawTarget::kBackBuffer;
  }
  void releaseDib();
  // Draws out the lines the software render keeps back, before anything else reads or writes the DIB.
  void flushLines() const { m_wrapup.softwareRender().flushLines(); }

  bool m_created = false;
  int32_t m_mode = kKvddBackBuffer;
  HDC m_drawDC = nullptr;
  HDC m_windowDC = nullptr;
  KvddDib32Surface m_surface;
  KvddSelfDrawRenderWrapup m_wrapup;
  KvddSurfaceRender* m_currentRender = nullptr;
  KvGsSelfDrawDevice* m_owner = nullptr;
  KvGsDeviceContext* m_presentContext = nullptr;
};

class KvddSelfDraw32DeviceEx : public KvddSelfDraw32Device {
 public:
  KvddDrawTarget setDrawTarget(KvddDrawTarget target) override;

 private:
  KvddGDIRender m_windowRender;
};
