// The operations both layout kinds share: the update with its tracking of the drawing extents, regeneration and
// invalidation, screen operations, view activation and the routing of transient drawables to the device.
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "views/KvGsTraditionalViewOps.h"
#include "layouts/KvGsLayoutHost.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnHostAppService.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "model/contexts/KvGiGraphicContext.h"
#include "layouts/KvGsLayout.h"

#include "util/KvGsTransientDevice.h"
#include "model/gsmodel/KvixGsModel.h"
#include "util/KvScopedValue.h"
#include "kvbase/rx/basics/KvScopeExit.h"

namespace {

// The process's working set in MiB.
int32_t workingSetMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
    return 0;
  return static_cast<int32_t>(counters.WorkingSetSize >> 20);
}

// Invalid extents, the start value of every extents query.
KvGeExtents3d invalidExtents() {
  return KvGeExtents3d(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
}

// The update status that a layout hands its device while it draws a transient at once: in the views chosen by
// flags, or in the active view.
enum TransientUpdate : int32_t { kDrawInChosenViews = 1, kDrawInActiveView = 2 };
// The kind with which a refreshed transient drawable is kept again.
constexpr int32_t kRefreshedTransientKind = 0;
// Flags of drawTransientInDevice whose bit chooses the active view alone.
constexpr uint32_t kActiveViewOnlyBit = 0x1;

// Block begin and end markers bracket a block's entities and have nothing to draw of their own.
bool isBlockMarker(const KvGiDrawable* drawable) {
  const auto* object = dynamic_cast<const KvRxObject*>(drawable);
  const KvRxClass* cls = object ? object->isA() : nullptr;
  return cls && (cls == KvDbBlockBegin::desc() || cls == KvDbBlockEnd::desc());
}

void sendRegenNotice(int32_t code) {
  CJnFrame* frame = currentHostFrame();
  if (CJnWindow* window = frame ? frame->firstWindow() : nullptr)
    window->onRegenerated(code);
}

}  // namespace

