// Channel encodings of the float-backed pixel formats (half floats, signed-normalised integers) and the rescaling
// of colour records from one format's value range to another's.
#pragma once

#include <cstdint>
#include <span>

#include "renderer/rendition/KvTrVisTexture.h"

using KvHalfFloat = uint16_t;

// Rounds to the nearest half, ties away from zero; beyond 65504 (after rounding) gives infinity, a NaN stays a
// NaN, values below half the smallest subnormal give a signed zero.
KvHalfFloat floatToHalf(float value);
// Exact.
float halfToFloat(KvHalfFloat half);

// Signed-normalised channels: v is biased away from zero by about half a step and truncated, so that +-1 and
// beyond store +-n; the most negative pattern is never written and reads as -1 like -n.
struct KvSNorm8 {
  int8_t value;
  static KvSNorm8 encode(float v);
  float decode() const;
};
struct KvSNorm16 {
  int16_t value;
  static KvSNorm16 encode(float v);
  float decode() const;
};

// How colour records of one texture become records of another.
struct TextureColorConversion {
  enum Flags : uint8_t { kIntFloatChange = 1, kRangeChange = 2 };
  uint8_t flags = 0;
  bool sourceInteger = false;
  bool targetInteger = false;
  TextureColor sourceMax{};
  TextureColor targetMax{};
  double scale[4] = {1, 1, 1, 1};  // target maximum / source maximum, per component
};

void makeColorConversion(TextureColorConversion& conversion, const KvTrVisTexture& source,
                         const KvTrVisTexture& target);
// Converts in place. Values that land on an integer target are saturated to 0 and the 32-bit range (the target's
// own write then saturates to its maximum), so that an out-of-range value never wraps.
void applyColorConversion(std::span<TextureColor> colors, const TextureColorConversion& conversion);
