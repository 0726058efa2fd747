/*
 * Draws with plain GDI, either straight on the window or into a compatible bitmap that is copied
 * to the window later. create() chooses between the two by its flags, and m_drawDC then names the
 * context that receives the drawing. The present and copy methods need the back buffer and return
 * false without it. The window context is borrowed from the property, while the memory context and
 * its bitmap belong to the device.
 */
#include "pixels/drawdevices/KvddWinGDIDrawDevice.h"

namespace {

// Rounds the depth up to whole bytes and caps it at 4: 15 bits give 2, 24 give 3 and 32 give 4.
int32_t depthClassOf(HDC dc) {
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  if (bits <= 8)
    return 1;
  if (bits <= 16)
    return 2;
  if (bits <= 24)
    return 3;
  return 4;
}

}  // namespace

bool kvddCreateCompatibleBackBuffer(KvddCompatibleBackBuffer& record, HDC dc, int32_t width, int32_t height) {
  record.width = width;
  record.height = height;
  record.depthClass = depthClassOf(dc);
  // `dc` must be the window's context: a new memory context holds a monochrome bitmap, and a
  // bitmap made compatible with it would be monochrome too.
  record.bitmap.reset(CreateCompatibleBitmap(dc, width, height));
  if (!record.bitmap)
    return false;
  record.previousBitmap = SelectObject(record.memoryDC.get(), record.bitmap.get());
  return true;
}

void KvddCompatibleBackBuffer::releaseBitmap() {
  // The earlier bitmap goes back in first, because GDI does not delete one that is still selected.
  if (memoryDC && bitmap)
    SelectObject(memoryDC.get(), previousBitmap);
  bitmap.reset();
  previousBitmap = nullptr;
}

KvddWinGDIDrawDevice::~KvddWinGDIDrawDevice() { release(); }

void KvddWinGDIDrawDevice::refreshDeviceContext() {
  KvddDeviceProperty* property = deviceProperty();
  m_windowDC = property ? reinterpret_cast<HDC>(property->deviceContext()) : nullptr;
}

bool KvddWinGDIDrawDevice::create(int32_t flags, int32_t width, int32_t height) {
  KvddDeviceProperty* property = deviceProperty();
  HDC windowDC = property ? reinterpret_cast<HDC>(property->deviceContext()) : nullptr;
  if (m_created || !windowDC)
    return false;
  // The size matters only for a bitmap; a device that draws on the window accepts any size.
  if ((flags & kKvddBackBuffer) && (width < 1 || height < 1))
    return false;
  m_windowDC = windowDC;
  m_drawDC = windowDC;
  m_mode = kKvddDrawOnWindow;
  m_width = width;
  m_height = height;
  if (flags & kKvddBackBuffer) {
    m_backBuffer.memoryDC.reset(CreateCompatibleDC(windowDC));
    if (!m_backBuffer.memoryDC || !kvddCreateCompatibleBackBuffer(m_backBuffer, windowDC, width, height)) {
      // A device without its back buffer cannot draw double buffered: report it instead of drawing nowhere.
      releaseBackBuffer();
      m_windowDC = m_drawDC = nullptr;
      m_width = m_height = 0;
      return false;
    }
    // Drawing moves to the memory context only after the bitmap is selected into it.
    m_drawDC = m_backBuffer.memoryDC.get();
    m_mode = kKvddBackBuffer;
  }
  m_created = true;
  return true;
}

void KvddWinGDIDrawDevice::releaseBackBuffer() {
  // This has to precede the assignment, which replaces the handles without deselecting the bitmap.
  m_backBuffer.releaseBitmap();
  m_backBuffer = KvddCompatibleBackBuffer{};
}

void KvddWinGDIDrawDevice::release() {
  if (!m_created)
    return;
  releaseBackBuffer();
  m_windowDC = nullptr;
  m_drawDC = nullptr;
  m_created = false;
  m_width = 0;
  m_height = 0;
}

// With a back buffer the bitmap is replaced and its old contents are lost; a window-only device
// just records the size. If the new bitmap cannot be made, m_width and m_height keep their former
// values.
bool KvddWinGDIDrawDevice::resize(int32_t width, int32_t height) {
  if (width < 1 || height < 1)
    return false;
  if (m_backBuffer.memoryDC) {
    m_backBuffer.releaseBitmap();
    if (!kvddCreateCompatibleBackBuffer(m_backBuffer, m_windowDC, width, height))
      return false;
  } else if (m_mode & kKvddBackBuffer) {
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

void KvddWinGDIDrawDevice::clear(KvddColor color) {
  if (m_backBuffer.bitmap)
    fillRect(0, 0, m_backBuffer.width, m_backBuffer.height, color);
}

void KvddWinGDIDrawDevice::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, KvddColor color) {
  // FillRect leaves out the right and bottom edges, so x = 10 with width = 5 paints columns 10 to
  // 14.
  const RECT rect = {x, y, x + width, y + height};
  const GdiBrush brush(CreateSolidBrush(color));
  FillRect(m_drawDC, &rect, brush.get());
}

bool KvddWinGDIDrawDevice::presentRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!m_backBuffer.bitmap)
    return false;
  // The back buffer matches the window position for position, so source and target share the same
  // corner.
  return BitBlt(m_windowDC, x, y, width, height, m_backBuffer.memoryDC.get(), x, y, SRCCOPY) != FALSE;
}

bool KvddWinGDIDrawDevice::present() {
  if (!m_backBuffer.bitmap)
    return false;
  return BitBlt(m_windowDC, 0, 0, m_backBuffer.width, m_backBuffer.height, m_backBuffer.memoryDC.get(), 0, 0,
                SRCCOPY) != FALSE;
}

bool KvddWinGDIDrawDevice::copyTo(KvddDeviceContext target, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t sourceX, int32_t sourceY) {
  if (!m_backBuffer.bitmap || !target)
    return false;
  return BitBlt(reinterpret_cast<HDC>(target), x, y, width, height, m_backBuffer.memoryDC.get(), sourceX, sourceY,
                SRCCOPY) != FALSE;
}

// Returns the previous target, also when the request is refused because there is no back buffer or
// drawing is under way. Only the context changes; the same GDI render serves both targets.
KvddDrawTarget KvddWinGDIDrawDevice::setDrawTarget(KvddDrawTarget target) {
  const KvddDrawTarget current = m_drawDC == m_windowDC ? KvddDrawTarget::kWindow : KvddDrawTarget::kBackBuffer;
  if (!m_backBuffer.bitmap || m_gdiRender.isDrawing() || target == current)
    return current;
  m_drawDC = target == KvddDrawTarget::kWindow ? m_windowDC : m_backBuffer.memoryDC.get();
  return current;
}

bool KvddWinGDIDrawDevice::isValid() const {
  // A window-only device needs just its context; one in back buffer mode needs the bitmap as well,
  // so a failed resize() makes it invalid.
  return m_windowDC && (!(m_mode & kKvddBackBuffer) || m_backBuffer.bitmap);
}

bool KvddWinGDIDrawDevice::selectPalette(HPALETTE palette) {
  SelectPalette(m_drawDC, palette, FALSE);
  // Selecting alone does not map the colours; realising the palette matches its entries to the
  // system palette.
  RealizePalette(m_drawDC);
  return true;
}
