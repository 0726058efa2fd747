// The classic device's transients: drawables drawn at once into views, the before and after lists drawn around
// every viewport redraw, and the viewport bracket that draws them together with the view's decorations and the
// transient manager's entries.
#include "devices/classic/KvGsBaseTraditionalDevice.h"

#include <algorithm>

#include "views/KvGsTraditionalViewOps.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvdb/KvDbObject.h"
#include "util/KvScopedValue.h"

namespace {

// Draws a drawable under an extra model transform: everything else about it is the wrapped drawable's. Lives on
// the stack for one draw; neither the drawable nor the matrix is owned.
class KvGsTansformGiDrawable : public KvGiDrawable {
 public:
  KvGsTansformGiDrawable(const KvGiDrawable* drawable, const KvGeMatrix3d* transform)
      : m_drawable(drawable), m_transform(transform) {}
  bool isPersistent() const override { return m_drawable->isPersistent(); }
  KvGiObjectId id() const override { return m_drawable->id(); }
  KvGiDrawableType drawableType() const override { return m_drawable->drawableType(); }
  bool bounds(KvGeExtents3d& extents) const override { return m_drawable->bounds(extents); }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override { return m_drawable->setAttributes(traits); }
  // The guard pops the matrix once the wrapped drawable has finished, even by an exception, so
  // geometry drawn later through the same worldDraw is not moved. The answer is the wrapped
  // drawable's own.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override {
    KvGiWorldGeometry& geometry = worldDraw->geometry();
    geometry.pushModelTransform(*m_transform);
    struct Pop {
      KvGiWorldGeometry& geometry;
      ~Pop() { geometry.popModelTransform(); }
    } pop{geometry};
    return m_drawable->worldDraw(worldDraw);
  }
  // The viewport pass has a geometry object of its own, so the matrix must be pushed here as well
  // for both passes to place the drawable alike.
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override {
    KvGiViewportGeometry& geometry = viewportDraw->geometry();
    geometry.pushModelTransform(*m_transform);
    struct Pop {
      KvGiViewportGeometry& geometry;
      ~Pop() { geometry.popModelTransform(); }
    } pop{geometry};
    m_drawable->viewportDraw(viewportDraw);
  }
  uint32_t subViewportDrawLogicalFlags(KvGiViewportDraw* viewportDraw) const override {
    return m_drawable->viewportDrawLogicalFlags(viewportDraw);
  }

 private:
  const KvGiDrawable* m_drawable;
  const KvGeMatrix3d* m_transform;
};

// Only a database object can count as erased; a null pointer or a drawable of another type fails
// the cast and answers false.
bool isErasedObject(const KvGiDrawable* drawable) {
  const auto* object = dynamic_cast<const KvDbObject*>(drawable);
  return object && object->isErased();
}

// Which view draws a record that its owner meant for one of its views; null when every view but the owner's
// overall and inner active views draws it (answered through drawsAll).
KvGsView* ownerTarget(const KvGsTransientRecord& record, bool& drawsAll) {
  // The owner is used unchecked from here on, so the caller must have ruled out a null one, as
  // ownerLetsViewDraw does.
  drawsAll = false;
  KvGsView* active = record.owner->activeView();
  KvGsView* overall = record.owner->overallView();
  KvGsView* inner = record.owner->innerActiveView();
  // The inner view takes over only while the overall view is the active one. With overall A and
  // inner I, an active A gives I, but an active B gives B.
  if (record.flags & KvGsTransientRecord::kInWorkingView)
    return inner && active == overall ? inner : active;
  if (record.flags & KvGsTransientRecord::kInInnerOrOverallView)
    return inner ? inner : overall;
  // Without a target bit the active view still decides. While it is the overall view, the record
  // goes to one view, chosen as for kInWorkingView.
  if (active == overall)
    return inner ? inner : active;
  drawsAll = true;
  return nullptr;
}

// Answers the owner's side of the question only. The callers test record.view themselves, and a
// view has to pass both tests to draw the record.
bool ownerLetsViewDraw(const KvGsTransientRecord& record, KvGsView* view) {
  if (!record.owner)
    return true;
  const bool targeted =
      record.flags & (KvGsTransientRecord::kInWorkingView | KvGsTransientRecord::kInInnerOrOverallView);
  // A record that names its view and no target bit draws in that view alone, whatever the owner's views are.
  if (!targeted && record.view)
    return true;
  bool drawsAll = false;
  KvGsView* target = ownerTarget(record, drawsAll);
  // A null target with drawsAll false matches no real view, so an owner without a suitable view
  // gets its record drawn nowhere.
  if (!drawsAll)
    return view == target;
  return view != record.owner->overallView() && view != record.owner->innerActiveView();
}

}  // namespace

