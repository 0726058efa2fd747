/*
 * Carries an OpenGL picture from a drawing pass to a window or a memory bitmap through GDI. In
 * both devices copyDeviceState opens a pass by making a context current and onEndUpdate closes it,
 * so GL drawing belongs between the two. For a window, the end of the pass reads the back buffer
 * into a DIB section, which defaultPresent and copyPicture then use without a GL context. The
 * bitmap device has GL draw on the DIB section itself. Both keep the output size in m_width and
 * m_height, and setOutputRect remakes an existing buffer when that size changes.
 */
#include "devices/opengl/KvGsOpenGLDevice.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

// Picture buffers.

bool KvGsGLPictureBuffer::create(HDC reference, int32_t width, int32_t height) {
  // Dropping the old buffer first means that a failed call leaves the object empty, not with a
  // picture of the former size.
  release();
  if (width < 1 || height < 1)
    return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as GL reads rows
  info.bmiHeader.biPlanes = 1;
  // At 4 bytes a pixel, rows need no padding: a width of 3 gives rows of 12 bytes, which agrees
  // with the pack alignment of 4 in readPicture.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_dc.reset(CreateCompatibleDC(reference));
  m_bitmap.reset(m_dc ? CreateDIBSection(m_dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr);
  if (!m_bitmap) {
    release();
    return false;
  }
  // The DC's original object is kept because release() must select it back before the bitmap can
  // be deleted.
  m_previous = SelectObject(m_dc.get(), m_bitmap.get());
  m_bits = static_cast<uint32_t*>(bits);
  m_width = width;
  m_height = height;
  return true;
}

void KvGsGLPictureBuffer::release() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back in
  // before the two handles are reset.
  if (m_dc && m_previous)
    SelectObject(m_dc.get(), m_previous);
  m_bitmap.reset();
  m_dc.reset();
  m_previous = nullptr;
  m_bits = nullptr;
  m_width = 0;
  m_height = 0;
}

bool KvGsGLPictureBuffer::copyTo(HDC target, int32_t x, int32_t y, int32_t width, int32_t height) const {
  if (!m_dc || !target || width < 1 || height < 1)
    return false;
  // The rectangle is clipped to the buffer, and what remains lands at the target's origin. With a
  // 100 x 80 buffer, x = -10, y = 70, width 50 and height 20 give left 0, top 70, right 40 and
  // bottom 80, so 40 x 10 pixels are copied.
  const int32_t left = std::max(x, 0), top = std::max(y, 0);
  const int32_t right = std::min(x + width, m_width), bottom = std::min(y + height, m_height);
  if (left >= right || top >= bottom)
    return false;
  GdiFlush();
  return BitBlt(target, 0, 0, right - left, bottom - top, m_dc.get(), left, top, SRCCOPY) != FALSE;
}

// The window device.

KvGsOpenGLDevice::KvGsOpenGLDevice() = default;

// The release has to run here, while this class's members and overrides still exist; a base
// destructor could no longer reach them.
KvGsOpenGLDevice::~KvGsOpenGLDevice() { releaseOutputContext(); }

KvGsDeviceContext* KvGsOpenGLDevice::glContext() const {
  return m_suppliedContext ? m_suppliedContext : m_ownContext.get();
}

bool KvGsOpenGLDevice::isValid() const {
  const KvGsDeviceContext* context = glContext();
  return context && context->isCurrent();
}

// A context made from the window takes the window's device context and owns it.
void KvGsOpenGLDevice::createOutputContext(const KvGsDevice*) {
  // Only a DC fetched here is owned and later given back; one that was already set is used as it
  // is. m_changingDC keeps onWindowDCChanged from passing this device's own change on to the base
  // class.
  if (!dc() && window()) {
    m_changingDC = true;
    setWindowDC(reinterpret_cast<intptr_t>(GetDC(window())));
    m_changingDC = false;
    m_ownsDC = dc() != nullptr;
  }
  if (window()) {
    RECT client{};
    GetClientRect(window(), &client);
    m_width = std::abs(client.right - client.left);
    m_height = std::abs(client.bottom - client.top);
  }
  if (!m_suppliedContext) {
    m_ownContext = std::make_unique<KvGsOpenGLOnScreenContext>();
    m_ownContext->create(window(), dc());
  }
  // Without this buffer readPicture does nothing, copyPicture returns false and defaultPresent
  // swaps GL's buffers instead.
  if (isDoubleBufferEnabled() && m_useBackBuffer)
    m_picture.create(dc(), m_width, m_height);
}

void KvGsOpenGLDevice::releaseOutputContext() {
  // The context is let go before it is destroyed and before the DC it was created with is
  // released.
  if (KvGsDeviceContext* context = glContext())
    context->makeCurrent(false);
  m_ownContext.reset();
  m_picture.release();
  if (m_ownsDC && dc() && window())
    ReleaseDC(window(), dc());
  // Kept apart from the ReleaseDC condition so that an owned handle is forgotten even when the
  // window is already gone.
  if (m_ownsDC) {
    m_changingDC = true;
    setWindowDC(0);
    m_changingDC = false;
  }
  m_ownsDC = false;
  m_drawing = false;
}

void KvGsOpenGLDevice::onWindowDCChanged() {
  if (!m_changingDC)
    KvGsWin32Device::onWindowDCChanged();
}

