// The plot-style linetypes and fill styles of the base library: the dash and gap lengths of the linetypes 1 to 30,
// the one-bit patterns of the pattern fill styles, and their rasterisation into byte patterns (one byte a pixel,
// 0xFF drawn, 0 not) for renderers that draw them as textures. One manager of each serves the process.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class KvGiPsLinetypes {
 public:
  static constexpr int32_t kFirstLinetype = 1;
  static constexpr int32_t kLastLinetype = 30;
  static constexpr uint8_t kDrawn = 0xFF;

  // Dash, gap, dash, gap ... lengths in units of the pattern; empty outside 1..30.
  std::span<const uint32_t> dashes(int32_t linetype) const;
  // One period of the linetype as bytes, each unit of its lengths pixelsPerUnit bytes long; empty outside 1..30.
  // The flag is the renderer's and does not change the pattern.
  std::vector<uint8_t> rasterizeLinetype(int32_t linetype, uint32_t pixelsPerUnit, uint8_t flag) const;
};

class KvGiPsFillstyles {
 public:
  static constexpr uint32_t kPatternSize = 8;
  static constexpr uint8_t kDrawn = 0xFF;

  // Rows of an 8 x 8 one-bit pattern, bit 7 of each word's low byte the leftmost pixel; solid for a style without
  // a pattern.
  std::array<uint16_t, kPatternSize> pattern(int32_t fillstyle) const;
  // The pattern repeated over width x height bytes (rows top down), its pixel (0, 0) at (originX, originY); a width
  // or height of 0 takes the pattern's own size. The flag is the renderer's and does not change the pattern.
  std::vector<uint8_t> rasterizeFillstyle(int32_t fillstyle, uint32_t originX, uint32_t originY, uint32_t width,
                                          uint32_t height, uint8_t flag) const;
};

// The process's linetype manager; the set number is accepted for the callers that name one (all sets are alike).
KvGiPsLinetypes* kvgiGetPsLinetypesManager(int32_t set);
KvGiPsFillstyles* kvgiGetPsFillstylesManager();
