// The traditional device's update loop: which views it updates and when, regeneration progress, the screen update
// and images of its views, sizing, its view list and the views that share one metafile cache.
// Sections: construction; update of views and rectangles; regeneration progress; geometry updates and the screen;
// sizing; adding, inserting and erasing views; compatible cache viewports; the model.
#include "devices/classic/KvGsBaseTraditionalDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "views/KvGsScreenBackup.h"
#include "views/KvGsTraditionalViewOps.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "model/gsmodel/KvixGsModel.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "util/KvGsRegenProgress.h"
#include "util/KvRects.h"

KVGS_DEFINE_MEMBERS(KvGsBaseTraditionalDevice)

namespace {

// Saves a flag, sets it for the scope and puts the saved value back, also when an exception passes.
class ScopedFlag {
 public:
  ScopedFlag(bool& slot, bool value) : m_slot(slot), m_saved(slot) { slot = value; }
  ~ScopedFlag() { m_slot = m_saved; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& m_slot;
  bool m_saved;
};

KvGsModelChangeRecord* changeRecord(KvGsModel* model) { return dynamic_cast<KvGsModelChangeRecord*>(model); }

}  // namespace

KvGsTraditionalViewOps* KvGsBaseTraditionalDevice::traditionalView(KvGsView* view) {
  return dynamic_cast<KvGsTraditionalViewOps*>(view);
}

KvGsBaseTraditionalDevice::KvGsBaseTraditionalDevice() {
  KvSmartPtr<KvGiDefaultContext> context = KvRxObjectImpl<KvGiDefaultContext>::createObject();
  setUserGiContext(context.get());
}

KvGsBaseTraditionalDevice::~KvGsBaseTraditionalDevice() = default;

bool KvGsBaseTraditionalDevice::isDrawableView(KvGsView* view) const {
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  return impl && traditionalView(view) && impl->isVisible() && impl->isViewportOnScreen() && !impl->isValid();
}

void KvGsBaseTraditionalDevice::update(KvGsDCRect* updatedRect) {
  const bool hasRect = updatedRect && updatedRect->m_min.x <= updatedRect->m_max.x;
  // The host gives the rectangle bottom-up.
  KvGsDCRect rect = hasRect ? updatedRect->normalized() : KvGsDCRect();
  m_flags |= kUpdateStarted;
  // A device that was never given an output area of at least 2 x 2 pixels has nothing to draw into.
  if (outputRect().width() < 2 || outputRect().height() < 2)
    return;
  // What is invalid now is what this update redraws.
  KvGsDCRect redrawn;
  getInvalidRect(redrawn);
  m_blockShare = m_layoutKind == LayoutKind::kModelSpace && numViews() == 1;

  if (supportPartialUpdate()) {
    KvGsBaseDevice::update(hasRect ? &rect : nullptr);
  } else {
    updateViewsInRect(hasRect ? &rect : nullptr);
  }

  const KvGiContext* context = userGiContext();
  if (context && !context->regenAbort()) {
    if (updatedRect)
      *updatedRect = redrawn;
    setValid(true);
  }
  if (KvGsModelChangeRecord* record = changeRecord(m_model))
    record->setChangeKinds(0);
  if (m_flags & kUpdateStarted)
    m_slowestUpdate = std::max(m_slowestUpdate, lastUpdateMeasure());
}

void KvGsBaseTraditionalDevice::updateViewsInRect(const KvGsDCRect* rect) {
  ScopedFlag drawing(m_updateDraw, true);
  ScopedFlag clear(m_clearScreen, true);
  const KvGiContext* context = userGiContext();
  if (!context)
    return;
  for (int i = 0; i < numViews() && !context->regenAbort(); ++i) {
    KvGsViewImpl* view = viewImplAt(i);
    if (!isDrawableView(view))
      continue;
    // Tested against the normalized rectangle, edges inclusive.
    if (rect && !rect->intersects(view->screenRect()))
      continue;
    view->update();
  }
}

void KvGsBaseTraditionalDevice::updateView(KvGsView* view) {
  const auto found = std::find_if(m_views.begin(), m_views.end(), [view](const auto& v) { return v.get() == view; });
  if (found == m_views.end())
    return;
  const KvGsModelChangeRecord* record = changeRecord(m_model);
  const unsigned addedOrModified = KvGsModelChangeRecord::kAdded | KvGsModelChangeRecord::kModified;
  if (record && !(record->changeKinds() & addedOrModified)) {
    if (!isDrawableView(view))
      return;
    ScopedFlag drawing(m_updateDraw, true);
    ScopedFlag clear(m_clearScreen, true);
    view->update();
    return;
  }
  const KvGiContext* context = userGiContext();
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  const bool hideLineweights = database && !database->lineWeightDisplay();
  if (hideLineweights)
    setOutputLineweightDisplay(false);
  struct LineweightReset {
    KvGsBaseTraditionalDevice& device;
    bool hidden;
    ~LineweightReset() {
      if (hidden)
        device.setOutputLineweightDisplay(true);
    }
  } lineweights{*this, hideLineweights};
  KvGsTraditionalViewOps* classic = traditionalView(view);
  m_splitterVisibility = classic ? classic->isViewportSplitterBoxVisible() : true;
  struct SplitterReset {
    bool& visibility;
    ~SplitterReset() { visibility = true; }
  } reset{m_splitterVisibility};
  // Not the overridable update: a subclass that brackets its updates has already opened this one.
  KvGsBaseTraditionalDevice::update(nullptr);
}

void KvGsBaseTraditionalDevice::getInvalidRect(KvGsDCRect& rect) const {
  rect.setNull();
  if (invalid()) {
    rect = invalidRect();
    return;
  }
  KvGsDCRect merged;
  if (mergeInvalidRects(kKvGsAllOverlays, merged))
    rect = merged;
}

bool KvGsBaseTraditionalDevice::hasEntityChanged() const {
  const KvGsModelChangeRecord* record = changeRecord(m_model);
  return record && record->changeKinds() != 0;
}

void KvGsBaseTraditionalDevice::startRegenProgress() {
  const CJnSystem* host = CJnSystem::instance();
  const CJnSettings* settings = host ? host->settings() : nullptr;
  CJnRegenProgress* progress = settings ? settings->regenProgress() : nullptr;
  const KvGiContext* context = userGiContext();
  auto* database = context ? static_cast<KvDbDatabase*>(context->database()) : nullptr;
  if (!progress || !database)
    return;
  const KvGsRegenProgressPlan plan = kvgsRegenProgressPlan(*database, static_cast<uint32_t>(numViews()));
  const uint32_t count = plan.expectedDrawables;
  const bool stepPerView = plan.stepPerView;
  std::lock_guard lock(m_progressLock);
  m_progress = progress;
  m_progressStop = stepPerView;
  m_progressCounting.store(!stepPerView, std::memory_order_release);
  m_progress->setRange(static_cast<int32_t>(count / kDrawablesPerProgressStep));
  m_progress->start(0);
}

void KvGsBaseTraditionalDevice::resetRegenProgress() {
  std::lock_guard lock(m_progressLock);
  m_progress = nullptr;
  m_progressCounter = 0;
  m_progressStop = false;
  m_progressCounting.store(false, std::memory_order_release);
}

void KvGsBaseTraditionalDevice::onRegenerationsFinished() {
  if (m_progressResetPending) {
    m_progressResetPending = false;
    resetRegenProgress();
  }
}

void KvGsBaseTraditionalDevice::onTopLevelDrawableDrawn() {
  // Without a progress to count for, the workers pass by without taking the lock, once for every entity.
  if (!m_progressCounting.load(std::memory_order_acquire))
    return;
  std::lock_guard lock(m_progressLock);
  if (!m_progress || m_progressStop)
    return;
  if (++m_progressCounter % kDrawablesPerProgressStep == 0)
    m_progress->step();
}

void KvGsBaseTraditionalDevice::onViewVectorized() {
  std::lock_guard lock(m_progressLock);
  if (m_progress && m_progressStop)
    m_progress->step();
}

void KvGsBaseTraditionalDevice::updateGeometry() {
  if (m_updateOptimized == kSkipGeometry)
    return;
  ScopedFlag geometry(m_updateGeometry, true);
  // The host's progress lives for the regeneration: to the end of the geometry update, or of the workers that it
  // left recording for the screen update (onRegenerationsFinished).
  struct ProgressReset {
    KvGsBaseTraditionalDevice& device;
    ~ProgressReset() {
      if (device.anyViewRegenerating())
        device.m_progressResetPending = true;
      else
        device.resetRegenProgress();
    }
  } reset{*this};
  {
    std::lock_guard lock(m_progressLock);
    m_progressCounter = 0;
    m_progressStop = false;
  }
  startRegenProgress();
  assumeCompatibleCacheViewport();
  KvGsBaseDevice::updateGeometry();
}

void KvGsBaseTraditionalDevice::setDisplaySnapshot(bool on) {
  m_displaySnapshot = on;
  KvGsBaseDevice::setDisplaySnapshot(on);
}

int32_t KvGsBaseTraditionalDevice::getDisplayOptStatus() const {
  // The threshold of a slow update, in the unit of the base update measure (milliseconds).
  constexpr double kSlowUpdate = 200.0;
  if (m_displaySnapshot)
    return 2;
  const CJnSystem* host = CJnSystem::instance();
  const CJnSettings* settings = host ? host->settings() : nullptr;
  if (!settings)
    return 0;
  const uint32_t word = settings->displayOptions();
  if (m_deviceFlag && (word & kCJnDisplayOptFlaggedDevices))
    return 1;
  if (word & kCJnDisplayOptSlowUpdates)
    return m_slowestUpdate > kSlowUpdate ? 2 : 0;
  return 0;
}

void KvGsBaseTraditionalDevice::updateGeometryOfView(KvGsView* view) {
  if (!m_model)
    return;
  if (!view) {
    ScopedFlag geometry(m_updateGeometry, true);
    assumeCompatibleCacheViewport();
    KvGsBaseDevice::updateGeometry();
    return;
  }
  const auto found = std::find_if(m_views.begin(), m_views.end(), [view](const auto& v) { return v.get() == view; });
  if (found == m_views.end() || !traditionalView(view) || (*found)->isValid())
    return;
  ScopedFlag geometry(m_updateGeometry, true);
  // The device's view list holds only this view for the base geometry update, and all of them again afterwards.
  std::vector<KvSmartPtr<KvGsViewImpl>> all = m_views;
  struct ListReset {
    std::vector<KvSmartPtr<KvGsViewImpl>>& views;
    std::vector<KvSmartPtr<KvGsViewImpl>>& saved;
    ~ListReset() { views.swap(saved); }
  } reset{m_views, all};
  m_views = {*found};
  KvGsBaseDevice::updateGeometry();
}

void KvGsBaseTraditionalDevice::updateScreen() {
  // The picture of an older drawing must not be shifted for a real-time pan.
  if (hasEntityChanged())
    m_screenBackupValid = false;
  ScopedFlag drawing(m_updateDraw, true);
  ScopedFlag clear(m_clearScreen, true);
  if (isPaperSpaceDrawing())
    updatePaperSpaceScreen();
  else
    updateModelSpaceScreen();
}

void KvGsBaseTraditionalDevice::drawViewsToImage(intptr_t, bool withGrid) {
  ScopedFlag clear(m_clearScreen, true);
  for (int i = 0; i < numViews(); ++i) {
    KvGsViewImpl* view = viewImplAt(i);
    if (!isDrawableView(view))
      continue;
    KvGsTraditionalViewOps* classic = traditionalView(view);
    KvGsBaseVectorizeView* vectorizeView = classic->vectorizeView();
    vectorizeView->beginViewVectorization();
    vectorizeView->loadViewport();
    if (withGrid && view->mode() == KvGsView::k2DOptimized)
      classic->drawGridInImage();
    vectorizeView->display(false);
    vectorizeView->drawViewportFrame();
    vectorizeView->endViewVectorization();
  }
}

void KvGsBaseTraditionalDevice::onSize(const KvGsDCRect& outputRect) {
  const KvGsDCRect rect = outputRect.normalized();
  if (rect.width() < 2 || rect.height() < 2 || rect == this->outputRect())
    return;
  KvGsBaseDevice::onSize(rect);
}

void KvGsBaseTraditionalDevice::onSize(const KvGsDCRectDouble& outputRect) {
  // Coordinates beyond the 32-bit range stop at its ends.
  onSize(roundDCRect(outputRect));
}

void KvGsBaseTraditionalDevice::fixTinyViewport(KvGsView* view, bool topDown) {
  if (outputRect().width() <= 1 || outputRect().height() <= 1)
    return;
  KvGsDCRect viewport;
  view->getViewport(viewport);
  // Viewports come bottom-up.
  viewport.normalize();
  if (viewport.width() >= 2 || viewport.height() >= 2)
    return;
  // add gives the view the output rectangle bottom-up ({left, bottom, right, top}), insertView top-down.
  view->setViewport(topDown ? outputRect() : outputRect().bottomUp());
}

bool KvGsBaseTraditionalDevice::add(KvGsView* view) {
  if (!KvGsBaseDevice::add(view))
    return false;
  fixTinyViewport(view, false);
  if (KvGsTraditionalViewOps* classic = traditionalView(view); classic && m_cacheRegistry.isEnabled())
    m_cacheRegistry.pendingViews().push_back(classic);
  return true;
}

void KvGsBaseTraditionalDevice::insertView(int index, KvGsView* view) {
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl || (impl->device() && impl->device() != this))
    return;
  const int before = numViews();
  KvGsBaseDevice::insertView(std::clamp(index, 0, before), view);
  if (numViews() <= before)
    return;
  fixTinyViewport(view, true);
  if (KvGsTraditionalViewOps* classic = traditionalView(view); classic && m_cacheRegistry.isEnabled())
    m_cacheRegistry.pendingViews().push_back(classic);
}

