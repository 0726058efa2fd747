/*
 * Translates the classic output-device protocol into calls on the self-draw window device. State,
 * window handle and device context are pushed down as they change, and the stored output rectangle
 * supplies the size whenever a context is made. The geometry link's methods forward pass setup,
 * rectangle and palette to the output geometry.
 */
#include "classic/device/KvGsSelfDrawOutput.h"

#include <algorithm>

#include "kvbase/gs/KvGsBaseDevice.h"

KvGsSelfDrawOutput::KvGsSelfDrawOutput() = default;

KvGsSelfDrawOutput::~KvGsSelfDrawOutput() = default;

KvGsContextParameters KvGsSelfDrawOutput::parameters() const {
  KvGsContextParameters result;
  result.clientRect = m_outputRect;
  return result;
}

void KvGsSelfDrawOutput::setOutputRect(const KvGsDCRect& rect) {
  // Kept because parameters() hands it to each later context creation and present.
  m_outputRect = {rect.m_min.x, rect.m_min.y, rect.m_max.x, rect.m_max.y};
  m_device.onSize(m_outputRect);
}

bool KvGsSelfDrawOutput::copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) {
  return m_device.copyBackBufferTo(reinterpret_cast<HDC>(targetDC), x, y, width, height);
}

intptr_t KvGsSelfDrawOutput::drawingDC() const {
  const HDC dc = m_device.drawDC();
  // The draw device context is null until a draw target exists, hence the fallback.
  return dc ? reinterpret_cast<intptr_t>(dc) : windowDC();
}

void KvGsSelfDrawOutput::copyDeviceState(const KvGsDeviceState& state) {
  KvGsWin32Device::copyDeviceState(state);
  // Set directly, since takeDeviceProperties does not copy this field. It takes effect when the
  // next draw target is created.
  m_device.switches().doubleBufferEnabled = isDoubleBufferEnabled();
  m_device.takeDeviceProperties({.drawDragging = state.drawDragging,
                                 .rtDisplaying = state.rtDisplaying,
                                 .doubleBufferEnabled = isDoubleBufferEnabled(),
                                 .clearScreen = state.clearScreen,
                                 .discardBackFaces = state.discardBackFaces,
                                 .hardwareAccelerated = state.hardwareAccelerated,
                                 .antialiasDraw = isAntialiasDraw()});
}

void KvGsSelfDrawOutput::createOutputContext(const KvGsDevice*) {
  // The handle must be set before createContext, which obtains the device context from this window
  // if it has none.
  m_device.setWindowHandle(reinterpret_cast<KvddWindowHandle>(windowHandle()));
  m_device.switches().doubleBufferEnabled = isDoubleBufferEnabled();
  const KvGsContextParameters context = parameters();
  m_device.createContext(&context);
}

void KvGsSelfDrawOutput::defaultPresent() {
  const KvGsContextParameters context = parameters();
  m_device.present(&context);
}

void KvGsSelfDrawOutput::onWindowDCChanged() {
  KvGsWin32Device::onWindowDCChanged();
  // This also drops the draw target, so createOutputContext has to run again before anything can
  // be drawn.
  m_device.setDeviceContext(reinterpret_cast<KvddDeviceContext>(windowDC()));
}

void KvGsOutputGeometryLink::setupForPass(KvGsBaseDevice* device, KvGsWin32Device*) {
  m_geometry.setupForView(device, &m_outputDevice);
}

void KvGsOutputGeometryLink::setDeviceRect(const KvGsDCRect& rect) {
  m_geometry.setDeviceRect({rect.m_min.x, rect.m_min.y, rect.m_max.x, rect.m_max.y});
}

void KvGsOutputGeometryLink::setDevicePalette(std::span<const uint32_t> palette) {
  // The geometry holds a pointer into m_palette, and assign may move that buffer, so the pointer
  // is handed over again after each change.
  m_palette.assign(palette.begin(), palette.end());
  m_geometry.setPalette(m_palette.data(), static_cast<uint16_t>(std::min<size_t>(m_palette.size(), 0xFFFF)));
}
