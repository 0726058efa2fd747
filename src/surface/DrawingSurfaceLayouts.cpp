// The surface's layouts: lookups, removal, activation when the host switches layouts, and the layout cache that
// decides what stays of the layouts that stop being current.
#include <windows.h>

#include "surface/KvGsDrawingSurface.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbNames.h"
#include "layouts/KvGsLayout.h"
#include "model/gsmodel/KvixGsModel.h"

namespace {

// The name of the model-space layout, which a surface never removes.
constexpr wchar_t kModelLayoutName[] = L"Model";

// A layout that the surface lets go of for good no longer refers to the surface, nor does its model, since whoever
// else holds them may hold them longer than the surface lives.
void releaseLayout(KvGsLayout* layout) {
  // Entries of the layout array may be null, as the cleanup loop in activateLayout allows for;
  // there is nothing to release then.
  if (!layout)
    return;
  // Has to come before the release, which may destroy the layout.
  layout->leaveSurface();
  kvrxRelease(layout);
}

// The table through which the shared cache code reads and removes layouts without knowing their
// class. It is built once, on the first call, and the same table serves removeLayoutAt and
// trimLayoutCache.
const KvLayoutCacheAccess<KvGsLayout>& cacheAccess() {
  static const KvLayoutCacheAccess<KvGsLayout> access = [] {
    KvLayoutCacheAccess<KvGsLayout> a;
    a.isPaperSpace = [](const KvGsLayout* l) { return l->isPaperSpace(); };
    a.numViews = [](const KvGsLayout* l) { return l->helper() ? l->helper()->numViews() : 0; };
    // The three entries that follow use the model without testing it, so they may be called only
    // for a layout for which this one answers true.
    a.hasCacheModel = [](const KvGsLayout* l) { return l->model() != nullptr; };
    a.memoryUsedMiB = [](const KvGsLayout* l) { return l->model()->memoryUsed(); };
    a.isSuspended = [](const KvGsLayout* l) { return l->model()->isSuspended(); };
    a.clearKeepWhenInactive = [](KvGsLayout* l) { l->model()->setKeepWhenInactive(false); };
    a.remove = [](std::vector<KvGsLayout*>& layouts, size_t i) {
      KvGsLayout* layout = layouts[i];
      // The entry leaves the array before its reference is given up, so the array never holds a
      // pointer to a layout that the release has destroyed.
      layouts.erase(layouts.begin() + static_cast<ptrdiff_t>(i));
      releaseLayout(layout);
    };
    return a;
  }();
  return access;
}

// "WEBNOTESEL" of the database; false without one.
bool webNotesSelected(const KvDbDatabase* database) {
  CJnHostAppService* host = CJnHostAppService::get();
  if (!database || !host)
    return false;
  KvResBufPtr value = host->getSysVar(database, L"WEBNOTESEL");
  return value && value->getInt16() != 0;
}

// An id that is not null decides alone and the name is ignored; the name counts only when the id
// is null. A null layout matches nothing.
bool matches(const KvGsLayout* layout, const std::wstring& name, const KvDbObjectId& layoutId) {
  if (!layout)
    return false;
  if (layoutId.isNull())
    return kvdbNamesEqual(layout->layoutName(), name);
  return layout->layoutId() == layoutId;
}

}  // namespace

// The result is borrowed: no reference is added, so it is good only while the layout stays in the
// array.
KvGsLayout* KvGsDrawingSurface::findLayout(const std::wstring& name, const KvDbObjectId& layoutId) const {
  for (KvGsLayout* layout : m_layouts) {
    if (matches(layout, name, layoutId))
      return layout;
  }
  return nullptr;
}

// The index is not checked and must lie within the array. The layouts behind it move down by one,
// which matters to callers that loop.
void KvGsDrawingSurface::removeLayoutAt(int32_t index) { cacheAccess().remove(m_layouts, static_cast<size_t>(index)); }

