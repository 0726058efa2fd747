// Views and overlays of the renderer device: every change is recorded for the next update, which compacts and
// flushes it into the rendition; a view leaving the device is detached from the rendition first. Also the update
// steps that run every renderer view's preparation and synchronisation.
#include <algorithm>

#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvcore/CJnDocumentManager.h"
#include "renderer/device/KvDrawOrderBaseView.h"
#include "renderer/device/KvTrOverlayTraits.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

// Detaches a view from the rendition before it leaves the device: its overlay lists are emptied and it stops
// sharing overlays with other views.
void detachView(KvGsView* view, KvTrVisRendition* rendition) {
  if (auto* drawOrderView = dynamic_cast<KvDrawOrderBaseView*>(view)) {
    drawOrderView->resetOverlayItems();
    drawOrderView->unshareAllOverlays();
  }
  // Its lights leave the rendition unless another view shows them.
  if (auto* trView = dynamic_cast<KvTrVecView*>(view); trView && rendition)
    trView->releaseLights(*rendition);
}

}  // namespace

bool KvTrVecDevice::add(KvGsView* view) {
  m_viewMods.recordView(ViewModification::kViewAdded, view, static_cast<uint32_t>(numViews()));
  const bool added = KvDrawOrderBaseDevice::add(view);
  onViewAdded(view);
  return added;
}

void KvTrVecDevice::insertView(int index, KvGsView* view) {
  m_viewMods.recordView(ViewModification::kViewInserted, view, static_cast<uint32_t>(index));
  KvDrawOrderBaseDevice::insertView(index, view);
  onViewAdded(view);
}

bool KvTrVecDevice::erase(KvGsView* view) {
  uint32_t position = 0;
  for (int i = 0; i < numViews(); ++i)
    if (viewAt(i) == view) {
      position = static_cast<uint32_t>(i);
      break;
    }
  m_viewMods.recordView(ViewModification::kViewRemoved, view, position);
  // Only a view of this device is detached: another device's view keeps its rendition state.
  const bool own = position < static_cast<uint32_t>(numViews()) && viewAt(static_cast<int>(position)) == view;
  if (own)
    detachView(view, m_rendition.get());
  // The base's erase goes through eraseView, which would record and detach the view a second time: the removal
  // is recorded once, here.
  return own ? KvDrawOrderBaseDevice::eraseView(static_cast<int>(position)) : KvDrawOrderBaseDevice::erase(view);
}

bool KvTrVecDevice::eraseView(int index) {
  KvGsView* view = index >= 0 && index < numViews() ? viewAt(index) : nullptr;
  if (!view)
    return KvDrawOrderBaseDevice::eraseView(index);
  m_viewMods.recordView(ViewModification::kViewRemoved, view, static_cast<uint32_t>(index));
  detachView(view, m_rendition.get());
  return KvDrawOrderBaseDevice::eraseView(index);
}

void KvTrVecDevice::onViewAdded(KvGsView* view) {
  auto* impl = dynamic_cast<KvGsViewImpl*>(view);
  if (!impl)
    return;
  // A helper view keeps its own viewport.
  if (!(impl->getClientViewInfo().viewportFlags & KvGsClientViewInfo::kHelperView)) {
    impl->setViewport(outputRect());
    if (invalid())
      impl->invalidate();
  }
  impl->setUserGiContext(userGiContext());
}

void KvTrVecDevice::onOverlayActivated(int overlay) {
  m_viewMods.recordOverlay(ViewModification::kOverlayActivated, overlay);
}

void KvTrVecDevice::onOverlayDeactivated(int overlay) {
  m_viewMods.recordOverlay(ViewModification::kOverlayDeactivated, overlay);
  for (int i = 0; i < numViews(); ++i)
    if (auto* view = dynamic_cast<KvDrawOrderBaseView*>(viewAt(i)))
      view->unshareOverlay(overlay);
}

void KvTrVecDevice::onSize(const KvGsDCRect& outputRect) {
  const KvGsDCRect before = m_outputRect;
  m_outputRect = outputRect;
  KvDrawOrderBaseDevice::onSize(outputRect);
  if (!(before.m_min == outputRect.m_min) || !(before.m_max == outputRect.m_max))
    setSyncFlag(0);
}

// --- Flushing the pending modifications -----------------------------------------------------------------------

