// What the host keeps on the surface between its commands: one saved view
// state, a short stack of view records (the views a command can go back to),
// and the module-wide pen-pattern scale it sets through any window.
#include "surface/KvGsDrawingSurface.h"

#include "util/KvGsPenPatternScale.h"
#include "views/KvGsVectorizeView.h"
#include "layouts/KvGsLayout.h"

namespace {
// The view stack keeps the newest records; a push onto a full stack drops the
// oldest.
constexpr size_t kMaxViewRecords = 10;
} // namespace

void KvGsDrawingSurface::saveViewState(const KvGsSavedViewState &state) {
  m_savedViewState = state;
}

void KvGsDrawingSurface::restoreViewState(KvGsSavedViewState &state) const {
  state = m_savedViewState;
}

bool KvGsDrawingSurface::pushViewRecord(const KvGsViewRecord &record) {
  if (m_viewRecords.size() >= kMaxViewRecords)
    m_viewRecords.erase(m_viewRecords.begin(),
                        m_viewRecords.end() - (kMaxViewRecords - 1));
  m_viewRecords.push_back(record);
  return true;
}

bool KvGsDrawingSurface::popViewRecord(KvGsViewRecord &record) {
  if (m_viewRecords.empty())
    return false;
  record = m_viewRecords.back();
  m_viewRecords.pop_back();
  return true;
}

void KvGsDrawingSurface::setPenPatternScale(KvGsView *, bool, double scale) {
  if (scale > 0)
    kvgsSetPenPatternScale(scale);
}

void KvGsDrawingSurface::setFadingAndRegen(bool on) {
  KvGsLayout *layout = currentLayout();
  if (!layout)
    return;
  layout->setFadingEntity(on);
  layout->regenView(layout->activeView());
}

bool KvGsDrawingSurface::view2dLimits(KvGeExtents2d& limits, KvGeMatrix3d& worldToLimits, KvGsView* view) const {
  auto* vectorize = kvrxCast<KvGsVectorizeView>(view ? view : activeView());
  if (!vectorize || vectorize->mode() != KvGsView::k2DOptimized || !vectorize->hasCachedViewState())
    return false;
  limits = vectorize->maxViewExtents();
  worldToLimits = vectorize->cachedState().worldToEye;
  return true;
}