void KvGsBaseTraditionalDevice::forgetView(KvGsView* view) {
  if (view && view == cursorView())
    KvGsBaseDevice::setCursor(cursorDrawable(), nullptr);
  takeOutOfCacheRelation(view, false);
}

bool KvGsBaseTraditionalDevice::erase(KvGsView* view) {
  forgetView(view);
  return KvGsBaseDevice::erase(view);
}

bool KvGsBaseTraditionalDevice::eraseView(int index) {
  forgetView(viewImplAt(index));
  return KvGsBaseDevice::eraseView(index);
}

void KvGsBaseTraditionalDevice::eraseAll() {
  KvGsBaseDevice::eraseAll();
  KvGsBaseDevice::setCursor(cursorDrawable(), nullptr);
  m_cacheRegistry.setEnabled(false);
  m_cacheRegistry.clear();
}

KvGsView* KvGsBaseTraditionalDevice::getOverallView() const {
  if (!isPaperSpaceDrawing())
    return nullptr;
  for (int i = 0; i < numViews(); ++i) {
    KvGsViewImpl* view = viewImplAt(i);
    if (KvGsTraditionalViewOps* classic = traditionalView(view); classic && classic->isOverallView())
      return view;
  }
  return nullptr;
}

void KvGsBaseTraditionalDevice::takeOutOfCacheRelation(KvGsView* view, bool allowDisable) {
  KvGsTraditionalViewOps* classic = traditionalView(view);
  if (!classic)
    return;
  std::erase(m_cacheRegistry.pendingViews(), classic);
  for (KvGsTraditionalViewOps* orphan : m_cacheRegistry.takeOut(classic, allowDisable)) {
    orphan->invalidateCachedViewportGeometry();
    orphan->vectorizeView()->invalidate();
  }
}

