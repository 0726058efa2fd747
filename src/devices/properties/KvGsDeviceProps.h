// The device-properties face of a classic drawing device, as its output devices see it: the device, its output
// rectangle, what kind of device it is and which output devices it draws through.
#pragma once

#include <cstdint>

#include "kvbase/gs/KvGsDCRect.h"

class KvGsBaseDevice;
class KvGsDeviceContext;
class KvGsWin32Device;
class KvRxObject;

// The kinds that the classic devices answer.
enum class KvGsDeviceKind : int32_t {
  kWindow = 0,
  kOpenGLWindow = 2,
  kBitmap = 3,
};

class KvGsDeviceProps {
 public:
  virtual ~KvGsDeviceProps() = default;
  virtual KvGsBaseDevice* device() = 0;
  // In device pixels, normalized.
  virtual const KvGsDCRect& deviceOutputRect() const = 0;
  virtual KvGsDeviceKind kind() const = 0;
  // The device that owns the window (or bitmap), whatever output the device currently draws through.
  virtual KvGsWin32Device* outputWindowDevice() const = 0;
  // The OpenGL output device once one exists, else null.
  virtual KvGsWin32Device* openGLDevice() const = 0;
  // The GL context of the device's window, made on first use; without force only on a hardware-accelerated pixel
  // format (null otherwise). Null for devices without a window.
  virtual KvGsDeviceContext* openGLContext(bool force) { return nullptr; }
  virtual bool isOpenGLDeviceMade() const { return false; }
};
