// A shown top-level window for tests that present to a window and read the picture back from its device context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class TestWindow {
 public:
  TestWindow(int width, int height) : m_width(width), m_height(height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KvddTestWindow";
    windowClass.style = CS_OWNDC;
    RegisterClassW(&windowClass);
    m_window = CreateWindowExW(0, L"KvddTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, windowClass.hInstance, nullptr);
    pump();
    m_dc = GetDC(m_window);
  }
  ~TestWindow() {
    ReleaseDC(m_window, m_dc);
    DestroyWindow(m_window);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND window() const { return m_window; }
  HDC dc() const { return m_dc; }

  void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // What the window shows, as 0x00RRGGBB pixels, rows top-down.
  std::vector<uint32_t> readBack() {
    pump();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(m_dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, m_width, m_height, m_dc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> picture(pixels, pixels + size_t(m_width) * m_height);
    for (uint32_t& p : picture)
      p &= 0xFFFFFF;
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return picture;
  }

 private:
  int m_width;
  int m_height;
  HWND m_window = nullptr;
  HDC m_dc = nullptr;
};
