// Windows and GL contexts that a test owns: a shown window with a GL pixel format, and a host's WGL context on it.
#pragma once

#include <windows.h>

#include <GL/gl.h>

class GLTestWindow {
 public:
  GLTestWindow(int width, int height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KvGLTestWindow";
    windowClass.style = CS_OWNDC;
    RegisterClassW(&windowClass);
    m_window = CreateWindowExW(0, L"KvGLTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    m_dc = GetDC(m_window);
  }
  ~GLTestWindow() {
    ReleaseDC(m_window, m_dc);
    DestroyWindow(m_window);
  }
  GLTestWindow(const GLTestWindow&) = delete;
  GLTestWindow& operator=(const GLTestWindow&) = delete;

  HWND window() const { return m_window; }
  HDC dc() const { return m_dc; }

 private:
  HWND m_window = nullptr;
  HDC m_dc = nullptr;
};

// A context that the host made on its own window, as a host that draws with GL itself would.
class HostGLContext {
 public:
  HostGLContext() : m_window(16, 16) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.cColorBits = 24;
    format.cDepthBits = 24;
    SetPixelFormat(m_window.dc(), ChoosePixelFormat(m_window.dc(), &format), &format);
    m_context = wglCreateContext(m_window.dc());
  }
  ~HostGLContext() {
    if (wglGetCurrentContext() == m_context)
      wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(m_context);
  }
  HostGLContext(const HostGLContext&) = delete;
  HostGLContext& operator=(const HostGLContext&) = delete;

  HGLRC context() const { return m_context; }
  HDC dc() const { return m_window.dc(); }
  bool makeCurrent() const { return wglMakeCurrent(m_window.dc(), m_context) != FALSE; }

 private:
  GLTestWindow m_window;
  HGLRC m_context = nullptr;
};
