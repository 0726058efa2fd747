// The paper-space layout: its viewport views, their borders, the sheet's colours, the extents written back after
// each update, the lookups of its viewports, and the paper geometry of a layout's plot settings.
#include "layouts/KvGsPaperSpaceLayout.h"

#include <algorithm>
#include <cmath>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnLayoutDisplayOptions.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbGsManager.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "layouts/KvGsLayoutHost.h"
#include "layouts/KvGsViewportBorderColor.h"
#include "layouts/KvGsViewportReactor.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "model/gsmodel/KvixGsModel.h"
#include "views/KvGsBaseTraditionalView.h"

KVGS_DEFINE_MEMBERS(KvGsPaperSpaceLayout);

KvRxObject* createPaperSpaceLayout() { return new KvRxObjectImpl<KvGsPaperSpaceLayout>(); }

namespace {

// Transient flags that ask for one view only, and the flag that asks for every view, the special ones included.
constexpr uint32_t kActiveViewOnlyFlags = 0x21;
constexpr uint32_t kEveryViewFlag = 0x80;
constexpr int kPaletteSize = 256;
// A plot scale at or below this is no scale: the sheet is an A4 sheet at the origin without margins.
constexpr double kNoScale = 1e-10;
constexpr double kDefaultSheetWidth = 210.0;
constexpr double kDefaultSheetHeight = 297.0;
// Turns plot settings, which are in millimetres, into inches: 210 becomes about 8.27.
constexpr double kInchesPerMillimetre = 1.0 / 25.4;
// The margin between a new layout's default viewport and its sheet, in inches and in millimetres.
constexpr double kImperialViewportMargin = 1.05;
// This is 1.05 times 25.4, so both margins are the same length on paper.
constexpr double kMetricViewportMargin = 26.67;

// Null for a view that is no KvGsViewImpl; viewportIdOf() then makes a null id of it.
KvGiObjectId viewportObjectOf(const KvGsView* view) {
  const auto* impl = kvrxCast<KvGsViewImpl>(view);
  return impl ? impl->getClientViewInfo().viewportObjectId : nullptr;
}

KvDbObjectId viewportIdOf(const KvGsView* view) { return KvDbObjectId(static_cast<KvDbStub*>(viewportObjectOf(view))); }

void setActive(KvGsView* view, bool active) {
  if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(view))
    classic->setIsActive(active);
}

// Cuts the point to whole pixels toward zero before the test, so 10.9 tests pixel 10.
bool pointIn(const KvGsView* view, double x, double y) {
  const auto* impl = kvrxCast<KvGsViewImpl>(view);
  return impl && impl->isPointInViewport(static_cast<int>(x), static_cast<int>(y));
}

// An inverted box, minimum above maximum, that holds no point until real extents replace it.
KvGeExtents3d invalidExtents() {
  return KvGeExtents3d(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
}

// The host mode of a database: whether the host shows it in model space.
bool shownInModelSpace(const KvDbDatabase* database) {
  // A missing host or database counts as not in model space, so the colour methods below then
  // choose the paper-space element.
  const KvDbHostApplicationServices* host = kvdbHostApplicationServices();
  return host && database && host->databaseMode(database) == KvGsPaperSpaceLayout::kShownInModelSpace;
}

uint32_t rgb(uint32_t color) { return color & 0xFFFFFFu; }

}  // namespace

// Null when the helper is of another kind; overallView() and innerActiveView() pass that null on.
KvGsPaperLayoutHelper* KvGsPaperSpaceLayout::paperHelper() const { return kvrxCast<KvGsPaperLayoutHelper>(helper()); }

KvGsView* KvGsPaperSpaceLayout::overallView() const {
  KvGsPaperLayoutHelper* paper = paperHelper();
  return paper ? paper->overallView() : nullptr;
}

KvGsView* KvGsPaperSpaceLayout::innerActiveView() const {
  KvGsPaperLayoutHelper* paper = paperHelper();
  return paper ? paper->innerView() : nullptr;
}

