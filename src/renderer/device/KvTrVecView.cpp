#include "renderer/device/KvTrVecView.h"

#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "renderer/device/KvDrawOrderBaseDevice.h"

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
        device->setFlags(device->flags() | kKvTrDeviceLayersChanged);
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
