// The GDI window device: its back buffer, resizing, presenting and the drag-mode backup bitmap.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "devices/gdi/KvGsGDIDevice.h"
#include "pixels/win32/GdiHandles.h"

namespace {

// One backup bitmap serves the drags of every GDI device of the process, one device at a time: a bitmap can be
// selected into one memory context only, so a device that asks while another holds it gets a bitmap of its own.
struct SharedBackup {
  // Held while the other members are read or changed.
  std::mutex lock;
  GdiBitmap bitmap;
  int32_t width = 0;
  int32_t height = 0;
  // The device whose memory context has the bitmap selected, or null while it is free.
  const KvGsWinGDIDevice* user = nullptr;
};

SharedBackup& sharedBackup() {
  static SharedBackup backup;
  return backup;
}

// Made from the screen's context because a bitmap compatible with a fresh memory context would be
// monochrome. The caller owns the result, which is null on failure.
HBITMAP screenCompatibleBitmap(int32_t width, int32_t height) {
  const HDC screen = GetDC(nullptr);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// The sign is dropped because client rectangles may run upwards: a top of 600 and a bottom of 0
// still give 600.
int32_t extent(LONG a, LONG b) { return std::abs(b - a); }

}  // namespace

KvGsWinGDIDevice::KvGsWinGDIDevice() = default;

// Also ends a running drag, so the shared backup does not keep pointing to a destroyed device.
KvGsWinGDIDevice::~KvGsWinGDIDevice() { releaseDrawTarget(); }

RECT KvGsWinGDIDevice::clientRect() const {
  RECT client = m_client;
  // A live window is asked for its current rectangle; without one the rectangle last stored in
  // m_client serves.
  if (const HWND window = reinterpret_cast<HWND>(windowHandle()))
    GetClientRect(window, &client);
  return client;
}

void KvGsWinGDIDevice::createOutputContext(const KvGsDevice*) { createDrawTarget(clientRect()); }

void KvGsWinGDIDevice::releaseOutputContext() { releaseDrawTarget(); }

// Needs m_targetDC and m_memory to be set. On failure m_backBitmap is null and the stored size is
// unchanged, and the callers then fall back to drawing straight into the target.
bool KvGsWinGDIDevice::makeBackBitmap(int32_t width, int32_t height, const RECT& client) {
  m_ownBackBitmap.reset(CreateCompatibleBitmap(m_targetDC, width, height));
  m_backBitmap = m_ownBackBitmap.get();
  if (!m_backBitmap)
    return false;
  m_width = width;
  m_height = height;
  const HGDIOBJ replaced = SelectObject(m_memory.get(), m_backBitmap);
  // Keeps the bitmap the context was created with, which must be selected again before the back
  // buffer can be deleted.
  if (!m_previousBitmap)
    m_previousBitmap = replaced;
  // Maps the client's smaller corner to the bitmap's first pixel: with a client starting at (10,
  // 20), drawing at (10, 20) lands on pixel (0, 0).
  SetWindowOrgEx(m_memory.get(), std::min(client.left, client.right), std::min(client.top, client.bottom), nullptr);
  return true;
}

void KvGsWinGDIDevice::createDrawTarget(const RECT& client) {
  m_client = client;
  const HDC window = reinterpret_cast<HDC>(windowDC());
  if (isDoubleBufferEnabled() && window) {
    // Comes before the new target is stored, since it clears m_targetDC along with the old buffer.
    releaseDrawTarget();
    m_targetDC = window;
    m_memory.reset(CreateCompatibleDC(m_targetDC));
    m_useBackBuffer = true;
    if (!m_memory || !makeBackBitmap(extent(client.left, client.right), extent(client.top, client.bottom), client)) {
      m_memory.reset();
      m_useBackBuffer = false;
    }
  }
  // Reached without double buffering or after a failed buffer. drawDC() then gives the window's
  // context, and the size is still recorded for width() and height().
  if (!m_backBitmap) {
    m_memory.reset();
    m_targetDC = window;
    m_useBackBuffer = false;
    m_width = extent(client.left, client.right);
    m_height = extent(client.top, client.bottom);
  }
}

void KvGsWinGDIDevice::releaseDrawTarget() {
  // The order matters: ending the drag takes the backup out of the memory context, then the
  // original bitmap replaces the back buffer, and only then are the bitmaps and the context
  // deleted. A second call finds nothing left to do.
  endDragMode();
  if (m_memory && m_previousBitmap)
    SelectObject(m_memory.get(), m_previousBitmap);
  m_previousBitmap = nullptr;
  m_backBitmap = nullptr;
  m_ownBackBitmap.reset();
  m_privateBackup.reset();
  m_memory.reset();
  m_targetDC = nullptr;
  m_useBackBuffer = false;
}

void KvGsWinGDIDevice::setOutputRect(const KvGsDCRect& rect) {
  // The larger y goes into top, so the rectangle may be upside down; code that uses it takes
  // minimums and absolute differences.
  const RECT client{rect.m_min.x, rect.m_max.y, rect.m_max.x, rect.m_min.y};
  m_client = client;
  const int32_t width = int32_t(std::llabs(rect.width()));
  const int32_t height = int32_t(std::llabs(rect.height()));
  if (!m_backBitmap) {
    m_width = width;
    m_height = height;
    return;
  }
  if (width == m_width && height == m_height)
    return;
  // A resize during a drag ends it: the backup was made for the old size.
  endDragMode();
  // The old back buffer has to leave the context before it can be deleted.
  SelectObject(m_memory.get(), m_previousBitmap);
  m_backBitmap = nullptr;
  m_ownBackBitmap.reset();
  if (!m_memory || !makeBackBitmap(width, height, client)) {
    m_memory.reset();
    m_previousBitmap = nullptr;
    m_useBackBuffer = false;
    m_width = width;
    m_height = height;
  }
}

int32_t KvGsWinGDIDevice::setBackBufferTarget(bool backBuffer) {
  if (!m_memory.get())
    return 0;
  const int32_t previous = m_useBackBuffer ? 1 : 0;
  m_useBackBuffer = backBuffer;
  return previous;
}

// Cuts the rectangle to the buffer. In a 100 x 80 buffer, (-10, 70) with size 50 x 20 becomes
// columns 0 to 40 and rows 70 to 80. An empty result on an edge still counts as true, so
// copyPicture tests for that itself.
bool KvGsWinGDIDevice::clip(int32_t x, int32_t y, int32_t width, int32_t height, RECT& clipped) const {
  clipped.left = std::max(x, 0);
  clipped.top = std::max(y, 0);
  clipped.right = std::min(x + width, m_width);
  clipped.bottom = std::min(y + height, m_height);
  return clipped.left <= clipped.right && clipped.top <= clipped.bottom;
}

void KvGsWinGDIDevice::defaultPresent() {
  // Without a back buffer the drawing already went into the target, as it does for the bitmap
  // device.
  if (!m_backBitmap || !m_targetDC)
    return;
  const RECT client = clientRect();
  // Any origin left on the target by drawing would shift the copy.
  SetWindowOrgEx(m_targetDC, 0, 0, nullptr);
  BitBlt(m_targetDC, std::min(client.left, client.right), std::min(client.top, client.bottom),
         extent(client.left, client.right), extent(client.top, client.bottom), m_memory.get(), 0, 0, SRCCOPY);
}

void KvGsWinGDIDevice::presentRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  RECT clipped;
  if (!m_backBitmap || !m_targetDC || !clip(x, y, width, height, clipped))
    return;
  SetWindowOrgEx(m_targetDC, 0, 0, nullptr);
  BitBlt(m_targetDC, clipped.left, clipped.top, clipped.right - clipped.left, clipped.bottom - clipped.top,
         m_memory.get(), clipped.left, clipped.top, SRCCOPY);
}