KvGsView* KvGsBaseTraditionalDevice::compatibleCachePrimary(KvGsView* view) const {
  KvGsTraditionalViewOps* primary = m_cacheRegistry.primaryOf(traditionalView(view));
  return primary ? primary->vectorizeView() : nullptr;
}

void KvGsBaseTraditionalDevice::setupCompatibleCacheViewport() {
  m_cacheRegistry.setEnabled(false);
  m_cacheRegistry.clear();
  m_cacheRegistry.setEnabled(true);
  if (numViews() < 2)
    return;
  std::vector<KvGsTraditionalViewOps*> primaries3d;
  std::vector<KvGsTraditionalViewOps*> primaries2d;
  for (int i = 0; i < numViews(); ++i) {
    KvGsViewImpl* view = viewImplAt(i);
    KvGsTraditionalViewOps* classic = traditionalView(view);
    if (!classic || !view->isVisible() || classic->isPaperSpaceView())
      continue;
    if (view->mode() > KvGsView::k2DOptimized) {
      // Views that freeze other layers record other graphics of the same entities.
      auto primary = std::find_if(primaries3d.begin(), primaries3d.end(), [&](KvGsTraditionalViewOps* p) {
        return p->vectorizeView()->frozenLayers() == view->frozenLayers();
      });
      if (primary == primaries3d.end()) {
        primaries3d.push_back(classic);
        m_cacheRegistry.makePrimary(classic);
      } else {
        m_cacheRegistry.join(classic, *primary);
      }
      continue;
    }
    KvGsBaseVectorizeView* vectorizeView = classic->vectorizeView();
    vectorizeView->beginViewVectorization();
    KvGsTraditionalViewOps* agreed = nullptr;
    for (auto candidate = primaries2d.rbegin(); candidate != primaries2d.rend() && !agreed; ++candidate) {
      if (classic->adoptCompatibleViewState(**candidate))
        agreed = *candidate;
    }
    if (!agreed)
      classic->cacheViewportParams();
    vectorizeView->endViewVectorization();
    if (agreed) {
      m_cacheRegistry.join(classic, agreed);
    } else {
      primaries2d.push_back(classic);
      m_cacheRegistry.makePrimary(classic);
    }
  }
}

