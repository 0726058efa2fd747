// How a graphics model of the shader renderer takes in changed layers: each changed layer's traits are read again,
// world-wide and per viewport, and weighed against the traits its node cached when the graphics were recorded.
// A change of the redraw-only state flags only updates the cached flags; any other change drops what the layer
// showed in the views it touches, and a change of the line type or of the frozen state regenerates everything.
#include "renderer/scenegraph/KvixGsModel3d.h"

#include <algorithm>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/traits/KvGiLayerTraitsDraw.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "renderer/scenegraph/KvGiLayerTraitsTakerView.h"

namespace {

constexpr uint32_t kEverything = KvixGsModel3d::LayerTraitsDifference::kEverything;
// The table of views by local viewport id starts this large and grows past the largest id by the slack.
constexpr size_t kFirstViewTableSize = 512;
constexpr size_t kViewTableSlack = 256;

}  // namespace

KvixGsModel3d::LayerTraitsDifference KvixGsModel3d::compareLayerTraits(const KvGiLayerTraits& cached,
                                                                       const KvGiLayerTraits& current) {
  LayerTraitsDifference result;
  const bool lineTypeDiffers = cached.lineType != current.lineType;
  if (lineTypeDiffers)
    result.regenerates = true;
  if ((cached.flags ^ current.flags) & KvGiLayerTraitsTaker::kFrozen) {
    result.regenerates = true;
    result.bits = kEverything;
    return result;
  }
  const bool plotStyleDiffers =
      current.plotStyleNameType == KvGiSubEntityTraitsData::kPlotStyleNameById && cached.plotStyle != current.plotStyle;
  if (lineTypeDiffers || cached.lineWeight != current.lineWeight || !(cached.transparency == current.transparency) ||
      cached.color != current.color || cached.material != current.material ||
      cached.plotStyleNameType != current.plotStyleNameType || plotStyleDiffers) {
    result.bits = kEverything;
    return result;
  }
  result.bits = cached.flags ^ current.flags;
  return result;
}

bool KvixGsModel3d::LayerTraitsDifference::onlyRedrawFlags() const {
  return bits != kEverything && (bits & ~KvGiLayerTraitsTaker::kRedrawOnlyFlags) == 0;
}

std::vector<KvGsViewImpl*> KvixGsModel3d::viewsByViewportId() const {
  std::vector<KvGsViewImpl*> table(kFirstViewTableSize, nullptr);
  for (KvGsViewImpl* view : views()) {
    if (!view)
      continue;
    const uint32_t id = view->localViewportId(this);
    if (id == KvGsNode::kAllViews)
      continue;
    if (id >= table.size())
      table.resize(size_t{id} + kViewTableSlack, nullptr);
    table[id] = view;
  }
  return table;
}

namespace {

// The working state of one propagation: the views whose layer display changed, those of them that regenerate, and
// whether some change was tied to no view.
struct Propagation {
  std::vector<KvGsViewImpl*> changedViews;
  std::vector<KvGsViewImpl*> regeneratingViews;
  bool attributesOnly = false;
  bool anyViewport = false;
  bool regenerate = false;

  static void addOnce(std::vector<KvGsViewImpl*>& views, KvGsViewImpl* view) {
    if (std::find(views.begin(), views.end(), view) == views.end())
      views.push_back(view);
  }
  bool regenerates(KvGsViewImpl* view) const {
    return std::find(regeneratingViews.begin(), regeneratingViews.end(), view) != regeneratingViews.end();
  }
};

KvGiLayerTraits viewTraits(const KvGiDrawable& layer, const KvGsViewImpl& view, const KvGsModel& model) {
  KvGiLayerTraitsTakerView draw(view, &model);
  layer.setAttributes(&draw.taker());
  layer.viewportDraw(&draw);
  return draw.taker().layerTraits();
}

uint32_t localIdOf(const KvGsViewImpl* view, const KvGsModel& model) {
  return view ? view->localViewportId(&model) : KvGsNode::kAllViews;
}

}  // namespace