// The name is tested before the id, so the model layout's name is refused even when the id belongs
// to a paper layout. True means that a layout was really removed.
bool KvGsDrawingSurface::removeLayout(const std::wstring& name, const KvDbObjectId& layoutId) {
  if (kvdbNamesEqual(name, kModelLayoutName))
    return false;
  for (size_t i = 0; i < m_layouts.size(); ++i) {
    KvGsLayout* layout = m_layouts[i];
    if (!matches(layout, name, layoutId))
      continue;
    // The model-space layout stays whether it is named or given by its id.
    if (!layout->isPaperSpace())
      return false;
    removeLayoutAt(static_cast<int32_t>(i));
    return true;
  }
  return false;
}

// Keeps only the front layout, the current one, and returns how many went: with three layouts in
// the array the answer is 2. With none or one there is nothing to drop.
int32_t KvGsDrawingSurface::dropCachedLayouts() {
  if (m_layouts.size() < 2)
    return 0;
  const int32_t dropped = numLayouts() - 1;
  KvGsLayout* current = m_layouts.front();
  // The array is brought to its final state, holding just the current layout, before the first
  // release, so code that runs during a release does not meet layouts on their way out.
  m_layouts.erase(m_layouts.begin());
  std::vector<KvGsLayout*> others;
  others.swap(m_layouts);
  m_layouts.push_back(current);
  for (KvGsLayout* layout : others)
    releaseLayout(layout);
  // The request to drop the cache has been met; left set, the flag would make countModelNodes come
  // here again.
  if (KvixGsModel* model = current->model())
    model->setCacheInvalid(false);
  return dropped;
}

// Checks whether the cached layouts are still worth keeping. With fewer than two layouts, or no
// model on the current one, there is no cache to judge.
void KvGsDrawingSurface::countModelNodes() {
  KvGsLayout* current = currentLayout();
  KvixGsModel* model = current ? current->model() : nullptr;
  if (m_layouts.size() < 2 || !model)
    return;
  if (model->isCacheInvalid()) {
    dropCachedLayouts();
    return;
  }
  // Up to the threshold the link count alone settles the matter, and the count of the nodes is
  // spared.
  if (model->linkCount() <= kLayoutCacheLinkThreshold)
    return;
  // A model that was never counted is counted now.
  if (model->nodeCount() == 0)
    model->countNodes();
  if (kvLinksCrowdOutCache(model->linkCount(), model->nodeCount()))
    dropCachedLayouts();
}

// Called by activateLayout while the next layout is out of the array. False tells the caller to
// keep none of the cached layouts, which is also the answer when there are no settings to read a
// mode from.
bool KvGsDrawingSurface::trimLayoutCache(KvGsLayout* previous, KvGsLayout* next) {
  CJnSystem* host = CJnSystem::instance();
  CJnDocument* document = host ? host->documentManager()->curDocument() : nullptr;
  const bool forbidden = document && document->forbidsCachedLayouts();
  CJnSettings* settings = host ? host->settings() : nullptr;
  if (!settings)
    return false;
  const auto mode = static_cast<KvLayoutCacheMode>(settings->layoutCacheMode());
  return kvTrimLayoutCache(m_layouts, previous, next, forbidden, mode, m_freeMemory, cacheAccess());
}

