// The model-space layout: its tiled views' borders, background and line weights, the drawing extents written back
// after each update, and the lookups of its viewports.
#include "layouts/KvGsModelSpaceLayout.h"

#include "layouts/KvGsLayoutHost.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/rx/basics/KvError.h"
#include "views/KvGsBaseTraditionalView.h"
#include "layouts/KvGsLineweightTable.h"
#include "model/contexts/KvGiGraphicContext.h"

KVGS_DEFINE_MEMBERS(KvGsModelSpaceLayout);

KvRxObject* createModelSpaceLayout() { return new KvRxObjectImpl<KvGsModelSpaceLayout>(); }

namespace {

// Transient flags that ask for the active view only.
constexpr uint32_t kActiveViewOnlyFlags = 0x21;
// The display-palette entry that view borders take.
constexpr int kBorderPaletteEntry = 7;
constexpr int kPaletteSize = 256;

// Views of another class are left alone, so callers can pass whatever view the helper holds.
void setActive(KvGsView* view, bool active) {
  if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(view))
    classic->setIsActive(active);
}

}  // namespace

// Reads the host variable and the display colours anew on each call, so syncBackground() can
// compare the result with the stored m_background. Without a database or a host it is the
// model-space element.
uint32_t KvGsModelSpaceLayout::backgroundColor() const {
  int32_t element = kModelSpaceBackground;
  KvDbDatabase* database = surface() ? surface()->database() : nullptr;
  CJnHostAppService* host = CJnHostAppService::get();
  if (database && host) {
    KvResBufPtr value = host->getSysVar(database, L"BLOCKEDITOR");
    if (value && value->getInt32() != 0)
      element = kBlockEditorBackground;
  }
  return CJnSystem::instance()->displayColors()->backgroundColor(element);
}

// The flag is ignored. The stored m_background is what syncBackground() compares against and what
// borderColor() looks up.
void KvGsModelSpaceLayout::applyBackground(bool) {
  const uint32_t b = backgroundColor();
  // Zero-filled so that every entry is defined even when there is no standard palette for this
  // background.
  uint32_t palette[kPaletteSize] = {};
  if (const uint32_t* standard = kvcmDispPalette(b))
    std::copy(standard, standard + kPaletteSize, palette);
  // Set after the copy, which would otherwise overwrite entry 0 with the standard palette's own.
  palette[0] = b;
  helper()->setLogicalPalette(palette, kPaletteSize);
  m_background = b;
  // The mask drops the high byte, so 0xFF102030 is passed as 0x102030; the palette and
  // m_background keep the full value.
  helper()->setBackgroundColor(b & 0xFFFFFFu);
}

// True means that the background had changed and has been applied; an unchanged one costs only the
// comparison.
bool KvGsModelSpaceLayout::syncBackground() {
  if (backgroundColor() == m_background)
    return false;
  applyBackground(false);
  return true;
}

// Looks up the stored background, not the current one, so border colours follow a change only
// after applyBackground() has run.
uint32_t KvGsModelSpaceLayout::borderColor() const {
  return kvcmDispPalette(m_background)[kBorderPaletteEntry] & 0xFFFFFFu;
}

// Without a database or an active view this returns false and leaves the caller's extents as they
// were.
bool KvGsModelSpaceLayout::computeExtents(KvGeExtents3d& extents) const {
  KvDbDatabase* database = surface() ? surface()->database() : nullptr;
  if (!database || !activeView())
    return false;
  return blockExtents(database->modelSpaceId(), extents, false);
}

