// Updates, regeneration, invalidation, redraw requests through the host window's message queue, and the drag
// bracket. While the surface calls into its layout it is held disabled, so that host calls arriving from draw
// callbacks or window messages meanwhile do nothing.
#include <windows.h>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiSlideOutput.h"
#include "output/base/KvGsDeviceGeometry.h"
#include "devices/classic/KvGsVectorizeDevice.h"
#include "surface/KvGsDrawingSurface.h"
#include "surface/KvGsUpdateOptimization.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvcore/CJnDocumentManager.h"
#include "model/contexts/KvGiGraphicContext.h"
#include "layouts/KvGsLayout.h"
#include "model/gsmodel/KvixGsModel.h"
#include "util/KvScopedValue.h"

namespace {

// Null both when the surface has no current layout and when that layout has no model, so callers
// have one test for the two cases.
KvixGsModel* modelOf(const KvGsDrawingSurface& surface) {
  KvGsLayout* layout = surface.currentLayout();
  return layout ? layout->model() : nullptr;
}

// A copy of the model's three change marks. updateOptimized() has to take it before it draws,
// since drawing clears the marks in the model.
KvGsChangeRecord changeRecordOf(const KvixGsModel& model) {
  return {model.changeCount(), model.highlightChanged(), model.layersChanged()};
}

}  // namespace

// A surface without a model counts as unmodified here, whereas updateOptimized() goes on to update
// in that case.
bool KvGsDrawingSurface::isModelModified() const {
  KvixGsModel* model = modelOf(*this);
  return model && model->isModified();
}

void KvGsDrawingSurface::clearChangeRecord() {
  if (KvixGsModel* model = modelOf(*this))
    model->clearChangeRecord();
}

// The full change is recorded through the layers mark alone; the change count and the highlight
// mark stay as they are.
void KvGsDrawingSurface::setFullChange() {
  if (KvixGsModel* model = modelOf(*this))
    model->setLayersChanged(true);
}

namespace {
// For this action the reactor only lifts the active-view restriction from its drawables and adds
// nothing. That lets it run while m_enabled is held false, when addTransient() would refuse a
// drawable.
constexpr KvGsSystemTransientAction kUpdateSystemTransients = KvGsSystemTransientAction::kUpdateInEveryView;

// The frame and its window are looked up at each switch, and without either of them the call does
// nothing.
void switchHostBusyIndicator(bool on) {
  CJnFrame* frame = currentHostFrame();
  if (CJnWindow* window = frame ? frame->firstWindow() : nullptr)
    window->setBusyIndicator(on);
}

// The host frame's busy indicator shows for the length of a regeneration, also when it fails.
class HostBusyIndicatorScope {
 public:
  HostBusyIndicatorScope() { switchHostBusyIndicator(true); }
  ~HostBusyIndicatorScope() { switchHostBusyIndicator(false); }
  HostBusyIndicatorScope(const HostBusyIndicatorScope&) = delete;
  HostBusyIndicatorScope& operator=(const HostBusyIndicatorScope&) = delete;
};
}  // namespace

// The locals go in reverse order: the surface is enabled again first, then the busy indicator goes
// off, both after the layout's result has been taken.
bool KvGsDrawingSurface::regenView(KvGsView* view) {
  if (!isReady())
    return false;
  HostBusyIndicatorScope busy;
  KvScopedValue<bool> held(m_enabled, false);
  updateSystemTransients(kUpdateSystemTransients);
  setFullChange();
  return currentLayout()->regenView(view);
}

bool KvGsDrawingSurface::regenAll(bool notify) {
  if (!isReady())
    return false;
  HostBusyIndicatorScope busy;
  KvScopedValue<bool> held(m_enabled, false);
  updateSystemTransients(kUpdateSystemTransients);
  setFullChange();
  return currentLayout()->regenAll(notify);
}