// Several kinds share one code, and the highlight level is not the kind number: kind 4 gives
// highlighted(1) and kind 9 gives highlighted(6). A kind without a case, such as 0 or 13, is drawn
// plainly.
uint32_t KvGsBaseTraditionalDevice::transientCode(int32_t kind) {
  using namespace KvGsTransientCode;
  switch (kind) {
    case 1:
    case 31:
      return kXor;
    case 2:
    case 3:
    case 28:
    case 32:
    case 47:
      return kHighlight;
    case 4:
    case 27:
      return highlighted(1);
    case 5:
    case 22:
    case 37:
      return highlighted(2);
    case 6:
      return highlighted(3);
    case 7:
      return highlighted(4);
    case 8:
      return highlighted(5);
    case 9:
      return highlighted(6);
    case 10:
      return kXorHighlight;
    case 11:
      return kFillXor;
    case 12:
      return kKeepMode;
    default:
      return kDraw;
  }
}

// An empty list of views means every visible view of the device. True is answered even when
// nothing could be drawn, for instance for a null or erased drawable.
bool KvGsBaseTraditionalDevice::drawTransientDrawable(KvGiDrawable* drawable, int32_t kind,
                                                      std::span<KvGsView* const> views, uint32_t drawFlags) {
  drawInViews(drawable, transientCode(kind), views,
              (drawFlags & kDrawMarked) ? KvGsTransientDrawMode::kMarked : KvGsTransientDrawMode::kAsCoded);
  return true;
}

// The highlighted kind wins over kDrawXor when both are given, and other kinds are not looked up
// in transientCode.
bool KvGsBaseTraditionalDevice::drawTransientDrawableEx(KvGiDrawable* drawable, int32_t kind, KvGsView* view,
                                                        uint32_t drawFlags) {
  uint32_t code = KvGsTransientCode::kDraw;
  if (kind == kKvGsTransientKindHighlightedEx)
    code = KvGsTransientCode::kHighlight;
  else if (drawFlags & kDrawXor)
    code = KvGsTransientCode::kXor;
  KvGsView* const views[] = {view};
  // A null view would stand for every view; this form draws in one view only.
  if (view)
    drawInViews(drawable, code, views);
  return true;
}

// Nothing is drawn here: the request becomes one record that later viewport redraws pick up. The
// owner is filled in even with kAddWithoutOwner, because storeTransientRecord drops it on seeing
// the code bit.
bool KvGsBaseTraditionalDevice::addTransientDrawable(KvGiDrawable* drawable, KvGsTransientOwner* owner, int32_t kind,
                                                     std::span<KvGsView* const> views, uint32_t addFlags) {
  KvGsTransientRecord record;
  record.drawable = drawable;
  record.code = transientCode(kind);
  if (addFlags & kAddWithoutOwner)
    record.code |= KvGsTransientCode::kWithoutOwner;
  record.owner = owner;
  // The record is tied to a view only if exactly one is listed and the working view was not asked
  // for. With two listed views record.view is not set, and the owner's views alone decide.
  if ((addFlags & kAddInListedView) && !(addFlags & kAddInWorkingView) && views.size() == 1)
    record.view = views.front();
  record.before = (addFlags & kAddBefore) != 0;
  record.flags = (addFlags & kAddInWorkingView) ? uint32_t{KvGsTransientRecord::kInWorkingView} : 0u;
  record.topmost = (addFlags & kAddTopmost) != 0;
  return storeTransientRecord(std::move(record));
}

bool KvGsBaseTraditionalDevice::removeTransient(KvGiDrawable* drawable) {
  removeTransientRecord(drawable);
  return true;
}

// Duplicates are not looked for, so adding a drawable twice stores two records and draws it twice.
// kNotified remembers which records were announced, so that the removal can report the same
// number.
bool KvGsBaseTraditionalDevice::storeTransientRecord(KvGsTransientRecord record, KvGsTransientNotifier* notifier) {
  if (notifier) {
    notifier->transientAdded(record.drawable, this);
    record.flags |= KvGsTransientRecord::kNotified;
  }
  if (record.code & KvGsTransientCode::kWithoutOwner)
    record.owner = nullptr;
  // In the before list a topmost record gets no special place. In the after list, adding B to [A,
  // T] with T topmost gives [A, B, T], and a second topmost record also goes in front of T.
  if (record.before) {
    m_beforeList.push_back(std::move(record));
    return true;
  }
  // A topmost record stays last: later records go in front of it.
  if (!m_afterList.empty() && m_afterList.back().topmost)
    m_afterList.insert(m_afterList.end() - 1, std::move(record));
  else
    m_afterList.push_back(std::move(record));
  return true;
}

