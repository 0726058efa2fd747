// The base of the classic output devices (self-draw, GDI and OpenGL, on a window or a bitmap): the window
// properties on top of the common ones, the logical palette of 8-bit displays, and the create/delete-context
// protocol. An output device gives the abstract operations: its own context, its present, its drag surface.
#pragma once

#include <cstdint>
#include <memory>

#include "devices/properties/KvGsCommonDevice.h"
#include "kvbase/gs/KvGsDCRect.h"

class KvGsDevice;
class KvGsDeviceProps;

class KvGsWin32Device : public KvGsCommonDevice {
 public:
  KvGsWin32Device();
  ~KvGsWin32Device() override;

  KvRxDictionary* propertiesMap() const override;

  // Window handles and device contexts travel as pointer-sized integers.
  intptr_t windowDC() const { return m_windowDC; }
  // Also drops the context made for the former DC (onWindowDCChanged).
  void setWindowDC(intptr_t dc);
  intptr_t windowHandle() const { return m_windowHandle; }
  void setWindowHandle(intptr_t window) { m_windowHandle = window; }
  bool isRedirect() const { return m_redirect; }
  bool isKernelDevice() const { return m_kernelDevice; }
  intptr_t clearDrawCallback() const { return m_clearDrawCallback; }
  intptr_t drawCallback() const { return m_drawCallback; }
  // The smaller of the horizontal and vertical pixels per inch of the drawing DC; 1 without a DC.
  int32_t dpi() const;

  // The palette source is the drawing device: its logical palette is realized on 8-bit displays.
  void createContext(const KvGsDevice* paletteSource);
  void deleteContext();
  void ensureContext(const KvGsDevice* paletteSource);
  bool isContextCreated() const { return m_contextCreated; }
  // With a target DC the picture is copied there (origin 0, 0, the size of the device's output rectangle);
  // without one the output device presents as it does by default.
  virtual void present(const KvGsDeviceProps& props, intptr_t targetDC);

  // Draws to the back buffer (true) or straight to the window (false).
  virtual int32_t setBackBufferTarget(bool backBuffer) { return 0; }
  virtual bool copyPicture(intptr_t targetDC, int32_t x, int32_t y, int32_t width, int32_t height) { return false; }
  // The drag surface: entered with beginDragMode and left with endDragMode.
  virtual bool beginDragMode(bool saveBackground) = 0;
  virtual void endDragMode() = 0;
  // Called when a pass of the drawing device ends.
  virtual void onEndUpdate() {}
  virtual void setOutputRect(const KvGsDCRect& rect) = 0;

  void realizePalette(const KvGsDevice* paletteSource);
  // The back-buffer DC while double buffering draws into one that is not the window's; 0 otherwise.
  virtual intptr_t offscreenDC() const;
  virtual void setOffscreenDC(intptr_t dc) {}
  // Bits per pixel of the drawing DC; 0 without a DC.
  int32_t colorDepth() const;
  bool isPaletteMode() const { return colorDepth() == 8; }
  // The DC that drawing goes to: the window DC here, the back buffer in the output devices.
  virtual intptr_t drawingDC() const { return m_windowDC; }

 protected:
  static void addWindowProperties(KvRxDictionary& map);

  // The output device's own context and present.
  virtual void createOutputContext(const KvGsDevice* paletteSource) = 0;
  virtual void releaseOutputContext() = 0;
  virtual void defaultPresent() = 0;
  virtual void onWindowDCChanged() { deleteContext(); }

 private:
  struct Palette;

  void createPalette(const KvGsDevice* paletteSource);
  void selectPalette(intptr_t dc);
  void releasePalette();

  intptr_t m_windowDC = 0;
  intptr_t m_windowHandle = 0;
  bool m_redirect = false;
  std::unique_ptr<Palette> m_palette;
  bool m_contextCreated = false;
  bool m_kernelDevice = false;
  intptr_t m_clearDrawCallback = 0;
  // A callback address, so pointer-sized like "ClearDrawCallback".
  intptr_t m_drawCallback = 0;
};
