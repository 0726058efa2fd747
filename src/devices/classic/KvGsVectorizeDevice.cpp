/*
 * Drives up to two outputs, the current one and a separate OpenGL one, through the device's
 * redraws. An update leaves drag mode, opens a pass on the outputs in beginUpdate, has the base
 * device draw the views, and closes the pass and presents in endUpdate, with UpdateScope seeing to
 * the closing. The drag depth and drag mode decide whether a pass presents itself or leaves that
 * to endDragDraw. An output that keeps view backgrounds allows transients to be redrawn over a
 * saved picture instead of drawing the views again.
 */
#include "devices/classic/KvGsVectorizeDevice.h"

#include <windows.h>

#include "views/KvGsViewDecorations.h"
#include "views/KvGsTraditionalViewOps.h"
#include "kvgs/IKvixDrawingSurface.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "output/base/KvGiBaseGeometry.h"
#include "output/opengl/KvGiOpenGLGeometry.h"
#include "output/base/KvGiOutputQueries.h"
#include "output/base/KvGsDeviceGeometry.h"
#include "devices/properties/KvGsWin32Device.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/gi/KvGiContext.h"

namespace {

// The palette entry that the background colour decides on kernel devices.
constexpr int kBackgroundContrastEntry = 7;

// The current output as an OpenGL window that keeps its views' pictures, or null.
KvGiOpenGLOutputDevice* backgroundKeeper(KvGsWin32Device* device) {
  // The cast fails for a null device as well as for another kind of output, so callers can pass
  // currentOutputDevice() unchecked.
  auto* keeper = dynamic_cast<KvGiOpenGLOutputDevice*>(device);
  return keeper && keeper->keepsViewBackgrounds() ? keeper : nullptr;
}

}  // namespace

KvGsVectorizeDevice::KvGsVectorizeDevice() {
  // The bits are added to those the base device has already set, which must not be lost.
  setCapabilities(capabilities() | kSupportOverlays | kSupportDynamicSubhighlight | kSupportBlocks);
}

KvGsVectorizeDevice::~KvGsVectorizeDevice() = default;

// Slot 0 is the current output and slot 1 the OpenGL one, and either device can be null. When both
// are the same device slot 1 is emptied, so that loops over the pair do not handle it twice.
std::array<KvGsVectorizeDevice::Output, 2> KvGsVectorizeDevice::outputs() const {
  KvGsWin32Device* current = currentOutputDevice();
  KvGsWin32Device* gl = openGLDevice();
  if (gl == current)
    gl = nullptr;
  return {{{current, currentGeometry()}, {gl, gl ? openGLGeometry() : nullptr}}};
}

KvSmartPtr<KvRxDictionary> KvGsVectorizeDevice::properties() {
  return KvSmartPtr<KvRxDictionary>(currentOutputDevice());
}

KvGsDeviceState KvGsVectorizeDevice::deviceState() const {
  return {.drawDragging = m_dragMode,
          .rtDisplaying = isRtdisplay(),
          .clearScreen = isClearScreen(),
          .discardBackFaces = isDiscardBackFaces(),
          .hardwareAccelerated = isHardwareAccelerated()};
}

// Ends drag mode but leaves the drag depth alone, so the next beginUpdate that finds the depth
// above 0 enters drag mode again.
void KvGsVectorizeDevice::leaveDragForUpdate() {
  if (m_dragCounter < 1 || !m_dragMode)
    return;
  for (const Output& output : outputs()) {
    if (output.device)
      output.device->endDragMode();
  }
  m_dragMode = false;
}

void KvGsVectorizeDevice::decideMultithreading() {
  KvGsWin32Device* output = currentOutputDevice();
  // A flag word marked to be kept carries the decision its setter made; otherwise it is made here.
  if (!(m_flags & kKeepFlags)) {
    // kSkipMultithreading rules multithreading out before the output is asked. Without an output
    // the answer is also no.
    const bool mayDecide = getUpdateOptimized() != kSkipMultithreading;
    const bool mt = mayDecide && output && output->checkMtRegenEnabled(userGiContext());
    m_flags = mt ? uint32_t{kMtRegen} : 0u;
  }
  const bool mt = (m_flags & kMtRegen) != 0;
  // Added after the decision, because the assignment above replaces the whole flag word and would
  // drop the bit.
  if (output && output->isForcePartialUpdate())
    m_flags |= kForcePartialUpdate;
  setLockGroupActive(mt);
  // The views read the thread count from the property, so the host's count stands there for this update; the
  // value the property held comes back when the update ends.
  if (mt && output && !output->isEnableMultithread()) {
    // The output is remembered with its value, so that the value goes back to the same device even
    // if another output is current by then.
    m_savedMaxRegenThreads = output->maxRegenThreadsValue();
    m_threadCountOutput = output;
    output->setMaxRegenThreadsValue(output->maxRegenThreads(userGiContext()));
  }
}

