/*
 * Keeps a device's views in step with what the host asks of them: draw hooks, transient drawables,
 * layer changes, cursor and real-time pan or jig state. Transients reach the screen in two steps:
 * updateTransientModels compares the manager's book with the root drawables of each view and
 * rewrites the views that differ, then updateScreen draws the views that need it and calls the
 * hooks. Most other changes only invalidate views or store a value for later reading.
 */
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"

#include <algorithm>

#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/vectorize/KvGsTransientManagerImpl.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGsBaseDevice, KvGsBaseVectorizeDevice, nullptr)

KvGsBaseDevice* KvGsBaseDevice::cast(KvRxObject* object) { return kvrxCast<KvGsBaseDevice>(object); }

bool KvGsBaseDevice::addDrawHook(DrawHook hook) {
  // A hook is stored at most once, so removeDrawHook has a single match to erase.
  if (!hook || std::find(m_drawHooks.begin(), m_drawHooks.end(), hook) != m_drawHooks.end())
    return false;
  m_drawHooks.push_back(hook);
  return true;
}

bool KvGsBaseDevice::removeDrawHook(DrawHook hook) {
  auto it = std::find(m_drawHooks.begin(), m_drawHooks.end(), hook);
  if (it == m_drawHooks.end())
    return false;
  m_drawHooks.erase(it);
  return true;
}

KvGsBaseDevice::DrawHook KvGsBaseDevice::getDrawHook(int index) const {
  return index >= 0 && index < numDrawHooks() ? m_drawHooks[index] : nullptr;
}

KvGsView* KvGsBaseDevice::castInnerView(KvGsView* view) const {
  if (!view)
    return nullptr;
  for (const auto& own : m_views) {
    if (own.get() == view)
      return view;
  }
  // A view of a wrapping or companion device maps to the view at the same index here.
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  // A view that names this device but was not found in m_views above gets null, not a match by
  // index.
  auto* other = impl ? impl->baseDevice() : nullptr;
  if (!other || other == this)
    return nullptr;
  for (int i = 0; i < other->numViews(); ++i) {
    if (other->viewAt(i) == view)
      return viewAt(i);
  }
  return nullptr;
}

void KvGsBaseDevice::updateTransient(KvGiDrawable* drawable, std::span<const uint32_t> viewportIds) {
  if (KvGiTransientManager* manager = transientManager())
    manager->updateTransient(drawable, viewportIds);
  for (auto& view : m_views) {
    const int32_t id = view->getClientViewInfo().viewportId;
    // The signed viewport number is compared as unsigned, so -1 matches only a listed 4294967295.
    // The views are invalidated even when the device has no transient manager.
    const bool listed = viewportIds.empty() || std::find(viewportIds.begin(), viewportIds.end(),
                                                         static_cast<uint32_t>(id)) != viewportIds.end();
    if (listed)
      view->invalidate();
  }
}

namespace {

// The render type that puts a drawing mode's transients into the mode's overlay.
KvGsModel::RenderType renderTypeOf(KvGiTransientDrawingMode mode) {
  switch (mode) {
    case KvGiTransientDrawingMode::kSprite:
      return KvGsModel::kSprite;
    case KvGiTransientDrawingMode::kDirectShortTerm:
      return KvGsModel::kDirect;
    case KvGiTransientDrawingMode::kHighlight:
      return KvGsModel::kHighlight;
    case KvGiTransientDrawingMode::kDirectTopmost:
      return KvGsModel::kDirectTopmost;
    case KvGiTransientDrawingMode::kContrast:
      return KvGsModel::kContrast;
    default:
      return KvGsModel::kMain;
  }
}

}  // namespace

KvGsModel* KvGsBaseDevice::transientModel(KvGiTransientDrawingMode mode) const {
  const int index = static_cast<int>(mode);
  // kAllDrawingModes serves as the array size, so passing it, like a negative value, gives null.
  return index >= 0 && index < kTransientModes ? m_transientModels[index].get() : nullptr;
}

void KvGsBaseDevice::releaseTransientModels() {
  for (KvSmartPtr<KvGsModel>& model : m_transientModels)
    model.release();
}

