/*
 * Keeps a window's picture in a 32-bit DIB that both the software rasteriser and GDI write to, and
 * transfers it to the window on request. create() makes the memory context, then the DIB, then
 * binds the raster surface to its pixels; resize() repeats the last two steps and release() undoes
 * them all. Because software lines may be kept back and GDI calls batched, the methods that touch
 * or copy pixels first flush the lines and then GDI.
 */
#include "pixels/drawdevices/KvddSelfDraw32Device.h"

#include <algorithm>

#include "pixels/raster/KvddFillPixels.h"

namespace {

constexpr int kDib32Bits = 32;

uint32_t pixelOf(KvddColor color) { return kvddPixelFromColor(color); }

void reportDibFallback() {
  // The host shows this text to the user; the device goes on with a section made for the screen.
  OutputDebugStringA("GS CreateDIBSection 32bits fails\n");
}

}  // namespace

// The memory context must already exist and hold no earlier section: callers run releaseBitmap()
// first, which also nulls `bits`, so that the result reflects this attempt alone.
bool kvddCreateDib32(KvddDib32Surface& surface, HDC reference, int32_t width, int32_t height) {
  HDC screen = nullptr;
  if (!reference || GetDeviceCaps(reference, BITSPIXEL) != kDib32Bits) {
    reportDibFallback();
    screen = GetDC(nullptr);
    reference = screen;
  }
  surface.width = width;
  // Rows of 4-byte pixels need no padding, so the step between rows equals the width.
  surface.rowLength = width;
  surface.height = height;
  surface.bytesPerPixel = 4;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = kDib32Bits;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  void* bits = nullptr;
  surface.bitmap.reset(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (surface.bitmap) {
    surface.bits = static_cast<uint32_t*>(bits);
    // The bitmap that was selected before is remembered, since releaseBitmap() must put it back
    // before the section can be deleted.
    surface.previousBitmap = SelectObject(surface.memoryDC.get(), surface.bitmap.get());
  }
  // `screen` is set only when this function fetched the context itself; a caller's reference is
  // left alone.
  if (screen)
    ReleaseDC(nullptr, screen);
  return surface.bits != nullptr;
}

KvddSelfDraw32Device::KvddSelfDraw32Device() : m_wrapup(m_surface.raster) {
  // Every new device starts with the plain copy-mode line writer, for all surfaces.
  kvddCopyModeLine = kvddLineCopy;
  kvddSelectWriters(m_surface.raster);
}

// Without this call the members would go in reverse order, deleting the bitmap while it is still
// selected in the memory context.
KvddSelfDraw32Device::~KvddSelfDraw32Device() { release(); }

void KvddSelfDraw32Device::refreshDeviceContext() {
  KvddDeviceProperty* property = deviceProperty();
  m_windowDC = property ? reinterpret_cast<HDC>(property->deviceContext()) : nullptr;
}

bool KvddSelfDraw32Device::create(int32_t flags, int32_t width, int32_t height) {
  KvddDeviceProperty* property = deviceProperty();
  HDC windowDC = property ? reinterpret_cast<HDC>(property->deviceContext()) : nullptr;
  // A device that is already created is refused, as is a window of another depth; nothing has been
  // changed at this point.
  if (m_created || width < 1 || height < 1 || !windowDC || !(flags & kKvddBackBuffer) ||
      GetDeviceCaps(windowDC, BITSPIXEL) != kDib32Bits)
    return false;
  m_windowDC = windowDC;
  m_surface.memoryDC.reset(CreateCompatibleDC(windowDC));
  if (!m_surface.memoryDC || !kvddCreateDib32(m_surface, windowDC, width, height)) {
    releaseDib();
    m_windowDC = nullptr;
    return false;
  }
  // The raster surface holds a raw pointer into the section, so it is bound anew after each
  // successful creation.
  kvddBindSurface(m_surface.raster, m_surface.bits, width, height);
  m_drawDC = m_surface.memoryDC.get();
  m_currentRender = &m_wrapup;
  m_created = true;
  return true;
}

void KvddDib32Surface::releaseBitmap() {
  // GDI does not delete a bitmap that is selected into a context, so the deselection comes first.
  // The pixel pointers are cleared because their memory goes with the section.
  if (memoryDC && bitmap)
    SelectObject(memoryDC.get(), previousBitmap);
  bitmap.reset();
  previousBitmap = nullptr;
  bits = nullptr;
  raster.pixels = nullptr;
}

void KvddSelfDraw32Device::releaseDib() {
  m_surface.releaseBitmap();
  m_surface.memoryDC.reset();
  m_surface.bits = nullptr;
  m_surface.raster.pixels = nullptr;
}

void KvddSelfDraw32Device::release() {
  if (!m_created)
    return;
  // Kept-back lines are drawn while the pixels still exist; later they would have nowhere to go.
  flushLines();
  releaseDib();
  m_windowDC = nullptr;
  m_drawDC = nullptr;
  m_currentRender = nullptr;
  m_created = false;
}

// Without a memory context there is nothing to resize, which counts as success. The old picture is
// not carried over, and after a failed creation isValid() returns false.
bool KvddSelfDraw32Device::resize(int32_t width, int32_t height) {
  if (!m_surface.memoryDC)
    return true;
  if (width < 1 || height < 1)
    return false;
  flushLines();
  m_surface.releaseBitmap();
  if (!kvddCreateDib32(m_surface, m_windowDC, width, height))
    return false;
  kvddBindSurface(m_surface.raster, m_surface.bits, width, height);
  return true;
}

void KvddSelfDraw32Device::clear(KvddColor color) {
  if (!m_surface.bits)
    return;
  flushLines();
  GdiFlush();
  const uint32_t pixel = pixelOf(color);
  for (int32_t y = 0; y < m_surface.height; ++y)
    kvddFillPixels(m_surface.bits + size_t(y) * m_surface.rowLength, size_t(m_surface.width), pixel);
}

void KvddSelfDraw32Device::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, KvddColor color) {
  if (!m_surface.bits)
    return;
  // Only the rectangle, clipped to the surface; 64-bit edges so that huge sizes do not wrap.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  // For x = -5, width = 20 on a surface 10 pixels wide, left becomes 0 and right min(15, 10) = 10,
  // so ten pixels per row are filled.
  const int64_t right = std::min<int64_t>(int64_t(x) + width, m_surface.width);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + height, m_surface.height);
  if (right <= left || bottom <= top)
    return;
  flushLines();
  // The fill writes straight to memory, so earlier GDI drawing must land first or it could appear
  // on top of the fill.
  GdiFlush();
  const uint32_t pixel = pixelOf(color);
  for (int64_t row = top; row < bottom; ++row)
    kvddFillPixels(m_surface.bits + size_t(row) * m_surface.rowLength + left, size_t(right - left), pixel);
}