// Sets busy bits for its length, also when an exception passes. An update scope also lets the model keep the growth
// of the working set that the update caused, which the surface's layout cache weighs.
class KvGsLayout::Scope {
 public:
  Scope(KvGsLayout& layout, uint32_t bits, bool measure)
      : m_layout(layout), m_bits(bits), m_measure(measure), m_startMiB(measure ? workingSetMiB() : 0) {
    m_layout.m_busy |= bits;
  }
  ~Scope() {
    m_layout.m_busy &= ~m_bits;
    if (!m_measure)
      return;
    if (KvixGsModel* model = m_layout.model()) {
      const int32_t growth = workingSetMiB() - m_startMiB;
      if (growth > model->memoryUsed())
        model->setMemoryUsed(growth);
    }
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  KvGsLayout& m_layout;
  uint32_t m_bits;
  bool m_measure;
  int32_t m_startMiB;
};

void KvGsLayout::resetContext() const {
  if (m_context) {
    m_context->clearRegenAbort();
    m_context->setAbortCallback(nullptr);
  }
}

void KvGsLayout::onSize(const KvGsDCRect& rect) {
  if (m_busy == 0 && isComplete())
    m_helper->onSize(rect);
}

void KvGsLayout::invalidate(const KvGsDCRect* rect) {
  if (!isComplete() || !isCurrent())
    return;
  if (rect)
    m_helper->invalidate(*rect);
  else
    m_helper->invalidate();
}

void KvGsLayout::update(KvGsDCRect* rect) {
  if (!passesGuard())
    return;
  Scope scope(*this, kUpdating, true);
  syncBackground();
  if (m_forceInvalidate || (!m_shader && isPaperSpace()))
    invalidate(rect);
  auto* traditional = kvrxCast<KvGsBaseTraditionalDevice>(m_device);
  // Without display optimisation the extents are stored after every update; with it only when they changed.
  const bool track = traditional && traditional->getDisplayOptStatus() != 0;
  KvGeExtents3d before = invalidExtents();
  if (track)
    computeExtents(before);
  KvGsDevice* target = m_device;
  if (m_helper && !layoutId().isErased()) {
    target = m_helper;
    touchLinetypeScale();
  }
  target->update(rect);
  KvGeExtents3d after = invalidExtents();
  if (track) {
    computeExtents(after);
    if (before.isValidExtents() && before.isEqualTo(after)) {
      resetContext();
      return;
    }
  }
  storeExtents();
  resetContext();
}

// While paper space is shown and the layout's own linetype-scale setting differs from PSLTSCALE, the variable is
// toggled and set back, so that everything that follows it sees a change; its value ends as it was.
void KvGsLayout::touchLinetypeScale() {
  KvDbDatabase* database = m_surface ? m_surface->database() : nullptr;
  if (!database || database->tilemode())
    return;
  const bool scale = database->psltscale();
  const auto* layout = kvdbPeekObject<KvDbLayout>(layoutId());
  CJnHostAppService* host = CJnHostAppService::get();
  if (!layout || !host || host->layoutLinetypeScale(layout) == scale)
    return;
  database->setPsltscale(!scale);
  // Set back also when a reactor of the first change throws.
  KvScopeExit restore([&] { database->setPsltscale(scale); });
}

void KvGsLayout::displayScreen(KvGsDCRect* rect) {
  if (isComplete() && isCurrent())
    m_device->update(rect);
}

void KvGsLayout::fillScreen(intptr_t arg) {
  if (!isComplete() || !isCurrent())
    return;
  // The background is kept as 0x00BBGGRR, which is red + green x 256 + blue x 65536.
  if (auto* device = dynamic_cast<KvGsBaseTraditionalDevice*>(m_device))
    device->fillScreen(arg, m_device->getBackgroundColor() & 0xFFFFFFu);
}

void KvGsLayout::invalidateAndUpdate() {
  KvScopedValue<bool> forced(m_forceInvalidate, true);
  update(nullptr);
}

bool KvGsLayout::refresh() {
  if (!passesGuard())
    return false;
  invalidateAndUpdate();
  resetContext();
  return true;
}

bool KvGsLayout::redrawTransients() {
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(m_device);
  if (!device || !isComplete() || !isCurrent() || !passesGuard())
    return false;
  Scope scope(*this, kUpdating, false);
  const bool drawn = device->redrawTransients();
  resetContext();
  return drawn;
}

bool KvGsLayout::updateView(KvGsView* view) {
  if (!passesGuard())
    return false;
  Scope scope(*this, kUpdating, false);
  if (!view)
    view = activeView();
  if (view) {
    view->invalidate();
    view->update();
  }
  resetContext();
  return true;
}

void KvGsLayout::updateScreen() {
  if (!passesGuard())
    return;
  Scope scope(*this, kUpdating, false);
  m_device->updateScreen();
  resetContext();
}

bool KvGsLayout::regenAll(bool notify) {
  if (!passesGuard())
    return false;
  Scope scope(*this, kRegenerating, false);
  if (notify)
    sendRegenNotice(1);
  applyPlotStyleTable();
  if (auto* traditional = kvrxCast<KvGsBaseTraditionalDevice>(m_device))
    traditional->changeCompatibleCacheViewport(nullptr);
  for (int i = 0; i < m_device->numViews(); ++i) {
    if (KvGsView* view = m_device->viewAt(i)) {
      if (KvGsTraditionalViewOps* classic = KvGsBaseTraditionalDevice::traditionalView(view))
        classic->invalidateCachedViewportGeometry();
      refreshViewBorder(view);
    }
  }
  invalidate(nullptr);
  resetContext();
  return true;
}

bool KvGsLayout::regenView(KvGsView* view) {
  if (!passesGuard())
    return false;
  Scope scope(*this, kRegenerating, false);
  if (!view)
    view = activeView();
  sendRegenNotice(0);
  applyPlotStyleTable();
  if (view) {
    if (KvGsTraditionalViewOps* classic = KvGsBaseTraditionalDevice::traditionalView(view))
      classic->invalidateCachedViewportGeometry();
    // A single view is the whole device.
    if (m_device->numViews() == 1)
      invalidate(nullptr);
    else
      view->invalidate();
  }
  resetContext();
  return true;
}

void KvGsLayout::refreshDrawable(KvGiDrawable* drawable, uint32_t flags, bool geometryOnly) {
  if (!passesGuard())
    return;
  // A transient drawable is kept again in the device's lists; a database object has its graphics in the model.
  if (drawable && !drawable->isPersistent())
    addTransient(drawable, kRefreshedTransientKind, flags);
  if (!drawable) {
    if (!m_device->isValid())
      invalidate(nullptr);
    if (!m_shader) {
      if (geometryOnly)
        m_device->updateGeometry();
      else
        m_device->update();
    }
  }
  resetContext();
}

bool KvGsLayout::drawTransientInDevice(KvGiDrawable* drawable, int32_t kind, uint32_t flags) {
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(m_device);
  if (auto* transients = transientDevice(); transients && !device && passesGuard()) {
    Scope scope(*this, kUpdating, false);
    const std::vector<KvGsView*> views = selectViews(flags & kActiveViewOnlyBit);
    return !views.empty() && !isBlockMarker(drawable) &&
           transients->drawTransientDrawable(drawable, kind, views.data(), static_cast<int>(views.size()));
  }
  // Nothing drawn is no success.
  if (!passesGuard() || !device)
    return false;
  Scope scope(*this, kUpdating, false);
  if (isBlockMarker(drawable))
    return false;
  const std::vector<KvGsView*> views = selectViews(flags & kActiveViewOnlyBit);
  if (views.empty())
    return false;
  device->beginUpdate(kDrawInChosenViews);
  struct End {
    KvGsBaseTraditionalDevice* device;
    ~End() { device->endUpdate(); }
  } end{device};
  device->drawTransientDrawable(drawable, kind, views, flags);
  return true;
}

bool KvGsLayout::drawTransientInActiveView(KvGiDrawable* drawable, int32_t kind, uint32_t flags) {
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(m_device);
  if (auto* transients = transientDevice(); transients && !device && passesGuard()) {
    Scope scope(*this, kUpdating, false);
    return transients->drawTransientDrawableEx(drawable, kind, activeView());
  }
  if (!passesGuard() || !device)
    return false;
  Scope scope(*this, kUpdating, false);
  device->beginUpdate(kDrawInActiveView);
  struct End {
    KvGsBaseTraditionalDevice* device;
    ~End() { device->endUpdate(); }
  } end{device};
  device->drawTransientDrawableEx(drawable, kind, activeView(), flags);
  return true;
}

bool KvGsLayout::addTransient(KvGiDrawable* drawable, int32_t kind, uint32_t flags) {
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(m_device);
  KvGsTransientDevice* transients = device ? nullptr : transientDevice();
  if ((!device && !transients) || !m_helper)
    return false;
  const std::vector<KvGsView*> views = selectViews(flags);
  if (views.empty())
    return false;
  if (transients)
    return transients->addTransientDrawable(drawable, nullptr, kind, views.data(), static_cast<int>(views.size()));
  return device->addTransientDrawable(drawable, this, kind, views, flags);
}

bool KvGsLayout::removeTransient(KvGiDrawable* drawable) {
  if (auto* device = kvrxCast<KvGsBaseTraditionalDevice>(m_device))
    return device->removeTransient(drawable);
  KvGsTransientDevice* transients = transientDevice();
  return transients && transients->removeTransient(drawable);
}

KvGsTransientDevice* KvGsLayout::transientDevice() const { return dynamic_cast<KvGsTransientDevice*>(m_device); }

KvGsView* KvGsLayout::activeView() const { return m_helper ? m_helper->activeView() : nullptr; }

KvDbObjectId KvGsLayout::activeViewportId() const {
  auto* view = kvrxCast<KvGsViewImpl>(activeView());
  return view ? KvDbObjectId(static_cast<KvDbStub*>(view->getClientViewInfo().viewportObjectId)) : KvDbObjectId();
}

bool KvGsLayout::activateViewportById(const KvDbObjectId& viewportId) {
  if (!m_helper)
    return false;
  KvGsView* view = viewForViewport(viewportId);
  if (!view || !view->isVisible())
    return false;
  if (view != m_helper->activeView())
    setActiveView(view);
  return true;
}

bool KvGsLayout::activateView(KvGsView* view) {
  if (!m_helper || !view || !view->isVisible())
    return false;
  if (view == m_helper->activeView())
    return true;
  if (!m_device || m_device->castInnerView(view) != view)
    return false;
  setActiveView(view);
  return true;
}

void KvGsLayout::setTransientView(KvGsView* view, KvGiDrawable* drawable) {
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!m_shader || !m_device || !impl)
    return;
  const uint32_t ids[] = {static_cast<uint32_t>(impl->getClientViewInfo().viewportId)};
  m_device->updateTransient(drawable, ids);
}

void KvGsLayout::setTransientActiveViewOnly(KvGiDrawable* drawable, bool activeOnly) {
  if (!m_shader || !m_device)
    return;
  if (!activeOnly) {
    m_device->updateTransient(drawable, {});
    return;
  }
  if (auto* view = kvrxCast<KvGsViewImpl>(activeView()))
    setTransientView(view, drawable);
}

void KvGsLayout::setCursor(KvGiDrawable* cursor, KvGsView* view) {
  if (m_device)
    m_device->setCursor(cursor, view);
}

void KvGsLayout::updateCursor() {
  if (!m_device)
    return;
  if (m_shader)
    m_device->updateTransient(m_device->cursorDrawable(), {});
  else
    m_device->updateCursor();
}

void KvGsLayout::setOption(uint16_t value) {
  if (m_device)
    m_device->setCompareDrawBorder(value != 0);
}

void KvGsLayout::setFadingEntity(bool on) {
  if (m_device)
    m_device->setFadingEntity(on);
}

bool KvGsLayout::clearSingleDrawTransients() { return m_device && m_device->clearSingleDrawTransients(); }

bool KvGsLayout::clearSingleRedrawTransients() { return m_device && m_device->clearSingleRedrawTransients(); }