// The null test matters: without a paper helper both lookups give null, and a null view would
// otherwise match them.
bool KvGsPaperSpaceLayout::isSpecialView(const KvGsView* view) const {
  return view && (view == overallView() || view == innerActiveView());
}

// A null view stands for the active one. The overall view is updated by refreshing the whole
// layout, any other view by the base class alone.
bool KvGsPaperSpaceLayout::updateView(KvGsView* view) {
  if (!isCurrent())
    return false;
  if (!view)
    view = activeView();
  if (view && view == overallView())
    return refresh();
  return KvGsLayout::updateView(view);
}

// The database comes from the layout id, not from the surface, so the colour can be found without
// a surface.
uint32_t KvGsPaperSpaceLayout::backgroundColor() const {
  const KvDbDatabase* database = layoutId().database();
  const int32_t element = shownInModelSpace(database) ? kModelSpaceBackground : kPaperSpaceBackground;
  return CJnSystem::instance()->displayColors()->backgroundColor(element);
}

// The same element number goes in as both arguments, so the colour asked for is the one paired
// with that background.
uint32_t KvGsPaperSpaceLayout::sheetColor(const KvDbObjectId& layoutId) {
  const int32_t pair = shownInModelSpace(layoutId.database()) ? kModelSpaceBackground : kPaperSpaceBackground;
  return CJnSystem::instance()->displayColors()->color(pair, pair);
}

// Packs the three paper options into bits, so that syncBackground() can notice a change with one
// comparison. Missing options give 0, the same as all three switched off.
uint32_t KvGsPaperSpaceLayout::displayFlagsNow() {
  const CJnLayoutDisplayOptions* options = CJnSystem::instance()->layoutDisplayOptions();
  if (!options)
    return 0;
  uint32_t flags = 0;
  if (options->printableAreaShown())
    flags |= kPrintableAreaShown;
  if (options->paperShadowShown())
    flags |= kShadowShown;
  if (options->paperShown())
    flags |= kPaperShown;
  return flags;
}

// The flag is ignored. The background, sheet colour and display flags stored here are the state
// that syncBackground() checks later.
void KvGsPaperSpaceLayout::applyBackground(bool) {
  m_background = backgroundColor();
  m_sheetColor = sheetColor(layoutId());
  uint32_t palette[kPaletteSize] = {};
  if (const uint32_t* standard = kvcmDispPalette(m_background))
    std::copy(standard, standard + kPaletteSize, palette);
  // Must follow the copy, which fills entry 0 with the standard palette's own colour.
  palette[0] = m_background;
  helper()->setLogicalPalette(palette, kPaletteSize);
  // The user context has to be a KvGiDefaultContextEx, because it is told the palette background
  // too; another kind throws.
  auto* context = kvrxCast<KvGiDefaultContextEx>(helper()->userGiContext());
  if (!context)
    throw KvError(Kvix::eNotThatKindOfClass);
  context->setPaletteBackground(m_background);
  // Around the paper the device shows the sheet colour while the paper is shown, the background otherwise.
  const CJnLayoutDisplayOptions* options = CJnSystem::instance()->layoutDisplayOptions();
  // The whole test before the question mark decides, so missing options count as paper shown and
  // give the sheet colour.
  const uint32_t around = !options || options->paperShown() ? m_sheetColor : m_background;
  helper()->setBackgroundColor(rgb(around));
  m_displayFlags = displayFlagsNow();
}