// Makes the layout current by moving it to the front of the array. It is taken out first, so
// neither the trimming nor the cleanup can release it, and goes back in once the others are dealt
// with. A layout that is not found or is already current ends the switch early, but owned
// transients are gone and a drag has ended by then.
void KvGsDrawingSurface::activateLayout(const std::wstring& name, const KvDbObjectId& layoutId) {
  dropOwnedTransients();
  // Shader devices keep the system transients in their own lists: they are erased here and added to the layout
  // that ends up current.
  if (m_shaderModule)
    updateSystemTransients(KvGsSystemTransientAction::kEraseAll);
  // The destructor runs at every return below, so the system transients come back even when no
  // layout is switched.
  struct ReAdd {
    KvGsDrawingSurface& surface;
    ~ReAdd() {
      if (surface.isGles2Module())
        surface.updateSystemTransients(KvGsSystemTransientAction::kReAddAll);
    }
  } reAdd{*this};
  if (m_dragDepth.load() > 0)
    endDrag();
  if (m_layouts.empty())
    return;
  KvGsLayout* previous = m_layouts.front();
  auto found =
      std::find_if(m_layouts.begin(), m_layouts.end(), [&](KvGsLayout* l) { return matches(l, name, layoutId); });
  if (found == m_layouts.end() || *found == previous)
    return;
  KvGsLayout* next = *found;  // the array's reference moves to this function
  m_layouts.erase(found);
  // Stays true unless the previous model has no links at all. It decides whether the other cached
  // models are relinked and, further down, whether the next layout must be updated.
  bool relink = true;
  KvixGsModel* previousModel = previous->model();
  if (previousModel && previousModel->linkCount() == 0)
    relink = false;
  else if (KvixGsModel* nextModel = next->model())
    nextModel->relinkSuspendedNodes();

  // Fading follows the web-note selection in the layout that becomes current.
  if (CJnSystem::instance()->documentManager()->curDocumentContext()) {
    previous->setFadingEntity(false);
    next->setFadingEntity(webNotesSelected(m_database));
  }
  // The array's reference to the previous layout may go in the trimming or the cleanup, yet the
  // layout and its model are still used after that; this extra reference keeps them alive until
  // the release below.
  kvrxAddRef(previous);
  const bool keep = trimLayoutCache(previous, next);
  if (!keep) {
    if (previousModel)
      previousModel->unlinkNodes();
    std::vector<KvGsLayout*> dropped;
    dropped.swap(m_layouts);
    for (KvGsLayout* layout : dropped)
      releaseLayout(layout);
  } else {
    // Runs from the back because a removal shifts only the entries behind it, which have been
    // visited already.
    for (size_t i = m_layouts.size(); i-- > 0;) {
      KvGsLayout* layout = m_layouts[i];
      const bool gone = !layout || !layout->layoutId().isValid() || layout->layoutId().isErased() ||
                        (layout->model() && !layout->model()->keepWhenInactive());
      if (gone) {
        removeLayoutAt(static_cast<int32_t>(i));
        continue;
      }
      if (layout != previous && relink && layout->model())
        layout->model()->relinkSuspendedNodes();
    }
    // The cleanup may have removed the previous layout too. If it stayed, its graphics are
    // suspended for a later return; if not, its model gives up its links.
    if (std::find(m_layouts.begin(), m_layouts.end(), previous) != m_layouts.end())
      previous->suspendModelGraphics();
    else if (previousModel)
      previousModel->unlinkNodes();
  }
  kvrxRelease(previous);

  KvixGsModel* nextModel = next->model();
  // Has to be worked out before the block below clears the suspended state. For example, a
  // previous model with no links sets relink to false, and if the next model is suspended too,
  // update is false and only a modified model brings on the redraw.
  bool update = relink || !nextModel || !nextModel->isSuspended();
  if (nextModel && nextModel->isSuspended()) {
    nextModel->setTemporaryFile(L"");
    nextModel->restoreDrawableLinks();
    nextModel->setSuspended(false);
    nextModel->resetLinkCount();
  }
  // The front place marks the current layout, and the reference held here returns to the array.
  m_layouts.insert(m_layouts.begin(), next);
  if (update || isModelModified()) {
    next->invalidateAndUpdate();
    clearChangeRecord();
  }
}

// Measures the paper-space block and stores the result in the database. It refuses when the
// overall view is the active one, and a failed measurement leaves the stored extents as they were.
bool KvGsDrawingSurface::refreshPaperExtents(const std::wstring& name, const KvDbObjectId& layoutId) {
  KvGsLayout* layout = findLayout(name, layoutId);
  CJnHostAppService* host = CJnHostAppService::get();
  if (!layout || !layout->isPaperSpace() || layout->activeView() == layout->overallView() || !host || !m_database)
    return false;
  // The box starts inside out, minimum at 1e20 and maximum at -1e20, so the first point added to
  // it sets both corners.
  KvGeExtents3d extents(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
  if (!layout->blockExtents(host->paperSpaceId(m_database), extents, true))
    return false;
  m_database->setPextmax(extents.maxPoint());
  m_database->setPextmin(extents.minPoint());
  return true;
}