void KvGsBaseTraditionalDevice::removeTransientRecord(KvGiDrawable* drawable, KvGsTransientNotifier* notifier) {
  // Every record of the drawable goes: one left behind would be drawn after its drawable is freed.
  int notifiedRecords = 0;
  for (std::vector<KvGsTransientRecord>* list : {&m_afterList, &m_beforeList}) {
    std::erase_if(*list, [&](const KvGsTransientRecord& record) {
      if (record.drawable != drawable)
        return false;
      // Only announced records are counted: a drawable with three records, two of them announced,
      // leads to two transientRemoved calls.
      notifiedRecords += (record.flags & KvGsTransientRecord::kNotified) != 0;
      return true;
    });
  }
  // The notifier is called after both lists have been cleaned, so a callback that looks at them no
  // longer finds the drawable.
  if (notifier)
    for (int i = 0; i < notifiedRecords; ++i)
      notifier->transientRemoved(drawable);
}

// The view has to match exactly, so a null view reaches only the records stored without one. A
// null transform takes the stored one away; records in the before list are left alone.
void KvGsBaseTraditionalDevice::setTransientRecordValue(KvGiDrawable* drawable, KvGsView* view,
                                                        const KvGeMatrix3d* transform) {
  for (KvGsTransientRecord& record : m_afterList) {
    if (record.drawable != drawable || record.view != view)
      continue;
    if (transform)
      record.transform = *transform;
    else
      record.transform.reset();
  }
}

// Draws inside a vectorization bracket of its own, outside any viewport redraw. A view that is not
// classic or whose viewport is off screen is skipped before the bracket opens.
void KvGsBaseTraditionalDevice::drawInView(KvGsView* view, const KvGiDrawable* drawable, uint32_t code,
                                           KvGsTransientDrawMode mode) {
  KvGsTraditionalViewOps* classic = traditionalView(view);
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!classic || !impl || !impl->isViewportOnScreen())
    return;
  KvGsBaseVectorizeView* vectorizeView = classic->vectorizeView();
  vectorizeView->beginViewVectorization();
  // Closes the bracket also when a draw throws. The mark is taken off first, while the
  // vectorization is still open.
  struct End {
    KvGsBaseVectorizeView* view;
    KvGsTraditionalViewOps* classic;
    bool marked;
    ~End() {
      if (marked)
        classic->setTransientDrawMark(false);
      view->endViewVectorization();
    }
  } end{vectorizeView, classic, mode == KvGsTransientDrawMode::kMarked};
  if (end.marked)
    classic->setTransientDrawMark(true);
  // This has to come before the drawable's own draw: it may put the view's saved picture back,
  // which would wipe out anything drawn earlier.
  beforeDrawingAtOnce(view);
  classic->drawInViewport(drawable, code, false);
}

void KvGsBaseTraditionalDevice::drawInViews(KvGiDrawable* drawable, uint32_t code, std::span<KvGsView* const> views,
                                            KvGsTransientDrawMode mode) {
  if (!drawable || isErasedObject(drawable))
    return;
  const KvGiContext* context = userGiContext();
  if (!context)
    return;
  // Drawn over what the window shows.
  KvScopedValue clear(m_clearScreen, false);
  if (!views.empty()) {
    for (KvGsView* listed : views) {
      // The abort is asked for before each view, so a view already started is finished and the
      // remaining ones are left as they were.
      if (context->regenAbort())
        break;
      auto* impl = kvrxCast<KvGsViewImpl>(listed);
      if (impl && impl->isVisible())
        drawInView(castInnerView(listed), drawable, code, mode);
    }
    return;
  }
  // No views were listed, so the device's own views are walked, with the same visibility test.
  for (int i = 0; i < numViews(); ++i) {
    if (context->regenAbort())
      break;
    KvGsViewImpl* view = viewImplAt(i);
    if (view->isVisible())
      drawInView(view, drawable, code, mode);
  }
}

// Runs once on each side of a view's geometry, with before telling which. Decorations come first,
// then the stored records, then the transient manager's entries, so later ones cover earlier ones.
void KvGsBaseTraditionalDevice::drawViewportExtras(bool before, KvGsView* view) {
  KvGsTraditionalViewOps* classic = traditionalView(view);
  if (!classic)
    return;
  // The hook runs ahead of the after decorations and transients, so a picture saved in it holds
  // neither and can serve as the ground for redrawing them.
  if (!before && m_clearScreen)
    onViewDrawn(view);
  resetOutputTraits();
  classic->drawViewDecorations(before);
  // Each transient is drawn into its viewport at once; loading the viewport must not clear what the view drew.
  KvScopedValue clear(m_clearScreen, false);
  drawTransientRecords(before, view, *classic);
  drawTransientManagerEntries(before, *classic);
}

