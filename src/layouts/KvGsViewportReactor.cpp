// The viewport reactors of both layout kinds.
#include "layouts/KvGsViewportReactor.h"

#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvcore/CJnHostAppService.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/layouts/KvDbGsManager.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "layouts/KvGsLayout.h"
#include "layouts/KvGsLayoutHost.h"
#include "views/KvGsBaseTraditionalView.h"

// The generic reactor, and one kind each for tiled viewports and paper-space viewport entities,
// which differ in the class they read the circle zoom from and the helper they accept.
KVGS_DEFINE_MEMBERS(KvGsViewportReactor);
KVGS_DEFINE_MEMBERS(KvGsMSViewportReactor);
KVGS_DEFINE_MEMBERS(KvGsPSViewportReactor);

KvRxObject* createMSViewportReactor() { return new KvRxObjectImpl<KvGsMSViewportReactor>(); }
KvRxObject* createPSViewportReactor() { return new KvRxObjectImpl<KvGsPSViewportReactor>(); }

// The fields are set before the viewport is opened, so when it does not open, the reactor still
// knows its layout and view but is not registered with the viewport.
void KvGsViewportReactor::attachTo(KvGsLayout* layout, KvGsView* view, const KvDbObjectId& viewportId) {
  m_layout = layout;
  m_view = view;
  m_viewportId = viewportId;
  if (KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(viewportId, KvDb::OpenMode::kForRead, true))
    object->addReactor(this);
}

// The id stays, so a later call opens the viewport again. From here on the null view makes
// syncView and followOnOff do nothing until a view is set again.
void KvGsViewportReactor::detach(KvGsLayout*) {
  if (m_viewportId.isValid()) {
    if (KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(m_viewportId, KvDb::OpenMode::kForRead, true))
      object->removeReactor(this);
  }
  m_view = nullptr;
}

// A reactor without a layout, or whose layout has no surface, counts as not current, so modified
// and modifyUndone ignore the notification.
bool KvGsViewportReactor::layoutIsCurrent() const {
  KvGsLayout* owner = layout();
  return owner && owner->surface() && owner->surface()->currentLayout() == owner;
}

void KvGsViewportReactor::syncView(const KvDbObject* object) {
  if (!object || object->isErased() || !m_view)
    return;
  // The overall view shows the sheet as the layout placed it, not a view of model space.
  if (const auto* classic = kvrxCast<KvGsBaseTraditionalView>(m_view); classic && classic->isOverallView())
    return;
  KvAbstractViewPE* objectView = KvAbstractViewPE::of(object);
  KvAbstractViewPE* viewView = KvAbstractViewPE::of(m_view);
  if (!objectView || !viewView)
    throw KvError(Kvix::eNotThatKindOfClass);
  // A view already in the viewport's render mode is not given it again; the view parameters are
  // copied every time.
  const int32_t mode = objectView->renderMode(object);
  if (viewView->renderMode(m_view) != mode)
    viewView->setRenderMode(m_view, mode);
  KvAbstractViewPE::copyView(m_view, object);
}

// detach needs the id to find the viewport and take the reactor off it, so the id is cleared only
// afterwards.
void KvGsViewportReactor::goodbye(const KvDbObject*) {
  detach(layout());
  m_viewportId = KvDbObjectId();
  // The view that waited for an unerase goes with its viewport.
  m_erasedView = nullptr;
}

void KvGsViewportReactor::erased(const KvDbObject*, bool erasing) {
  KvGsLayout* owner = layout();
  if (!owner)
    return;
  if (erasing) {
    if (!m_view)
      return;
    // Held here while the layout lets go of it, so that an unerase brings back this very view.
    m_erasedView = m_view;
    // Cleared before eraseView runs, so a call back into this reactor meanwhile finds no view to
    // sync or show.
    m_view = nullptr;
    owner->eraseView(m_erasedView.get());
    return;
  }
  if (!m_erasedView || !helperMatches(owner->helper()))
    return;
  // Only a successful add hands the view back. After a failed one it stays held, so a later
  // unerase can try again.
  if (owner->helper()->add(m_erasedView.get())) {
    m_view = m_erasedView.get();
    m_erasedView = nullptr;
  }
}

// The value is taken before the change because modified sees only the new one; checkCircleZoom
// compares the two.
void KvGsViewportReactor::openedForModify(const KvDbObject* object) {
  if (object && !object->isErased() && object->id() == m_viewportId.impl())
    m_circleSidesBefore = circleSidesOf(object);
}

