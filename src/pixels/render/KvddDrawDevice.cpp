/*
 * Gives a device its defaults without a back buffer: drawing goes to the window's context,
 * hasBackBuffer() follows backBufferDC(), and the antialias and wide-line switches do nothing.
 */
#include "pixels/render/KvddDrawDevice.h"

KvddDeviceProperty::~KvddDeviceProperty() = default;

KvddDrawDevice::~KvddDrawDevice() = default;

KvddDeviceContext KvddDrawDevice::backBufferDC() const { return nullptr; }

KvddDeviceContext KvddDrawDevice::drawDC() const { return windowDC(); }

KvddDrawTarget KvddDrawDevice::setDrawTarget(KvddDrawTarget) { return KvddDrawTarget::kWindow; }

bool KvddDrawDevice::hasBackBuffer() const { return backBufferDC() != nullptr; }

void KvddDrawDevice::setAntialias(bool) {}

void KvddDrawDevice::setSoftwareWideLines(bool) {}
