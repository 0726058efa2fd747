/*
 * Keeps window pixels in a bitmap selected into a memory DC, so that capture and present are plain
 * GDI blits in opposite directions. The constructor makes the DC once, and resize swaps bitmaps in
 * it. Without a DC or a bitmap both blits do nothing.
 */
#include "views/KvGsScreenBackup.h"

#include <windows.h>

#include "pixels/win32/DibSections.h"
#include "pixels/win32/GdiHandles.h"

// The section is deselected before its owner deletes it, and the context goes last.
struct KvGsScreenBackup::Picture {
  MemoryDc memoryDC;
  GdiBitmap bitmap;
  HGDIOBJ replaced = nullptr;
  ~Picture() {
    if (memoryDC && replaced)
      SelectObject(memoryDC.get(), replaced);
  }
};

namespace {

HDC asDC(intptr_t dc) { return reinterpret_cast<HDC>(dc); }

// A top-down 32-bit DIB section of the size, or null.
HBITMAP makeSection(HDC dc, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    return nullptr;
  void* bits = nullptr;
  return createTopDownDib32(dc, width, height, &bits);
}

}  // namespace

KvGsScreenBackup::KvGsScreenBackup(intptr_t windowDC, int32_t width, int32_t height) : m_windowDC(windowDC) {
  auto picture = std::make_unique<Picture>();
  picture->memoryDC.reset(CreateCompatibleDC(asDC(windowDC)));
  if (!picture->memoryDC)
    return;
  m_picture = std::move(picture);
  resize(width, height);
}

KvGsScreenBackup::~KvGsScreenBackup() = default;

void KvGsScreenBackup::resize(int32_t width, int32_t height) {
  // Zeroed first, so that a failure below leaves 0 x 0 rather than a stale size.
  m_width = 0;
  m_height = 0;
  if (!m_picture)
    return;
  HBITMAP section = makeSection(m_picture->memoryDC.get(), width, height);
  if (!section)
    return;
  HGDIOBJ previous = SelectObject(m_picture->memoryDC.get(), section);
  // Only the first selection yields the DC's original bitmap; later ones yield the previous
  // section, which the reset below frees.
  if (!m_picture->replaced)
    m_picture->replaced = previous;
  m_picture->bitmap.reset(section);
  m_width = width;
  m_height = height;
}

// Tests the bitmap, not the size: after markEmpty it still answers true.
bool KvGsScreenBackup::holdsPicture() const { return m_picture && m_picture->bitmap; }

void KvGsScreenBackup::capture(intptr_t windowDC, int32_t x, int32_t y) {
  if (holdsPicture() && windowDC)
    BitBlt(m_picture->memoryDC.get(), 0, 0, m_width, m_height, asDC(windowDC), x, y, SRCCOPY);
}

void KvGsScreenBackup::present(intptr_t dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                               int32_t sourceY) const {
  // The source rectangle is not checked against the picture's size.
  if (holdsPicture() && dc && width > 0 && height > 0)
    BitBlt(asDC(dc), x, y, width, height, m_picture->memoryDC.get(), sourceX, sourceY, SRCCOPY);
}