// Draws nothing itself: it drops the transients and leaves a full change recorded in the model for
// a later update. The result tells only whether the surface was ready.
bool KvGsDrawingSurface::resetTransients() {
  if (!isReady())
    return false;
  dropOwnedTransients();
  clearSingleRedrawTransients();
  KvScopedValue<bool> held(m_enabled, false);
  updateSystemTransients(kUpdateSystemTransients);
  setFullChange();
  return true;
}

bool KvGsDrawingSurface::refresh() { return onTransientsChanged(true); }

// With dropOwned false and an unmodified model the layout may redraw just the transients, and the
// change marks then stay untouched. In the other cases, or when redrawTransients() answers false,
// a full change is recorded and the layout refreshes. refresh() passes true and so takes the full
// path.
bool KvGsDrawingSurface::onTransientsChanged(bool dropOwned) {
  if (!isReady())
    return false;
  if (dropOwned)
    dropOwnedTransients();
  clearSingleRedrawTransients();
  KvScopedValue<bool> held(m_enabled, false);
  updateSystemTransients(kUpdateSystemTransients);
  // Only the transients changed: a window that kept its views' pictures puts them back and draws the transients.
  if (!dropOwned && !isModelModified() && currentLayout()->redrawTransients())
    return true;
  setFullChange();
  return currentLayout()->refresh();
}

void KvGsDrawingSurface::refreshDrawable(KvGiDrawable* drawable, uint32_t flags, bool geometryOnly) {
  if (!isReady())
    return;
  // A null drawable stands for no particular one, so there is nothing to do if the model reports
  // no change. Without a model the call still goes through, and a given drawable is refreshed
  // whatever the model says.
  KvixGsModel* model = modelOf(*this);
  if (!drawable && model && !model->isModified())
    return;
  KvScopedValue<bool> held(m_enabled, false);
  currentLayout()->refreshDrawable(drawable, flags, geometryOnly);
}

void KvGsDrawingSurface::invalidateExtents(const KvGeExtents3d& extents) {
  KvGsLayout* layout = currentLayout();
  if (!layout)
    return;
  // Without an active view the extents cannot be placed on the device, so all of it is invalid.
  KvGsView* view = layout->activeView();
  if (!view) {
    layout->invalidate(nullptr);
    return;
  }
  KvGeExtents3d device = extents;
  device.transformBy(view->worldToDeviceMatrix());
  const KvGsDCRect rect =
      roundDCRect({device.minPoint().x, device.minPoint().y, device.maxPoint().x, device.maxPoint().y});
  // Once the rounded minimum x lies beyond the maximum there is no usable rectangle, and null
  // invalidates the whole device, as in the branch without a view.
  layout->invalidate(rect.m_min.x > rect.m_max.x ? nullptr : &rect);
}

void KvGsDrawingSurface::invalidateRect(const KvGsDCRect* rect) {
  if (KvGsLayout* layout = currentLayout())
    layout->invalidate(rect);
}

void KvGsDrawingSurface::update(KvGsDCRect* rect, bool) {
  if (!isReady())
    return;
  KvScopedValue<bool> held(m_enabled, false);
  updateCurrentLayout(rect);
}

// Callers must have checked isReady(), because the layout is used here without a null test.
void KvGsDrawingSurface::updateCurrentLayout(KvGsDCRect* rect) {
  if (!m_hasSize)
    return;
  KvGsLayout* layout = currentLayout();
  KvGsBaseDevice* device = KvGsBaseDevice::cast(layout->device());
  // Only a pending level of exactly 1, the level the transient calls post, forbids regeneration
  // during the draw. The level is read here and not reset, so performPendingRedraw() may clear it
  // only afterwards.
  if (device && m_pendingRedrawLevel == 1)
    device->setRegenOnDrawForbidden(true);
  // Lifts the ban on every way out, also when the layout's update throws; lifting it where none
  // was set changes nothing in the flow.
  KvScopeExit allow([device] {
    if (device)
      device->setRegenOnDrawForbidden(false);
  });
  layout->update(rect);
  clearChangeRecord();
}

