// The self-draw window device: its draw device's life, the back buffer, backups and presenting.
#include "backends/selfdraw/KvGsSelfDrawDevice.h"

#include <algorithm>
#include <cstdlib>

#include "backends/opengl/KvGsDeviceContext.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"

KvGsSelfDrawDevice::KvGsSelfDrawDevice() = default;

KvGsSelfDrawDevice::~KvGsSelfDrawDevice() { deleteContext(); }

// The double-buffer switch is not copied here; it is set through switches() and read when a draw
// target is made. Without a host or its settings, anti-aliasing and software wide lines are both
// turned off.
void KvGsSelfDrawDevice::takeDeviceProperties(const KvGsSelfDrawSwitches& vectorizeDevice) {
  m_switches.drawDragging = vectorizeDevice.drawDragging;
  m_switches.rtDisplaying = vectorizeDevice.rtDisplaying;
  m_switches.clearScreen = vectorizeDevice.clearScreen;
  m_switches.discardBackFaces = vectorizeDevice.discardBackFaces;
  m_switches.hardwareAccelerated = vectorizeDevice.hardwareAccelerated;
  const CJnSystem* host = CJnSystem::instance();
  const CJnSettings* settings = host ? host->settings() : nullptr;
  m_switches.antialiasDraw = settings && settings->antialiasDraw() != 0;
  if (m_drawDevice) {
    m_drawDevice->setAntialias(m_switches.antialiasDraw);
    m_drawDevice->setSoftwareWideLines(settings && settings->softwareWideLines() != 0);
  }
}

// A device context that is already present, such as one given by the host, is used as it is. The
// draw target is rebuilt on every call, even when the device context is kept.
void KvGsSelfDrawDevice::createContext(const KvGsContextParameters* parameters) {
  if (!m_windowDC) {
    if (m_window) {
      HDC dc = GetDC(m_window);
      // Drops what is left of an earlier context; m_windowDC is still null here, so the device
      // context just obtained is not released with it.
      deleteContext();
      m_windowDC = dc;
    } else {
      // Without a window a memory device context stands in, which releaseWindowDC must free with
      // DeleteDC instead of ReleaseDC.
      m_windowDC = CreateCompatibleDC(nullptr);
    }
    m_ownsDC = m_windowDC != nullptr;
  }
  createDrawTarget(parameters);
  m_contextCreated = true;
  // Only an 8-bit display shows its colours through a palette, and the palette must be selected
  // before it can be realized.
  if (parameters && parameters->palette && GetDeviceCaps(m_windowDC, BITSPIXEL) == 8) {
    SelectPalette(m_windowDC, parameters->palette, FALSE);
    RealizePalette(m_windowDC);
  }
  m_presentContext = parameters ? parameters->presentContext : nullptr;
  if (m_drawDevice)
    m_drawDevice->setPresentContext(m_presentContext);
}

void KvGsSelfDrawDevice::releaseWindowDC() {
  if (m_ownsDC && m_windowDC) {
    if (m_window)
      ReleaseDC(m_window, m_windowDC);
    else
      DeleteDC(m_windowDC);
  }
  // Cleared for a host's device context too, which is merely forgotten, never released.
  m_windowDC = nullptr;
  m_ownsDC = false;
}

// The backup ends and the draw target goes before the window's device context is released, so no
// draw device of this object outlives the context it was made on.
void KvGsSelfDrawDevice::deleteContext() {
  endBackup();
  releaseDrawTarget();
  m_contextCreated = false;
  releaseWindowDC();
}

// A device context given from outside is the host's: an own one is released first, and the draw target made for
// the old one is dropped, so that the next createContext builds it on the new one.
void KvGsSelfDrawDevice::setDeviceContext(KvddDeviceContext dc) {
  endBackup();
  releaseDrawTarget();
  m_contextCreated = false;
  releaseWindowDC();
  // m_ownsDC is false after the release above, so this handle stays the host's to free.
  m_windowDC = reinterpret_cast<HDC>(dc);
}

bool KvGsSelfDrawDevice::setUseBackBuffer(bool on) {
  if (!m_drawDevice)
    return false;
  m_drawDevice->setDrawTarget(on ? KvddDrawTarget::kBackBuffer : KvddDrawTarget::kWindow);
  // The answer is whether drawing now goes where it was asked to: a device without a back buffer cannot switch.
  const KvddDeviceContext wanted = on ? m_drawDevice->backBufferDC() : m_drawDevice->windowDC();
  // A null device context for the wanted target also answers false.
  return wanted && m_drawDevice->drawDC() == wanted;
}

// Callers must have checked m_drawDevice. On an 800 by 600 device, x = -10 with width 50 gives
// left 0 and right 40. A rectangle that only touches an edge, such as x = 800, still answers true
// with zero width; one wholly beyond it answers false.
bool KvGsSelfDrawDevice::clipToDevice(int32_t x, int32_t y, int32_t width, int32_t height, RECT& clipped) const {
  clipped.left = std::max(x, 0);
  clipped.top = std::max(y, 0);
  clipped.right = std::min(x + width, m_drawDevice->width());
  clipped.bottom = std::min(y + height, m_drawDevice->height());
  return clipped.left <= clipped.right && clipped.top <= clipped.bottom;
}