// Any one of the three stored values being out of date is enough to redo everything; true tells
// the caller that something changed.
bool KvGsPaperSpaceLayout::syncBackground() {
  if (backgroundColor() == m_background && sheetColor(layoutId()) == m_sheetColor &&
      displayFlagsNow() == m_displayFlags)
    return false;
  // The paper is drawn by the layout object: its graphics are made again.
  if (KvGsModel* model = helper()->gsModel()) {
    if (KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(layoutId())) {
      // Passed along as the parent of the modified layout; the cast is there because the block is
      // only peeked at as const.
      const auto* block = kvdbPeekObject<KvDbBlockTableRecord>(layout->getBlockTableRecordId());
      model->onModified(layout.get(), const_cast<KvDbBlockTableRecord*>(block));
      layout->close();
    }
  }
  // The borders may come before applyBackground() because applyViewportBorder() reads the current
  // background colour, not m_background.
  refreshViewBorders();
  applyBackground(false);
  return true;
}

// The active view picks the block: paper space for the overall view, model space for a viewport.
// Without a database or an active view the extents stay untouched.
bool KvGsPaperSpaceLayout::computeExtents(KvGeExtents3d& extents) const {
  KvDbDatabase* database = surface() ? surface()->database() : nullptr;
  if (!database || !activeView())
    return false;
  const bool paper = activeView() == overallView();
  return blockExtents(paper ? database->paperSpaceId() : database->modelSpaceId(), extents, false);
}

// Working in a viewport updates extmin and extmax, working on the sheet updates pextmin and
// pextmax; the other pair keeps its values. Corners are written only when they differ, and the
// result is true on every path.
bool KvGsPaperSpaceLayout::storeExtents() {
  KvDbDatabase* database = surface() ? surface()->database() : nullptr;
  if (!database || !activeView())
    return true;
  KvGeExtents3d e = invalidExtents();
  if (activeView() != overallView()) {
    if (blockExtents(database->modelSpaceId(), e, true)) {
      if (!e.minPoint().isEqualTo(database->extmin()))
        database->setExtmin(e.minPoint());
      if (!e.maxPoint().isEqualTo(database->extmax()))
        database->setExtmax(e.maxPoint());
    }
  } else if (blockExtents(database->paperSpaceId(), e, true)) {
    if (!e.minPoint().isEqualTo(database->pextmin()))
      database->setPextmin(e.minPoint());
    if (!e.maxPoint().isEqualTo(database->pextmax()))
      database->setPextmax(e.maxPoint());
  }
  return true;
}

// The previous view is read before the helper switches. The decorations are placed last, once the
// new view is active and the borders are changed.
void KvGsPaperSpaceLayout::setActiveView(KvGsView* view) {
  KvGsView* previous = activeView();
  if (!view || view == previous)
    return;
  helper()->makeViewActive(view);
  onActiveViewChanged(view, previous);
  if (surface())
    surface()->updateSystemTransients(KvGsSystemTransientAction::kPlaceDecorations);
}

// The overall view has no viewport border, so gaining or losing it updates the system transients,
// while other views have their border shown or hidden.
void KvGsPaperSpaceLayout::onActiveViewChanged(KvGsView* newView, KvGsView* oldView) {
  if (!newView || newView == oldView)
    return;
  if (oldView) {
    if (oldView == overallView()) {
      if (surface())
        surface()->updateSystemTransients(KvGsSystemTransientAction::kDecorationsOwn);
    } else {
      oldView->setViewportBorderVisibility(false);
    }
    setActive(oldView, false);
  }
  if (newView == overallView()) {
    if (surface())
      surface()->updateSystemTransients(KvGsSystemTransientAction::kDecorationsOwn);
  } else {
    // Expects the helper to have made newView active already: for a view that is not active,
    // applyViewportBorder() sets the inactive weight.
    refreshViewBorder(newView);
    // Needed after the refresh, which hides the border of the inner view and of a view that is not
    // active.
    newView->setViewportBorderVisibility(true);
  }
  setActive(newView, true);
  invalidate(nullptr);
}

// The base class takes the new settings before the refresh uses them. Refreshing the active view
// is enough, since the other views' borders are hidden.
void KvGsPaperSpaceLayout::setBorderSettings(int32_t activeWeight, int32_t lockedWeight, int32_t lockedColorIndex) {
  KvGsLayout::setBorderSettings(activeWeight, lockedWeight, lockedColorIndex);
  refreshViewBorder(activeView());
}

