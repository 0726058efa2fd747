// Narrowing a double to single precision without moving it inward: the spatial index keeps its boxes and thresholds
// in single precision where they only steer or prefilter its tests, and each bound must still hold what it bounded.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// The largest single-precision value at or below v; below the single-precision range, minus infinity, and above it,
// the largest finite value. v is not NaN.
inline float kvsiFloatAtOrBelow(double v) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  if (v >= kLargest)
    return kLargest;
  if (!(v > -kLargest))
    return -std::numeric_limits<float>::infinity();
  constexpr uint32_t kSignBit = 0x80000000u;
  constexpr uint32_t kMagnitudeBits = ~kSignBit;
  const auto f = static_cast<float>(v);
  // Rounded up half the time, so a step down is chosen without a branch: a zero counts as minus zero, and the next
  // value toward minus infinity is one step of the bits, down for a positive value and up for a negative one.
  uint32_t bits = std::bit_cast<uint32_t>(f);
  bits = (bits & kMagnitudeBits) == 0 ? kSignBit : bits;
  const uint32_t below = (bits & kSignBit) ? bits + 1 : bits - 1;
  return f > v ? std::bit_cast<float>(below) : f;
}

// The smallest single-precision value at or above v, the mirror of kvsiFloatAtOrBelow.
inline float kvsiFloatAtOrAbove(double v) { return -kvsiFloatAtOrBelow(-v); }
