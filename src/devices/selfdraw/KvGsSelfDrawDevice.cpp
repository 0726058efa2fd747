// The self-draw window device: its draw device's life, the back buffer, backups and presenting.
#include "devices/selfdraw/KvGsSelfDrawDevice.h"

#include <algorithm>
#include <cstdlib>

#include "output/opengl/KvGsDeviceContext.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"

KvGsSelfDrawDevice::KvGsSelfDrawDevice() = default;

// The base destructor cannot reach this class's override, so the draw target and an own DC are
// released here.
KvGsSelfDrawDevice::~KvGsSelfDrawDevice() { releaseOutputContext(); }

void KvGsSelfDrawDevice::copyDeviceState(const KvGsDeviceState& state) {
  KvGsWin32Device::copyDeviceState(state);
  const CJnSystem* host = CJnSystem::instance();
  // Without a host or its settings both options are switched off.
  const CJnSettings* settings = host ? host->settings() : nullptr;
  if (m_drawDevice) {
    m_drawDevice->setAntialias(settings && settings->antialiasDraw() != 0);
    m_drawDevice->setSoftwareWideLines(settings && settings->softwareWideLines() != 0);
  }
}

// A context made from the window takes the window's device context (or, without a window, a memory context) and
// owns it; the draw device is sized to the window's client area.
void KvGsSelfDrawDevice::createOutputContext(const KvGsDevice*) {
  if (!windowDC()) {
    m_ownDC = WindowOrMemoryDc(window());
    // Storing the DC would otherwise call deleteContext in the middle of building the context; the
    // flag silences onWindowDCChanged for this one call.
    m_changingDC = true;
    KvGsWin32Device::setWindowDC(reinterpret_cast<intptr_t>(m_ownDC.get()));
    m_changingDC = false;
  }
  // Without a window the size last given to setOutputRect stands.
  if (window()) {
    RECT client{};
    GetClientRect(window(), &client);
    m_width = std::abs(client.right - client.left);
    m_height = std::abs(client.bottom - client.top);
  }
  // The draw device receives this object as its KvddDeviceProperty, so the DC and the size have to
  // be in place before it is made.
  createDrawTarget();
  if (m_drawDevice)
    m_drawDevice->setPresentContext(m_presentContext);
}

void KvGsSelfDrawDevice::releaseOwnDC() {
  // A DC given from outside is not in m_ownDC and stays set. An own one is cleared from the base
  // too, so the next context obtains a fresh one.
  if (!m_ownDC)
    return;
  m_ownDC.reset();
  m_changingDC = true;
  KvGsWin32Device::setWindowDC(0);
  m_changingDC = false;
}

void KvGsSelfDrawDevice::releaseOutputContext() {
  // The draw target goes first, since it was made on the DC that releaseOwnDC gives up.
  releaseDrawTarget();
  releaseOwnDC();
}

void KvGsSelfDrawDevice::onWindowDCChanged() {
  if (!m_changingDC)
    KvGsWin32Device::onWindowDCChanged();
}

// A device context given from outside is the host's: an own one is released first, and the draw target made for
// the old one is dropped, so that the next context builds on the new one. The new context is never released here.
void KvGsSelfDrawDevice::setDeviceContext(KvddDeviceContext dc) {
  // Has to precede storing the new DC: releaseOwnDC sets the window DC to 0 and would wipe out the
  // one just given.
  deleteContext();
  m_changingDC = true;
  KvGsWin32Device::setWindowDC(reinterpret_cast<intptr_t>(dc));
  m_changingDC = false;
}

int32_t KvGsSelfDrawDevice::setBackBufferTarget(bool backBuffer) {
  if (!m_drawDevice)
    return 0;
  m_drawDevice->setDrawTarget(backBuffer ? KvddDrawTarget::kBackBuffer : KvddDrawTarget::kWindow);
  // A device without a back buffer cannot switch to one, and says so.
  const KvddDeviceContext wanted = backBuffer ? m_drawDevice->backBufferDC() : m_drawDevice->windowDC();
  // The outcome is read back from the draw device. A null wanted DC answers 0 even if the draw DC
  // is null as well.
  return wanted && m_drawDevice->drawDC() == wanted ? 1 : 0;
}

