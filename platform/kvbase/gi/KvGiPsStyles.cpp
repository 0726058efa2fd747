#include "kvbase/gi/KvGiPsStyles.h"

namespace {

struct Linetype {
  uint32_t count;
  uint32_t lengths[12];
};

// Each entry: the number of lengths, then dash and gap lengths. They read as the usual families of plotted
// linetypes: dashed, dotted, dash-dot, centre, phantom, long and short variants.
constexpr Linetype kLinetypes[KvGiPsLinetypes::kLastLinetype] = {
    {2, {24, 1}},                                // 1 nearly solid
    {2, {12, 4}},                                // 2 dashed
    {2, {2, 3}},                                 // 3 dotted
    {4, {12, 3, 2, 3}},                          // 4 dash dot
    {2, {6, 3}},                                 // 5 short dash
    {2, {18, 6}},                                // 6 medium dash
    {2, {30, 8}},                                // 7 long dash
    {4, {30, 6, 12, 6}},                         // 8 long and medium dash
    {4, {30, 6, 6, 6}},                          // 9 long and short dash
    {6, {30, 6, 6, 6, 6, 6}},                    // 10 long and two short dashes
    {4, {18, 4, 2, 4}},                          // 11 medium dash dot
    {6, {18, 4, 2, 4, 2, 4}},                    // 12 medium dash two dots
    {6, {24, 4, 4, 4, 4, 4}},                    // 13 centre
    {8, {24, 4, 4, 4, 4, 4, 4, 4}},              // 14 phantom
    {4, {2, 6, 2, 6}},                           // 15 sparse dots
    {2, {1, 1}},                                 // 16 dense dots
    {4, {12, 2, 12, 6}},                         // 17 double dash
    {6, {12, 3, 2, 3, 2, 3}},                    // 18 dash two dots
    {8, {12, 3, 2, 3, 2, 3, 2, 3}},              // 19 dash three dots
    {4, {6, 2, 2, 2}},                           // 20 short dash dot
    {6, {6, 2, 2, 2, 2, 2}},                     // 21 short dash two dots
    {4, {40, 6, 2, 6}},                          // 22 long dash dot
    {6, {40, 6, 2, 6, 2, 6}},                    // 23 long dash two dots
    {8, {40, 6, 2, 6, 2, 6, 2, 6}},              // 24 long dash three dots
    {2, {8, 8}},                                 // 25 even dash
    {2, {4, 12}},                                // 26 sparse dash
    {6, {16, 4, 8, 4, 2, 4}},                    // 27 falling dashes
    {6, {2, 4, 8, 4, 16, 4}},                    // 28 rising dashes
    {10, {12, 3, 2, 3, 12, 3, 2, 3, 2, 3}},      // 29 alternating dash dot
    {12, {8, 2, 8, 2, 8, 6, 2, 2, 2, 2, 2, 6}},  // 30 triple dash and dots
};

// The pattern fill styles; every other style fills solid.
constexpr int32_t kCheckerboard = 65;
constexpr int32_t kSquareDots = 71;

}  // namespace

std::span<const uint32_t> KvGiPsLinetypes::dashes(int32_t linetype) const {
  if (linetype < kFirstLinetype || linetype > kLastLinetype)
    return {};
  const Linetype& entry = kLinetypes[linetype - kFirstLinetype];
  return {entry.lengths, entry.count};
}

std::vector<uint8_t> KvGiPsLinetypes::rasterizeLinetype(int32_t linetype, uint32_t pixelsPerUnit, uint8_t) const {
  std::vector<uint8_t> pattern;
  const std::span<const uint32_t> lengths = dashes(linetype);
  for (size_t i = 0; i < lengths.size(); ++i) {
    // Even entries are dashes, odd ones gaps.
    const uint8_t value = i % 2 == 0 ? kDrawn : 0;
    pattern.insert(pattern.end(), static_cast<size_t>(lengths[i]) * pixelsPerUnit, value);
  }
  return pattern;
}

std::array<uint16_t, KvGiPsFillstyles::kPatternSize> KvGiPsFillstyles::pattern(int32_t fillstyle) const {
  switch (fillstyle) {
    case kCheckerboard:
      return {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    case kSquareDots:
      return {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};
    default:
      return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  }
}

std::vector<uint8_t> KvGiPsFillstyles::rasterizeFillstyle(int32_t fillstyle, uint32_t originX, uint32_t originY,
                                                          uint32_t width, uint32_t height, uint8_t) const {
  width = width ? width : kPatternSize;
  height = height ? height : kPatternSize;
  const std::array<uint16_t, kPatternSize> rows = pattern(fillstyle);
  std::vector<uint8_t> made(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint16_t row = rows[(y + kPatternSize - originY % kPatternSize) % kPatternSize];
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t column = (x + kPatternSize - originX % kPatternSize) % kPatternSize;
      // Bit 7 of a row's low byte is its leftmost pixel.
      const bool set = (row >> (7 - column)) & 1;
      made[static_cast<size_t>(y) * width + x] = set ? kDrawn : 0;
    }
  }
  return made;
}

KvGiPsLinetypes* kvgiGetPsLinetypesManager(int32_t) {
  static KvGiPsLinetypes manager;
  return &manager;
}

KvGiPsFillstyles* kvgiGetPsFillstylesManager() {
  static KvGiPsFillstyles manager;
  return &manager;
}
