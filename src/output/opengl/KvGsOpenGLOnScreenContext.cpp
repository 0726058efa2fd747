// WGL contexts: the on-screen context of a window and the per-update context of a bitmap device.
#include "output/opengl/KvGsDeviceContext.h"

namespace {

constexpr DWORD kWindowFormatFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
constexpr DWORD kBitmapFormatFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
constexpr BYTE kColorBits = 32;
constexpr BYTE kDepthBits = 32;
// The format taken when the driver offers none that matches.
constexpr int kFallbackFormat = 1;

PIXELFORMATDESCRIPTOR descriptorFor(KvGsPixelFormatUse use) {
  PIXELFORMATDESCRIPTOR descriptor = {};
  descriptor.nSize = sizeof(descriptor);
  descriptor.nVersion = 1;
  descriptor.dwFlags = use == KvGsPixelFormatUse::kWindow ? kWindowFormatFlags : kBitmapFormatFlags;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = kColorBits;
  descriptor.cDepthBits = kDepthBits;
  return descriptor;
}

int colorDepth(HDC dc) { return dc ? GetDeviceCaps(dc, BITSPIXEL) : 0; }

}  // namespace

KvGsDeviceContext::~KvGsDeviceContext() = default;

bool kvgsSetupPixelFormat(HDC dc, KvGsPixelFormatUse use) {
  PIXELFORMATDESCRIPTOR descriptor = descriptorFor(use);
  int format = ChoosePixelFormat(dc, &descriptor);
  // When ChoosePixelFormat finds nothing, format 1 is tried and DescribePixelFormat overwrites the
  // descriptor, so that SetPixelFormat below gets the description that belongs to that index.
  if (format == 0) {
    format = kFallbackFormat;
    if (!DescribePixelFormat(dc, format, sizeof(descriptor), &descriptor))
      return false;
  }
  // Windows lets a window's pixel format be set only once, so a device context that already has
  // one keeps it, and the call succeeds without comparing it to the format chosen above.
  if (GetPixelFormat(dc) == 0 && !SetPixelFormat(dc, format, &descriptor))
    return false;
  return true;
}

KvGsOpenGLOnScreenContext::~KvGsOpenGLOnScreenContext() { release(); }

// Works on locals and fills the members only after wglCreateContext succeeds, so a failure after
// the release leaves the object empty. The new context is not yet current.
bool KvGsOpenGLOnScreenContext::create(HWND window, HDC dc) {
  // A window asked again without a device context of its own keeps the one it has.
  if (window && window == m_window && (!dc || dc == m_dc || colorDepth(dc) == colorDepth(m_dc)))
    return m_context != nullptr;
  release();
  bool ownsDC = false;
  if (!dc) {
    if (!window)
      return false;
    dc = GetDC(window);
    if (!dc)
      return false;
    ownsDC = true;
  }
  HGLRC context = kvgsSetupPixelFormat(dc, KvGsPixelFormatUse::kWindow) ? wglCreateContext(dc) : nullptr;
  if (!context) {
    // Only a device context taken by GetDC above goes back; one that was passed in stays with the
    // caller.
    if (ownsDC)
      ReleaseDC(window, dc);
    return false;
  }
  m_context = context;
  m_current = false;
  m_dc = dc;
  m_ownsDC = ownsDC;
  m_window = window;
  return true;
}

// The order matters: the context is unbound, then deleted, and only then is its device context
// given back. Cleared members make a second call do nothing.
void KvGsOpenGLOnScreenContext::release() {
  if (m_context) {
    if (m_current) {
      wglMakeCurrent(nullptr, nullptr);
      m_current = false;
    }
    wglDeleteContext(m_context);
    m_context = nullptr;
  }
  if (m_ownsDC && m_dc)
    ReleaseDC(m_window, m_dc);
  m_dc = nullptr;
  m_ownsDC = false;
  m_window = nullptr;
}

void KvGsOpenGLOnScreenContext::makeCurrent(bool on) {
  if (!m_context || on == m_current)
    return;
  if (!on) {
    m_current = false;
    wglMakeCurrent(nullptr, nullptr);
    return;
  }
  // A failed bind leaves the flag false, so the next makeCurrent(true) tries again instead of
  // returning early.
  m_current = wglMakeCurrent(m_dc, m_context) != FALSE;
}

// Makes the context on the first call and keeps it until end(); while it exists, another dc passed
// in is ignored.
bool KvGsOpenGLBitmapContext::begin(HDC dc) {
  if (!m_context && dc && dc != m_dc) {
    if (!kvgsSetupPixelFormat(dc, KvGsPixelFormatUse::kBitmap))
      return false;
    m_context = wglCreateContext(dc);
    m_current = false;
    if (!m_context)
      return false;
    m_dc = dc;
  }
  if (m_context && !m_current)
    m_current = wglMakeCurrent(m_dc, m_context) != FALSE;
  return m_current;
}

void KvGsOpenGLBitmapContext::end() {
  if (!m_context)
    return;
  if (m_current)
    wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(m_context);
  m_context = nullptr;
  m_current = false;
  // begin() makes no context for a device context it still remembers, so this is cleared to let
  // the same one be used again.
  m_dc = nullptr;
}