// Returns true on every path, also when there is nothing to measure or the block yields no
// extents; the database then keeps its old values.
bool KvGsModelSpaceLayout::storeExtents() {
  KvDbDatabase* database = surface() ? surface()->database() : nullptr;
  if (!database || !activeView())
    return true;
  // Starts as an inverted box, minimum above maximum, so that it holds no point yet.
  KvGeExtents3d e(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
  if (blockExtents(database->modelSpaceId(), e, true)) {
    // Each corner is compared first, so an update that leaves the extents alone does not write to
    // the database.
    if (!e.minPoint().isEqualTo(database->extmin()))
      database->setExtmin(e.minPoint());
    if (!e.maxPoint().isEqualTo(database->extmax()))
      database->setExtmax(e.maxPoint());
  }
  return true;
}

// The previous view is fetched before the helper switches, because onActiveViewChanged() needs it
// to take the active border away.
void KvGsModelSpaceLayout::setActiveView(KvGsView* view) {
  KvGsView* previous = activeView();
  if (!view || view == previous)
    return;
  helper()->makeViewActive(view);
  onActiveViewChanged(view, previous);
}

// oldView may be null, as when no view was active before; then only the new view is changed.
// addViewForViewport() also calls this, with the active view as newView and the view just added as
// oldView.
void KvGsModelSpaceLayout::onActiveViewChanged(KvGsView* newView, KvGsView* oldView) {
  if (newView && newView != oldView) {
    const uint32_t c = borderColor();
    if (oldView) {
      oldView->setViewportBorderVisibility(true);
      oldView->setViewportBorderProperties(c, kInactiveBorderWeight);
      setActive(oldView, false);
    }
    newView->setViewportBorderVisibility(true);
    newView->setViewportBorderProperties(c, kActiveBorderWeight);
    setActive(newView, true);
  }
  // Reached also when newView is null or equals oldView: the borders stay as they are, but the
  // layout is still invalidated.
  invalidate(nullptr);
}

// With fewer than two views nothing is touched, so a single view keeps whatever border state it
// has.
void KvGsModelSpaceLayout::refreshViewBorders() {
  if (helper()->numViews() < 2)
    return;
  const uint32_t c = borderColor();
  for (int i = 0; i < helper()->numViews(); ++i) {
    KvGsView* view = helper()->viewAt(i);
    view->setViewportBorderProperties(c, view == activeView() ? kActiveBorderWeight : kInactiveBorderWeight);
    view->setViewportBorderVisibility(true);
  }
}

// The point is cut to whole pixels toward zero, so 10.9 tests pixel 10. Views are tried in the
// helper's order and the first hit wins; no hit gives a null id.
KvDbObjectId KvGsModelSpaceLayout::viewportIdAtPoint(double x, double y) const {
  const int px = static_cast<int>(x);
  const int py = static_cast<int>(y);
  for (int i = 0; i < helper()->numViews(); ++i) {
    auto* view = kvrxCast<KvGsViewImpl>(helper()->viewAt(i));
    if (view && view->isPointInViewport(px, py))
      return KvDbObjectId(static_cast<KvDbStub*>(view->getClientViewInfo().viewportObjectId));
  }
  return KvDbObjectId();
}

// Either bit of 0x21 is enough: 0x01 or 0x20 gives the active view, or an empty list if there is
// none. Without them, for example with 0x80, the list holds the helper's views in order.
std::vector<KvGsView*> KvGsModelSpaceLayout::selectViews(uint32_t flags) const {
  std::vector<KvGsView*> views;
  if (flags & kActiveViewOnlyFlags) {
    if (KvGsView* view = activeView())
      views.push_back(view);
    return views;
  }
  for (int i = 0; i < helper()->numViews(); ++i)
    views.push_back(helper()->viewAt(i));
  return views;
}

// The number is read from the viewport record at each call, not from the number stored in the view
// when it was made. Views whose id yields no viewport record are passed over.
KvGsView* KvGsModelSpaceLayout::viewForViewportNumber(int32_t number) const {
  for (int i = 0; i < helper()->numViews(); ++i) {
    auto* view = kvrxCast<KvGsViewImpl>(helper()->viewAt(i));
    if (!view)
      continue;
    KvDbObjectId id(static_cast<KvDbStub*>(view->getClientViewInfo().viewportObjectId));
    const auto* record = kvdbPeekObject<KvDbViewportTableRecord>(id);
    if (record && record->number() == number)
      return view;
  }
  return nullptr;
}

// Only a model-space helper can veto; any other helper is not taken for one.
bool KvGsModelSpaceLayout::vetoUpdate() const {
  const auto* modelHelper = kvrxCast<KvGsModelLayoutHelper>(helper());
  return modelHelper && modelHelper->isUpdateVetoed();
}

// Gives 0 when the helper is no model-space helper.
int32_t KvGsModelSpaceLayout::modelLayoutPointQuery(int32_t x, int32_t y) const {
  const auto* modelHelper = kvrxCast<KvGsModelLayoutHelper>(helper());
  return modelHelper ? modelHelper->pointQuery(x, y) : 0;
}

// The view is set up completely before the helper gets it, and the borders, decorations and
// viewport watch follow only once the helper has accepted it.
KvGsView* KvGsModelSpaceLayout::addViewForViewport(const KvDbObject* object) {
  const auto* record = kvrxCast<KvDbViewportTableRecord>(object);
  if (!record || !helper())
    return nullptr;
  auto* context = kvrxCast<KvGiContextForDbDatabase>(helper()->userGiContext());
  if (!context)
    throw KvError(Kvix::eNotThatKindOfClass);
  auto* database = static_cast<KvDbDatabase*>(context->database());
  KvGsClientViewInfo info;
  // Filled before createView(), which takes it by pointer. viewportIdAtPoint() and
  // viewForViewportNumber() later find the record through viewportObjectId.
  info.viewportId = record->number();
  info.windowNumber = static_cast<int16_t>(record->number());
  info.viewportObjectId = record->id();
  // Held until the helper holds it, so that a view the record cannot be shown in goes again.
  KvSmartPtr<KvGsView> view(helper()->createView(&info, false), kKvRxObjAttach);
  if (view) {
    applyLineweights(*view, *context);
    view->setUserGiContext(context);
    KvAbstractViewPE::copyView(view.get(), record);
    if (database) {
      if (KvSmartPtr<KvDbBlockTableRecord> space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId())) {
        view->add(space.get(), helper()->gsModel());
        space->close();
      }
    }
    // A refused view is dropped here, which skips the steps below and makes the method return
    // null.
    if (!helper()->add(view.get()))
      view = nullptr;
  }
  if (view) {
    // The active view keeps the active border and the new view gets the inactive one.
    onActiveViewChanged(activeView(), view.get());
    if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(view.get()))
      classic->createViewDecorations(true);
    watchViewport(view.get(), KvDbObjectId(static_cast<KvDbStub*>(record->id())));
  }
  // Runs also when no view came about.
  if (surface())
    surface()->updateSystemTransients(KvGsSystemTransientAction::kReAddSecondMap);
  // The local smart pointer gives up its reference on return; the view lives on through the helper
  // that accepted it.
  return view.get();
}