// Three cases: an inactive view is hidden but still gets colour and weight 1; an active locked one
// uses the locked weight and perhaps the locked colour; an active unlocked one uses the active
// weight. setActiveProperties matters only in the last case. A view without a viewport is left
// unchanged.
void KvGsPaperSpaceLayout::applyViewportBorder(KvGsView& view, bool setActiveProperties) {
  KvSmartPtr<KvDbViewport> viewport = kvdbOpenObjectAs<KvDbViewport>(viewportIdOf(&view));
  if (!viewport)
    return;
  const uint32_t* table = kvcmDispPalette(backgroundColor());
  // Without a palette the span is empty, so the colour function never gets a null table with a
  // length.
  const std::span<const uint32_t> palette(table, table ? kPaletteSize : 0);
  uint32_t color = kvgsViewportBorderColor(*viewport, palette, kvrxCast<KvGsViewImpl>(overallView()));
  // Read while the viewport is still open, as it is closed before the cases below use it.
  const bool locked = viewport->isLocked();
  viewport->close();
  int32_t weight = kInactiveBorderWeight;
  if (&view != activeView()) {
    view.setViewportBorderVisibility(false);
  } else if (locked) {
    view.setViewportBorderVisibility(true);
    // An index the palette does not hold leaves the viewport's own colour.
    if (m_lockedBorderColorIndex > 0 && m_lockedBorderColorIndex < kPaletteSize && table)
      color = table[m_lockedBorderColorIndex];
    // Index 0 also keeps the viewport's own colour, so only 1 to 255 select a palette entry; the
    // locked weight applies either way.
    weight = m_lockedBorderWeight;
  } else {
    view.setViewportBorderVisibility(true);
    // The border is already visible here; it keeps the colour and weight it had.
    if (!setActiveProperties)
      return;
    weight = m_activeBorderWeight;
  }
  view.setViewportBorderProperties(rgb(color), weight);
}

// Special views, the overall and the inner one, have their border hidden and never reach the
// viewport's own settings.
void KvGsPaperSpaceLayout::refreshViewBorder(KvGsView* view) {
  if (!view || !helper())
    return;
  if (isSpecialView(view)) {
    view->setViewportBorderVisibility(false);
    return;
  }
  applyViewportBorder(*view, true);
}

void KvGsPaperSpaceLayout::refreshViewBorders() {
  if (!helper())
    return;
  // The active unlocked viewport takes its colour and weight only while the host shows the database in paper space.
  const KvDbHostApplicationServices* host = kvdbHostApplicationServices();
  // Without a host this is false, and the active unlocked viewport then only has its border shown.
  const bool paperShown = host && host->databaseMode(layoutId().database()) == 0;
  for (int i = 0; i < helper()->numViews(); ++i) {
    KvGsView* view = helper()->viewAt(i);
    if (!view)
      continue;
    if (isSpecialView(view))
      view->setViewportBorderVisibility(false);
    else
      applyViewportBorder(*view, paperShown);
  }
}

// The two flag groups are tested in order, so a bit of 0x21 wins over 0x80. Take an overall view,
// an inner view and viewports A and B, all in the helper, with A active: 0x01 gives A, 0x80 gives
// all four, and 0 gives A and B.
std::vector<KvGsView*> KvGsPaperSpaceLayout::selectViews(uint32_t flags) const {
  KvGsView* overall = overallView();
  KvGsView* active = activeView();
  KvGsView* inner = innerActiveView();
  // The view that stands in for the sheet: the inner one if present, otherwise the overall one.
  KvGsView* first = inner ? inner : overall;
  std::vector<KvGsView*> views;
  if (flags & kActiveViewOnlyFlags) {
    if (KvGsView* one = active == overall ? first : active)
      views.push_back(one);
    return views;
  }
  // While the sheet itself is active, a plain request is for the sheet alone and leaves the
  // viewports out.
  if (!(flags & kEveryViewFlag) && active == overall) {
    if (first)
      views.push_back(first);
    return views;
  }
  for (int i = 0; i < helper()->numViews(); ++i) {
    KvGsView* view = helper()->viewAt(i);
    if ((flags & kEveryViewFlag) || (view != overall && view != first))
      views.push_back(view);
  }
  return views;
}