bool KvGsBaseTraditionalDevice::relateWithCompatibleCacheViewport(KvGsView* view) {
  KvGsTraditionalViewOps* classic = traditionalView(view);
  if (!classic || numViews() < 2 || !m_cacheRegistry.isEnabled())
    return false;
  if (m_cacheRegistry.primaryOf(classic))
    return true;
  for (int i = 0; i < numViews(); ++i) {
    KvGsViewImpl* candidateView = viewImplAt(i);
    if (candidateView == view)
      return false;
    KvGsTraditionalViewOps* candidate = traditionalView(candidateView);
    if (!candidate || !candidateView->isVisible() || candidate->isPaperSpaceView() ||
        m_cacheRegistry.primaryOf(candidate))
      continue;
    // Views that freeze other layers record other graphics of the same entities.
    const auto* impl = kvrxCast<KvGsViewImpl>(view);
    if (!impl || impl->frozenLayers() != candidateView->frozenLayers())
      continue;
    bool qualifies = false;
    if (view->mode() == KvGsView::k2DOptimized && candidateView->mode() == KvGsView::k2DOptimized) {
      if (candidate->hasCachedViewState()) {
        KvGsBaseVectorizeView* vectorizeView = classic->vectorizeView();
        vectorizeView->beginViewVectorization();
        qualifies = classic->adoptCompatibleViewState(*candidate);
        vectorizeView->endViewVectorization();
      }
    } else {
      qualifies = view->mode() > KvGsView::k2DOptimized && candidateView->mode() > KvGsView::k2DOptimized;
    }
    if (qualifies) {
      m_cacheRegistry.join(classic, candidate);
      return true;
    }
  }
  return false;
}

void KvGsBaseTraditionalDevice::assumeCompatibleCacheViewport() {
  if (!m_cacheRegistry.isEnabled()) {
    setupCompatibleCacheViewport();
    return;
  }
  std::vector<KvGsTraditionalViewOps*> pending;
  pending.swap(m_cacheRegistry.pendingViews());
  for (KvGsTraditionalViewOps* view : pending)
    relateWithCompatibleCacheViewport(view->vectorizeView());
}

void KvGsBaseTraditionalDevice::changeCompatibleCacheViewport(KvGsView* view) {
  if (!m_cacheRegistry.isEnabled())
    return;
  if (!view) {
    m_cacheRegistry.setEnabled(false);
    m_cacheRegistry.clear();
    return;
  }
  KvGsTraditionalViewOps* classic = traditionalView(view);
  if (classic && !classic->isPaperSpaceView())
    takeOutOfCacheRelation(view, true);
}

KvGsModel* KvGsBaseTraditionalDevice::createModel() { return static_cast<KvixGsModel*>(createKvixGsModel()); }
