// The image of one TrueType glyph as the font information hands it to the renderer's glyph atlas, and the place the
// atlas gave it. The font side fills the pixel buffer, the value count and the rows and leaves every out field 0; the
// atlas writes the out fields once, when it places the glyph, and never again.
#pragma once

#include <cstdint>

struct KvTrGlyphRecord {
  // Layout of the buffer: rows x width RGBA8 pixels (one 32-bit value each, rows one after another, no padding),
  // followed by the glyph's four metrics as 32-bit floats. The metrics thus start at value rows x width, after the
  // last row, whatever the glyph's height.
  const uint32_t* pixels = nullptr;
  // Page index of the placement; kNoPage when the atlas refused the glyph (it cannot fit an empty page).
  uint32_t page = 0;
  uint32_t entry = 0;
  uint32_t x = 0;  // left column in the page
  uint32_t y = 0;  // top row in the page
  // Size of the placed rectangle; width and height both 0 mean not yet placed. Written last, with release
  // ordering, so that a reader that sees them non-zero also sees the fields above.
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t valueCount = 0;  // the glyph's width in pixels plus the four metrics
  uint32_t rows = 0;        // the glyph's height in pixels

  static constexpr uint32_t kMetricCount = 4;
  static constexpr uint32_t kNoPage = 0xFFFFFFFFu;

  uint32_t pixelWidth() const { return valueCount >= kMetricCount ? valueCount - kMetricCount : 0; }
  // The four metrics, read as floats from behind the pixels.
  const uint32_t* metrics() const { return pixels + static_cast<uint64_t>(rows) * pixelWidth(); }
};