// With the shader module nothing is recorded and the answer is still true. In classic windows true
// means that the update ran, also when no suitable geometry was found and the slide received
// nothing.
bool KvGsDrawingSurface::showSlide(KvGsSlideSink* slide, KvGsDCRect* rect) {
  if (m_shaderModule)
    return true;
  if (!slide || !isReady())
    return false;
  invalidateRect(rect);
  KvScopedValue<bool> held(m_enabled, false);
  auto* device = kvrxCast<KvGsVectorizeDevice>(currentLayout()->device());
  auto* geometry = device ? dynamic_cast<KvGiBaseGeometry*>(device->primaryGeometry()) : nullptr;
  KvGiSlideOutput& recorder = slideOutput();
  // The geometry gets its own face back also when the update throws.
  struct Recording {
    KvGiSlideOutput* recorder = nullptr;
    ~Recording() {
      if (recorder)
        recorder->end();
    }
  } recording;
  // begin() comes last in the condition and the pointer is set only if it succeeds, so end() is
  // called just for a recording that started. The recording is declared after the hold and
  // therefore ends while the surface is still disabled.
  if (geometry && geometry->currentPixelOutput() && recorder.begin(*geometry, *slide))
    recording.recorder = &recorder;
  updateCurrentLayout(rect);
  return true;
}

void KvGsDrawingSurface::updateImmediately() {
  if (!m_immediateUpdate || !isReady())
    return;
  KvScopedValue<bool> held(m_enabled, false);
  updateLayoutNow();
}

// Callers must hold the surface and have checked isReady(). The model's marks are cleared before
// the drawing and once more after it, which also drops what the drawing itself recorded.
void KvGsDrawingSurface::updateLayoutNow() {
  if (!m_hasSize)
    return;
  clearChangeRecord();
  KvGsLayout* layout = currentLayout();
  // A paper-space layout updates without being asked for a veto; any other one is asked first.
  if (layout->isPaperSpace() || !layout->vetoUpdate())
    layout->invalidateAndUpdate();
  clearChangeRecord();
  m_directTransientDrawn = false;
}

// Light changes set the highlight mark and the rest set the layers mark; the first argument has no
// effect. The system transients are updated even when the layout has no model to mark.
void KvGsDrawingSurface::markModelChanged(int32_t, bool light) {
  if (m_layouts.empty())
    return;
  updateSystemTransients(kUpdateSystemTransients);
  KvixGsModel* model = modelOf(*this);
  if (!model)
    return;
  if (light)
    model->setHighlightChanged(true);
  else
    model->setLayersChanged(true);
}

void KvGsDrawingSurface::updateScreen(int32_t) {
  if (!isReady() || !m_hasSize)
    return;
  KvScopedValue<bool> held(m_enabled, false);
  currentLayout()->updateScreen();
}

void KvGsDrawingSurface::displayScreen(KvGsDCRect* rect) {
  if (!isReady() || !m_hasSize)
    return;
  KvScopedValue<bool> held(m_enabled, false);
  currentLayout()->displayScreen(rect);
}

void KvGsDrawingSurface::fillScreen() {
  if (!isReady() || !m_hasSize)
    return;
  currentLayout()->fillScreen(0);
}

// Answers false only when a model exists and its record is empty, and then a running drag is left
// alone too. True does not promise a picture, because updateImmediately() does nothing while
// m_immediateUpdate is off.
bool KvGsDrawingSurface::updateOptimized() {
  KvixGsModel* model = modelOf(*this);
  KvGsChangeRecord record;
  if (model) {
    record = changeRecordOf(*model);
    if (record.isEmpty())
      return false;
  }
  // Takes back one drag level only: a depth of 1 ends the drag drawing, a depth of 2 becomes 1 and
  // dragging goes on.
  if (m_dragDepth.load() > 0)
    endDrag();
  const KvGsUpdateOptimization level = kvUpdateOptimizationFor(model ? &record : nullptr);
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(this->device());
  if (!device) {
    updateImmediately();
    return true;
  }
  device->setUpdateOptimized(static_cast<uint32_t>(level));
  // Back to no optimisation also when the update throws.
  struct Reset {
    KvGsBaseTraditionalDevice* device;
    ~Reset() { device->setUpdateOptimized(0); }
  } reset{device};
  updateImmediately();
  return true;
}