// Viewports come before the sheet. One visible viewport under the point is the answer; among
// several the active one wins, then the host's choice.
KvDbObjectId KvGsPaperSpaceLayout::viewportIdAtPoint(double x, double y) const {
  std::vector<KvGsView*> candidates;
  for (int i = 0; i < helper()->numViews(); ++i) {
    KvGsView* view = helper()->viewAt(i);
    if (view && !isSpecialView(view) && view->isVisible() && pointIn(view, x, y))
      candidates.push_back(view);
  }
  if (candidates.size() == 1)
    return viewportIdOf(candidates.front());
  if (candidates.size() > 1) {
    if (std::find(candidates.begin(), candidates.end(), activeView()) != candidates.end())
      return activeViewportId();
    CJnHostAppService* host = CJnHostAppService::get();
    // Without a host or an openable current layout nobody can choose, and the search falls through
    // to the overall view.
    if (KvSmartPtr<KvDbLayout> current =
            host ? kvdbOpenObjectAs<KvDbLayout>(host->currentLayoutId()) : KvSmartPtr<KvDbLayout>()) {
      KvDbObjectIdArray ids;
      for (KvGsView* view : candidates)
        ids.push_back(viewportIdOf(view));
      const KvDbObjectId picked = host->pickViewport(current.get(), ids);
      current->close();
      return picked;
    }
  }
  // Reached when no viewport was settled on; a point outside the overall view too gives a null id.
  KvGsView* overall = overallView();
  return overall && pointIn(overall, x, y) ? viewportIdOf(overall) : KvDbObjectId();
}

// Lists ids from the last view to the first, with the overall view at the end: if A precedes B and
// both contain the point, the result is B, A, overall. Unlike viewportIdAtPoint(), it does not
// test visibility.
std::vector<KvDbObjectId> KvGsPaperSpaceLayout::viewportIdsAtPoint(double x, double y) const {
  std::vector<KvDbObjectId> ids;
  // The test uses the count before the decrement, so the body runs from numViews() - 1 down to 0.
  for (int i = helper()->numViews(); i-- > 0;) {
    KvGsView* view = helper()->viewAt(i);
    if (view && !isSpecialView(view) && pointIn(view, x, y))
      ids.push_back(viewportIdOf(view));
  }
  if (KvGsView* overall = overallView(); overall && pointIn(overall, x, y))
    ids.push_back(viewportIdOf(overall));
  return ids;
}

// Only an active viewport is answered here, with the extents of model space; the sheet and the
// cases without a view or database go to the base class.
bool KvGsPaperSpaceLayout::layoutBlockNodeQuery(KvGeExtents3d& extents) const {
  KvGsView* active = activeView();
  KvDbDatabase* database = surface() ? surface()->database() : nullptr;
  if (!active || active == overallView() || !database)
    return KvGsLayout::layoutBlockNodeQuery(extents);
  // Measured into a local box, so the caller's extents stay unchanged when the method returns
  // false.
  KvGeExtents3d found = invalidExtents();
  if (!kvrxCast<KvGsBaseTraditionalView>(active) || !blockExtents(database->modelSpaceId(), found, true))
    return false;
  extents = found;
  return true;
}

// Searches the viewport reactors, not the helper's views, so only viewports that are being watched
// can be found. Erased ones and reactors without a view are passed over.
KvGsView* KvGsPaperSpaceLayout::viewForViewportNumber(int32_t number) const {
  for (const auto& reactor : viewportReactors()) {
    const KvDbObjectId id = reactor->viewportId();
    if (id.isErased())
      continue;
    const auto* viewport = kvdbPeekObject<KvDbViewport>(id);
    if (viewport && viewport->number() == number && reactor->view())
      return reactor->view();
  }
  return nullptr;
}