// Does nothing when no count was replaced. Clearing the pointer makes a second call harmless,
// which matters because UpdateScope calls this for each update, with or without a decision on
// threads.
void KvGsVectorizeDevice::restoreMaxRegenThreads() {
  if (m_threadCountOutput)
    m_threadCountOutput->setMaxRegenThreadsValue(m_savedMaxRegenThreads);
  m_threadCountOutput = nullptr;
}

namespace {

// Closes an update however it is left: the status, the flag word and the drag depth are put back. An update
// left by an exception presents nothing, so that the closing cannot throw a second time.
class UpdateScope {
 public:
  UpdateScope(KvGsVectorizeDevice& device, int32_t& dragCounter, uint32_t& flags, void (*reset)(KvGsVectorizeDevice&))
      : m_device(device),
        m_dragCounter(dragCounter),
        m_savedDrag(dragCounter),
        m_flags(flags),
        m_reset(reset),
        m_exceptions(std::uncaught_exceptions()) {
    // At depth 0 beginUpdate cannot enter drag mode, so the update draws and presents as an
    // ordinary one even in the middle of a drag.
    dragCounter = 0;
  }
  // The order counts: the thread count and flags are put back before the update closes, and the
  // drag depth only afterwards, so that endUpdate still runs at depth 0.
  ~UpdateScope() {
    m_device.restoreMaxRegenThreads();
    m_flags = 0;
    m_device.setUpdateOptimized(KvGsBaseTraditionalDevice::kOptimizeNone);
    // Comparing with the count taken at the start tells an exception from this update apart from
    // one already in flight when the update began.
    if (std::uncaught_exceptions() > m_exceptions)
      m_reset(m_device);
    else
      m_device.endUpdate();
    m_dragCounter = m_savedDrag;
  }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  KvGsVectorizeDevice& m_device;
  int32_t& m_dragCounter;
  int32_t m_savedDrag;
  uint32_t& m_flags;
  void (*m_reset)(KvGsVectorizeDevice&);
  int m_exceptions;
};

}  // namespace

// A call made while an update is running returns at once, so updates do not nest.
void KvGsVectorizeDevice::update(KvGsDCRect* updatedRect) {
  if (isOnUpdate())
    return;
  // This must precede the scope, which sets the depth to 0: leaveDragForUpdate does nothing at
  // that depth and drag mode would stay on.
  leaveDragForUpdate();
  // The reset names the base class's endUpdate explicitly, which bypasses this class's version and
  // with it the present.
  UpdateScope scope(*this, m_dragCounter, m_flags,
                    [](KvGsVectorizeDevice& device) { device.KvGsBaseTraditionalDevice::endUpdate(); });
  beginUpdate(kUpdateScreen);
  // Without double buffering the whole picture is marked as invalid before it is drawn.
  if (!isDoubleBufferEnabled())
    invalidate();
  if (supportPartialUpdate())
    decideMultithreading();
  KvGsBaseTraditionalDevice::update(updatedRect);
}

void KvGsVectorizeDevice::updateView(KvGsView* view) {
  if (isOnUpdate())
    return;
  leaveDragForUpdate();
  UpdateScope scope(*this, m_dragCounter, m_flags,
                    [](KvGsVectorizeDevice& device) { device.KvGsBaseTraditionalDevice::endUpdate(); });
  beginUpdate(kUpdateScreen);
  if (!isDoubleBufferEnabled())
    invalidate();
  KvGsBaseTraditionalDevice::updateView(view);
}

