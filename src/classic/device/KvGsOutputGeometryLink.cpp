/*
 * Passes the classic device's calls on to the output geometry, converting the rectangle and
 * palette on the way.
 */
#include "classic/device/KvGsOutputGeometryLink.h"

#include <algorithm>

#include "kvbase/gs/KvGsBaseDevice.h"

void KvGsOutputGeometryLink::setupForPass(KvGsBaseDevice* device, KvGsWin32Device*) {
  m_geometry.setupForView(device, &m_outputDevice);
}

void KvGsOutputGeometryLink::setDeviceRect(const KvGsDCRect& rect) {
  m_geometry.setDeviceRect({rect.m_min.x, rect.m_min.y, rect.m_max.x, rect.m_max.y});
}

void KvGsOutputGeometryLink::setDevicePalette(std::span<const uint32_t> palette) {
  m_palette.assign(palette.begin(), palette.end());
  // The count is 16 bits wide, so a palette of 70000 entries is announced as 65535.
  m_geometry.setPalette(m_palette.data(), static_cast<uint16_t>(std::min<size_t>(m_palette.size(), 0xFFFF)));
}
