// Pixel formats: their table, row layout, read and write rules, channel codings and range conversions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/rendition/KvTrVisPixelCodes.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

namespace {

// The default alignment of 1 gives rows without padding.
KvTrVisTexturePtr make(KvTrVisFormat format, uint32_t width = 1, uint32_t height = 1, uint32_t alignment = 1) {
  return createTextureForFormat(static_cast<uint32_t>(format), width, height, nullptr, alignment);
}

// One line of the format table. isFloat says which member of TextureColor, f or i, holds the
// probe, the result and the range.
struct FormatRow {
  KvTrVisFormat format;
  uint32_t bytes;
  bool isFloat;
  double max;
  double min;
  TextureColor probe;     // written
  TextureColor readBack;  // what reading it back gives
};

TextureColor I(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return TextureColor::ofInt(r, g, b, a); }
TextureColor F(float r, float g, float b, float a) { return TextureColor::ofFloat(r, g, b, a); }

// A double holds any 32-bit integer exactly, so even the limit 4294967295 is compared without
// rounding.
double component(const TextureColor& color, bool isFloat, int c) {
  return isFloat ? color.f.c[c] : static_cast<double>(color.i.c[c]);
}

using Fm = KvTrVisFormat;
// Probe components differ so that a swapped channel shows. One-channel colour formats read back as
// grey with full alpha, alpha formats fill the colours with the maximum, and two-channel formats
// leave blue at 0. Most depth formats store luminance: (100, 200, 50) gives about 30 + 118 + 5.5,
// cut to 153. Depth24Stencil8 takes red alone, so (5, 9, 9) gives 5. Half floats keep 2.0, though
// the nominal maximum is 1, while signed normalised formats clamp it.
const FormatRow kFormats[] = {
    {Fm::kR8, 1, false, 255, 0, I(200, 1, 2, 3), I(200, 200, 200, 255)},
    {Fm::kA8, 1, false, 255, 0, I(1, 2, 3, 77), I(255, 255, 255, 77)},
    {Fm::kRG8, 2, false, 255, 0, I(10, 20, 30, 40), I(10, 20, 0, 255)},
    {Fm::kRGB8, 3, false, 255, 0, I(10, 20, 30, 40), I(10, 20, 30, 255)},
    {Fm::kRGBA8, 4, false, 255, 0, I(10, 20, 30, 40), I(10, 20, 30, 40)},
    {Fm::kBGR8, 3, false, 255, 0, I(10, 20, 30, 40), I(10, 20, 30, 255)},
    {Fm::kBGRA8, 4, false, 255, 0, I(10, 20, 30, 40), I(10, 20, 30, 40)},
    {Fm::kDepth8, 1, false, 255, 0, I(100, 200, 50, 9), I(153, 153, 153, 255)},
    {Fm::kDepth16, 2, false, 65535, 0, I(100, 200, 50, 9), I(153, 153, 153, 65535)},
    {Fm::kDepth24Stencil8, 4, false, 0xFFFFFF, 0, I(5, 9, 9, 9), I(5, 5, 5, 0xFFFFFF)},
    {Fm::kDepth32, 4, false, 4294967295.0, 0, I(100, 200, 50, 9), I(153, 153, 153, 0xFFFFFFFF)},
    {Fm::kR16, 2, false, 65535, 0, I(40000, 1, 2, 3), I(40000, 40000, 40000, 65535)},
    {Fm::kRG16, 4, false, 65535, 0, I(1000, 2000, 3, 4), I(1000, 2000, 0, 65535)},
    {Fm::kRGBA16, 8, false, 65535, 0, I(1, 2, 3, 60000), I(1, 2, 3, 60000)},
    {Fm::kA16, 2, false, 65535, 0, I(1, 2, 3, 500), I(65535, 65535, 65535, 500)},
    {Fm::kR32F, 4, true, 1, 0, F(0.3f, 1, 2, 3), F(0.3f, 0.3f, 0.3f, 1)},
    {Fm::kRG32F, 8, true, 1, 0, F(0.25f, 0.75f, 2, 3), F(0.25f, 0.75f, 0, 1)},
    {Fm::kRGBA32F, 16, true, 1, 0, F(0.1f, 0.2f, 0.3f, 0.4f), F(0.1f, 0.2f, 0.3f, 0.4f)},
    {Fm::kR16F, 2, true, 1, 0, F(0.5f, 1, 2, 3), F(0.5f, 0.5f, 0.5f, 1)},
    {Fm::kRG16F, 4, true, 1, 0, F(0.25f, 2.0f, 2, 3), F(0.25f, 2.0f, 0, 1)},
    {Fm::kRGBA16F, 8, true, 1, 0, F(0.5f, 0.25f, 0.125f, 1), F(0.5f, 0.25f, 0.125f, 1)},
    {Fm::kR8S, 1, true, 1, -1, F(0.5f, 1, 2, 3), F(64 / 127.0f, 64 / 127.0f, 64 / 127.0f, 1)},
    {Fm::kA8S, 1, true, 1, -1, F(1, 1, 1, -1), F(1, 1, 1, -1)},
    {Fm::kRG8S, 2, true, 1, -1, F(1, -1, 0, 0), F(1, -1, 0, 1)},
    {Fm::kRGBA8S, 4, true, 1, -1, F(1, -1, 0, 2), F(1, -1, 0, 1)},
    {Fm::kR16S, 2, true, 1, -1, F(0.5f, 1, 2, 3), F(16384 / 32767.0f, 16384 / 32767.0f, 16384 / 32767.0f, 1)},
    {Fm::kA16S, 2, true, 1, -1, F(0, 0, 0, -0.5f), F(1, 1, 1, -16384 / 32767.0f)},
    {Fm::kRG16S, 4, true, 1, -1, F(-1, 1, 0, 0), F(-1, 1, 0, 1)},
    {Fm::kRGBA16S, 8, true, 1, -1, F(-2, 2, 0, 1), F(-1, 1, 0, 1)},
};

TEST(TextureFormats, EveryFormatHasItsSizeRangeAndReadWriteRule) {
  for (const FormatRow& row : kFormats) {
    const uint32_t id = static_cast<uint32_t>(row.format);
    SCOPED_TRACE("format " + std::to_string(id));
    // Two by two, so that pixel (1, 1) proves both the column and the row offset.
    KvTrVisTexturePtr texture = make(row.format, 2, 2);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->format(), id);
    EXPECT_EQ(texture->bytesPerPixel(), row.bytes);
    EXPECT_EQ(texture->isFloatFormat(), row.isFloat);
    EXPECT_EQ(texture->dataLayout(), 0u);
    EXPECT_TRUE(texture->hasPixelAccess());
    EXPECT_EQ(texture->palette(), nullptr);
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(component(texture->maxColor(), row.isFloat, c), row.max);
      EXPECT_EQ(component(texture->minColor(), row.isFloat, c), row.min);
    }
    // The row reads below also cover pixels that were never written, so the data gets a defined
    // content first.
    std::memset(texture->data(), 0, texture->dataSize());
    texture->setColor(1, 1, row.probe);
    TextureColor read;
    texture->getColor(1, 1, read);
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(component(read, row.isFloat, c), component(row.readBack, row.isFloat, c)) << "component " << c;
    // The row loops agree with the per-pixel access and touch only their rows.
    TextureColor rows[4];
    texture->getColors(0, 2, rows);
    // Entry 3 is row 1 x width 2 + column 1, the pixel read singly before. Comparing bytes allows
    // no rounding difference between the two paths.
    EXPECT_EQ(std::memcmp(&rows[3], &read, sizeof read), 0);
    // Writes the second row, as read, into the first. A colour that was read must store as itself:
    // grey 153, for instance, has luminance 153 again.
    texture->setColors(0, 1, std::span<const TextureColor>(rows + 2, 2));
    TextureColor again;
    texture->getColor(1, 0, again);
    EXPECT_EQ(std::memcmp(&again, &read, sizeof read), 0);
  }
  EXPECT_EQ(make(Fm::kPalette)->format(), 7u);
  // An identifier that names no format gives a null pointer, not an exception.
  EXPECT_FALSE(createTextureForFormat(30, 1, 1, nullptr, 1));
  EXPECT_FALSE(createTextureForFormat(0xFFFFFFFF, 1, 1, nullptr, 1));
}

