/*
 * Checks DIB-backed raster images at the byte level: pixel order, row padding, palettes and the
 * packed copy made for other readers. Most tests build an image through newImage, feed it
 * hand-written rows and compare the stored bytes. Rows are padded to four bytes throughout, so the
 * expected offsets follow from the row size and not from the width alone. The last test draws with
 * GDI through a bitmap's own context and reads the result from a clone.
 */
#include "pixels/win32/KvGiDibRasterImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

KvSmartPtr<KvGiDibRasterImage> newImage(int32_t width, int32_t height, int32_t bitsPerPixel) {
  KvSmartPtr<KvGiDibRasterImage> image(static_cast<KvGiDibRasterImage*>(KvGiDibRasterImage::pseudoConstructor()),
                                       kKvRxObjAttach);
  // Needed only while the DIB is created; it is deleted before the image is used.
  HDC dc = CreateCompatibleDC(nullptr);
  image->createDib(width, height, bitsPerPixel, dc);
  DeleteDC(dc);
  return image;
}

}  // namespace

TEST(DibRasterImage, SetPixelsSwapsRedAndBlueOfWholePixelsOnlyAndKeepsThePadding) {
  const auto image = newImage(3, 2, 24);
  // Three 24-bit pixels take 9 bytes, padded to 12.
  ASSERT_EQ(image->scanLineSize(), 12u);
  // The last three bytes of each row are padding, with marker values that must arrive unchanged.
  const uint8_t rgb[24] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                           10, 11, 12, 13, 14, 15, 16, 17, 18, 0xDD, 0xDD, 0xDD};
  image->setPixels(rgb, 24);
  const uint8_t* bits = image->scanLines();
  const uint8_t expected[24] = {3,  2,  1,  6,  5,  4,  9,  8,  7,  0xEE, 0xEE, 0xEE,
                                12, 11, 10, 15, 14, 13, 18, 17, 16, 0xDD, 0xDD, 0xDD};
  EXPECT_EQ(std::memcmp(bits, expected, sizeof expected), 0);

  // 8-bit indices and 16-bit words are copied as they are.
  const auto indexed = newImage(5, 1, 8);
  const uint8_t indices[8] = {1, 2, 3, 4, 5, 0, 0, 0};
  indexed->setPixels(indices, 8);
  EXPECT_EQ(std::memcmp(indexed->scanLines(), indices, 5), 0);
  const auto packed = newImage(2, 1, 16);
  // Two 16-bit pixels fill exactly four bytes, so this row has no padding.
  const uint8_t words[4] = {0x1F, 0x7C, 0xE0, 0x03};
  packed->setPixels(words, 16);
  EXPECT_EQ(std::memcmp(packed->scanLines(), words, 4), 0);
  // Rows of another depth do not fit and are refused.
  packed->setPixels(rgb, 24);
  EXPECT_EQ(std::memcmp(packed->scanLines(), words, 4), 0);
}

TEST(DibRasterImage, QuantizesToTheNearestPaletteEntryRowByRow) {
  const auto image = newImage(3, 2, 8);
  image->palette() = {0x000000, 0xFFFFFF};
  // The source has 12-byte rows of 24-bit pixels, the result 4-byte rows of indices. The near ties
  // decide the second row: 128, 128, 127 is 383 steps in total from black but 382 from white, so
  // it becomes index 1.
  const uint8_t rgb[24] = {200, 200, 200, 100, 100, 100, 0,   0,   0,   0, 0, 0,
                           255, 255, 255, 128, 128, 127, 127, 128, 128, 0, 0, 0};
  image->quantizeToPalette(rgb);
  const uint8_t* bits = image->scanLines();
  EXPECT_EQ(bits[0], 1);
  EXPECT_EQ(bits[1], 0);
  EXPECT_EQ(bits[2], 0);
  EXPECT_EQ(bits[4], 1);  // the second row starts at byte 4
  EXPECT_EQ(bits[5], 1);
  EXPECT_EQ(bits[6], 1);

  // An image that is not 8-bit has rows of another size: nothing is written.
  const auto wide = newImage(3, 2, 1);
  wide->palette() = {0x000000, 0xFFFFFF};
  // Three 1-bit pixels still take a four-byte row, so two rows make 8 bytes.
  std::vector<uint8_t> before(wide->scanLines(), wide->scanLines() + 8);
  wide->quantizeToPalette(rgb);
  EXPECT_EQ(std::memcmp(wide->scanLines(), before.data(), 8), 0);
}

