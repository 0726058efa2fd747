/*
 * Keeps an ordered list of views and decides which of them to redraw, and which screen area with
 * them. Invalidation is recorded at three levels: the device's own flag and area, one record per
 * overlay, and a validity flag in each view. Changes to size, background, palette or context
 * invalidate all three, while a rectangle reaches only one overlay's record. An update collects
 * the recorded areas, runs the geometry pass over the views, then the screen pass, and clears the
 * records once no visible view is left invalid. Both passes skip views that are not vectorize
 * views.
 */
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "kvbase/rx/KvRxClass.h"

KVRX_DEFINE_MEMBERS(KvGsDevice, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGsBaseVectorizeDevice, KvGsDevice, nullptr)

KvGsBaseVectorizeDevice::AllOverlays::AllOverlays() {
  // Each overlay gets its record up front, because later lookups dereference data(i) without a
  // null check.
  for (int overlay = 0; overlay < kKvGsNumOverlays; ++overlay)
    ensure(overlay);
}

KvGsBaseVectorizeDevice::KvGsBaseVectorizeDevice() = default;

KvGsBaseVectorizeDevice::~KvGsBaseVectorizeDevice() {
  // Views are reference counted and may outlive the device, so their back pointer is cleared here.
  for (auto& view : m_views)
    view->setDevice(nullptr);
}

void KvGsBaseVectorizeDevice::invalidate() {
  m_invalid = true;
  m_invalidRect = m_outputRect;
  m_overlays.forEach(kKvGsAllOverlays, [this](int, GsDeviceOverlayData& overlay) {
    overlay.invalid = true;
    overlay.invalidRect = m_invalidRect;
  });
  // The passes of update() choose views by the view's own flag, so the device's flag alone would
  // redraw nothing.
  for (auto& view : m_views)
    view->setValid(false);
}

void KvGsBaseVectorizeDevice::invalidate(const KvGsDCRect& screenRect) { invalidate(screenRect, KvGsOverlayId::kMain); }

// Records the area for one overlay only: m_invalid and the views' flags stay as they were, yet
// isValid() answers false from here on. Repeated calls accumulate into one area until
// setValid(true) resets it.
void KvGsBaseVectorizeDevice::invalidate(const KvGsDCRect& screenRect, KvGsOverlayId overlay) {
  // Callers may give the bottom-up form; the overlays keep normalised areas.
  const KvGsDCRect rect = screenRect.normalized();
  if (rect.isNull())
    return;
  GsDeviceOverlayData& data = *m_overlays.data(static_cast<int>(overlay));
  data.invalid = true;
  data.invalidRect |= rect;
}

bool KvGsBaseVectorizeDevice::isValid() const {
  if (m_invalid)
    return false;
  bool valid = true;
  m_overlays.forEach(kKvGsAllOverlays,
                     [&valid](int, const GsDeviceOverlayData& overlay) { valid &= !overlay.invalid; });
  return valid;
}

// The two directions differ in reach: false invalidates the views as well, while true clears only
// the device's and overlays' records and leaves the views' flags alone.
void KvGsBaseVectorizeDevice::setValid(bool valid) {
  if (!valid) {
    invalidate();
    return;
  }
  m_invalid = false;
  m_invalidRect.setNull();
  m_overlays.forEach(kKvGsAllOverlays, [](int, GsDeviceOverlayData& overlay) { overlay = GsDeviceOverlayData{}; });
}

// Bit i of the mask selects overlay i, so a mask of 5 (binary 101) looks at overlays 0 and 2. The
// result tells whether a selected overlay was invalid, not whether the merged area is non-empty: a
// full invalidation copies the output rectangle whatever its size.
bool KvGsBaseVectorizeDevice::mergeInvalidRects(uint32_t overlayMask, KvGsDCRect& merged) const {
  merged.setNull();
  bool any = false;
  for (int i = 0; i < kKvGsNumOverlays; ++i) {
    const GsDeviceOverlayData& data = *m_overlays.data(i);
    if (!(overlayMask & (1u << i)) || !data.invalid)
      continue;
    merged |= data.invalidRect;
    any = true;
  }
  return any;
}

const KvGsBaseVectorizeDevice::GsDeviceOverlayData& KvGsBaseVectorizeDevice::overlayData(KvGsOverlayId overlay) const {
  return *m_overlays.data(static_cast<int>(overlay));
}

// No model, and any render type not listed, falls to the main overlay.
KvGsOverlayId KvGsBaseVectorizeDevice::gsModelOverlay(const KvGsModel* model) const {
  if (!model)
    return KvGsOverlayId::kMain;
  switch (model->renderType()) {
    case KvGsModel::kSprite:
      return KvGsOverlayId::kSprite;
    case KvGsModel::kDirect:
      return KvGsOverlayId::kDirect;
    case KvGsModel::kHighlight:
      return KvGsOverlayId::kHighlight;
    case KvGsModel::kHighlightSelection:
      return KvGsOverlayId::kHighlightSelection;
    case KvGsModel::kDirectTopmost:
      return KvGsOverlayId::kDirectTopmost;
    case KvGsModel::kContrast:
      return KvGsOverlayId::kContrast;
    default:
      return KvGsOverlayId::kMain;
  }
}

