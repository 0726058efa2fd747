// The shader renderer's view: the draw-order view with property-change notifications, recording each reported
// change as pending synchronisation work for the rendition, so that an update re-sends only what changed. Edits of
// its overlays' item lists go to its device's rendition, naming the view by its address and the overlay by its
// rendition identifier; the models it shows are counted in its device's model registry, and their layers' changes go
// to its device's layer container.
#pragma once

#include <cstdint>

#include "renderer/device/KvDrawOrderBaseView.h"
#include "renderer/device/KvGsViewPropChangeCbk.h"

class KvTrVecDevice;
class KvTrVisRendition;

class KvTrVecView : public KvGsViewPropChangeCbk<KvDrawOrderBaseView> {
 public:
  // Bits of the synchronisation flag word: a change of kind k sets bit k, except that the lens length and the two
  // clipping planes share the camera's bit and the visual style has bit 10.
  static constexpr uint32_t syncBitOf(ViewPropChange kind) { return 1u << static_cast<uint32_t>(kind); }
  static constexpr uint32_t kSyncCamera = 1u << static_cast<uint32_t>(ViewPropChange::kView);
  static constexpr uint32_t kSyncVisualStyle = 1u << 10;

  void propertyChanged(ViewPropChange kind) override;
  uint32_t syncFlags() const { return m_syncFlags; }
  void clearSyncFlags() { m_syncFlags = 0; }

  void onOverlayItemsSpliced(int overlay, uint32_t position, uint32_t removedCount, const uint64_t* items,
                             uint32_t insertedCount) override;
  void onOverlayItemsCommitted(int overlay, const uint64_t* items, uint32_t count) override;
  void onOverlayShared(int overlay, KvDrawOrderBaseView* partner) override;
  void attachModelReactor(KvGsModel* model) override;
  void detachModelReactor(KvGsModel* model) override;

  // A layer of a shown model that changes or goes reaches the device's layer container.
  bool onModified(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) override;
  bool onErased(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) override;

  virtual bool isFirstRegen() const { return m_firstRegen != 0; }
  virtual void setRegenFlag(bool firstRegen) { m_firstRegen = firstRegen ? 1 : 0; }

 private:
  KvTrVecDevice* rendererDevice() const;
  KvTrVisRendition* rendition() const;

  uint32_t m_syncFlags = 0;
  uint8_t m_firstRegen = 1;
};
