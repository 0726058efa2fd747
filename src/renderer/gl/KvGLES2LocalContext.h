// The WGL local context: made on the device's window or device context, on a hidden window of its own, or adopted
// from a GL context that the host made. Creation, presenting and buffer selection are in KvGLES2LocalContext.cpp;
// the forwarding of the GL function table in KvGLES2LocalContextTable.cpp.
#pragma once

#include <windows.h>

#include "renderer/gl/KvTrRndLocalContext.h"

class KvGLES2LocalContextImpl;

// Makes a local context and creates its GL context with the client's properties. An error raised by the client's
// reportError passes to the caller after the object is released.
KvTrRndLocalContextPtr createGLES2LocalContext(KvTrVisRenderClient& client);

// The lookup rule of every entry point: wglGetProcAddress, and opengl32's export where that answers 0, 1, 2, 3 or
// all ones.
void* getGLProcAddress(const char* name);

// The pixel-format and context calls of creation, replaceable so that a failure of each can be shown.
struct KvGLES2WindowSystem {
  int(WINAPI* choosePixelFormat)(HDC, const PIXELFORMATDESCRIPTOR*) = ::ChoosePixelFormat;
  BOOL(WINAPI* setPixelFormat)(HDC, int, const PIXELFORMATDESCRIPTOR*) = ::SetPixelFormat;
  HGLRC(WINAPI* createContext)(HDC) = ::wglCreateContext;
};
KvGLES2WindowSystem& gles2WindowSystem();

class KvTrGL2LocalContext : public KvTrRndLocalContext {};

class KvGLES2LocalContextImpl : public KvTrGL2LocalContext {
 public:
  // The class name and title of the hidden window.
  static constexpr const wchar_t* kWindowClass = L"KVIX SDK GLES2Render Window";

  KvGLES2LocalContextImpl() = default;
  ~KvGLES2LocalContextImpl() override;

  void createGLContext(KvTrVisRenderClient& client) override;
  void resizeContextWindow(KvTrVisRenderClient& client) override;
  void destroyGLContext() override;
  bool isInitialized() const override { return m_initialized; }
  void makeCurrent() override;
  bool saveCurrentContext() override;
  bool restoreSavedContext() override;
  void presentGLContext() override;
  bool isDesktopGL() const override { return true; }
  bool hasExtension(const char* name) const override;
  void* getProcAddress(const char* name) const override { return getGLProcAddress(name); }

  GLDrawBufferSet queryDrawBuffers() override;
  bool compareDrawBuffers(const GLDrawBufferSet& set) const override;
  GLDrawBufferSet setDrawBuffers(const GLDrawBufferSet& set) override;
  GLenum queryReadBuffer() override;
  bool compareReadBuffer(GLenum buffer) const override { return buffer == storedReadBuffer(); }
  GLenum setReadBuffer(GLenum buffer) override;

  HGLRC glContext() const { return m_context; }
  HDC deviceContext() const { return m_dc; }
  HWND hiddenWindow() const { return m_window; }
  bool doubleBuffered() const { return m_doubleBuffered; }

#define KV_GL_OVERRIDE(kind, result, name, params, args) result name params override;
  KV_GL_TABLE(KV_GL_OVERRIDE)
#undef KV_GL_OVERRIDE

 private:
  struct SavedContext {
    HGLRC context;
    HDC dc;
    SavedContext* next;
  };

  // The device context of "WindowHDC", or one taken from "WindowHWND" (then owned).
  void takeDeviceContext(KvTrVisRenderClient& client);
  void adopt(KvTrVisRenderClient& client, HGLRC context);
  void create(KvTrVisRenderClient& client);
  [[noreturn]] void failCreation(KvTrVisRenderClient& client, const char* text);
  void cleanUpCreation();
  void publish(KvTrVisRenderClient& client);
  void loadEntryPoints(KvTrVisRenderClient& client);

  HGLRC m_context = nullptr;
  HDC m_dc = nullptr;
  SavedContext* m_saved = nullptr;
  HWND m_window = nullptr;
  bool m_ownsDC = false;
  bool m_ownsContext = false;
  bool m_doubleBuffered = false;
  bool m_initialized = false;
};