bool KvddSelfDraw32Device::presentRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  flushLines();
  GdiFlush();
  // The GL calls act on the context that is current on this thread; this method does not select
  // one.
  if (m_presentContext) {
    const bool drawn = kvddPresentGLTexture(m_surface, x, y, width, height);
    SwapBuffers(m_windowDC);
    return drawn;
  }
  return BitBlt(m_windowDC, x, y, width, height, m_surface.memoryDC.get(), x, y, SRCCOPY) != FALSE;
}

bool KvddSelfDraw32Device::present() { return presentRect(0, 0, m_surface.width, m_surface.height); }

// Takes the picture from the DIB even when a GL present context is set, and the source corner may
// differ from the target corner.
bool KvddSelfDraw32Device::copyTo(KvddDeviceContext target, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t sourceX, int32_t sourceY) {
  flushLines();
  GdiFlush();
  return BitBlt(reinterpret_cast<HDC>(target), x, y, width, height, m_surface.memoryDC.get(), sourceX, sourceY,
                SRCCOPY) != FALSE;
}

KvddDrawTarget KvddSelfDraw32Device::setDrawTarget(KvddDrawTarget) {
  // The plain device always draws into its DIB.
  return currentTarget();
}

void KvddSelfDraw32Device::setAntialias(bool on) { kvddSetAntialiasing(m_surface.raster, on); }

bool KvddSelfDraw32Device::isValid() const { return m_windowDC && m_surface.bits && m_surface.raster.pixels; }

// Returns the target in force before the call, so a caller can restore it later. A switch during
// drawing is refused, since beginDraw() and endDraw() would then reach different renders.
KvddDrawTarget KvddSelfDraw32DeviceEx::setDrawTarget(KvddDrawTarget target) {
  const KvddDrawTarget current = currentTarget();
  const bool hasPixels = m_surface.bits && m_surface.raster.pixels;
  if (!hasPixels || (m_currentRender && m_currentRender->isDrawing()) || target == current)
    return current;
  if (target == KvddDrawTarget::kWindow) {
    m_drawDC = m_windowDC;
    // The rasteriser can write only to the DIB, so drawing on the window needs the GDI render.
    m_currentRender = &m_windowRender;
  } else {
    m_drawDC = m_surface.memoryDC.get();
    m_currentRender = &m_wrapup;
  }
  return current;
}
