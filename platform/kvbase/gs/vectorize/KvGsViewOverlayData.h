// The per-overlay data of a view: what the view keeps for each of the device's overlays that it shows drawables of
// (always overlay 0). Subclasses of the view keep more per overlay by putting their own allocator into the container,
// which then makes every data object through it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kvbase/gs/KvGsDCRect.h"

class KvGsViewOverlayData {
 public:
  virtual ~KvGsViewOverlayData() = default;
  // Told the overlay's id when the container makes the data for it.
  virtual void setOverlayId(int overlay) {}

  bool invalid = false;
  KvGsDCRect invalidRect;
};

class KvGsViewOverlayDataAllocator {
 public:
  virtual ~KvGsViewOverlayDataAllocator() = default;
  virtual std::unique_ptr<KvGsViewOverlayData> create() const { return std::make_unique<KvGsViewOverlayData>(); }
};

class KvGsViewOverlayDataContainer {
 public:
  static constexpr int kNumOverlays = 13;

  KvGsViewOverlayDataContainer();

  // Replaces the allocator (null: the plain one); the data kept so far is made again through it.
  void setAllocator(const KvGsViewOverlayDataAllocator* allocator);
  // The data of an overlay, or null when the view has none for it.
  KvGsViewOverlayData* data(int overlay) const;
  // The data of an overlay, made when missing; null for an id outside 0 to 12.
  KvGsViewOverlayData* ensure(int overlay);
  // Visits the data of the overlays in the mask that have data, in ascending id order.
  template <class Fn>
  void forEach(uint32_t overlayMask, Fn&& fn) const {
    for (int overlay = 0; overlay < kNumOverlays; ++overlay) {
      if ((overlayMask & (1u << overlay)) && m_data[static_cast<size_t>(overlay)])
        fn(overlay, *m_data[static_cast<size_t>(overlay)]);
    }
  }
  void clearInvalidRects(uint32_t overlayMask);
  void setOverlaysInvalid(uint32_t overlayMask, bool invalid);

 private:
  const KvGsViewOverlayDataAllocator* m_allocator = nullptr;
  std::array<std::unique_ptr<KvGsViewOverlayData>, kNumOverlays> m_data;
};
