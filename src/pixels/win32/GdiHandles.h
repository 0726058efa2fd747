// Owners for the GDI handles that the back ends make for one call or keep in their caches: each releases its handle
// in its destructor, so that no early return leaks a pen, a brush, a bitmap or a memory device context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

// The owner of one GDI handle: Release gives it back in the destructor, on reset and on a move over it.
template <class Handle, class Release>
class GdiOwner {
 public:
  GdiOwner() = default;
  explicit GdiOwner(Handle handle) : m_handle(handle) {}
  ~GdiOwner() { reset(); }
  GdiOwner(GdiOwner&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  GdiOwner& operator=(GdiOwner&& other) noexcept {
    if (this != &other)
      reset(std::exchange(other.m_handle, nullptr));
    return *this;
  }
  GdiOwner(const GdiOwner&) = delete;
  GdiOwner& operator=(const GdiOwner&) = delete;

  Handle get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  // Gives back the handle held so far and takes the new one (or none).
  void reset(Handle handle = nullptr) {
    if (m_handle)
      Release()(m_handle);
    m_handle = handle;
  }
  Handle release() { return std::exchange(m_handle, nullptr); }

 private:
  Handle m_handle = nullptr;
};

struct DeleteGdiObject {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DeleteMemoryDc {
  void operator()(HDC dc) const { DeleteDC(dc); }
};

// A pen, brush, bitmap, region, font or palette made with one of the Create* calls; deleted with DeleteObject. Stock
// objects must never be put in one.
template <class Handle>
using GdiObject = GdiOwner<Handle, DeleteGdiObject>;

using GdiPen = GdiObject<HPEN>;
using GdiBrush = GdiObject<HBRUSH>;
using GdiBitmap = GdiObject<HBITMAP>;
using GdiRegion = GdiObject<HRGN>;
using GdiFont = GdiObject<HFONT>;

// A memory device context from CreateCompatibleDC, deleted with DeleteDC; reset takes one made elsewhere. Whatever
// was selected into it must be deselected first (a ScopedSelect declared after it does that).
class MemoryDc : public GdiOwner<HDC, DeleteMemoryDc> {
 public:
  MemoryDc() = default;
  explicit MemoryDc(HDC reference) : GdiOwner(CreateCompatibleDC(reference)) {}
};

// A device context obtained for a window (GetDC, given back with ReleaseDC) or, without a window, a memory context
// of its own (CreateCompatibleDC, deleted with DeleteDC).
class WindowOrMemoryDc {
 public:
  WindowOrMemoryDc() = default;
  explicit WindowOrMemoryDc(HWND window)
      : m_window(window), m_dc(window ? GetDC(window) : CreateCompatibleDC(nullptr)) {}
  ~WindowOrMemoryDc() { reset(); }
  WindowOrMemoryDc(WindowOrMemoryDc&& other) noexcept
      : m_window(std::exchange(other.m_window, nullptr)), m_dc(std::exchange(other.m_dc, nullptr)) {}
  WindowOrMemoryDc& operator=(WindowOrMemoryDc&& other) noexcept {
    if (this != &other) {
      reset();
      m_window = std::exchange(other.m_window, nullptr);
      m_dc = std::exchange(other.m_dc, nullptr);
    }
    return *this;
  }
  WindowOrMemoryDc(const WindowOrMemoryDc&) = delete;
  WindowOrMemoryDc& operator=(const WindowOrMemoryDc&) = delete;

  HDC get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }
  void reset() {
    if (m_dc && m_window)
      ReleaseDC(m_window, m_dc);
    else if (m_dc)
      DeleteDC(m_dc);
    m_window = nullptr;
    m_dc = nullptr;
  }

 private:
  HWND m_window = nullptr;
  HDC m_dc = nullptr;
};

// The header of an uncompressed DIB of one plane; a negative height lays its rows out from the top.
inline BITMAPINFOHEADER kvDibHeader(int32_t width, int32_t height, WORD bitCount) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = BI_RGB;
  return header;
}

// Selects an object into a device context for the scope and selects the previous one back at its end.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (m_previous)
      SelectObject(m_dc, m_previous);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};
