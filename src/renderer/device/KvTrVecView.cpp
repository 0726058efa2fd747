#include "renderer/device/KvTrVecView.h"

#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "renderer/device/KvDrawOrderBaseDevice.h"
#include "renderer/device/KvTrOverlayTraits.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/scenegraph/KvixGsModel3d.h"

namespace {

// Whether the model keeps a layer node for the drawable: the drawable is a layer its graphics refer to.
bool isLayerOf(KvGsModel* model, const KvGiDrawable* drawable) {
  auto* base = kvrxCast<KvGsBaseModel>(model);
  return base && drawable && base->layerNode(drawable, false);
}

std::span<const uint64_t> itemsOf(const uint64_t* items, uint32_t count) {
  return items ? std::span<const uint64_t>(items, count) : std::span<const uint64_t>();
}

}  // namespace

void KvTrVecView::propertyChanged(ViewPropChange kind) {
  switch (kind) {
    case ViewPropChange::kLensLength:
    case ViewPropChange::kFrontClip:
    case ViewPropChange::kBackClip:
      m_syncFlags |= kSyncCamera;
      break;
    case ViewPropChange::kVisualStyle:
      m_syncFlags |= kSyncVisualStyle;
      break;
    case ViewPropChange::kFrozenLayers:
      // The layer records depend on what each view freezes: the device synchronises them again.
      if (KvGsBaseVectorizeDevice* device = baseDevice())
        device->setFlags(device->flags() | kKvTrDeviceResyncLayers);
      break;
    case ViewPropChange::kViewport3dClipping:
    case ViewPropChange::kLinetypeScale:
    case ViewPropChange::kBackground:
    case ViewPropChange::kStereo:
    case ViewPropChange::kClearColor:
    case ViewPropChange::kDefaultLighting:
      break;
    default:
      m_syncFlags |= syncBitOf(kind);
      break;
  }
}

KvTrVecDevice* KvTrVecView::rendererDevice() const { return dynamic_cast<KvTrVecDevice*>(baseDevice()); }

KvTrVisRendition* KvTrVecView::rendition() const {
  KvTrVecDevice* device = rendererDevice();
  return device ? device->rendition() : nullptr;
}

void KvTrVecView::onOverlayItemsSpliced(int overlay, uint32_t position, uint32_t removedCount, const uint64_t* items,
                                        uint32_t insertedCount) {
  if (KvTrVisRendition* target = rendition())
    target->editViewportOverlayList(reinterpret_cast<KvTrVisId>(this), kvTrVisOverlayId(overlay), position,
                                    static_cast<int32_t>(removedCount), itemsOf(items, insertedCount));
}

void KvTrVecView::onOverlayItemsCommitted(int overlay, const uint64_t* items, uint32_t count) {
  if (KvTrVisRendition* target = rendition())
    target->setViewportOverlayList(reinterpret_cast<KvTrVisId>(this), kvTrVisOverlayId(overlay), itemsOf(items, count));
}

void KvTrVecView::onOverlayShared(int overlay, KvDrawOrderBaseView* partner) {
  if (KvTrVisRendition* target = rendition())
    target->refreshViewportOverlay(reinterpret_cast<KvTrVisId>(this), kvTrVisOverlayId(overlay), partner);
}

void KvTrVecView::attachModelReactor(KvGsModel* model) {
  KvGsViewPropChangeCbk<KvDrawOrderBaseView>::attachModelReactor(model);
  auto* model3d = dynamic_cast<KvixGsModel3d*>(model);
  if (KvTrVecDevice* device = rendererDevice(); device && model3d)
    ++device->modelRegistry()[model3d].viewCount;
}

void KvTrVecView::detachModelReactor(KvGsModel* model) {
  auto* model3d = dynamic_cast<KvixGsModel3d*>(model);
  if (KvTrVecDevice* device = rendererDevice(); device && model3d) {
    auto& registry = device->modelRegistry();
    if (auto found = registry.find(model3d); found != registry.end()) {
      if (found->second.viewCount <= 1)
        registry.erase(found);
      else
        --found->second.viewCount;
    }
  }
  KvGsViewPropChangeCbk<KvDrawOrderBaseView>::detachModelReactor(model);
}

bool KvTrVecView::onModified(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) {
  KvTrVecDevice* device = rendererDevice();
  if (device && isLayerOf(model, modified)) {
    device->layerContainer().modifyForDrawableLocked(*device, modified);
    return true;
  }
  return KvGsViewPropChangeCbk<KvDrawOrderBaseView>::onModified(model, modified, parent);
}

bool KvTrVecView::onErased(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) {
  KvTrVecDevice* device = rendererDevice();
  if (device && isLayerOf(model, erased)) {
    device->layerContainer().removeForDrawableLocked(*device, erased);
    return true;
  }
  return KvGsViewPropChangeCbk<KvDrawOrderBaseView>::onErased(model, erased, parent);
}