namespace {

// The overlay record the rendition keeps, from the overlay's traits: flags and drawing rank (overlay 0 has rank 0;
// overlays 3, 12 and 4 draw below it).
KvTrVisOverlayDef overlayDefinition(int overlay) {
  const uint32_t traits = kvTrOverlayTraits(overlay);
  auto bit = [traits](int k) { return (traits >> k) & 1u; };
  uint32_t flags = KvTrVisOverlayDef::kEnabled;
  if (!bit(0))
    flags |= 0x2 | 0x40 | 0x80 | 0x100;
  if (!bit(0) && !bit(1))
    flags |= 0x4;
  flags |= bit(2) << 3 | bit(3) << 4 | bit(4) << 5 | bit(7) << 9;
  // Ranks by overlay id; the main overlay stands at 3.
  constexpr int16_t kRanks[kKvTrNumOverlays] = {3, 8, 7, 0, 2, 5, 9, 10, 11, 4, 12, 6, 1};
  const int16_t rank = overlay >= 0 && overlay < kKvTrNumOverlays ? kRanks[overlay] : 3;
  return {static_cast<uint16_t>(flags), static_cast<int16_t>(rank - 3)};
}

// The viewport record of a view: the renderer view builds its own; any other view is described by its visibility.
KvTrVisViewportDef viewportDefinition(KvGsView* view) {
  if (auto* trView = dynamic_cast<KvTrVecView*>(view))
    return trView->makeViewportDefinition();
  KvTrVisViewportDef def;
  if (view && view->isVisible())
    def.flags |= KvTrVisViewportDef::kVisible;
  return def;
}

}  // namespace

void KvTrVecViewModHandler::flush(KvTrVisRendition& rendition) {
  for (const ViewModification& record : m_records) {
    const auto viewport = reinterpret_cast<KvTrVisId>(record.view);
    const KvTrVisId overlay = kvTrVisOverlayId(record.overlay);
    switch (record.kind) {
      case ViewModification::kViewAdded:
        rendition.addViewport(viewport, viewportDefinition(record.view));
        break;
      case ViewModification::kViewInserted:
        rendition.insertViewport(viewport, static_cast<int32_t>(record.position), viewportDefinition(record.view));
        break;
      case ViewModification::kViewRemoved:
        rendition.removeViewport(viewport);
        // A null view forgets every view's data.
        dropOverlays(record.view, kAllOverlays);
        break;
      case ViewModification::kViewReset:
        if (!record.view) {
          m_overlayData.clear();
          break;
        }
        if (auto found = m_overlayData.find(record.view); found != m_overlayData.end()) {
          for (auto& [index, value] : found->second) {
            if (value == 0)
              continue;
            const int32_t old = value;
            value = 0;
            withdraw(rendition, record.view, index, old);
          }
          m_overlayData.erase(found);
        }
        break;
      case ViewModification::kOverlayActivated:
        rendition.addOverlay(overlay, overlayDefinition(record.overlay));
        break;
      case ViewModification::kOverlayDeactivated:
        rendition.removeOverlay(overlay);
        dropOverlays(nullptr, record.overlay);
        break;
      case ViewModification::kOverlayReset:
        for (auto& [view, overlays] : m_overlayData) {
          auto value = overlays.find(record.overlay);
          if (value == overlays.end() || value->second == 0)
            continue;
          const int32_t old = value->second;
          value->second = 0;
          withdraw(rendition, view, record.overlay, old);
        }
        dropOverlays(nullptr, record.overlay);
        break;
    }
  }
  m_records.clear();
}

void KvTrVecDevice::flushViewModifications() { m_viewMods.flush(*m_rendition); }

// --- The views' own preparation and synchronisation --------------------------------------------------------

bool KvTrVecDevice::prepareViewsForUpdate() {
  bool recentred = false;
  for (int i = 0; i < numViews(); ++i)
    if (auto* view = dynamic_cast<KvTrVecView*>(viewAt(i)))
      recentred = view->prepareViewForUpdate() || recentred;
  return recentred;
}

void KvTrVecDevice::syncViewsToRendition() {
  bool changed = false;
  for (int i = 0; i < numViews(); ++i) {
    if (auto* view = dynamic_cast<KvTrVecView*>(viewAt(i))) {
      const bool sentByUpdate = view->takeChangeSentByUpdate();
      changed = view->syncToRendition(*m_rendition) || sentByUpdate || changed;
    }
  }
  // What the host showed as busy has reached the renderer.
  if (!changed)
    return;
  CJnFrame* frame = currentHostFrame();
  if (CJnWindow* window = frame ? frame->firstWindow() : nullptr)
    window->setBusyIndicator(false);
}

void KvTrVecDevice::syncViewportsToRendition() {
  for (int i = 0; i < numViews(); ++i)
    if (auto* view = dynamic_cast<KvTrVecView*>(viewAt(i)))
      view->syncViewport(*m_rendition);
}