// Called by drawViewportExtras at the start of the after pass, so the saved pixels contain the
// geometry but not the transients drawn over it.
void KvGsVectorizeDevice::onViewDrawn(KvGsView* view) {
  if (KvGiOpenGLOutputDevice* keeper = backgroundKeeper(currentOutputDevice()))
    keeper->saveViewPixels(kvrxCast<KvGsViewImpl>(view));
}

// Renews the view before a drawable is drawn straight into it: the saved picture returns and the
// after pass and frame are drawn again, which removes what earlier direct draws left. Without a
// usable picture it does nothing, and the drawable lands on what the view shows.
void KvGsVectorizeDevice::beforeDrawingAtOnce(KvGsView* view) {
  KvGiOpenGLOutputDevice* keeper = backgroundKeeper(currentOutputDevice());
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  KvGsTraditionalViewOps* classic = traditionalView(view);
  if (!keeper || !impl || !classic || !keeper->holdsViewBackground(impl) || drawsTransientsUnderGeometry(view))
    return;
  KvGsBaseVectorizeView* vectorizeView = classic->vectorizeView();
  vectorizeView->loadViewport();
  drawViewportExtras(false, view);
  vectorizeView->drawViewportFrame();
}

// False means that nothing was drawn and the caller still has to redraw by other means. An abort
// part of the way through still answers true.
bool KvGsVectorizeDevice::redrawTransients() {
  KvGiOpenGLOutputDevice* keeper = backgroundKeeper(currentOutputDevice());
  if (isOnUpdate() || !keeper || invalid())
    return false;
  std::vector<KvGsViewImpl*> views;
  for (int i = 0; i < numViews(); ++i) {
    KvGsViewImpl* view = viewImplAt(i);
    if (!traditionalView(view) || !view->isVisible() || !view->isViewportOnScreen())
      continue;
    // One unsuitable view refuses the whole request. All views are tested before any is drawn, so
    // a refusal leaves the window untouched. Transients under the geometry are part of the saved
    // picture and could not be renewed by an after pass.
    if (!view->isValid() || !keeper->holdsViewBackground(view) || drawsTransientsUnderGeometry(view))
      return false;
    views.push_back(view);
  }
  if (views.empty())
    return false;
  leaveDragForUpdate();
  UpdateScope scope(*this, m_dragCounter, m_flags,
                    [](KvGsVectorizeDevice& device) { device.KvGsBaseTraditionalDevice::endUpdate(); });
  beginUpdate(kUpdateScreen);
  const KvGiContext* context = userGiContext();
  for (KvGsViewImpl* view : views) {
    if (context && context->regenAbort())
      break;
    // Loaded without a clear, the viewport puts the view's picture back; the after pass draws over it.
    KvGsBaseVectorizeView* vectorizeView = traditionalView(view)->vectorizeView();
    vectorizeView->beginViewVectorization();
    vectorizeView->loadViewport();
    drawViewportExtras(false, view);
    vectorizeView->drawViewportFrame();
    vectorizeView->endViewVectorization();
  }
  return true;
}

void KvGsVectorizeDevice::presentPicture() {
  KvGsWin32Device* output = currentOutputDevice();
  if (!output)
    return;
  // While the surface's screen lens is active it draws over the window in place of the present.
  auto* owner = dynamic_cast<KvGsScreenLensOwner*>(drawingSurface());
  KvGsScreenLensControl* lens = owner ? owner->screenLens() : nullptr;
  if (lens && lens->draw(drawingSurface()->activeView(), output->drawingDC(), output->windowDC()))
    return;
  // The 0 stands where drawViewsToImage passes its target context; here the picture goes to the
  // output's own window.
  output->present(*this, 0);
}

