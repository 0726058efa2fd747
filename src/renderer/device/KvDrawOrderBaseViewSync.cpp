// The synchronisation of a draw-order view's entry lists with its drawables, before the device vectorizes.
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "renderer/device/KvDrawOrderBaseDevice.h"
#include "renderer/device/KvDrawOrderBaseView.h"
#include "renderer/device/KvTrOverlayTraits.h"

struct KvDrawOrderBaseView::SyncState {
  bool changed = false;         // the view state that cached graphics depend on changed
  bool quiet = false;           // the view does not flag the device
  bool frozenUnchanged = true;  // the frozen layers are those of the last synchronisation
};

void KvDrawOrderBaseView::flagDevice(bool quiet) {
  if (!quiet && baseDevice())
    baseDevice()->setFlags(baseDevice()->flags() | kKvTrDeviceResyncLayers);
}

void KvDrawOrderBaseView::syncOverlayEntries() {
  if (!isVisible())
    return;
  SyncState state;
  if (mode() != m_syncedMode) {
    m_syncedMode = mode();
    state.changed = true;
  }
  const std::vector<KvGiObjectId> frozen(frozenLayers().begin(), frozenLayers().end());
  state.frozenUnchanged = frozen == m_syncedFrozenLayers;
  state.quiet = (m_secondaryFlags & kQuietSync) != 0;
  if (state.changed)
    flagDevice(state.quiet);
  // Drawables added before the view joined its device have no overlay data yet.
  for (const RootDrawable& holder : rootDrawables())
    overlayContainer().ensure(overlayOf(holder.model));
  overlayContainer().forEach(kKvTrAllOverlaysMask, [&](int overlay, KvGsViewOverlayData& data) {
    syncOverlay(static_cast<DrawOrderOverlayData&>(data), overlay, state);
  });
  m_syncedFrozenLayers = frozen;
}

void KvDrawOrderBaseView::syncOverlay(DrawOrderOverlayData& data, int overlay, SyncState& state) {
  if (data.entries.empty()) {
    data.inSync = true;
    data.firstChange = 0;
    data.removedCount = 0;
  }
  size_t pos = 0;
  const auto& holders = rootDrawables();
  for (uint32_t i = 0; i < holders.size(); ++i) {
    const RootDrawable& holder = holders[i];
    if (overlayOf(holder.model) != overlay)
      continue;
    const KvGiObjectId id0 = idOf(holder.drawable.get());
    const KvGiDrawable* id1 = holder.drawable.get();
    const KvGsNode* node = getRootNode(holder);
    const uint32_t kindOfNode = !node                                 ? kKindUnknown
                                : node->hasFlag(KvGsNode::kContainer) ? kKindContainer
                                                                      : kKindOther;
    if (pos < data.entries.size()) {
      DrawOrderEntry& entry = data.entries[pos];
      if (entry.id0 == id0 && entry.id1 == id1 && entry.model == holder.model) {
        if (entry.kind == kKindUnknown && holder.model)
          entry.kind = kindOfNode == kKindContainer ? kKindContainer : kKindOther;
      } else {
        cutEntries(data, overlay, pos);
        flagDevice(state.quiet);
      }
    }
    if (pos == data.entries.size()) {
      data.entries.push_back({kindOfNode, 0, id0, id1, holder.model, kMarkNew, 0, 0, i});
      flagDevice(state.quiet);
      ++pos;
      continue;
    }
    DrawOrderEntry& entry = data.entries[pos];
    switch (entry.kind) {
      case kKindUnknown:
        entry.mark = kMarkNew;
        flagDevice(state.quiet);
        break;
      case kKindContainer:
        entry.mark = containerMark(holder, entry, state);
        break;
      default:
        if (!isValid())
          entry.mark = kMarkNew;
        flagDevice(state.quiet);
        break;
    }
    entry.index = i;
    ++pos;
  }
  if (pos < data.entries.size()) {
    cutEntries(data, overlay, pos);
    // Drawables went: the layer records are resynchronised even for a quiet view.
    flagDevice(false);
  }
}

uint32_t KvDrawOrderBaseView::containerMark(const RootDrawable& holder, DrawOrderEntry& entry, SyncState& state) {
  auto* container = KvGsContainerNode::cast(getRootNode(holder));
  const uint32_t vp = localViewportId(holder.model);
  const bool reusable = container && container->firstEntityNode() && container->childrenUpToDate() &&
                        entry.mark != kMarkNew && state.frozenUnchanged;
  if (!reusable) {
    flagDevice(state.quiet);
    return kMarkNew;
  }
  uint32_t mark = entry.mark;
  // The erased count is read first and the children's state always after it: that query builds the view's index
  // again when children left, which starts the count anew, so a departure rebuilds the entry once.
  const bool childrenLeft = container->numberOfChildrenErased(vp) != 0;
  const bool childrenStale = container->childrenRegenDraw(vp);
  if (childrenLeft || childrenStale || container->needRegen(vp) || state.changed || mark == kMarkRebuild) {
    mark = kMarkRebuild;
    flagDevice(state.quiet);
  } else {
    auto count = m_modelCounts.find(holder.model);
    const uint32_t changes = count != m_modelCounts.end() ? count->second.changes : 0;
    if (changes != 0)
      mark = changes == kModelModified ? kMarkContentsChangedQuiet : kMarkContentsChanged;
  }
  if (mark != kMarkClean) {
    auto count = m_modelCounts.find(holder.model);
    if (count != m_modelCounts.end())
      count->second.changes = 0;
  }
  return mark;
}
