/*
 * Answers an overlay's trait word from a constant table indexed by overlay number, checking the
 * range before the access.
 */
#include "renderer/device/KvTrOverlayTraits.h"

#include <array>
#include <cstddef>

namespace {

// Entries are sums of trait bits: 672 is 512 + 128 + 32, so bits 9, 7 and 5.
constexpr std::array<uint32_t, kKvTrNumOverlays> kTraits = {
    672,  // 0: the main overlay
    1,   1, 1,
    128,  // 4
    960,  // 5
    13,   // 6
    200,  // 7
    1,    // 8
    2,    // 9
    21,   // 10
    2,   2,
};

}  // namespace

uint32_t kvTrOverlayTraits(int overlay) {
  if (overlay < 0 || overlay >= kKvTrNumOverlays)
    return 1;
  return kTraits[static_cast<size_t>(overlay)];
}