TEST(TextureFormats, RowsArePaddedToTheAlignment) {
  KvTrVisTexturePtr rgb = make(Fm::kRGB8, 3, 2, 4);
  // 3 pixels x 3 bytes = 9, rounded up to the next multiple of 4 = 12. In the same way 5 becomes 8
  // and 15 becomes 16, while 48 already fits.
  EXPECT_EQ(rgb->rowStride(), 12u);
  EXPECT_EQ(rgb->dataSize(), 24u);
  EXPECT_EQ(make(Fm::kR8, 5, 1, 4)->rowStride(), 8u);
  EXPECT_EQ(make(Fm::kR8, 5, 1, 1)->rowStride(), 5u);
  EXPECT_EQ(make(Fm::kRGBA32F, 3, 1, 4)->rowStride(), 48u);
  EXPECT_EQ(make(Fm::kRGB8, 5, 1, 4)->rowStride(), 16u);
  // A pixel lands at y x stride + x x bytes.
  rgb->setColor(2, 1, I(7, 8, 9, 0));
  // The pixel starts at 1 x 12 + 2 x 3 = 18, and its blue is two bytes further on.
  EXPECT_EQ(rgb->data()[12 + 6], 7);
  EXPECT_EQ(rgb->data()[12 + 8], 9);
}