// True also covers requests that need no message; false means that there is no host window or that
// posting failed.
bool KvGsDrawingSurface::postRedraw(void* window, int32_t level, bool force) {
  if (!m_immediateUpdate && !force)
    return true;
  // Classic windows draw at once; only the shader renderer redraws from the message queue.
  if (!m_shaderModule)
    return true;
  CJnFrame* frame = currentHostFrame();
  CJnWindow* hostWindow = frame ? frame->firstWindow() : nullptr;
  if (!hostWindow)
    return false;
  // Requests merge to the highest level: with 2 pending, a request of 1 leaves 2, so
  // updateCurrentLayout() does not forbid regeneration. The raised level stays even if posting
  // fails.
  m_pendingRedrawLevel = std::max(m_pendingRedrawLevel, level);
  HWND target = static_cast<HWND>(window ? window : hostWindow->windowHandle());
  const bool posted = PostMessageW(target, hostWindow->messageId(), 0, 0) != 0;
  if (posted)
    ++m_postedRedraws;
  return posted;
}

void KvGsDrawingSurface::performPendingRedraw() {
  if (!m_immediateUpdate || !isReady())
    return;
  KvScopedValue<bool> held(m_enabled, false);
  // While this draws, a nested updateImmediately() returns at once and an unforced postRedraw()
  // posts nothing, so the redraw does not request itself again.
  KvScopedValue<bool> notImmediate(m_immediateUpdate, false);
  updateCurrentLayout(nullptr);
  m_pendingRedrawLevel = 0;
}

void KvGsDrawingSurface::beginDrag() {
  // fetch_add() returns the old depth, so only the step from 0 to 1 goes on. Nested calls just
  // count, and the count rises even if the layout cannot start dragging.
  if (m_dragDepth.fetch_add(1) + 1 != 1)
    return;
  KvGsLayout* layout = currentLayout();
  if (!layout || !layout->isComplete() || !layout->isCurrent())
    return;
  layout->setDragDrawing(true);
  if (auto* device = kvrxCast<KvGsBaseTraditionalDevice>(layout->device()))
    device->beginDragDraw();
}

void KvGsDrawingSurface::endDrag() {
  int32_t depth = m_dragDepth.load();
  // A failed exchange loads the current depth again and the test is repeated, so calls from
  // several threads cannot bring the count below zero. From 2 the first call stores 1 and leaves;
  // the next stores 0 and ends the drag.
  do {
    if (depth <= 0)
      return;
  } while (!m_dragDepth.compare_exchange_weak(depth, depth - 1));
  if (depth - 1 != 0)
    return;
  KvGsLayout* layout = currentLayout();
  if (!layout || !layout->isComplete() || !layout->isCurrent())
    return;
  if (auto* device = kvrxCast<KvGsBaseTraditionalDevice>(layout->device()))
    device->endDragDraw();
  layout->setDragDrawing(false);
}

// The latch is the current layout's context's; the views' own abort marks stay with the views.
void KvGsDrawingSurface::clearRegenAbort() {
  KvGsLayout* layout = currentLayout();
  if (KvGiGraphicContext* context = layout ? layout->context() : nullptr)
    context->clearRegenAbort();
}

void KvGsDrawingSurface::abortRegen() {
  KvGsLayout* layout = currentLayout();
  if (KvGiGraphicContext* context = layout ? layout->context() : nullptr)
    context->abortRegen();
}

void KvGsDrawingSurface::abortRegenAndMark() { abortRegen(); }

void KvGsDrawingSurface::setRegenAbortCallback(KvGiRegenAbortCallback* callback) {
  KvGsLayout* layout = currentLayout();
  if (KvGiGraphicContext* context = layout ? layout->context() : nullptr) {
    // The latch is cleared first, so an abort left from earlier work does not stop the next
    // regeneration under the new callback. The callback is set only on the context of the layout
    // that is current now.
    context->clearRegenAbort();
    context->setAbortCallback(callback);
  }
}
