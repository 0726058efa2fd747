// The renderer device's copy of every drawing layer its geometry uses: a layer definition with visibility, line
// weight, colour and transparency, plus an override for each view in which the layer looks different, registered
// in the rendition under the address of the definition. Additions, changes and removals are pushed into the
// rendition as they are found; the device's and the views' entry points take the device's layer lock, which holds
// only during multithreaded updates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvbase/rx/KvRxObject.h"
#include "renderer/device/KvTrVecBasicDbObjContainer.h"
#include "renderer/rendition/KvTrVisRenditionTypes.h"

class KvGsViewImpl;

class KvTrVecLayerContainer : public KvTrVecBasicDbObjContainer<class KvTrVecLayerContainerLayer, KvTrVisLayerDef> {
 public:
  using Layer = KvTrVecLayerContainerLayer;

  // The line weight as the rendition keeps it: the default (-3) as 0x3FFFFFFC, anything else as its low 30 bits.
  static uint32_t encodeLineWeight(int32_t lineWeight);
  // The colour as the rendition keeps it: a colour index shifted into the top byte, else red | green << 8 |
  // blue << 16.
  static uint32_t encodeColor(uint32_t entityColor);

  // Under the device's layer lock.
  bool modifyLocked(KvTrVecDevice& device, KvGiObjectId id);
  bool modifyForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable);
  bool removeForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable);

 protected:
  EntryPtr createData() override;
  const KvTrVisLayerDef& definitionOf(const Layer& entry) const override;
  KvSmartPtr<KvGiDrawable> openDrawable(KvTrVecDevice& device, KvGiObjectId id) override;
  uint64_t addToRendition(KvTrVecDevice& device, Layer& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                          KvGsLayerNode* node) override;
  void updateInRendition(KvTrVecDevice& device, Layer& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                         KvGsLayerNode* node) override;
  void removeFromRendition(KvTrVecDevice& device, Layer& entry) override;

 private:
  // Reads the layer's traits, overall and per view, into the entry.
  void syncLayerDef(KvTrVecDevice& device, Layer& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                    KvGsLayerNode* node);
};

// One layer as the renderer keeps it.
class KvTrVecLayerContainerLayer : public KvRxObject {
 public:
  // What changed for an override of one view between two synchronisations.
  enum class OverrideChange { kAdded = 1, kRemoved = 2, kModified = 4 };

  uint64_t rendererId = kKvTrNoRenditionId;
  KvTrVisLayerDef definition;
  KvGiObjectId layerId = nullptr;
  std::wstring name;
  bool nameChanged = false;
  bool attribute80000 = false;
  bool attribute80000Changed = false;
  bool notPersistent = false;
  bool notPersistentChanged = false;
  bool combined = false;
  bool combinedChanged = false;
};