void KvGsBaseDevice::updateTransientModels() {
  const auto* book = dynamic_cast<const KvGsTransientManagerImpl*>(transientManager());
  if (!book)
    return;
  // Drawn by mode, then by sub-mode; entries of one sub-mode keep the order they were added in.
  std::vector<const KvGsTransientManagerImpl::Entry*> order;
  // The list points into the book's own entries, so the book must not change before this method is
  // done.
  for (const KvGsTransientManagerImpl::Entry& entry : book->entries())
    order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    // For example (mode 2, sub-mode 0), (1, 5), (1, 3) come out as (1, 3), (1, 5), (2, 0).
    return a->mode != b->mode ? a->mode < b->mode : a->subMode < b->subMode;
  });
  for (const auto* entry : order) {
    // The mode is used as an index without a check, so an entry has to carry a mode below
    // kTransientModes.
    KvSmartPtr<KvGsModel>& model = m_transientModels[static_cast<int>(entry->mode)];
    if (model)
      continue;
    model = KvSmartPtr<KvGsModel>(createModel(), kKvRxObjAttach);
    // A device whose createModel gives nothing still gets a plain base model, so every mode in the
    // book has a model when the views are filled below.
    if (!model)
      model = KvRxObjectImpl<KvGsBaseModel>::createObject();
    model->setRenderType(renderTypeOf(entry->mode));
    // Transients add nothing to a view's extents, as jigs and highlights do not.
    if (auto* base = kvrxCast<KvGsBaseModel>(model.get()))
      base->setEnableViewExtentsCalculation(false);
  }
  const auto isTransientModel = [this](const KvGsModel* model) {
    // The null test comes first because slots of modes not shown yet hold null, and a root
    // drawable without a model would otherwise pass for a transient.
    return model && std::any_of(std::begin(m_transientModels), std::end(m_transientModels),
                                [model](const KvSmartPtr<KvGsModel>& own) { return own.get() == model; });
  };

  for (const KvSmartPtr<KvGsViewImpl>& view : m_views) {
    KvGsViewImpl* impl = view.get();
    using Shown = std::pair<KvGiDrawable*, KvGsModel*>;
    std::vector<Shown> wanted;
    const int32_t viewportId = impl->getClientViewInfo().viewportId;
    for (const auto* entry : order) {
      if (!KvGsTransientManagerImpl::showsIn(*entry, viewportId))
        continue;
      KvGsModel* model = m_transientModels[static_cast<int>(entry->mode)].get();
      // A view shows a drawable once, so a drawable listed twice is drawn where it first comes.
      const auto want = [&wanted, model](KvGiDrawable* drawable) {
        if (std::none_of(wanted.begin(), wanted.end(), [drawable](const Shown& w) { return w.first == drawable; }))
          wanted.emplace_back(drawable, model);
      };
      want(entry->drawable.get());
      for (const KvSmartPtr<KvGiDrawable>& child : entry->children)
        want(child.get());
    }
    // What the view shows now, in its own order; root drawables of other models are left out and
    // so stay untouched.
    std::vector<Shown> shown;
    for (const KvGsViewImpl::RootDrawable& root : impl->rootDrawables())
      if (isTransientModel(root.model))
        shown.emplace_back(root.drawable.get(), root.model);
    // The comparison covers order and model as well as the drawables, so a changed sub-mode that
    // only swaps two entries also rewrites the view, while an unchanged view is not touched.
    if (shown == wanted)
      continue;
    // Shown again from the start in the book's order: the view draws transients after its other drawables.
    for (const Shown& drawable : shown)
      impl->erase(drawable.first);
    // With A, B shown and B, C wanted, both A and B are erased before B and C are added, which
    // keeps B ahead of C.
    for (const Shown& drawable : wanted)
      impl->add(drawable.first, drawable.second);
  }
}

void KvGsBaseDevice::setRtpanCenter(const KvGsDCPoint& point) {
  m_rtpanCenter = point;
  // kRtpanIdle lasts only until the first call: from then on the state moves between started and
  // ended.
  m_rtpanState = point == kRtpanUnset ? kRtpanEnded : kRtpanStarted;
}

void KvGsBaseDevice::setRtJigCenter(const KvGePoint3d& point) {
  m_rtJigCenter = point;
  m_rtJigActive = !point.isEqualTo(kRtJigUnset);
}

// The layer itself is not looked at: each model of each view is invalidated for that view,
// whichever layer changed. That is why the overload for a layer without an id can pass an empty
// one.
void KvGsBaseDevice::modifyLayer(KvGiObjectId layer) {
  for (auto& view : m_views) {
    for (KvGsModel* model : view->models())
      model->invalidate(view.get());
    view->invalidate();
  }
}

void KvGsBaseDevice::modifyLayer(const KvGiDrawable*) { modifyLayer(KvGiObjectId{}); }

// Both are held as plain pointers without a reference, so the caller keeps them alive for as long
// as they are set.
void KvGsBaseDevice::setCursor(KvGiDrawable* cursor, KvGsView* view) {
  m_cursor = cursor;
  m_cursorView = view;
}

void KvGsBaseDevice::showCursor(bool show) { m_cursorShown = show; }

void KvGsBaseDevice::setSupportBlocks(bool on) {
  m_capabilities = on ? (m_capabilities | kSupportBlocks) : (m_capabilities & ~kSupportBlocks);
}

void KvGsBaseDevice::updateScreen() {
  // The hooks see each view once it has been drawn.
  for (auto& view : m_views) {
    auto* vectorizeView = KvGsBaseVectorizeView::safeCast(view.get());
    // A view that is no vectorize view, or needs no update, is neither drawn nor passed to the
    // hooks.
    if (!vectorizeView || !needsUpdate(*view))
      continue;
    vectorizeView->updateScreen();
    // The hooks are copied for each view, so a hook may add or remove hooks while it runs; the
    // change counts from the next view drawn.
    for (DrawHook hook : std::vector<DrawHook>(m_drawHooks))
      hook(view.get());
  }
}