void KvGsViewportReactor::modified(const KvDbObject* object) {
  if (!layoutIsCurrent() || !object || object->isErased() || object->id() != m_viewportId.impl())
    return;
  syncView(object);
  afterModified(object);
  if (KvGsLayoutHost* surface = layout()->surface())
    surface->setSystemTransientsView(m_view);
  // Comes last so that a regeneration works from the view that syncView and afterModified have
  // already brought up to date.
  checkCircleZoom(object);
}

// A remembered 0 means there is nothing to compare. A change from 100 to 1000 regenerates the view
// if it is the active one; for an inactive view the change is simply forgotten, since the value
// returns to 0 either way.
void KvGsViewportReactor::checkCircleZoom(const KvDbObject* object) {
  KvGsLayout* owner = layout();
  if (!owner || !owner->surface() || owner->surface()->isGles2Module() || m_circleSidesBefore == 0)
    return;
  if (circleSidesOf(object) == m_circleSidesBefore)
    return;
  // Only the active view is regenerated, and only while this viewport still has its view.
  if (m_view && m_view == owner->activeView())
    owner->regenView(m_view);
  m_circleSidesBefore = 0;
}

void KvGsViewportReactor::followOnOff(const KvDbObject* object) {
  const auto* viewport = kvrxCast<KvDbViewport>(object);
  if (!viewport || !m_view)
    return;
  // show and hide are called only when the view's visibility differs from the viewport's state, so
  // an unchanged viewport causes no call.
  if (viewport->isOn() && !m_view->isVisible()) {
    m_view->show();
  } else if (!viewport->isOn() && m_view->isVisible()) {
    const auto* classic = kvrxCast<KvGsBaseTraditionalView>(m_view);
    if (!classic || !classic->isOverallView())
      m_view->hide();
  }
}

void KvGsViewportReactor::modifyUndone(const KvDbObject* object) {
  if (!layoutIsCurrent())
    return;
  syncView(object);
  if (object && !object->isErased() && m_view)
    syncView(object);
  followOnOff(object);
}

uint16_t KvGsMSViewportReactor::circleSidesOf(const KvDbObject* object) const {
  const auto* record = kvrxCast<KvDbViewportTableRecord>(object);
  return record ? record->circleSides() : 0;
}

// erased asks this before it adds a held view back, so a tiled viewport's view returns only to a
// model layout helper.
bool KvGsMSViewportReactor::helperMatches(const KvGsLayoutHelper* helper) const {
  return kvrxCast<KvGsModelLayoutHelper>(helper) != nullptr;
}

uint16_t KvGsPSViewportReactor::circleSidesOf(const KvDbObject* object) const {
  const auto* viewport = kvrxCast<KvDbViewport>(object);
  return viewport ? viewport->circleSides() : 0;
}

bool KvGsPSViewportReactor::helperMatches(const KvGsLayoutHelper* helper) const {
  return kvrxCast<KvGsPaperLayoutHelper>(helper) != nullptr;
}

void KvGsPSViewportReactor::afterModified(const KvDbObject* object) {
  const auto* viewport = kvrxCast<KvDbViewport>(object);
  if (!viewport)
    return;
  // The view takes the viewport's place on the sheet, frozen layers and on/off state again.
  const auto* classic = kvrxCast<KvGsBaseTraditionalView>(m_view);
  // The overall view is left out here as in syncView, because it stands for the sheet itself and
  // is not placed on it.
  if (!classic || !classic->isOverallView())
    KvDbGsManager::syncViewportView(layout()->helper(), m_view, viewport);
  KvDbDatabase* database = viewport->database();
  const CJnHostAppService* host = CJnHostAppService::get();
  if (!database || !host || !host->mayRefresh(database))
    return;
  // The view is left pending only while the database is in paper space and this viewport is the
  // host's current one. Drawing waits for refreshPendingView.
  if (database->currentSpaceId() == database->paperSpaceId() && host->currentViewport(database) == m_viewportId)
    m_pendingView = m_view;
}

void KvGsPSViewportReactor::modifyUndone(const KvDbObject* object) {
  if (!layoutIsCurrent())
    return;
  KvGsViewportReactor::modifyUndone(object);
  followOnOff(object);
}

// The cached viewport geometry is dropped before update so that the redraw cannot reuse it.
// Clearing the pointer makes a second call do nothing until another change leaves a view pending.
void KvGsPSViewportReactor::refreshPendingView() {
  if (!m_pendingView)
    return;
  if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(m_pendingView))
    classic->invalidateCachedViewportGeometry();
  m_pendingView->update();
  m_pendingView = nullptr;
}
