// The stroke glyphs of the navigation cube: the six face labels and the four compass letters, in Latin letters or
// in Chinese characters. Each is a set of open polylines in the unit square.
#pragma once

#include <array>
#include <cstdint>

#include "kvbase/ge/KvGePoint3d.h"

struct KvNaviGlyph {
  static constexpr uint32_t kMostPoints = 49;
  static constexpr uint32_t kMostStrokes = 12;
  uint32_t pointCount = 0;
  uint32_t strokeCount = 0;
  std::array<uint32_t, kMostStrokes> strokePoints{};
  // z = 0.
  std::array<KvGePoint3d, kMostPoints> points{};
};

// The label of face 0..5 (bottom, top, left, right, front, back).
const KvNaviGlyph& kvNaviFaceLabel(int face, bool chinese);
// The compass letters, by the direction they stand at.
enum class KvNaviCompassLetter : int { kEast = 0, kWest = 1, kSouth = 2, kNorth = 3 };
const KvNaviGlyph& kvNaviCompassGlyph(KvNaviCompassLetter letter, bool chinese);