bool KvixGsModel3d::propagateLayerChanges(KvGsBaseVectorizeDevice& device, bool) {
  std::vector<KvGsLayerNode*>& changed = changedLayers();
  if (changed.empty())
    return false;
  const std::vector<KvGsViewImpl*> table = viewsByViewportId();
  const KvGsOverlayId overlay = device.gsModelOverlay(this);
  for (KvGsViewImpl* view : views())
    if (view)
      device.invalidate(view->screenRect(), overlay);

  Propagation state;
  // Drops what the layer showed in one view (every view without one) and records where it mattered.
  auto layerChanged = [&](KvGsLayerNode& layer, KvGsViewImpl* view, bool regenerating) {
    layer.invalidate(localIdOf(view, *this));
    insertDirtyLayerNode(&layer);
    if (view) {
      Propagation::addOnce(state.changedViews, view);
      if (regenerating)
        Propagation::addOnce(state.regeneratingViews, view);
    } else {
      state.anyViewport = true;
      state.regenerate |= regenerating;
    }
  };

  for (KvGsLayerNode* layer : changed) {
    KvSmartPtr<KvGiDrawable> drawable =
        layer->hasFlag(KvGsNode::kHasId) ? open(layer->id()) : KvSmartPtr<KvGiDrawable>(layer->underlyingDrawable());
    if (!drawable) {
      layer->setFlag(KvGsNode::kQueuedLayer, false);
      continue;
    }
    const KvGiLayerWorldTraits world = kvgiLayerWorldTraits(*drawable, device.userGiContext());
    if (!world.viewIndependent && !layer->hasFlag(KvGsLayerNode::kPerViewportTraits)) {
      // A layer that draws per viewport but whose traits were the same everywhere so far: weighed in every view
      // against its one cached slot; a view where it now differs gets a slot of its own.
      for (KvGsViewImpl* view : views()) {
        if (!view || !layer->isValidCache(0))
          continue;
        const LayerTraitsDifference difference =
            compareLayerTraits(layer->layerTraits(0), viewTraits(*drawable, *view, *this));
        if (difference.onlyRedrawFlags()) {
          layer->layerTraits(0).flags = world.attributes;
          state.attributesOnly = true;
          continue;
        }
        Propagation::addOnce(state.changedViews, view);
        if (difference.regenerates)
          Propagation::addOnce(state.regeneratingViews, view);
        // The slot of its own first, so that dropping it leaves the shared slot for the other views.
        layer->reserveLayerTraits(view->localViewportId(this));
        layer->invalidate(view->localViewportId(this));
        insertDirtyLayerNode(layer);
      }
    } else {
      for (uint32_t slot = 0; slot <= layer->numViewportSlots(); ++slot) {
        if (!layer->isValidCache(slot))
          continue;
        KvGsViewImpl* view = nullptr;
        LayerTraitsDifference difference;
        if (world.viewIndependent) {
          difference = compareLayerTraits(layer->layerTraits(slot), world.traits);
        } else {
          view = slot < table.size() ? table[slot] : nullptr;
          if (view)
            difference = compareLayerTraits(layer->layerTraits(slot), viewTraits(*drawable, *view, *this));
        }
        if (difference.onlyRedrawFlags()) {
          layer->layerTraits(slot).flags = world.attributes;
          state.attributesOnly = true;
          continue;
        }
        layerChanged(*layer, view, difference.regenerates);
      }
    }
    layer->setFlag(KvGsNode::kQueuedLayer, false);
  }
  changed.clear();

  // Drops the cached graphics of the model's nodes in one view; materials only where the change regenerates.
  auto invalidateNodes = [&](KvGsViewImpl& view, bool withMaterials) {
    view.invalidate();
    const uint32_t id = view.localViewportId(this);
    for (int list = 0; list < kNumNodeLists; ++list) {
      if (list == kMaterialNodes && !withMaterials)
        continue;
      forEachNodeIn(list, [id](KvGsNode* node) { node->invalidate(id); });
    }
  };
  if (state.anyViewport) {
    for (KvGsViewImpl* view : views())
      if (view)
        invalidateNodes(*view, state.regenerate);
  } else if (state.changedViews.empty()) {
    if (state.attributesOnly) {
      device.invalidate();
      KvGsBaseVectorizeDevice* previous = &device;
      for (KvGsViewImpl* view : views()) {
        if (view && view->baseDevice() && view->baseDevice() != previous) {
          previous = view->baseDevice();
          previous->invalidate();
        }
      }
    }
  } else {
    for (KvGsViewImpl* view : state.changedViews)
      invalidateNodes(*view, state.regenerates(view));
  }
  if (state.regenerate || !state.regeneratingViews.empty()) {
    setRegenAll(true);
    return true;
  }
  return false;
}