void KvGsBaseTraditionalDevice::drawTransientRecords(bool before, KvGsView* view, KvGsTraditionalViewOps& classic) {
  // A copy: a drawable may add or remove transients while it draws.
  const std::vector<KvGsTransientRecord> records = before ? m_beforeList : m_afterList;
  for (const KvGsTransientRecord& record : records) {
    if (!record.drawable || (record.view && record.view != view) || !ownerLetsViewDraw(record, view))
      continue;
    // The same bracket value goes to the begin and the end operator, so the two can be paired. A
    // topmost record in the before pass carries both bits.
    int32_t bracket = before ? kBracketBeforeGeometry : 0;
    if (record.topmost)
      bracket |= kBracketTopmost;
    classic.drawOperator(KvGsViewDrawOperator::kTransientBegin, bracket);
    if (!record.transform || record.transform->isIdentity()) {
      classic.drawInViewport(record.drawable, record.code, false);
    } else {
      // The wrapper and the matrix it points to last only for this draw: the wrapper dies with the
      // block, the matrix with the copied list.
      const KvStaticRxObject<KvGsTansformGiDrawable> moved(record.drawable, &*record.transform);
      classic.drawInViewport(&moved, record.code, false);
    }
    classic.drawOperator(KvGsViewDrawOperator::kTransientEnd, bracket);
  }
}

// A manager that is null or does not offer its entries by viewport simply adds nothing to the
// redraw.
void KvGsBaseTraditionalDevice::drawTransientManagerEntries(bool before, KvGsTraditionalViewOps& classic) {
  const auto* source = dynamic_cast<const KvGsViewportTransientSource*>(transientManager());
  if (!source)
    return;
  // One reference is all the visitor captures, so that it fits in the function object and a redraw allocates nothing.
  struct Pass {
    bool before;
    KvGsTraditionalViewOps& classic;
    uint32_t windowId;
  } pass{before, classic, classic.windowId()};
  source->visitEntries([&pass](const KvGsViewportTransientSource::Entry& entry) {
    const bool before = pass.before;
    KvGsTraditionalViewOps& classic = pass.classic;
    const uint32_t windowId = pass.windowId;
    using Mode = KvGiTransientDrawingMode;
    // The main, short-term, highlight and topmost modes draw over the geometry, the others under it.
    const bool afterGeometry = entry.mode == Mode::kMain || entry.mode == Mode::kDirectShortTerm ||
                               entry.mode == Mode::kHighlight || entry.mode == Mode::kDirectTopmost;
    // Equality means the wrong pass: a kMain entry has afterGeometry true, so it is skipped when
    // before is true and drawn when before is false.
    if (afterGeometry == before || !entry.drawable)
      return;
    // The entry must name this window's id; an empty list of ids draws nowhere.
    if (std::find(entry.viewportIds.begin(), entry.viewportIds.end(), windowId) == entry.viewportIds.end())
      return;
    const uint32_t code = entry.mode == Mode::kHighlight ? KvGsTransientCode::kHighlight : KvGsTransientCode::kDraw;
    classic.drawInViewport(entry.drawable, code, false);
    // Children follow their parent with the parent's code, so a highlighted entry has its children
    // highlighted too.
    for (const KvGiDrawable* child : entry.children)
      classic.drawInViewport(child, code, false);
  });
}

// Asks, without drawing, whether the before pass would draw a transient in the view. Its tests
// repeat those of drawTransientRecords and drawTransientManagerEntries and must change together
// with them, or callers reuse a saved picture wrongly.
bool KvGsBaseTraditionalDevice::drawsTransientsUnderGeometry(KvGsView* view) const {
  for (const KvGsTransientRecord& record : m_beforeList) {
    if (record.drawable && (!record.view || record.view == view) && ownerLetsViewDraw(record, view))
      return true;
  }
  const auto* source = dynamic_cast<const KvGsViewportTransientSource*>(transientManager());
  const KvGsTraditionalViewOps* classic = traditionalView(view);
  if (!source || !classic)
    return false;
  struct Search {
    uint32_t windowId;
    bool found;
  } search{classic->windowId(), false};
  // The visit is not cut short by a match; found is only ever set to true, so later entries cannot
  // undo it.
  source->visitEntries([&search](const KvGsViewportTransientSource::Entry& entry) {
    using Mode = KvGiTransientDrawingMode;
    const bool afterGeometry = entry.mode == Mode::kMain || entry.mode == Mode::kDirectShortTerm ||
                               entry.mode == Mode::kHighlight || entry.mode == Mode::kDirectTopmost;
    if (!afterGeometry && entry.drawable &&
        std::find(entry.viewportIds.begin(), entry.viewportIds.end(), search.windowId) != entry.viewportIds.end())
      search.found = true;
  });
  return search.found;
}
