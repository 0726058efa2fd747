// What the host keeps on the surface between its commands: one saved view
// state, a short stack of view records (the views a command can go back to),
// and the module-wide pen-pattern scale it sets through any window.
#include "surface/KvGsDrawingSurface.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"

#include "util/KvGsPenPatternScale.h"
#include "views/KvGsVectorizeView.h"
#include "layouts/KvGsLayout.h"

namespace {
// The view stack keeps the newest records; a push onto a full stack drops the
// oldest.
constexpr size_t kMaxViewRecords = 10;
}  // namespace

// There is a single slot, so each save replaces the one before; the record stack below is
// separate.
void KvGsDrawingSurface::saveViewState(const KvGsSavedViewState& state) { m_savedViewState = state; }

void KvGsDrawingSurface::restoreViewState(KvGsSavedViewState& state) const { state = m_savedViewState; }

bool KvGsDrawingSurface::pushViewRecord(const KvGsViewRecord& record) {
  // Makes room for the new record: at 10 records the range up to end minus 9 holds one, the
  // oldest, so 9 remain and the push brings them back to 10.
  if (m_viewRecords.size() >= kMaxViewRecords)
    m_viewRecords.erase(m_viewRecords.begin(), m_viewRecords.end() - (kMaxViewRecords - 1));
  m_viewRecords.push_back(record);
  return true;
}

// Takes the newest record. On an empty stack the caller's record stays as it was.
bool KvGsDrawingSurface::popViewRecord(KvGsViewRecord& record) {
  if (m_viewRecords.empty())
    return false;
  record = m_viewRecords.back();
  m_viewRecords.pop_back();
  return true;
}

// Without a view the layout's active view is taken. A given view is translated by the device into
// its inner view, which needs a layout with a helper. Null comes back if any step fails, and
// safeZoom() and safePan() then answer false.
KvGsViewImpl* KvGsDrawingSurface::limitedView(KvGsView* view) const {
  KvGsLayout* layout = currentLayout();
  if (!layout)
    return nullptr;
  if (!view)
    return kvrxCast<KvGsViewImpl>(layout->activeView());
  KvGsBaseDevice* device = layout->helper() ? KvGsBaseDevice::cast(layout->device()) : nullptr;
  return device ? kvrxCast<KvGsViewImpl>(device->castInnerView(view)) : nullptr;
}

bool KvGsDrawingSurface::safeZoom(const KvGsDCPoint& point, double factor, KvGsView* view) {
  // Images laid over the view would no longer match it.
  if (hasLayout()) {
    dropOwnedTransients();
    clearSingleRedrawTransients();
  }
  KvGsViewImpl* target = limitedView(view);
  return target && target->safeZoom(point, factor);
}

bool KvGsDrawingSurface::safePan(const KvGsDCPoint& offset, KvGsView* view) {
  // Images laid over the view would no longer match it.
  if (hasLayout()) {
    dropOwnedTransients();
    clearSingleRedrawTransients();
  }
  KvGsViewImpl* target = limitedView(view);
  return target && target->safePan(offset);
}

// The view and the bool have no effect, since the scale is shared by the module. Zero, negative
// and NaN scales fail the test and leave the old scale in place.
void KvGsDrawingSurface::setPenPatternScale(KvGsView*, bool, double scale) {
  if (scale > 0)
    kvgsSetPenPatternScale(scale);
}

void KvGsDrawingSurface::setFadingAndRegen(bool on) {
  KvGsLayout* layout = currentLayout();
  if (!layout)
    return;
  layout->setFadingEntity(on);
  // Goes straight to the layout, without the busy indicator, the hold or the full-change mark of
  // the surface's own regenView().
  layout->regenView(layout->activeView());
}

// Both outputs are written only on success, so a caller may keep its old values when the answer is
// false.
bool KvGsDrawingSurface::view2dLimits(KvGeExtents2d& limits, KvGeMatrix3d& worldToLimits, KvGsView* view) const {
  auto* vectorize = kvrxCast<KvGsVectorizeView>(view ? view : activeView());
  if (!vectorize || vectorize->mode() != KvGsView::k2DOptimized || !vectorize->hasCachedViewState())
    return false;
  limits = vectorize->maxViewExtents();
  worldToLimits = vectorize->cachedState().worldToEye;
  return true;
}

namespace {

// The -1 lengths mean null-terminated strings. CompareStringW answers 0 on failure, which differs
// from CSTR_EQUAL and so counts as a different name.
bool sameName(const wchar_t* name, const wchar_t* known) {
  return CompareStringW(0, NORM_IGNORECASE, name, -1, known, -1) == CSTR_EQUAL;
}

// The active view's viewport rectangle clipped to its device's output rectangle, in pixels.
KvGePoint2d activeViewPixels(KvGsView* view) {
  auto* impl = kvrxCast<KvGsViewImpl>(view);
  if (!impl)
    return {0.0, 0.0};
  KvGsDCRect rect;
  impl->getViewport(rect);
  // The clipping below relies on minimum and maximum being in order on both axes.
  rect.normalize();
  if (const auto* device = kvrxCast<KvGsBaseVectorizeDevice>(impl->device())) {
    const KvGsDCRect out = device->outputRect().normalized();
    // The larger minimum and the smaller maximum remain: a viewport from 100 to 900 on an output
    // from 0 to 800 becomes 100 to 800, a width of 700.
    rect.m_min.x = std::max(rect.m_min.x, out.m_min.x), rect.m_max.x = std::min(out.m_max.x, rect.m_max.x);
    rect.m_min.y = std::max(rect.m_min.y, out.m_min.y), rect.m_max.y = std::min(out.m_max.y, rect.m_max.y);
  }
  return {std::abs(double(rect.m_max.x) - rect.m_min.x), std::abs(double(rect.m_max.y) - rect.m_min.y)};
}

}  // namespace

// An empty pointer means no layout, no name or a name not handled here. A known variable gets a
// value even when the view cannot supply one; the sizes are then zero.
KvResBufPtr KvGsDrawingSurface::getSysVar(const wchar_t* name) const {
  KvGsLayout* layout = currentLayout();
  if (!layout || !name)
    return {};
  KvGsView* view = layout->activeView();
  if (sameName(name, L"FULLSCREENSIZE"))
    return KvResBuf::newPoint2d(activeViewPixels(view));
  if (sameName(name, L"SCREENSIZE")) {
    KvGePoint2d size = activeViewPixels(view);
    if (m_database && m_database->tilemode()) {
      const auto* record = kvdbPeekObject<KvDbViewportTableRecord>(layout->activeViewportId());
      if (!record)
        return KvResBuf::newPoint2d({0.0, 0.0});
      const KvGePoint2d ll = record->lowerLeftCorner(), ur = record->upperRightCorner();
      // The record's corners act as fractions of the pixel size, and the result is cut to whole
      // pixels: 1001 pixels with corners at 0 and 0.5 give 500.5, thus 500.
      size = {std::trunc(size.x * (ur.x - ll.x)), std::trunc(size.y * (ur.y - ll.y))};
    }
    return KvResBuf::newPoint2d(size);
  }
  const bool upper = sameName(name, L"VSMAX");
  if (!upper && !sameName(name, L"VSMIN"))
    return {};
  // Both corners start at the origin, which is the answer when the active view is not a vectorize
  // view.
  KvGePoint3d lower(0.0, 0.0, 0.0), higher(0.0, 0.0, 0.0);
  if (auto* vectorize = kvrxCast<KvGsVectorizeView>(view))
    vectorize->virtualScreenLimits(lower, higher);
  return KvResBuf::newPoint3d(upper ? higher : lower);
}