void KvGsVectorizeDevice::beginUpdate(int32_t status) {
  KvGsBaseTraditionalDevice::beginUpdate(status);
  const auto outs = outputs();
  for (const Output& output : outs) {
    if (output.device)
      output.device->ensureContext(this);
  }
  // Drag mode starts with the first pass that finds the depth above 0, not in beginDragDraw. The
  // current output's answer decides whether the mode is on; that of the OpenGL output is not
  // looked at.
  if (m_dragCounter > 0 && !m_dragMode && outs[0].device) {
    m_dragMode = outs[0].device->beginDragMode(true);
    if (outs[1].device)
      outs[1].device->beginDragMode(true);
  }
  // For kUpdateDragEnd the devices leave drag mode for the length of this pass while m_dragMode
  // stays set; endUpdate takes them back with beginDragMode(false).
  if (m_dragMode) {
    if (status == kUpdateDragEnd) {
      for (const Output& output : outs) {
        if (output.device)
          output.device->endDragMode();
      }
    }
  } else if (status == kUpdateDragBegin) {
    // The finished picture is shown first, then drawing is turned away from the back buffer, so
    // what this pass draws lands on top of it. endUpdate turns the target back.
    presentPicture();
    for (const Output& output : outs) {
      if (output.device)
        output.device->setBackBufferTarget(false);
    }
  }
  // Taken only now, because drawDragging has to reflect the drag mode decided above.
  const KvGsDeviceState state = deviceState();
  for (const Output& output : outs) {
    if (!output.device)
      continue;
    output.device->copyDeviceState(state);
    if (output.geometry)
      output.geometry->setupForPass(this, dynamic_cast<KvGiOutputDevice*>(output.device));
  }
}

void KvGsVectorizeDevice::endUpdate() {
  const auto outs = outputs();
  // The outputs are closed in reverse order, the OpenGL one before the current one.
  for (auto output = outs.rbegin(); output != outs.rend(); ++output) {
    if (output->device)
      output->device->onEndUpdate();
    if (output->device && output->geometry)
      output->geometry->endPass();
  }
  // Read before the base class ends the update at the bottom, since the branches below depend on
  // it.
  const int32_t status = updateStatus();
  // No branch presents in drag mode; the picture waits for endDragDraw. Outside it, only a pass
  // with kUpdateDragBegin goes without a present.
  if (m_dragMode) {
    if (status == kUpdateDragEnd) {
      for (const Output& output : outs) {
        if (output.device)
          output.device->beginDragMode(false);
      }
    }
  } else if (status == kUpdateDragBegin) {
    for (const Output& output : outs) {
      if (output.device)
        output.device->setBackBufferTarget(true);
    }
  } else {
    presentPicture();
  }
  KvGsBaseTraditionalDevice::endUpdate();
}

// Calls nest: only the step from 0 to 1 starts the backup, and only the matching last endDragDraw
// ends it.
void KvGsVectorizeDevice::beginDragDraw() {
  if (++m_dragCounter != 1)
    return;
  for (const Output& output : outputs()) {
    if (KvGiOpenGLOutputDevice* keeper = backgroundKeeper(output.device))
      keeper->beginBackup();
  }
}

void KvGsVectorizeDevice::endDragDraw() {
  // An end without a begin leaves the depth at 0.
  if (m_dragCounter <= 0)
    return;
  if (--m_dragCounter == 0) {
    for (const Output& output : outputs()) {
      if (KvGiOpenGLOutputDevice* keeper = backgroundKeeper(output.device))
        keeper->endBackup();
    }
  }
  // The depth can reach 0 without drag mode ever having started, if no pass ran in between or an
  // update left it; then there is nothing to present.
  if (m_dragCounter > 0 || !m_dragMode)
    return;
  const auto outs = outputs();
  if (outs[1].device)
    outs[1].device->endDragMode();
  // The present falls between the two ends: the OpenGL output has left drag mode already, while
  // the current one leaves it only after its picture is shown.
  presentPicture();
  if (outs[0].device)
    outs[0].device->endDragMode();
  m_dragMode = false;
}

void KvGsVectorizeDevice::onSize(const KvGsDCRect& outputRect) {
  KvGsBaseTraditionalDevice::onSize(outputRect);
  for (const Output& output : outputs()) {
    if (output.device)
      output.device->setOutputRect(deviceOutputRect());
    if (output.device && output.geometry)
      output.geometry->setDeviceRect(deviceOutputRect());
  }
}

void KvGsVectorizeDevice::onSize(int32_t width, int32_t height) { onSize(KvGsDCRect(0, width, height, 0)); }

// The geometries receive the device's palette as it stands, so the base class must have stored the
// new one before this is called.
void KvGsVectorizeDevice::realizePaletteOnOutputs() {
  const std::vector<uint32_t>& palette = getPalette();
  for (const Output& output : outputs()) {
    if (!output.device)
      continue;
    output.device->realizePalette(this);
    if (output.geometry)
      output.geometry->setDevicePalette(palette);
  }
}

