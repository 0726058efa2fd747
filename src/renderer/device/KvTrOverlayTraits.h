// The thirteen overlays of a renderer device and its views and the fixed word of trait bits that each one carries
// (their rendition identifiers are kvTrVisOverlayId). The device, its views, the vectorizer and the renderer core
// all read this one table.
#pragma once

#include <cstdint>

// Overlays are numbered 0 to 12; every walk over all of them passes this mask to the overlay-data containers.
inline constexpr int kKvTrNumOverlays = 13;
inline constexpr uint32_t kKvTrAllOverlaysMask = 0x1FFF;

// Trait bits of an overlay (kvTrOverlayTraits). Their readers give them their meaning: bit 0 switches the
// vectorizer's overlay mode; bits 0 to 4 and 7 become the rendition's overlay flags; bits 3, 5, 6 and 8 steer the
// renderer core; bit 9 is copied into each view's overlay data as its cull flag.
enum KvTrOverlayTrait : uint32_t {
  kKvTrOverlayTraitBit0 = 1u << 0,
  kKvTrOverlayTraitBit1 = 1u << 1,
  kKvTrOverlayTraitBit2 = 1u << 2,
  kKvTrOverlayTraitBit3 = 1u << 3,
  kKvTrOverlayTraitBit4 = 1u << 4,
  kKvTrOverlayTraitBit5 = 1u << 5,
  kKvTrOverlayTraitBit6 = 1u << 6,
  kKvTrOverlayTraitBit7 = 1u << 7,
  kKvTrOverlayTraitBit8 = 1u << 8,
  kKvTrOverlayTraitCull = 1u << 9,
};

// The trait word of an overlay; 1 for any identifier outside 0 to 12.
uint32_t kvTrOverlayTraits(int overlay);
