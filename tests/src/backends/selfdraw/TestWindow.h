// A shown top-level window for tests that present to a window and read the picture back from its device context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "support/gdi/WindowPixels.h"

class TestWindow {
 public:
  TestWindow(int width, int height) : m_width(width), m_height(height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KvddTestWindow";
    windowClass.style = CS_OWNDC;
    RegisterClassW(&windowClass);
    m_window = CreateWindowExW(0, L"KvddTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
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

  // What the window shows, in the convention of kvtestWindowPixels.
  std::vector<uint32_t> readBack() {
    pump();
    return kvtestWindowPixels(m_dc, m_width, m_height);
  }

 private:
  int m_width;
  int m_height;
  HWND m_window = nullptr;
  HDC m_dc = nullptr;
};