void KvGsOpenGLDevice::copyDeviceState(const KvGsDeviceState& state) {
  KvGsWin32Device::copyDeviceState(state);
  m_restored.clear();
  KvGsDeviceContext* context = glContext();
  if (!context)
    return;
  // A context that is not valid yet is created at the first pass that needs it.
  if (!context->isValid())
    context->create(window(), dc());
  context->makeCurrent(true);
  // m_drawing records whether the context really became current; if not, onEndUpdate and the
  // saving and restoring of view pixels do nothing for this pass.
  m_drawing = context->isCurrent();
}

void KvGsOpenGLDevice::onEndUpdate() {
  if (!m_drawing)
    return;
  // The order matters: drawing must be complete before the pixels are read, and reading needs the
  // context that is given up last. Clearing m_drawing makes a second call harmless.
  glFinish();
  readPicture();
  m_drawing = false;
  m_restored.clear();
  if (KvGsDeviceContext* context = glContext())
    context->makeCurrent(false);
}

// GL's back buffer before the swap is the picture; after it the front reads black on some drivers.
void KvGsOpenGLDevice::readPicture() {
  if (!m_picture.bits())
    return;
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, m_picture.width(), m_picture.height(), GL_BGRA_EXT, GL_UNSIGNED_BYTE, m_picture.bits());
  GdiFlush();
}

// With a picture buffer the window gets the picture by a block transfer, which GDI completes before anyone reads the
// window again; without one GL shows its back buffer.
void KvGsOpenGLDevice::defaultPresent() {
  if (m_picture.dc() && dc()) {
    // Resets the logical origin, so that the transfer's (0, 0) does not depend on an offset left
    // on the DC.
    SetWindowOrgEx(dc(), 0, 0, nullptr);
    BitBlt(dc(), 0, 0, m_picture.width(), m_picture.height(), m_picture.dc(), 0, 0, SRCCOPY);
    GdiFlush();
    return;
  }
  KvGsDeviceContext* context = glContext();
  if (!context || !dc())
    return;
  // onEndUpdate has normally given the context up by now, so it is made current just for the swap
  // and then let go again.
  if (!context->isCurrent())
    context->makeCurrent(true);
  SwapBuffers(dc());
  context->makeCurrent(false);
}

int32_t KvGsOpenGLDevice::setBackBufferTarget(bool backBuffer) {
  // The result tells whether a picture buffer exists, not what the flag was before. The flag
  // itself is read by createOutputContext; a buffer already made stays in place.
  const bool had = m_picture.bits() != nullptr;
  m_useBackBuffer = backBuffer;
  return had ? 1 : 0;
}

bool KvGsOpenGLDevice::copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) {
  return m_picture.copyTo(reinterpret_cast<HDC>(targetDC), x, y, width, height);
}

void KvGsOpenGLDevice::setOutputRect(const KvGsDCRect& rect) {
  // The rectangle may run backwards, so a height of -480 is stored as 480. A buffer is remade only
  // if there is one and its size differs, since remaking it discards the picture.
  m_width = int32_t(std::llabs(rect.width()));
  m_height = int32_t(std::llabs(rect.height()));
  if (m_picture.dc() && (m_picture.width() != m_width || m_picture.height() != m_height))
    m_picture.create(dc(), m_width, m_height);
}

intptr_t KvGsOpenGLDevice::drawingDC() const {
  return m_picture.dc() ? reinterpret_cast<intptr_t>(m_picture.dc()) : windowDC();
}

// The bitmap device.

KvGsOpenGLBitmapDevice::KvGsOpenGLBitmapDevice() = default;

KvGsOpenGLBitmapDevice::~KvGsOpenGLBitmapDevice() { releaseOutputContext(); }

void KvGsOpenGLBitmapDevice::createOutputContext(const KvGsDevice*) {
  // A redirected device gets no buffer; copyDeviceState and drawingDC then fall back to the window
  // DC.
  if (!isRedirect())
    m_picture.create(reinterpret_cast<HDC>(windowDC()), m_width, m_height);
}

void KvGsOpenGLBitmapDevice::releaseOutputContext() {
  // The context draws on the buffer's DC, so it has to end before that DC is deleted.
  m_context.end();
  m_picture.release();
}

void KvGsOpenGLBitmapDevice::copyDeviceState(const KvGsDeviceState& state) {
  KvGsWin32Device::copyDeviceState(state);
  // A context of its own on the bitmap for this update; an existing one stays in use.
  m_context.begin(m_picture.dc() ? m_picture.dc() : reinterpret_cast<HDC>(windowDC()));
}

void KvGsOpenGLBitmapDevice::onEndUpdate() {
  if (!m_context.isCurrent())
    return;
  // GL must have finished before the context ends, because the bitmap is read through GDI from
  // then on.
  glFinish();
  m_context.end();
  GdiFlush();
}

bool KvGsOpenGLBitmapDevice::copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) {
  return m_picture.copyTo(reinterpret_cast<HDC>(targetDC), x, y, width, height);
}

void KvGsOpenGLBitmapDevice::setOutputRect(const KvGsDCRect& rect) {
  m_width = int32_t(std::llabs(rect.width()));
  m_height = int32_t(std::llabs(rect.height()));
  // Before the output context exists only the size is noted, and createOutputContext uses it
  // later. Afterwards the GL context ends first, because create() deletes the bitmap it draws on.
  if (isContextCreated() && !isRedirect() && (m_picture.width() != m_width || m_picture.height() != m_height)) {
    m_context.end();
    m_picture.create(reinterpret_cast<HDC>(windowDC()), m_width, m_height);
  }
}

intptr_t KvGsOpenGLBitmapDevice::drawingDC() const {
  return m_picture.dc() ? reinterpret_cast<intptr_t>(m_picture.dc()) : windowDC();
}