TEST(TextureFormats, StoredBytesFollowTheChannelOrder) {
  KvTrVisTexturePtr bgra = make(Fm::kBGRA8);
  const uint8_t bytes[4] = {10, 20, 30, 40};
  std::memcpy(bgra->data(), bytes, 4);
  TextureColor color;
  bgra->getColor(0, 0, color);
  // The colour is always given in red, green, blue, alpha order: the stored 10 comes first in
  // memory but is blue.
  EXPECT_THAT(color.i.c, testing::ElementsAre(30, 20, 10, 40));
  bgra->setColor(0, 0, I(30, 20, 10, 40));
  EXPECT_EQ(std::memcmp(bgra->data(), bytes, 4), 0);

  KvTrVisTexturePtr depth = make(Fm::kDepth24Stencil8);
  depth->setColor(0, 0, I(5, 0, 0, 0));
  uint32_t word;
  // Copied out because the pixel data is a byte array; reading it through a uint32_t pointer would
  // break the aliasing rules.
  std::memcpy(&word, depth->data(), 4);
  // Depth fills the upper 24 bits, so 5 is stored as 5 x 256 = 1280 with a zero low byte.
  EXPECT_EQ(word, 1280u);
}

// Integer targets saturate instead of keeping the low bits of an out-of-range value.
TEST(TextureFormats, OutOfRangeIntegerWritesSaturate) {
  KvTrVisTexturePtr r8 = make(Fm::kR8);
  // The low eight bits of 300 are 44, which is what an unchecked cast would store.
  r8->setColor(0, 0, I(300, 7, 9, 0));
  EXPECT_EQ(r8->data()[0], 255);
  KvTrVisTexturePtr depth16 = make(Fm::kDepth16);
  // White at full range: rounding in the weighted sum must not push the luminance past the limit
  // and wrap it to a small depth.
  depth16->setColor(0, 0, I(65535, 65535, 65535, 0));
  uint16_t d16;
  std::memcpy(&d16, depth16->data(), 2);
  EXPECT_EQ(d16, 65535);
  KvTrVisTexturePtr depth24 = make(Fm::kDepth24Stencil8);
  // One more than the 24-bit maximum. Its low 24 bits are zero, so without saturation the largest
  // depth would turn into the smallest.
  depth24->setColor(0, 0, I(0x1000000, 0, 0, 0));
  uint32_t word;
  std::memcpy(&word, depth24->data(), 4);
  EXPECT_EQ(word, 0xFFFFFF00u);

  // Float 1.5 and signed -1.0 converted to RGBA8 land on the ends of the range.
  KvTrVisTexturePtr rgba8 = make(Fm::kRGBA8);
  KvTrVisTexturePtr float32 = make(Fm::kRGBA32F);
  KvTrVisTexturePtr snorm = make(Fm::kRGBA8S);
  float32->setColor(0, 0, F(1.5f, -0.5f, 0.5f, 1));
  copyTextureColors(*rgba8, *float32);
  // 1.5 is held at 255 and -0.5 at 0; 0.5 x 255 = 127.5 is cut to 127, not rounded up.
  EXPECT_THAT(std::vector<uint8_t>(rgba8->data(), rgba8->data() + 4), testing::ElementsAre(255, 0, 127, 255));
  snorm->setColor(0, 0, F(-1, 1, 0, 1));
  copyTextureColors(*rgba8, *snorm);
  // The signed range is not shifted onto the unsigned one: 0 stays 0 instead of becoming mid-grey,
  // and -1 is clamped to 0.
  EXPECT_THAT(std::vector<uint8_t>(rgba8->data(), rgba8->data() + 4), testing::ElementsAre(0, 255, 0, 255));
}

