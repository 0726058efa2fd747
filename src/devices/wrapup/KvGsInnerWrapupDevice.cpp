#include "devices/wrapup/KvGsInnerWrapupDevice.h"

#include <windows.h>

#include "output/opengl/KvGsDeviceContext.h"
#include "kvbase/gi/KvGiDefaultContext.h"

namespace {

// A pixel format that OpenGL hardware draws: OpenGL without GDI drawing, not the generic (software) format and not
// for bitmaps. A DC without a format, or one that cannot be described, counts as not accelerated.
bool hasAcceleratedFormat(HDC dc) {
  const int format = dc ? GetPixelFormat(dc) : 0;
  PIXELFORMATDESCRIPTOR descriptor{};
  if (format <= 0 || !DescribePixelFormat(dc, format, sizeof(descriptor), &descriptor))
    return false;
  return (descriptor.dwFlags & PFD_SUPPORT_OPENGL) &&
         !(descriptor.dwFlags & (PFD_SUPPORT_GDI | PFD_GENERIC_FORMAT | PFD_DRAW_TO_BITMAP));
}

}  // namespace

KvGsInnerWrapupDevice::KvGsInnerWrapupDevice()
    : m_selfDraw(KvRxObjectImpl<KvGsSelfDrawDevice>::createObject()),
      m_selfDrawGeometry(std::make_unique<KvGiSelfDrawGeometry>()) {
  // A database context is given its own database again, so that it binds to it afresh for this device.
  if (auto* context = dynamic_cast<KvGiContextForDbDatabase*>(userGiContext()))
    context->setDatabase(context->database());
}

// The property set is fixed, so the window keys are not taken out of it here: the output device's fields go with it.
// The OpenGL geometry goes before its device, the device before the context it draws through.
KvGsInnerWrapupDevice::~KvGsInnerWrapupDevice() {
  m_openGLGeometry.reset();
  if (m_openGLDevice)
    m_openGLDevice->deleteContext();
  m_openGLDevice.release();
  m_openGLContext.reset();
}

KvGsDeviceContext* KvGsInnerWrapupDevice::openGLContext(bool force) {
  if (!m_openGLContext) {
    const auto dc = reinterpret_cast<HDC>(m_selfDraw->windowDC());
    if (!force && !hasAcceleratedFormat(dc))
      return nullptr;
    auto context = std::make_unique<KvGsOpenGLOnScreenContext>();
    context->create(reinterpret_cast<HWND>(m_selfDraw->windowHandle()), dc);
    m_openGLContext = std::move(context);
  }
  return m_openGLContext.get();
}

KvGsWin32Device* KvGsInnerWrapupDevice::currentOutputDevice() const {
  if (m_openGLOutput && m_openGLDevice)
    return m_openGLDevice.get();
  return m_selfDraw.get();
}

KvGsDeviceGeometry* KvGsInnerWrapupDevice::currentGeometry() const {
  if (m_openGLOutput && m_openGLGeometry)
    return m_openGLGeometry.get();
  return m_selfDrawGeometry.get();
}

// The OpenGL device draws on the self-draw device's window and device context, through the window's context.
void KvGsInnerWrapupDevice::makeOpenGLDevice() {
  m_openGLDevice = KvRxObjectImpl<KvGsOpenGLDevice>::createObject();
  m_openGLDevice->setWindowHandle(m_selfDraw->KvGsWin32Device::windowHandle());
  m_openGLDevice->setWindowDC(m_selfDraw->windowDC());
  m_openGLDevice->setDoubleBufferEnabled(m_selfDraw->isDoubleBufferEnabled());
  m_openGLDevice->setGLContext(openGLContext(true));
  m_openGLDevice->setOutputRect(KvGsDCRect(0, m_selfDraw->width(), m_selfDraw->height(), 0));
  m_openGLDevice->realizePalette(this);
}

void KvGsInnerWrapupDevice::setOpenGLOutput(bool on) {
  if (on == m_openGLOutput || isOnUpdate())
    return;
  m_openGLOutput = on;
  if (!on)
    return;
  if (!m_openGLDevice)
    makeOpenGLDevice();
  if (!m_openGLGeometry)
    m_openGLGeometry = std::make_unique<KvGiOpenGLGeometry>();
  // The size and palette may have changed while the self-draw pair was drawing.
  m_openGLDevice->setOutputRect(deviceOutputRect());
  m_openGLGeometry->setDeviceRect(deviceOutputRect());
  m_openGLGeometry->setDevicePalette(getPalette());
}