// Null for anything but a viewport or when the helper is no paper helper. The new view does not
// become the active one.
KvGsView* KvGsPaperSpaceLayout::addViewForViewport(const KvDbObject* object) {
  const auto* viewport = kvrxCast<KvDbViewport>(object);
  if (!viewport || !paperHelper())
    return nullptr;
  KvGsView* previous = activeView();
  // With an inner view the index is that of the last view, 3 when there are four, so the new view
  // does not go behind it.
  const int at = innerActiveView() ? helper()->numViews() - 1 : -1;
  KvGsView* view = KvDbGsManager::addViewportView(helper(), viewport, at);
  if (view) {
    if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(view))
      classic->createViewDecorations(false);
    watchViewport(view, KvDbObjectId(static_cast<KvDbStub*>(viewport->id())));
  }
  // Has to come before the border refresh: applyViewportBorder() compares with activeView(), and
  // the new view must be found inactive to have its border hidden.
  if (previous)
    helper()->makeViewActive(previous);
  if (view)
    refreshViewBorder(view);
  if (surface())
    surface()->updateSystemTransients(KvGsSystemTransientAction::kReAddSecondMap);
  return view;
}

// Returns false only without a paper helper. The inner view is skipped: it gets neither
// decorations here nor a watch.
bool KvGsPaperSpaceLayout::installViewportReactors() {
  KvGsPaperLayoutHelper* paper = paperHelper();
  if (!paper)
    return false;
  // The mark is set before the loop makes the decorations of the views.
  if (auto* overall = kvrxCast<KvGsBaseTraditionalView>(paper->overallView()))
    overall->setOverallView(true);
  for (int i = 0; i < paper->numViews(); ++i) {
    KvGsView* view = paper->viewAt(i);
    if (!view || view == paper->innerView())
      continue;
    if (auto* classic = kvrxCast<KvGsBaseTraditionalView>(view))
      classic->createViewDecorations(false);
    const KvDbObjectId id = viewportIdOf(view);
    // Opening it proves that the id leads to a viewport, and it is closed before the watch starts;
    // a view that fails this keeps its decorations but is not watched.
    if (KvSmartPtr<KvDbViewport> viewport = kvdbOpenObjectAs<KvDbViewport>(id)) {
      viewport->close();
      watchViewport(view, id);
    }
  }
  // Only the active view is marked; the loop leaves the active state of the others alone.
  setActive(activeView(), true);
  return true;
}