// A hidden view is passed over but keeps its invalid flag, so it is drawn by the first update
// after it is shown.
bool KvGsBaseVectorizeDevice::needsUpdate(const KvGsViewImpl& view) const {
  return view.isVisible() && !view.isValid();
}

void KvGsBaseVectorizeDevice::update(KvGsDCRect* updatedRect) {
  const auto start = std::chrono::steady_clock::now();
  KvGsDCRect redrawn;
  // Collected before any drawing, since setValid(true) below empties these areas.
  mergeInvalidRects(kKvGsAllOverlays, redrawn);
  if (m_invalid)
    redrawn |= m_invalidRect;
  {
    // Whatever leaves the update, no regeneration outlives it: one that an exception passes is waited for and
    // reports nothing more.
    KvScopeExit endRegenerations([this] {
      for (auto& view : m_views) {
        auto* vectorizeView = KvGsBaseVectorizeView::safeCast(view.get());
        if (vectorizeView && vectorizeView->isRegenerating())
          vectorizeView->abandonRegeneration();
      }
      // Runs on the normal path too, after the finishRegeneration() calls below.
      onRegenerationsFinished();
    });
    {
      // Only with a single view does its screen pass come straight after its geometry pass; with
      // two, the second view's geometry would come between. The guard drops the flag again before
      // updateScreen(), also when the geometry pass throws.
      m_screenUpdateFollows = m_views.size() == 1;
      KvScopeExit follows([this] { m_screenUpdateFollows = false; });
      updateGeometry();
    }
    updateScreen();
    for (auto& view : m_views) {
      if (auto* vectorizeView = KvGsBaseVectorizeView::safeCast(view.get()))
        vectorizeView->finishRegeneration();
    }
  }
  const KvGiContext* context = userGiContext();
  // An aborted regeneration leaves the device invalid, so that the next update finishes the work.
  if (!context || !context->regenAbort()) {
    // Hidden views do not hold the device invalid, but one visible view that is still invalid
    // keeps all the recorded areas for the next update.
    bool allDrawn = true;
    for (auto& view : m_views)
      allDrawn = allDrawn && (!view->isVisible() || view->isValid());
    if (allDrawn)
      setValid(true);
  }
  if (updatedRect)
    *updatedRect = redrawn;
  // In milliseconds; an update left by an exception keeps the previous measure.
  m_updateMeasure = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool KvGsBaseVectorizeDevice::anyViewRegenerating() const {
  return std::any_of(m_views.begin(), m_views.end(), [](const KvSmartPtr<KvGsViewImpl>& view) {
    const auto* vectorizeView = KvGsBaseVectorizeView::safeCast(view.get());
    return vectorizeView && vectorizeView->isRegenerating();
  });
}

void KvGsBaseVectorizeDevice::updateGeometry() {
  for (auto& view : m_views) {
    auto* vectorizeView = KvGsBaseVectorizeView::safeCast(view.get());
    if (vectorizeView && needsUpdate(*view))
      vectorizeView->updateGeometry();
  }
}

void KvGsBaseVectorizeDevice::updateScreen() {
  for (auto& view : m_views) {
    auto* vectorizeView = KvGsBaseVectorizeView::safeCast(view.get());
    // Asked afresh, so a view whose state changed during the geometry pass is judged by its state
    // now.
    if (vectorizeView && needsUpdate(*view))
      vectorizeView->updateScreen();
  }
}

void KvGsBaseVectorizeDevice::onSize(const KvGsDCRect& outputRect) {
  // The host's bottom-up form comes in here and is kept normalised.
  const KvGsDCRect rect = outputRect.normalized();
  // An unchanged size returns early, which spares the views a full redraw.
  if (rect == m_outputRect)
    return;
  m_outputRect = rect;
  invalidate();
}

void KvGsBaseVectorizeDevice::onSize(const KvGsDCRectDouble& outputRect) { onSize(roundDCRect(outputRect)); }

int KvGsBaseVectorizeDevice::width() const { return int(m_outputRect.width()); }
int KvGsBaseVectorizeDevice::height() const { return int(m_outputRect.height()); }

// The view is initialised for this device but does not join its list; add() or insertView() does
// that. Without a module there is nothing to make it, and the result is null.
KvGsView* KvGsBaseVectorizeDevice::createView(const KvGsClientViewInfo* info, bool enableLayerVisibilityPerView) {
  if (!m_module)
    return nullptr;
  KvGsView* view = m_module->createView();
  if (auto* impl = kvrxCast<KvGsViewImpl>(view))
    impl->init(this, info, enableLayerVisibilityPerView);
  return view;
}

KvGsModel* KvGsBaseVectorizeDevice::createModel() { return new KvRxObjectImpl<KvGsBaseModel>(); }

// Shared last step of add() and insertView(): the view learns its device first, then is
// invalidated so that the next update draws it.
void KvGsBaseVectorizeDevice::attachView(KvGsViewImpl* view) {
  view->setDevice(this);
  view->invalidate();
}

// Answers false, changing nothing, for a view of another kind or one already listed.
bool KvGsBaseVectorizeDevice::add(KvGsView* view) {
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl)
    return false;
  for (auto& existing : m_views) {
    if (existing.get() == impl)
      return false;
  }
  m_views.emplace_back(impl);
  attachView(impl);
  return true;
}