TEST(TextureFormats, HalfFloatsRoundAwayFromZeroAndSurviveARoundTrip) {
  struct Case {
    float value;
    uint16_t half;
  };
  // 65504 is the largest finite half, and 65520 lies midway to 65536, so it goes to infinity. 1 +
  // 2^-11 is midway between 1 and the next half; rounding to even would give 0x3C00. 2^-25 is half
  // of the smallest half, 2^-24, and goes up to it, while 2^-26 goes to zero.
  const Case cases[] = {{1.0f, 0x3C00},
                        {65504.0f, 0x7BFF},
                        {65520.0f, 0x7C00},
                        {1.0f + std::ldexp(1.0f, -11), 0x3C01},
                        {std::ldexp(1.0f, -25), 0x0001},
                        {std::ldexp(1.0f, -26), 0x0000},
                        {-2.0f, 0xC000},
                        {INFINITY, 0x7C00}};
  for (const Case& c : cases)
    EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;
  EXPECT_TRUE(std::isnan(halfToFloat(floatToHalf(NAN))));
  // Dropping the low 13 bits would leave an empty payload, 0x7C00, which is infinity. A payload
  // bit must be set so that the value stays a NaN; the mask ignores the sign.
  EXPECT_EQ(floatToHalf(std::bit_cast<float>(0x7F800001u)) & 0x7FFFu, 0x7C01) << "a NaN whose payload the half drops";
  int changed = 0;
  // Runs through all bit patterns, with both zeros, the subnormals, infinities and NaNs, and
  // counts differences so that a fault gives one failure instead of thousands.
  for (uint32_t h = 0; h < 65536; ++h) {
    const uint16_t half = static_cast<uint16_t>(h);
    const uint16_t back = floatToHalf(halfToFloat(half));
    if (back != half)
      ++changed;
  }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(halfToFloat(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(halfToFloat(0x3555), 0.333251953125f);
}

TEST(TextureFormats, SignedNormalisedChannelsSaturateAtPlusMinusN) {
  // The product with 127 is rounded to nearest, halves away from zero: 0.996 x 127 = 126.49 gives
  // 126, 0.999 x 127 = 126.87 gives 127, and 0.5 x 127 = 63.5 gives 64.
  const std::pair<float, int> eight[] = {{1.0f, 127}, {2.0f, 127}, {0.999f, 127}, {0.996f, 126},
                                         {0.5f, 64},  {0.0f, 0},   {-1.0f, -127}, {-2.0f, -127}};
  for (const auto& [value, stored] : eight)
    EXPECT_EQ(KvSNorm8::encode(value).value, stored) << value;
  // -128 has no positive counterpart. It decodes to -1 like -127, so no channel reads below the
  // range.
  EXPECT_EQ(KvSNorm8{-128}.decode(), -1.0f);
  EXPECT_EQ(KvSNorm8{-127}.decode(), -1.0f);
  EXPECT_EQ(KvSNorm16::encode(0.5f).value, 16384);
  EXPECT_EQ(KvSNorm16::encode(-0.5f).value, -16384);
  EXPECT_EQ(KvSNorm16{-32768}.decode(), -1.0f);
}

TEST(TextureFormats, ConversionsRescaleBetweenRanges) {
  struct Case {
    KvTrVisFormat from;
    TextureColor in;
    KvTrVisFormat to;
    TextureColor out;
  };
  // From 8 to 16 bits the factor is 65535 / 255 = 257: 128 x 257 = 32896, and 257 comes back as 1.
  // Between two float formats values pass unchanged, even 3 for a signed normalised target; the
  // clamping is left to the write.
  const Case cases[] = {
      {Fm::kRGBA8, I(255, 128, 0, 255), Fm::kRGBA16, I(65535, 32896, 0, 65535)},
      {Fm::kRGBA16, I(65535, 257, 0, 65535), Fm::kRGBA8, I(255, 1, 0, 255)},
      {Fm::kRGBA8, I(255, 128, 0, 255), Fm::kRGBA32F, F(1.0f, 128 / 255.0f, 0, 1)},
      {Fm::kRGBA32F, F(0.5f, 1.0f, 0, 1), Fm::kRGBA8, I(127, 255, 0, 255)},
      {Fm::kRGBA16F, F(0.7f, -0.25f, 3, 1), Fm::kRGBA8S, F(0.7f, -0.25f, 3, 1)},
  };
  for (const Case& c : cases) {
    KvTrVisTexturePtr from = make(c.from);
    KvTrVisTexturePtr to = make(c.to);
    TextureColorConversion conversion;
    // The textures only supply their formats and ranges; no pixel of theirs is read or written
    // here.
    makeColorConversion(conversion, *from, *to);
    TextureColor color = c.in;
    // Works in place, so the colour then has to be read by the target's type, integer or float.
    applyColorConversion({&color, 1}, conversion);
    for (int k = 0; k < 4; ++k)
      EXPECT_FLOAT_EQ(component(color, to->isFloatFormat(), k), component(c.out, to->isFloatFormat(), k))
          << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to) << " component " << k;
  }
}

TEST(TextureFormats, CallersBufferStaysTheCallers) {
  uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The last argument decides ownership: true uses the caller's memory directly, which must then
  // outlive the texture, and false takes a copy.
  KvTrVisTexturePtr kept = createTextureFromData(4, 2, 1, 4, pixels, true);
  EXPECT_TRUE(kept->hasExternalData());
  EXPECT_EQ(kept->data(), pixels);
  KvTrVisTexturePtr copied = createTextureFromData(4, 2, 1, 4, pixels, false);
  EXPECT_FALSE(copied->hasExternalData());
  EXPECT_NE(copied->data(), pixels);
  // Changing the buffer afterwards separates the two: the kept texture sees 99, the copy still
  // holds 1.
  pixels[0] = 99;
  EXPECT_EQ(copied->data()[0], 1);
  EXPECT_EQ(kept->data()[0], 99);
  EXPECT_FALSE(createTextureFromData(30, 2, 1, 4, pixels, false));
}

TEST(TextureFormats, ImpossibleSizesThrowOutOfMemoryAndLeaveNothing) {
  try {
    // 2^30 pixels x 16 bytes = 2^34 bytes. In 32 bits that wraps to 0, so the size must be checked
    // before a buffer is allocated from it.
    createTextureForFormat(18, 0x40000000, 1, nullptr, 1);
    FAIL() << "a row of 16 GiB fits no 32-bit stride";
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), Kvix::eOutOfMemory);
  }
}

}  // namespace