// A negative count is treated as 0 and gives an empty palette. An entry such as 0xFF102030 is
// stored as 0x00102030, which lets setBackgroundColor compare entries directly.
void KvGsVectorizeDevice::setLogicalPalette(const uint32_t* palette, int count) {
  // Entries are colours only: the fourth byte carries nothing.
  std::vector<uint32_t> entries(palette, palette + std::max(count, 0));
  for (uint32_t& entry : entries)
    entry &= 0x00FFFFFF;
  // Once a background was set on a kernel device, its contrast colour replaces the caller's entry
  // 7. A palette needs at least 8 entries for that.
  if (m_backgroundSet && entries.size() > kBackgroundContrastEntry)
    entries[kBackgroundContrastEntry] = kvcmDispPalette(getBackgroundColor())[kBackgroundContrastEntry] & 0x00FFFFFF;
  KvGsBaseTraditionalDevice::setLogicalPalette(entries.data(), static_cast<int>(entries.size()));
  realizePaletteOnOutputs();
}

// Missing properties, a missing entry or a value that is not a variant all count as no.
bool KvGsVectorizeDevice::isKernelDevice() {
  KvSmartPtr<KvRxDictionary> props = properties();
  if (!props || !props->has(KvString(L"KernelDevice")))
    return false;
  KvRxObjectPtr value = props->getAt(KvString(L"KernelDevice"));
  const auto* variant = kvrxCast<KvRxVariant>(value.get());
  return variant && variant->getBool();
}

// The answer is the base class's and speaks of the colour alone. On kernel devices the views and
// the palette are brought into line even if the colour did not change.
bool KvGsVectorizeDevice::setBackgroundColor(uint32_t color) {
  const bool changed = KvGsBaseTraditionalDevice::setBackgroundColor(color);
  if (!isKernelDevice())
    return changed;
  m_backgroundSet = true;
  for (int i = 0; i < numViews(); ++i)
    viewImplAt(i)->setClearColor(1);
  const std::vector<uint32_t>& palette = getPalette();
  if (palette.size() > kBackgroundContrastEntry) {
    const uint32_t contrast = kvcmDispPalette(getBackgroundColor())[kBackgroundContrastEntry] & 0x00FFFFFF;
    // The palette is stored and realized again only if entry 7 really differs, which spares the
    // outputs needless work.
    if (contrast != palette[kBackgroundContrastEntry]) {
      std::vector<uint32_t> entries = palette;
      entries[kBackgroundContrastEntry] = contrast;
      KvGsBaseTraditionalDevice::setLogicalPalette(entries.data(), static_cast<int>(entries.size()));
      realizePaletteOnOutputs();
    }
  }
  return changed;
}

// Goes through the base class's beginUpdate and endUpdate, so no drag mode starts and the window
// gets no present. The outputs are therefore prepared and closed here by hand.
void KvGsVectorizeDevice::drawViewsToImage(intptr_t dc, bool withGrid) {
  if (!dc || isOnUpdate())
    return;
  KvGsBaseTraditionalDevice::beginUpdate(kUpdateScreen);
  // The status goes back however the drawing ends.
  struct StatusReset {
    KvGsVectorizeDevice& device;
    ~StatusReset() { device.KvGsBaseTraditionalDevice::endUpdate(); }
  } reset{*this};
  const auto outs = outputs();
  const KvGsDeviceState state = deviceState();
  for (const Output& output : outs) {
    if (!output.device)
      continue;
    output.device->ensureContext(this);
    output.device->copyDeviceState(state);
    if (output.geometry)
      output.geometry->setupForPass(this, dynamic_cast<KvGiOutputDevice*>(output.device));
  }
  KvGsBaseTraditionalDevice::drawViewsToImage(dc, withGrid);
  for (const Output& output : outs) {
    if (!output.device)
      continue;
    output.device->onEndUpdate();
    if (output.geometry)
      output.geometry->endPass();
  }
  if (KvGsWin32Device* output = currentOutputDevice())
    output->present(*this, dc);
}