// Without a helper the loop makes no pass, and the result is still true.
bool KvGsModelSpaceLayout::installViewportReactors() {
  const KvGiContext* context = helper() ? helper()->userGiContext() : nullptr;
  for (int i = 0; helper() && i < helper()->numViews(); ++i) {
    KvGsView* view = helper()->viewAt(i);
    if (context)
      applyLineweights(*view, *context);
    setActive(view, view == activeView());
    if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(view))
      classic->createViewDecorations(true);
    auto* impl = kvrxCast<KvGsViewImpl>(view);
    // A view that is no KvGsViewImpl gets a null id, which opens no record, so the view is not
    // watched.
    const KvDbObjectId id(static_cast<KvDbStub*>(impl ? impl->getClientViewInfo().viewportObjectId : nullptr));
    // Opened only to prove that the id leads to a viewport table record, and closed again before
    // the watch is set up.
    if (KvSmartPtr<KvDbViewportTableRecord> record = kvdbOpenObjectAs<KvDbViewportTableRecord>(id)) {
      record->close();
      watchViewport(view, id);
    }
  }
  return true;
}

// Without a database the view shows no line weights, whatever the scale.
void KvGsModelSpaceLayout::applyLineweights(KvGsView& view, const KvGiContext& context) const {
  const auto* database = static_cast<const KvDbDatabase*>(context.database());
  // A plot shows no line weights on screen.
  const bool show = !context.isPlotGeneration() && database && database->lineWeightDisplay();
  CJnHostAppService* host = CJnHostAppService::get();
  // A database without a host falls back to scale 1, where the table holds its base widths of 2 to
  // 30 pixels.
  const double scale = host && database ? host->lineWeightDisplayScale(database) : 1.0;
  setViewLineweightDisplay(view, show, scale);
}
