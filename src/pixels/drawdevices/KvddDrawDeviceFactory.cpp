// The draw-device factory and the process-wide backup draw device.
#include <windows.h>

#include <memory>

#include "pixels/render/KvddDrawDevice.h"
#include "pixels/drawdevices/KvddSelfDraw32Device.h"
#include "pixels/drawdevices/KvddWinGDIDrawDevice.h"

namespace {

constexpr int kDib32Bits = 32;

// A concrete draw device that learns its window through the property object given at creation (not owned).
template <class Device>
class KvddDrawDeviceHasProp : public Device {
 public:
  // The property must outlive the device: create() and refreshDeviceContext() fetch the window's
  // context through it.
  explicit KvddDrawDeviceHasProp(KvddDeviceProperty* property) : m_property(property) {}
  KvddDeviceProperty* deviceProperty() override { return m_property; }

 private:
  KvddDeviceProperty* m_property;
};

// The spare, screen-sized draw device of the process, and the property through which it learns its context.
class BackupSelfDrawDevice : public KvddDeviceProperty {
 public:
  BackupSelfDrawDevice() {
    HDC screen = GetDC(nullptr);
    // The field is written directly because no device exists yet to refresh; the factory call
    // below reads this context and the size through the property.
    m_deviceContext = reinterpret_cast<KvddDeviceContext>(screen);
    m_width = GetDeviceCaps(screen, HORZRES);
    m_height = GetDeviceCaps(screen, VERTRES);
    m_drawDevice.reset(kvddCreateDrawDevice(this, kKvddBackBuffer));
    ReleaseDC(nullptr, screen);
    // The device took its own copy of the screen context, so it is told to drop that copy once the
    // context has been released.
    setDeviceContext(nullptr);
  }

  KvddWindowHandle windowHandle() const override { return nullptr; }
  void setWindowHandle(KvddWindowHandle) override {}
  KvddDeviceContext deviceContext() const override { return m_deviceContext; }
  void setDeviceContext(KvddDeviceContext dc) override {
    m_deviceContext = dc;
    if (m_drawDevice)
      m_drawDevice->refreshDeviceContext();
  }
  int32_t width() const override { return m_width; }
  int32_t height() const override { return m_height; }

  KvddDrawDevice* drawDevice() const { return m_drawDevice.get(); }

  // Follows the current device's size: a device is made when there is none, an existing one is resized.
  void takeSizeOf(const KvddDrawDevice& current) {
    // Matching sizes return early only if a device exists; after a failed creation the next call
    // tries again.
    if (current.width() == m_width && current.height() == m_height && m_drawDevice)
      return;
    m_width = current.width();
    m_height = current.height();
    if (!m_drawDevice)
      m_drawDevice.reset(kvddCreateDrawDevice(this, kKvddBackBuffer));
    else
      m_drawDevice->resize(m_width, m_height);
  }

 private:
  std::unique_ptr<KvddDrawDevice> m_drawDevice;
  KvddDeviceContext m_deviceContext = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

}  // namespace

KvddDrawDevice* kvddCreateDrawDevice(KvddDeviceProperty* property, int32_t flags) {
  if (!property)
    return nullptr;
  HDC dc = reinterpret_cast<HDC>(property->deviceContext());
  std::unique_ptr<KvddDrawDevice> device;
  // The DIB device needs both a back buffer request and a 32-bit context. A 16-bit or null context
  // goes to the GDI device, whose create() then refuses the null one.
  if ((flags & kKvddBackBuffer) && dc && GetDeviceCaps(dc, BITSPIXEL) == kDib32Bits)
    device = std::make_unique<KvddDrawDeviceHasProp<KvddSelfDraw32DeviceEx>>(property);
  else
    device = std::make_unique<KvddDrawDeviceHasProp<KvddWinGDIDrawDevice>>(property);
  if (!device->create(flags, property->width(), property->height()))
    return nullptr;
  // The caller becomes the owner; on the failure path above the smart pointer deletes the device.
  return device.release();
}

KvddDrawDevice* kvddBackupDrawDevice(KvddDrawDevice* current, bool copy) {
  // Built on the first call, even one with a null `current`. The returned device stays owned by
  // this object, so callers must not delete it.
  static BackupSelfDrawDevice backup;
  if (!current)
    return nullptr;
  // The context comes first, because making or resizing the bitmap in the next step uses it.
  backup.setDeviceContext(current->windowDC());
  backup.takeSizeOf(*current);
  KvddDrawDevice* device = backup.drawDevice();
  if (!device)
    return nullptr;
  if (copy) {
    HDC from = reinterpret_cast<HDC>(current->backBufferDC());
    HDC to = reinterpret_cast<HDC>(device->backBufferDC());
    if (from && to) {
      // Batched GDI drawing has to reach the source pixels before they are copied.
      GdiFlush();
      BitBlt(to, 0, 0, current->width(), current->height(), from, 0, 0, SRCCOPY);
    }
  }
  return device;
}