bool KvGsSelfDrawDevice::copyBackBufferTo(HDC target, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!target || width < 1 || height < 1 || !m_drawDevice)
    return false;
  // Unlike presentRect, an empty intersection is refused here. The clipped part lands at the
  // target's origin: with x = -10 and width 50, the 40 columns from device column 0 go to target
  // column 0.
  RECT clipped;
  if (!clipToDevice(x, y, width, height, clipped) || clipped.left == clipped.right || clipped.top == clipped.bottom)
    return false;
  return m_drawDevice->copyTo(reinterpret_cast<KvddDeviceContext>(target), 0, 0, clipped.right - clipped.left,
                              clipped.bottom - clipped.top, clipped.left, clipped.top);
}

// Backups do not nest: a non-null m_savedDrawDevice means one is running, and a second request is
// refused. If no backup device can be had, nothing has changed yet.
bool KvGsSelfDrawDevice::beginBackup(bool copy) {
  if (!m_drawDevice || m_savedDrawDevice)
    return false;
  KvddDrawDevice* backup = kvddBackupDrawDevice(m_drawDevice, copy);
  if (!backup)
    return false;
  m_savedDrawDevice = m_drawDevice;
  m_drawDevice = backup;
  return true;
}

// Does nothing when no backup is running, so the teardown paths can call it unconditionally.
void KvGsSelfDrawDevice::endBackup() {
  if (!m_savedDrawDevice)
    return;
  m_drawDevice = m_savedDrawDevice;
  m_savedDrawDevice = nullptr;
}

void KvGsSelfDrawDevice::onSize(const RECT& rect) {
  // The absolute value accepts rectangles whose edges are given in reverse order.
  m_width = std::abs(rect.right - rect.left);
  m_height = std::abs(rect.bottom - rect.top);
  if (m_drawDevice)
    m_drawDevice->resize(m_width, m_height);
  // While a backup stands in, the own draw device is resized as well, so that it has the right
  // size when endBackup puts it back.
  if (m_savedDrawDevice)
    m_savedDrawDevice->resize(m_width, m_height);
}

bool KvGsSelfDrawDevice::isValid() const { return m_drawDevice && m_drawDevice->isValid(); }

void KvGsSelfDrawDevice::createDrawTarget(const KvGsContextParameters* parameters) {
  if (parameters) {
    m_width = std::abs(parameters->clientRect.right - parameters->clientRect.left);
    m_height = std::abs(parameters->clientRect.bottom - parameters->clientRect.top);
  }
  // The backup must end first, or m_savedDrawDevice would keep pointing to the own draw device
  // that the reset below destroys.
  endBackup();
  m_drawDevice = nullptr;
  m_ownDrawDevice.reset(
      kvddCreateDrawDevice(this, m_switches.doubleBufferEnabled ? kKvddBackBuffer : kKvddDrawOnWindow));
  m_drawDevice = m_ownDrawDevice.get();
  if (m_drawDevice)
    m_drawDevice->setOwnerDevice(this);
}

void KvGsSelfDrawDevice::releaseDrawTarget() {
  endBackup();
  m_drawDevice = nullptr;
  m_ownDrawDevice.reset();
}

// Brackets a present call with the GL context, when there is one: it is created on first need,
// made current before the draw device presents, and given up afterwards. Without one the draw
// device gets null and presents by itself.
template <class PresentCall>
void KvGsSelfDrawDevice::presentThrough(PresentCall call) {
  if (!m_drawDevice)
    return;
  if (m_presentContext) {
    if (!m_presentContext->isValid())
      m_presentContext->create(m_window, m_windowDC);
    m_presentContext->makeCurrent(true);
  }
  m_drawDevice->setPresentContext(m_presentContext);
  call();
  if (m_presentContext)
    m_presentContext->makeCurrent(false);
}

void KvGsSelfDrawDevice::present(const KvGsContextParameters*) {
  presentThrough([this] { m_drawDevice->present(); });
}

void KvGsSelfDrawDevice::presentRect(const KvGsContextParameters*, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
  // Checked here as well as in presentThrough, because clipToDevice reads the draw device's size.
  if (!m_drawDevice)
    return;
  RECT clipped;
  if (!clipToDevice(x, y, width, height, clipped))
    return;
  presentThrough([&] {
    m_drawDevice->presentRect(clipped.left, clipped.top, clipped.right - clipped.left, clipped.bottom - clipped.top);
  });
}

HDC KvGsSelfDrawDevice::drawDC() const {
  return m_drawDevice ? reinterpret_cast<HDC>(m_drawDevice->drawDC()) : nullptr;
}
