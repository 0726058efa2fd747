// What a device or a view keeps for each of the thirteen overlays, one data object an overlay. The objects are made
// through an allocator that a subclass of the device or view may substitute, so that it keeps more per overlay: every
// object the container makes from then on (and every one it holds, made again) comes from that allocator.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

template <class Data>
class KvGsOverlayDataAllocator {
 public:
  virtual ~KvGsOverlayDataAllocator() = default;
  // A new data object; the container destroys it through Data's virtual destructor.
  virtual std::unique_ptr<Data> create() const { return std::make_unique<Data>(); }
};

template <class Data>
class KvGsOverlayDataContainer {
 public:
  using Allocator = KvGsOverlayDataAllocator<Data>;
  static constexpr int kNumOverlays = 13;

  KvGsOverlayDataContainer() : m_allocator(&plainAllocator()) {}

  // Puts the allocator in place (null: the plain one) and makes the data kept so far again through it. The
  // allocator must outlive its use: its owner substitutes null before it goes.
  void substituteAllocator(const Allocator* allocator) {
    m_allocator = allocator ? allocator : &plainAllocator();
    for (size_t overlay = 0; overlay < m_data.size(); ++overlay) {
      if (!m_data[overlay])
        continue;
      m_data[overlay].reset();
      ensure(static_cast<int>(overlay));
    }
  }
  // The data of an overlay, or null when there is none for it.
  Data* data(int overlay) const {
    if (overlay < 0 || overlay >= kNumOverlays)
      return nullptr;
    return m_data[static_cast<size_t>(overlay)].get();
  }
  // The data of an overlay, made when missing; null for an id outside 0 to 12.
  Data* ensure(int overlay) {
    if (overlay < 0 || overlay >= kNumOverlays)
      return nullptr;
    auto& slot = m_data[static_cast<size_t>(overlay)];
    if (!slot) {
      slot = m_allocator->create();
      slot->setOverlayId(overlay);
    }
    return slot.get();
  }
  // Visits the data of the overlays in the mask that have data, in ascending id order.
  template <class Fn>
  void forEach(uint32_t overlayMask, Fn&& fn) const {
    for (int overlay = 0; overlay < kNumOverlays; ++overlay) {
      if ((overlayMask & (1u << overlay)) && m_data[static_cast<size_t>(overlay)])
        fn(overlay, *m_data[static_cast<size_t>(overlay)]);
    }
  }

 private:
  static const Allocator& plainAllocator() {
    static const Allocator allocator;
    return allocator;
  }

  const Allocator* m_allocator;
  std::array<std::unique_ptr<Data>, kNumOverlays> m_data;
};