TEST(DibRasterImage, PackedCopiesNeedAFullPaletteAndCarryHeaderPaletteAndRows) {
  const auto image = newImage(3, 2, 8);
  // With 16 of the 256 entries an 8-bit image can have, the raw object is still created but
  // reports size 0.
  image->palette().assign(16, 0x112233);
  image->createBitmapRaw();
  ASSERT_NE(image->bitmapRaw(), nullptr);
  EXPECT_EQ(image->bitmapRaw()->size(nullptr), 0u);
  EXPECT_EQ(image->internalData(), image->bitmapRaw());

  image->palette().assign(256, 0x00332211);
  image->createBitmapRaw();
  const uint8_t* data = nullptr;
  const uint32_t size = image->bitmapRaw()->size(&data);
  // Header, 256 four-byte palette entries and two padded rows: 40 + 1024 + 8 = 1072 bytes.
  EXPECT_EQ(size, 40u + 4 * 256 + 4 * 2);
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  EXPECT_EQ(header.biWidth, 3);
  EXPECT_EQ(header.biHeight, 2);
  EXPECT_EQ(header.biBitCount, 8);
  EXPECT_EQ(header.biSizeImage, 8u);
  // The palette entry 0x00332211 keeps red in its low byte, while the packed table stores blue
  // first, so 0x33 leads and 0x11 comes third.
  EXPECT_EQ(data[40], 0x33);  // blue first
  EXPECT_EQ(data[42], 0x11);
  EXPECT_EQ(image->bitmapRaw()->bits(), data + 40 + 1024);
}

TEST(DibRasterImage, DepthZeroTakesTheContextsAndEmptySizesLeaveNoImage) {
  const auto image = newImage(4, 4, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  // A fresh context of the same kind as the one newImage passes in gives the depth to expect.
  EXPECT_EQ(image->colorDepth(), uint32_t(GetDeviceCaps(dc, BITSPIXEL)));
  DeleteDC(dc);
  EXPECT_NE(image->memoryDC(), nullptr);
  // The bitmap stays selected in the image's own memory context, ready for drawing.
  EXPECT_EQ(GetCurrentObject(image->memoryDC(), OBJ_BITMAP), image->bitmap());
  const auto empty = newImage(0, 4, 32);
  EXPECT_EQ(empty->pixelWidth(), 0u);
  EXPECT_EQ(empty->scanLines(), nullptr);
  EXPECT_EQ(empty->internalData(), nullptr);
}

TEST(GdiBmp, DrawsThroughItsOwnContextAndClonesItsPixels) {
  const auto image = createDibBitmap(5, 3);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->colorDepth(), 24u);
  // Five 24-bit pixels take 15 bytes, padded to 16.
  EXPECT_EQ(image->scanLineSize(), 16u);
  HDC dc = image->dc();
  // FillRect leaves out the right and bottom edges, so these bounds cover all 5 by 3 pixels.
  const RECT all = {0, 0, 5, 3};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  KvSmartPtr<GDI_BMP> copy(static_cast<GDI_BMP*>(image->clone()), kKvRxObjAttach);
  ASSERT_TRUE(copy);
  // The clone has pixels but no drawing context.
  EXPECT_EQ(copy->dc(), nullptr);
  EXPECT_EQ(copy->pixelWidth(), 5u);
  const uint8_t* bits = copy->scanLines();
  EXPECT_EQ(bits[0], 0);    // blue
  EXPECT_EQ(bits[2], 255);  // red
  // Red byte of the last pixel: row 2 starts at 32, pixel 4 adds 12 and red adds 2, giving byte
  // 46.
  EXPECT_EQ(bits[16 * 2 + 4 * 3 + 2], 255);
  // A zero width yields a null pointer, not an empty image.
  EXPECT_FALSE(createDibBitmap(0, 3));
}
