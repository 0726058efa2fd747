/*
 * Packs per-view settings into the compact words and bytes that cross the rendition interface. The
 * three functions are independent and depend only on their arguments and constant tables.
 */
#include "renderer/rendition/KvTrVisRenditionTypes.h"

#include <algorithm>

namespace {

constexpr uint32_t kLineweightStyle0Set = 0x1;
constexpr int kLineweightStyle1Shift = 8;
constexpr int kLineweightStyle2Shift = 16;
constexpr uint32_t kLineweightBothTwo = 0x1000000;

// Rows are render modes 0 to 6; the meaning of each byte is the renderer core's.
constexpr std::array<std::array<uint8_t, 5>, 7> kRenderModeBytes = {{
    {0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0},
    {1, 1, 1, 0, 0},
    {1, 0, 0, 1, 1},
    {1, 0, 0, 1, 0},
    {1, 0, 1, 1, 1},
    {1, 0, 1, 1, 0},
}};

}  // namespace

uint32_t kvTrVisLineweightConfigWord(uint32_t style0, uint32_t style1, uint32_t style2) {
  uint32_t word = style0 != 0 ? kLineweightStyle0Set : 0;
  word |= (style1 & 0xFF) << kLineweightStyle1Shift;
  word |= (style2 & 0xFF) << kLineweightStyle2Shift;
  // Compares the whole values, not the masked bytes, so 0x102 does not count as 2. Styles 1, 2, 2
  // give 0x1020201.
  if (style1 == 2 && style2 == 2)
    word |= kLineweightBothTwo;
  return word;
}

uint32_t kvTrVisFadingWord(const std::array<int32_t, 3>& intensityPercent) {
  uint32_t word = 0;
  for (int type = 0; type < 3; ++type) {
    const int32_t percent = std::clamp(intensityPercent[type], 0, 100);
    // Inverted, so 0 percent gives 255, which reads as inactive; 50 gives 255 - 127 = 128.
    const uint32_t byte = 255 - static_cast<uint32_t>(percent * 255 / 100);
    word |= byte << (8 * type);
  }
  return word;
}

std::array<uint8_t, 5> kvTrVisRenderModeBytes(int32_t renderMode) {
  // Rejects negative modes before they can index the table.
  if (renderMode < 0 || renderMode >= static_cast<int32_t>(kRenderModeBytes.size()))
    return {};
  return kRenderModeBytes[renderMode];
}