// Gives the corners of the sheet and its printable area in drawing units. For 210 by 297 at scale
// 1 with margins a 5, b 10, c 5, d 10, no rotation, origin or host offset, the sheet runs from
// (-5, -10) to (205, 287) and the printable area from (0, 0) to (200, 277).
KvGsPaperCorners KvGsPaperSpaceLayout::paperSheetCorners(const KvDbPlotSettings& settings, bool inches) {
  double a = 0, b = 0, c = 0, d = 0, w = 0, h = 0, ox = 0, oy = 0;
  settings.getPlotPaperMargins(a, b, c, d);
  settings.getPlotPaperSize(w, h);
  settings.getPlotOrigin(ox, oy);
  double s = 0.0;
  if (settings.useStandardScale()) {
    settings.getStdScale(s);
  } else {
    double numerator = 0.0, denominator = 0.0;
    settings.getCustomPrintScale(numerator, denominator);
    // A custom scale of 1 to 2 gives 0.5. A zero denominator gives 0 instead of a division and so
    // leads to the default sheet.
    s = denominator != 0.0 ? numerator / denominator : 0.0;
  }
  // This test keeps the divisions below from a zero or nearly zero scale.
  if (std::fabs(s) <= kNoScale) {
    a = b = c = d = ox = oy = 0.0;
    w = kDefaultSheetWidth;
    h = kDefaultSheetHeight;
  } else {
    // Dividing turns paper lengths into drawing units: at scale 0.5 a margin of 5 covers 10 units.
    a /= s, b /= s, c /= s, d /= s, ox /= s, oy /= s;
    // One side near zero replaces both. The default size is used as it is, without the scale.
    if (std::fabs(w) <= kNoScale || std::fabs(h) <= kNoScale) {
      w = kDefaultSheetWidth;
      h = kDefaultSheetHeight;
    } else {
      w /= s, h /= s;
    }
  }
  // Fetched after the scaling, so the host's offset is not divided by the scale; it stays 0
  // without a host.
  double dx = 0.0, dy = 0.0;
  if (CJnHostAppService* host = CJnHostAppService::get())
    host->paperOffset(&settings, dx, dy);
  // Converts all ten lengths together, including the default sheet and the host's offset, so that
  // they stay in one unit.
  if (inches) {
    for (double* v : {&a, &b, &c, &d, &w, &h, &ox, &oy, &dx, &dy})
      *v *= kInchesPerMillimetre;
  }
  // Without rotation a, b, c and d are the left, bottom, right and top margins; the cases below
  // reassign them.
  double left = a, bottom = b, right = c, top = d, ex = w, ey = h, px = ox, py = oy;
  switch (settings.plotRotation()) {
    case KvDb::PlotRotation::k90degrees:
      // A quarter turn moves each margin on by one side and swaps the sides and the origin's
      // coordinates: margins 1, 2, 3, 4 become left 4, bottom 1, right 2, top 3. dx and dy are not
      // swapped.
      left = d, bottom = a, right = b, top = c, ex = h, ey = w, px = oy, py = ox;
      break;
    case KvDb::PlotRotation::k180degrees:
      // A half turn exchanges opposite margins; the sheet's sides and the origin keep their
      // places.
      left = c, bottom = d, right = a, top = b;
      break;
    case KvDb::PlotRotation::k270degrees:
      // The quarter turn the other way: margins 1, 2, 3, 4 become left 2, bottom 3, right 4, top
      // 1.
      left = b, bottom = c, right = d, top = a, ex = h, ey = w, px = oy, py = ox;
      break;
    default:
      break;
  }
  // Subtracting the margin puts the lower left printable corner at minus the origin and offset, so
  // with both at zero it lies on the drawing's (0, 0).
  const double x0 = -(px + dx) - left;
  const double y0 = -(py + dy) - bottom;
  KvGsPaperCorners out;
  // Corners run lower left, upper left, upper right, lower right in both arrays.
  // ensureDefaultViewport() relies on 0 and 2 being opposite corners.
  out.sheet[0] = KvGePoint3d(x0, y0, 0.0);
  out.sheet[1] = KvGePoint3d(x0, y0 + ey, 0.0);
  out.sheet[2] = KvGePoint3d(x0 + ex, y0 + ey, 0.0);
  out.sheet[3] = KvGePoint3d(x0 + ex, y0, 0.0);
  out.printable[0] = KvGePoint3d(x0 + left, y0 + bottom, 0.0);
  out.printable[1] = KvGePoint3d(x0 + left, y0 + ey - top, 0.0);
  out.printable[2] = KvGePoint3d(x0 + ex - right, y0 + ey - top, 0.0);
  out.printable[3] = KvGePoint3d(x0 + ex - right, y0 + bottom, 0.0);
  return out;
}

