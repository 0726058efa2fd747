// The snapshot image, the palettes of converted bitmap images, and the placing of a read-back image inside a
// larger snapshot.
#include <gtest/gtest.h>

#include "renderer/device/KvGiSnapshotImageImpl.h"

namespace {

// Among the samples from 10 to 249, even indices hold a full hue and odd ones its tint, with the
// low channel at half the high one: 0x7F under 0xFF, 0x26 under 0x4C.
TEST(ColorPalettes, IndexPaletteFollowsItsHueRule) {
  const auto colors = kvTrColorIndexPalette();
  const std::pair<int, uint32_t> known[] = {
      {0, 0x000000},  {1, 0xFF0000},  {7, 0xFFFFFF},   {9, 0xC0C0C0},   {10, 0xFF0000},  {11, 0xFF7F7F},
      {21, 0xFF9F7F}, {52, 0xCCCC00}, {249, 0x4C262F}, {250, 0x333333}, {255, 0xFFFFFF},
  };
  for (const auto& [index, color] : known)
    EXPECT_EQ(colors[index], color) << index;
  EXPECT_EQ(kvTrSixteenColorPalette()[8], 0xC6C6C6u);
}

// Fills whole rows, padding bytes included.
KvSmartPtr<KvGiSnapshotImageImpl> filled(uint32_t width, uint32_t height, uint32_t depth, uint8_t value) {
  auto image = KvGiSnapshotImageImpl::createObject();
  image->init(width, height, depth);
  std::fill(image->pixels(), image->pixels() + image->rowBytes() * height, value);
  return image;
}

TEST(SnapshotImage, InitSizesAZeroFilledBufferAndEmptyStaysEmpty) {
  auto image = KvGiSnapshotImageImpl::createObject();
  image->init(5, 3, 24);
  EXPECT_EQ(image->rowBytes(), 16u);  // 15 bytes padded to 4
  EXPECT_EQ(image->scanLineSize(), 16u);
  EXPECT_EQ(image->pixels()[16 * 3 - 1], 0);
  // Zero width on an image already in use: the 0xEE marker shows that no old row is copied.
  image->init(0, 3, 24);
  std::vector<uint8_t> row(16, 0xEE);
  image->scanLines(row.data(), 0, 1);  // nothing to copy
  EXPECT_EQ(row[0], 0xEE);
}

TEST(SnapshotImage, ByteDepthsCopyRowsAtTheOffset) {
  auto snapshot = filled(6, 3, 24, 0);
  auto source = filled(2, 2, 24, 0xAB);
  // Column 3 starts at byte 9 and two pixels end at byte 14. Byte 15 staying 0 shows that the
  // source's 0xAB padding is not copied.
  snapshot->placeImage(*source, 3, 1);
  const uint8_t* rows = snapshot->scanLines();
  const uint32_t row = snapshot->rowBytes();
  EXPECT_EQ(rows[row * 0 + 9], 0);     // row 0 untouched
  EXPECT_EQ(rows[row * 1 + 8], 0);     // column 2
  EXPECT_EQ(rows[row * 1 + 9], 0xAB);  // columns 3 and 4
  EXPECT_EQ(rows[row * 2 + 14], 0xAB);
  EXPECT_EQ(rows[row * 2 + 15], 0);  // column 5
}

TEST(SnapshotImage, BitsAndNibblesLandAtTheirPixel) {
  auto bits = filled(16, 1, 1, 0);
  auto oneBit = filled(3, 1, 1, 0xA0);  // pixels 1, 0, 1
  // Pixels count from the highest bit, so 1, 0, 1 at offset 6 cross into the second byte.
  bits->placeImage(*oneBit, 6, 0);
  EXPECT_EQ(bits->scanLines()[0], 0x02);  // pixel 6
  EXPECT_EQ(bits->scanLines()[1], 0x80);  // pixel 8

  auto nibbles = filled(4, 1, 4, 0);
  auto twoNibbles = filled(2, 1, 4, 0x5C);
  nibbles->placeImage(*twoNibbles, 1, 0);
  EXPECT_EQ(nibbles->scanLines()[0], 0x05);
  EXPECT_EQ(nibbles->scanLines()[1], 0xC0);
}

TEST(SnapshotImage, ASourceReachingPastTheEdgeIsCut) {
  auto snapshot = filled(4, 2, 32, 0);
  auto source = filled(4, 4, 32, 0x11);
  // Two columns and one row fit; copying more would run past the buffer's last row.
  snapshot->placeImage(*source, 2, 1);
  const uint8_t* rows = snapshot->scanLines();
  EXPECT_EQ(rows[16 + 8], 0x11);
  EXPECT_EQ(rows[16 + 7], 0);
  EXPECT_EQ(rows[7], 0);
}

}  // namespace