// Null during an update or a paper space drawing, which turns the splitter and border calls below
// into no-ops then.
KvGiBaseGeometry* KvGsVectorizeDevice::furnitureGeometry() const {
  if (isOnUpdate() || isPaperSpaceDrawing())
    return nullptr;
  return dynamic_cast<KvGiBaseGeometry*>(primaryGeometry());
}

void KvGsVectorizeDevice::drawTrackingSplitter(const KvddRect& first, const KvddRect& second, uint32_t color,
                                               bool thick) {
  KvGiBaseGeometry* geometry = furnitureGeometry();
  if (!geometry)
    return;
  // Outside drag mode this status shows the picture and sends the splitter straight to the window.
  // The guard's endUpdate restores the back buffer target even if the drawing throws.
  beginUpdate(kUpdateDragBegin);
  struct Close {
    KvGsVectorizeDevice& device;
    ~Close() { device.endUpdate(); }
  } close{*this};
  geometry->drawTrackingSplitter(first, second, color, thick);
}

void KvGsVectorizeDevice::drawTrackingSplitter(const KvddRect& rect, uint32_t color, bool thick) {
  KvGiBaseGeometry* geometry = furnitureGeometry();
  if (!geometry)
    return;
  beginUpdate(kUpdateDragBegin);
  struct Close {
    KvGsVectorizeDevice& device;
    ~Close() { device.endUpdate(); }
  } close{*this};
  geometry->drawTrackingSplitter(rect, color, thick);
}

void KvGsVectorizeDevice::resetBorderInfo() {
  if (KvGiBaseGeometry* geometry = furnitureGeometry())
    geometry->resetBorderInfo();
}

void KvGsVectorizeDevice::addViewportBorderInfo(KvGsViewImpl* view) {
  if (KvGiBaseGeometry* geometry = furnitureGeometry())
    geometry->addViewportBorderInfo(view);
}

void KvGsVectorizeDevice::setCompareDrawBorder(bool on) {
  KvGsBaseTraditionalDevice::setCompareDrawBorder(on);
  // The geometry is fetched directly and not through furnitureGeometry, so the setting also
  // reaches it during an update.
  if (auto* geometry = dynamic_cast<KvGiBaseGeometry*>(primaryGeometry()))
    geometry->setCompareDrawBorder(on);
}

void KvGsVectorizeDevice::setOutputLineweightDisplay(bool on) {
  auto* geometry = dynamic_cast<KvGiBaseGeometry*>(primaryGeometry());
  if (!geometry)
    return;
  geometry->setLineweightDisplay(on);
  if (!on)
    geometry->setPenWidth(0);
}

// drawViewportExtras calls this before each set of decorations, so that they start from white and
// default traits, not from what the view's geometry left behind.
void KvGsVectorizeDevice::resetOutputTraits() {
  auto* geometry = dynamic_cast<KvGiBaseGeometry*>(primaryGeometry());
  if (!geometry)
    return;
  // Built once; every other trait keeps its default.
  static const KvGiSubEntityTraitsData defaults = [] {
    KvGiSubEntityTraitsData traits;
    traits.setTrueColor(KvCmEntityColor(255, 255, 255));
    return traits;
  }();
  geometry->resetTraits();
  geometry->setTraits(defaults);
}

void KvGsVectorizeDevice::fillScreen(intptr_t, uint32_t rgb) {
  KvGsWin32Device* output = outputWindowDevice();
  if (!output)
    return;
  const KvGsDCRect& area = outputRect();
  const RECT rect{area.m_min.x, area.m_min.y, area.m_max.x, area.m_max.y};
  HBRUSH brush = CreateSolidBrush(COLORREF(rgb));
  if (!brush)
    return;
  // The window shows the colour now; the back buffer holds it too, so that a present before the next update keeps it.
  const intptr_t drawing = output->drawingDC();
  const intptr_t window = output->windowDC();
  // Either context may be 0 and is then passed over; when both are the same it is filled only
  // once.
  if (drawing)
    FillRect(reinterpret_cast<HDC>(drawing), &rect, brush);
  if (window && window != drawing)
    FillRect(reinterpret_cast<HDC>(window), &rect, brush);
  DeleteObject(brush);
}

intptr_t KvGsVectorizeDevice::outputWindowDC() const {
  KvGsWin32Device* output = outputWindowDevice();
  return output ? output->drawingDC() : 0;
}