bool KvGsWinGDIDevice::copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!targetDC || width < 1 || height < 1 || !m_memory.get())
    return false;
  RECT clipped;
  if (!clip(x, y, width, height, clipped) || clipped.left == clipped.right || clipped.top == clipped.bottom)
    return false;
  // The clipped part starts at (0, 0) of the target even when the left or top was cut: x = -10
  // with width 50 puts 40 columns at 0, not at 10.
  return BitBlt(reinterpret_cast<HDC>(targetDC), 0, 0, clipped.right - clipped.left, clipped.bottom - clipped.top,
                m_memory.get(), clipped.left, clipped.top, SRCCOPY) != FALSE;
}

bool KvGsWinGDIDevice::beginDragMode(bool saveBackground) {
  if (!m_backBitmap || m_dragging)
    return false;
  SharedBackup& shared = sharedBackup();
  std::lock_guard guard(shared.lock);
  HBITMAP backup = nullptr;
  if (!shared.user) {
    if (!shared.bitmap || m_width > shared.width || m_height > shared.height) {
      const bool first = !shared.bitmap;
      // The first bitmap covers at least the screen, so later drags of smaller devices reuse it:
      // an 800 x 600 device on a 1920 x 1080 screen makes 1920 x 1080. A later replacement takes
      // exactly the asking device's size.
      const int32_t width = first ? std::max(m_width, GetSystemMetrics(SM_CXSCREEN)) : m_width;
      const int32_t height = first ? std::max(m_height, GetSystemMetrics(SM_CYSCREEN)) : m_height;
      shared.bitmap.reset(screenCompatibleBitmap(width, height));
      // A failed creation records a size of 0, and the next drag tries again.
      shared.width = shared.bitmap ? width : 0;
      shared.height = shared.bitmap ? height : 0;
    }
    backup = shared.bitmap.get();
    m_holdsSharedBackup = backup != nullptr;
    if (backup)
      shared.user = this;
  } else {
    BITMAP info{};
    // A private backup from an earlier drag is used again unless the device has outgrown it.
    if (m_privateBackup &&
        (!GetObjectW(m_privateBackup.get(), sizeof(info), &info) || info.bmWidth < m_width || info.bmHeight < m_height))
      m_privateBackup.reset();
    if (!m_privateBackup)
      m_privateBackup.reset(screenCompatibleBitmap(m_width, m_height));
    backup = m_privateBackup.get();
  }
  if (!backup)
    return false;
  // The copy needs a second context, since m_memory still has the source bitmap selected. The
  // inner scope ends that selection before the backup goes into m_memory. Without saveBackground
  // the backup keeps whatever it held.
  if (saveBackground && m_memory.get()) {
    const HDC screen = GetDC(nullptr);
    const MemoryDc copy(screen);
    ReleaseDC(nullptr, screen);
    const ScopedSelect selected(copy.get(), backup);
    BitBlt(copy.get(), 0, 0, m_width, m_height, m_memory.get(), 0, 0, SRCCOPY);
  }
  m_dragging = true;
  // The own back buffer stays in m_ownBackBitmap, so the picture from before the drag remains
  // untouched.
  m_backBitmap = backup;
  SelectObject(m_memory.get(), m_backBitmap);
  return true;
}

void KvGsWinGDIDevice::endDragMode() {
  // Lets releaseDrawTarget and setOutputRect call this without asking whether a drag is running.
  if (!m_dragging)
    return;
  m_dragging = false;
  m_backBitmap = m_ownBackBitmap.get();
  if (m_memory)
    SelectObject(m_memory.get(), m_backBitmap);
  // Given back only after the bitmap has left this memory context, because another device may
  // select it as soon as user is null.
  if (m_holdsSharedBackup) {
    SharedBackup& shared = sharedBackup();
    std::lock_guard guard(shared.lock);
    shared.user = nullptr;
    m_holdsSharedBackup = false;
  }
}