// Unlike add(), throws for a view of another kind; one already listed silently keeps its old
// position.
void KvGsBaseVectorizeDevice::insertView(int index, KvGsView* view) {
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl)
    throw KvError_NotThatKindOfClass(view ? view->isA()->name() : nullptr, L"KvGsViewImpl");
  for (auto& existing : m_views) {
    if (existing.get() == impl)
      return;
  }
  // With three views, an index of 7 becomes 3 and appends, and -2 becomes 0.
  index = std::clamp(index, 0, numViews());
  m_views.insert(m_views.begin() + index, KvSmartPtr<KvGsViewImpl>(impl));
  attachView(impl);
}

bool KvGsBaseVectorizeDevice::erase(KvGsView* view) {
  for (int i = 0; i < numViews(); ++i) {
    // Returns at once, since eraseView() shifts the list being walked.
    if (m_views[i].get() == view)
      return eraseView(i);
  }
  return false;
}

bool KvGsBaseVectorizeDevice::eraseView(int index) {
  if (index < 0 || index >= numViews())
    return false;
  // This reference keeps the view alive past its removal from the list, for the setDevice() call
  // below.
  KvSmartPtr<KvGsViewImpl> view = m_views[index];
  invalidate(view->screenRect());
  m_views.erase(m_views.begin() + index);
  view->setDevice(nullptr);
  return true;
}

void KvGsBaseVectorizeDevice::eraseAll() {
  for (auto& view : m_views)
    view->setDevice(nullptr);
  m_views.clear();
  // The list is already empty, so this marks the device and its overlays but none of the removed
  // views.
  invalidate();
}

KvGsView* KvGsBaseVectorizeDevice::viewAt(int index) const { return viewImplAt(index); }

KvGsViewImpl* KvGsBaseVectorizeDevice::viewImplAt(int index) const {
  if (index < 0 || index >= numViews())
    return nullptr;
  return m_views[index].get();
}

bool KvGsBaseVectorizeDevice::setBackgroundColor(uint32_t color) {
  // The top byte is dropped before comparing: 0xFF102030 becomes 0x00102030 and counts as no
  // change if that is the current colour.
  color &= 0x00FFFFFF;
  if (color == m_background)
    return false;
  m_background = color;
  invalidate();
  return true;
}

void KvGsBaseVectorizeDevice::setLogicalPalette(const uint32_t* palette, int count) {
  // A null palette is accepted with a count of 0, which empties the stored one.
  if (count < 0 || (count > 0 && !palette))
    throw KvError(Kvix::eInvalidInput, "a palette needs its entries");
  m_palette.assign(palette, palette + count);
  invalidate();
}

// The pointer leads into the device's own storage and holds only until the next
// setLogicalPalette().
const uint32_t* KvGsBaseVectorizeDevice::getLogicalPalette(int& count) const {
  count = static_cast<int>(m_palette.size());
  return m_palette.empty() ? nullptr : m_palette.data();
}

uint32_t KvGsBaseVectorizeDevice::getColor(uint32_t index) const {
  // An index past the end answers 0, which a caller cannot tell from a stored 0.
  return index < m_palette.size() ? m_palette[index] : 0;
}

uint32_t KvGsBaseVectorizeDevice::getPaletteBackground() const {
  // Entry 0 of a palette takes precedence over the background colour, which serves only while the
  // palette is empty.
  return m_palette.empty() ? m_background : m_palette[0];
}

void KvGsBaseVectorizeDevice::setUserGiContext(KvGiContext* context) {
  m_userContext = context;
  invalidate();
}

KvGiContext* KvGsBaseVectorizeDevice::userGiContext() const { return m_userContext.get(); }

void KvGsBaseVectorizeDevice::setSupportOverlays(bool on) {
  // Changes this one bit, keeps the other capabilities and invalidates nothing.
  m_capabilities = on ? (m_capabilities | kSupportOverlays) : (m_capabilities & ~kSupportOverlays);
}

void KvGsBaseVectorizeDevice::setBaseModule(KvGsBaseModule* module) {
  // Only views created from now on come from the new module; those already listed stay.
  if (m_module.get() != module)
    m_module = module;
}