// Needs a draw device. On a device 100 wide, x = -10 with width 50 gives left 0 and right 40. A
// rectangle that only touches an edge comes out empty but still passes; copyPicture rejects that
// case itself.
bool KvGsSelfDrawDevice::clipToDevice(int32_t x, int32_t y, int32_t width, int32_t height, RECT& clipped) const {
  clipped.left = std::max(x, 0);
  clipped.top = std::max(y, 0);
  clipped.right = std::min(x + width, m_drawDevice->width());
  clipped.bottom = std::min(y + height, m_drawDevice->height());
  return clipped.left <= clipped.right && clipped.top <= clipped.bottom;
}

bool KvGsSelfDrawDevice::copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!targetDC || width < 1 || height < 1 || !m_drawDevice)
    return false;
  RECT clipped;
  if (!clipToDevice(x, y, width, height, clipped) || clipped.left == clipped.right || clipped.top == clipped.bottom)
    return false;
  // x and y choose the source only: the clipped part lands at the target's origin, so a piece cut
  // off on the left leaves no gap there.
  return m_drawDevice->copyTo(reinterpret_cast<KvddDeviceContext>(targetDC), 0, 0, clipped.right - clipped.left,
                              clipped.bottom - clipped.top, clipped.left, clipped.top);
}

bool KvGsSelfDrawDevice::beginDragMode(bool saveBackground) {
  // Drag mode does not nest: a second call is refused until endDragMode has put the own device
  // back.
  if (!m_drawDevice || m_savedDrawDevice)
    return false;
  KvddDrawDevice* backup = kvddBackupDrawDevice(m_drawDevice, saveBackground);
  if (!backup)
    return false;
  // Only the raw pointers change places; m_ownDrawDevice keeps owning the device set aside.
  m_savedDrawDevice = m_drawDevice;
  m_drawDevice = backup;
  return true;
}

void KvGsSelfDrawDevice::endDragMode() {
  if (!m_savedDrawDevice)
    return;
  m_drawDevice = m_savedDrawDevice;
  m_savedDrawDevice = nullptr;
}

void KvGsSelfDrawDevice::setOutputRect(const KvGsDCRect& rect) {
  m_width = int32_t(std::llabs(rect.width()));
  m_height = int32_t(std::llabs(rect.height()));
  if (m_drawDevice)
    m_drawDevice->resize(m_width, m_height);
  // The device set aside follows the size too, so it fits when endDragMode returns to it.
  if (m_savedDrawDevice)
    m_savedDrawDevice->resize(m_width, m_height);
}

bool KvGsSelfDrawDevice::isValid() const { return m_drawDevice && m_drawDevice->isValid(); }

void KvGsSelfDrawDevice::createDrawTarget() {
  releaseDrawTarget();
  m_ownDrawDevice.reset(kvddCreateDrawDevice(this, isDoubleBufferEnabled() ? kKvddBackBuffer : kKvddDrawOnWindow));
  m_drawDevice = m_ownDrawDevice.get();
  if (m_drawDevice)
    m_drawDevice->setOwnerDevice(this);
}

void KvGsSelfDrawDevice::releaseDrawTarget() {
  // Ends a drag first, otherwise m_savedDrawDevice would keep pointing at the device deleted
  // below.
  endDragMode();
  m_drawDevice = nullptr;
  m_ownDrawDevice.reset();
}

// Wraps a present call: an invalid GL context is created on the window first, made current for the
// call and let go afterwards. With no GL context the call runs alone.
template <class PresentCall>
void KvGsSelfDrawDevice::presentThrough(PresentCall call) {
  if (!m_drawDevice)
    return;
  if (m_presentContext) {
    if (!m_presentContext->isValid())
      m_presentContext->create(window(), reinterpret_cast<HDC>(windowDC()));
    m_presentContext->makeCurrent(true);
  }
  // setPresentContext on this class merely stores the pointer, so the draw device is told again
  // before each present; null is passed on as well.
  m_drawDevice->setPresentContext(m_presentContext);
  call();
  if (m_presentContext)
    m_presentContext->makeCurrent(false);
}

void KvGsSelfDrawDevice::defaultPresent() {
  presentThrough([this] { m_drawDevice->present(); });
}

void KvGsSelfDrawDevice::presentRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!m_drawDevice)
    return;
  RECT clipped;
  if (!clipToDevice(x, y, width, height, clipped))
    return;
  presentThrough([&] {
    m_drawDevice->presentRect(clipped.left, clipped.top, clipped.right - clipped.left, clipped.bottom - clipped.top);
  });
}

// Follows m_drawDevice, so during a drag this is the backup device's DC.
intptr_t KvGsSelfDrawDevice::drawingDC() const {
  return m_drawDevice ? reinterpret_cast<intptr_t>(m_drawDevice->drawDC()) : windowDC();
}