// Adds the sheet to what the extents already hold. If the layout cannot be opened it returns false
// and leaves them unchanged.
bool KvGsPaperSpaceLayout::layoutPaperExtents(const KvDbObjectId& layoutId, KvGeExtents3d& extents) {
  KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(layoutId);
  if (!layout)
    return false;
  const KvGsPaperCorners corners =
      paperSheetCorners(*layout, layout->plotPaperUnits() == KvDb::PlotPaperUnits::kInches);
  layout->close();
  // The first point replaces invalid extents, and the points after it enlarge them. The printable
  // corners are added too, since margins below zero would put them outside the sheet.
  for (const KvGePoint3d* set : {corners.sheet, corners.printable}) {
    for (int i = 0; i < 4; ++i) {
      if (!extents.isValidExtents())
        extents.set(set[i], set[i]);
      else
        extents.addPoint(set[i]);
    }
  }
  return true;
}

// Returns false only when the block's layout cannot be opened; true does not tell whether a
// viewport was made. Each early return closes what was opened before it.
bool KvGsPaperSpaceLayout::ensureDefaultViewport(const KvDbObjectId& blockId, KvDbDatabase* database) {
  KvSmartPtr<KvDbBlockTableRecord> block = kvdbOpenObjectAs<KvDbBlockTableRecord>(blockId);
  if (!block)
    return true;
  CJnHostAppService* host = CJnHostAppService::get();
  // Without a host the count is 0, which is not 1, so nothing is made.
  const int32_t count = host ? host->blockSize(block.get()) : 0;
  // A layout as it was made holds only its sheet viewport.
  if (count != 1) {
    block->close();
    return true;
  }
  KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(block->getLayoutId());
  if (!layout) {
    block->close();
    return false;
  }
  const bool hasViewports = layout->getViewportArray().size() > 1;
  const CJnLayoutDisplayOptions* options = CJnSystem::instance()->layoutDisplayOptions();
  // Missing options do not prevent the viewport; only an option that is switched off does.
  if (hasViewports || (options && !options->defaultViewportForNewLayouts()) || !database) {
    layout->close();
    block->close();
    return true;
  }
  // The drawing's measurement picks the unit of both margin and sheet, so the two can be
  // subtracted; the layout's own paper units are not used here.
  const bool imperial = database->measurement() == KvDb::Measurement::kImperial;
  const double m = imperial ? kImperialViewportMargin : kMetricViewportMargin;
  const KvGsPaperCorners corners = paperSheetCorners(*layout, imperial);
  layout->close();
  const KvGePoint3d& s0 = corners.sheet[0];
  const KvGePoint3d& s2 = corners.sheet[2];
  // The margin goes off both sides: a metric sheet of 210 by 297 leaves 156.66 by 243.66.
  const double width = (s2.x - s0.x) - 2.0 * m;
  const double height = (s2.y - s0.y) - 2.0 * m;
  // A sheet no larger than its margins has no room for a viewport.
  if (!(width > 0.0) || !(height > 0.0)) {
    block->close();
    return true;
  }
  KvSmartPtr<KvDbViewport> viewport = KvRxObjectImpl<KvDbViewport>::createObject();
  // The defaults come first, so that they cannot replace the size and centre set below.
  viewport->setDatabaseDefaults(database);
  viewport->setWidth(width);
  viewport->setHeight(height);
  // The middle of the whole sheet, not of its printable area, which leaves the same margin on all
  // four sides.
  viewport->setCenterPoint(KvGePoint3d(s0.x + (s2.x - s0.x) * 0.5, s0.y + (s2.y - s0.y) * 0.5, 0.0));
  if (host)
    host->prepareNewViewport(viewport.get(), database);
  viewport->setUcsIconAtCorner();
  viewport->setUcsIconVisible();
  // Write access is asked for only now, when no early return is left, so a layout that needs no
  // viewport is not opened for writing.
  block->upgradeOpen();
  KvDbObjectId id;
  // Without the service the id stays null and the viewport is not added to the block.
  if (CJnNewViewportService* service = CJnNewViewportService::get())
    service->appendViewport(block.get(), viewport.get(), id);
  block->close();
  // A valid id means that the viewport was appended and is still open, so it is closed; otherwise
  // the smart pointer just releases it.
  if (id.isValid())
    viewport->close();
  return true;
}
