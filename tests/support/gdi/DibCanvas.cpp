/*
 * Draws into a DIB section whose pixels GDI and the test both reach, GDI through the device
 * context and the test through m_bits. Each direct access flushes GDI first, finds its row through
 * row() and converts the colour with toPixel.
 */
#include "gdi/DibCanvas.h"

namespace {

// Swaps red and blue, so it is its own inverse and serves for reading and writing: 0x0000FF
// becomes 0xFF0000 and back. The top byte is dropped.
uint32_t toPixel(COLORREF c) { return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu); }

}  // namespace

DibCanvas::DibCanvas(int width, int height, bool topDown, COLORREF fillColor)
    : m_width(width), m_height(height), m_topDown(topDown) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = topDown ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  m_bits = static_cast<uint32_t*>(bits);
  m_dc = CreateCompatibleDC(nullptr);
  m_previous = SelectObject(m_dc, m_bitmap);
  fill(fillColor);
}

DibCanvas::~DibCanvas() {
  // A bitmap cannot be deleted while it is selected into a device context, so the previous one
  // goes back first.
  SelectObject(m_dc, m_previous);
  DeleteDC(m_dc);
  DeleteObject(m_bitmap);
}

// Rows of 32-bit pixels need no padding, so the stride is the width. Bottom-up with height 10, y =
// 0 is stored row 9.
uint32_t* DibCanvas::row(int y) const { return m_bits + size_t(m_topDown ? y : m_height - 1 - y) * m_width; }

COLORREF DibCanvas::at(int x, int y) const {
  // GDI may batch its drawing; without the flush the memory could lack the latest calls.
  GdiFlush();
  return toPixel(row(y)[x] & 0xFFFFFFu);
}

void DibCanvas::set(int x, int y, COLORREF color) {
  GdiFlush();
  row(y)[x] = toPixel(color);
}

void DibCanvas::fill(COLORREF color) {
  GdiFlush();
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      row(y)[x] = toPixel(color);
}

// The area must lie within the canvas, since nothing clips it; right and bottom are exclusive.
std::string DibCanvas::picture(const std::map<COLORREF, char>& legend, RECT area) const {
  std::string text;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const auto found = legend.find(at(x, y));
      text += found == legend.end() ? '?' : found->second;
    }
    text += '\n';
  }
  return text;
}

int DibCanvas::count(COLORREF color) const {
  int n = 0;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      n += at(x, y) == color;
  return n;
}

std::string rows(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}
