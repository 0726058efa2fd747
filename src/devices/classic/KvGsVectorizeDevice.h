// The concrete base of the classic devices: it connects the device to its output devices (the window or bitmap
// device it draws through, and an OpenGL device once one is made) and their geometries. It exposes the output
// device's property dictionary as its own, decides per update whether regeneration runs on worker threads, keeps
// the outputs in step with the device's size and palette, brackets drag drawing, and presents at the end of an
// update.
#pragma once

#include <array>
#include <cstdint>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "output/base/KvGsDeviceGeometry.h"
#include "devices/properties/KvGsCommonDevice.h"
#include "devices/properties/KvGsDeviceProps.h"

class KvGiBaseGeometry;
class KvGsDeviceGeometry;
struct KvddRect;
class KvGsWin32Device;

class KvGsVectorizeDevice : public KvGsBaseTraditionalDevice, public KvGsDeviceProps, public KvGsDeviceGeometrySource {
 public:
  KvGsVectorizeDevice();
  ~KvGsVectorizeDevice() override;

  // The current output device's dictionary, with a reference for the caller.
  KvSmartPtr<KvRxDictionary> properties() override;
  // Not re-entrant: a call from inside an update returns at once.
  void update(KvGsDCRect* updatedRect = nullptr) override;
  void updateView(KvGsView* view) override;
  void beginUpdate(int32_t status) override;
  void endUpdate() override;
  bool supportPartialUpdate() const override { return m_partialUpdate; }
  // The fractional form rounds and comes here.
  using KvGsBaseTraditionalDevice::onSize;
  void onSize(const KvGsDCRect& outputRect) override;
  void onSize(int32_t width, int32_t height);
  void setLogicalPalette(const uint32_t* palette, int count) override;
  bool setBackgroundColor(uint32_t color) override;

  // Draws every invalid, visible, on-screen view into the DC through the output device, outside an update.
  void drawViewsToImage(intptr_t dc, bool withGrid) override;

  // Splitter bars and viewport borders, drawn by the primary geometry; nothing inside an update or in paper space.
  void drawTrackingSplitter(const KvddRect& first, const KvddRect& second, uint32_t color, bool thick);
  void drawTrackingSplitter(const KvddRect& rect, uint32_t color, bool thick);
  void resetBorderInfo();
  void addViewportBorderInfo(KvGsViewImpl* view);
  void setCompareDrawBorder(bool on) override;

  // While only transients changed and the current output kept a picture of every view (the OpenGL window), each
  // view's picture is put back and its after pass (decorations and transients over the geometry) drawn again, its
  // drawables left alone; the update presents as any other. False, with nothing drawn, when a view is invalid or
  // moved, has no picture, or has transients under its geometry.
  bool redrawTransients() override;

  // The drag bracket nests; the drag ends with the outermost endDragDraw.
  void beginDragDraw() override;
  void endDragDraw() override;
  int32_t dragDepth() const { return m_dragCounter; }
  bool isDragMode() const { return m_dragMode; }
  // Gives the output device back the "MaxRegenThreads" it held before an update put the host's count there.
  void restoreMaxRegenThreads();

  // The back buffer of the window (or bitmap) device: what a real-time pan captures and shifts.
  intptr_t outputWindowDC() const override;
  void fillScreen(intptr_t arg, uint32_t rgb) override;

  // KvGsDeviceProps
  KvGsBaseDevice* device() override { return this; }
  const KvGsDCRect& deviceOutputRect() const override { return KvGsBaseTraditionalDevice::deviceOutputRect(); }
  KvGsWin32Device* openGLDevice() const override { return nullptr; }

  // The output device and geometry that drawing goes to now; the geometry of the window or bitmap device; the
  // OpenGL geometry once one is made.
  virtual KvGsWin32Device* currentOutputDevice() const = 0;
  virtual KvGsDeviceGeometry* primaryGeometry() const = 0;
  // The geometry paired with the current output device: the primary one unless the device switched outputs.
  KvGsDeviceGeometry* currentGeometry() const override { return primaryGeometry(); }
  virtual KvGsDeviceGeometry* openGLGeometry() const { return nullptr; }

 protected:
  void setPartialUpdate(bool on) { m_partialUpdate = on; }
  void setOutputLineweightDisplay(bool on) override;
  // The current output saves its picture of the view, when it keeps one.
  void onViewDrawn(KvGsView* view) override;
  // Over a kept picture a drawable drawn at once replaces what was drawn at once before it: the picture goes back
  // with its after pass, and the drawable over them.
  void beforeDrawingAtOnce(KvGsView* view) override;
  void resetOutputTraits() override;

 private:
  // Steps of update and updateView before their own work.
  void leaveDragForUpdate();
  void decideMultithreading();
  void presentPicture();
  struct Output {
    KvGsWin32Device* device;
    KvGsDeviceGeometry* geometry;
  };
  // The current output first, then the OpenGL output when there is one apart from it.
  std::array<Output, 2> outputs() const;
  KvGsDeviceState deviceState() const;
  bool isKernelDevice();
  void realizePaletteOnOutputs();
  // The primary geometry as a back-end geometry, when the splitter and border operations may run.
  KvGiBaseGeometry* furnitureGeometry() const;

  bool m_dragMode = false;
  int32_t m_dragCounter = 0;
  bool m_partialUpdate = true;
  bool m_backgroundSet = false;
  KvGsWin32Device* m_threadCountOutput = nullptr;
  uint16_t m_savedMaxRegenThreads = 0;
};
