// The pixel target of one self-draw window device: it owns the back buffer, hands the self-draw geometry the render
// that draws into it, and presents the back buffer on the window. A draw device learns its window's device context
// and size through KvddDeviceProperty, which its owner implements. No Windows type appears here: device contexts
// and window handles travel as opaque handles that the Windows side casts back.
#pragma once

#include <cstdint>

#include "pixels/render/KvddSurfaceRender.h"

using KvddWindowHandle = struct KvddOpaqueWindowHandle*;

class KvGsSelfDrawDevice;
class KvGsDeviceContext;

// Flags of KvddDrawDevice::create and of the factory.
enum KvddCreateFlags : int32_t {
  kKvddDrawOnWindow = 1,
  kKvddBackBuffer = 2,  // double buffering
};

// Where drawing goes.
enum class KvddDrawTarget : int32_t { kWindow = 1, kBackBuffer = 2 };

class KvddDeviceProperty {
 public:
  virtual ~KvddDeviceProperty();
  virtual KvddWindowHandle windowHandle() const = 0;
  virtual void setWindowHandle(KvddWindowHandle window) = 0;
  virtual KvddDeviceContext deviceContext() const = 0;
  virtual void setDeviceContext(KvddDeviceContext dc) = 0;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
};

class KvddDrawDevice {
 public:
  virtual ~KvddDrawDevice();

  virtual KvddSurfaceRender* render() = 0;
  virtual KvddDeviceProperty* deviceProperty() = 0;
  // Takes the window device context again from the property.
  virtual void refreshDeviceContext() = 0;
  virtual KvGsSelfDrawDevice* ownerDevice() const = 0;
  virtual void setOwnerDevice(KvGsSelfDrawDevice* owner) = 0;

  // `flags` holds kKvddBackBuffer for double buffering. False when the device cannot draw.
  virtual bool create(int32_t flags, int32_t width, int32_t height) = 0;
  virtual void release() = 0;
  virtual bool resize(int32_t width, int32_t height) = 0;
  // Colours are 0x00BBGGRR words.
  virtual void clear(KvddColor color) = 0;
  virtual void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, KvddColor color) = 0;
  virtual bool presentRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual bool present() = 0;
  virtual bool copyTo(KvddDeviceContext target, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                      int32_t sourceY) = 0;

  virtual KvddDeviceContext windowDC() const = 0;
  virtual KvddDeviceContext backBufferDC() const;
  // The device context that drawing goes to now.
  virtual KvddDeviceContext drawDC() const;
  // Switches between window and back buffer while no render is drawing; answers the target in force before.
  virtual KvddDrawTarget setDrawTarget(KvddDrawTarget target);
  virtual bool hasBackBuffer() const;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  virtual void setAntialias(bool on);
  virtual void setSoftwareWideLines(bool on);
  // A GL context through which presenting goes (made current by the owner), or null for block transfers.
  virtual void setPresentContext(KvGsDeviceContext* context) = 0;
  virtual bool isValid() const = 0;
};

// Makes the draw device for a window: the 32-bit DIB device when `flags` asks for a back buffer and the window's
// device context has 32 bits per pixel, the GDI device otherwise. Null when the device cannot be created. The
// property is not owned and must outlive the device.
KvddDrawDevice* kvddCreateDrawDevice(KvddDeviceProperty* property, int32_t flags);

// The process-wide spare, screen-sized draw device into which a window device switches while it keeps a copy of its
// picture: sized to `current` (and, with `copy`, holding a copy of its back buffer). Null when it cannot be made.
KvddDrawDevice* kvddBackupDrawDevice(KvddDrawDevice* current, bool copy);
