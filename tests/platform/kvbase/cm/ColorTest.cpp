// Entity colours and transparency words, and the two standard palettes with the nearest-index lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "kvbase/cm/KvCmColor.h"
#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/cm/KvCmTransparency.h"

namespace {

// Pins down the packed forms of entity colours, transparency and palette entries by setting values
// and comparing whole 32-bit words. Two byte orders meet here: getRGBM words keep red in the high
// colour byte, while host colours and palette entries, built with bgr, keep red in the lowest
// byte. The palette test fixes the table contents that the lookup test then relies on, using each
// entry both as the colour to find and as the reference.
constexpr uint32_t bgr(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

TEST(Color, EntityColorMethodsAndWords) {
  KvCmEntityColor color;
  EXPECT_TRUE(color.isByLayer()) << "a new colour is by layer";
  color.setRGB(0x12, 0x34, 0x56);
  EXPECT_EQ(color.getRGBM(), 0xC2123456u) << "true colour keeps red highest";
  // The channels swap ends: red 0x12 drops to the lowest byte, blue 0x56 rises to bits 16 to 23,
  // and the method byte is left out.
  EXPECT_EQ(color.hostColor(), 0x563412u);
  EXPECT_EQ(KvCmEntityColor::fromHostColor(0x563412u), color);
  // An index replaces the true colour completely: the top byte turns from 0xC2 to 0xC3, and 34 is
  // stored as 0x22 with no trace of the old channels.
  color.setColorIndex(34);
  EXPECT_EQ(color.getRGBM(), 0xC3000022u);
  EXPECT_EQ(color.colorIndex(), 34);

  struct Case {
    KvCmEntityColor color;
    bool byLayer, byBlock;
    uint16_t index;
  };
  // Index 0 alone does not mean by block: kNone and true colours report 0 as well, so callers have
  // to ask isByBlock.
  const Case cases[] = {
      {KvCmEntityColor(KvCmColorMethod::kByLayer), true, false, 256},
      {KvCmEntityColor::fromIndex(256), true, false, 256},
      {KvCmEntityColor(KvCmColorMethod::kByBlock), false, true, 0},
      {KvCmEntityColor::fromIndex(0), false, true, 0},
      {KvCmEntityColor(KvCmColorMethod::kForeground), false, false, 7},
      {KvCmEntityColor(KvCmColorMethod::kNone), false, false, 0},
      {KvCmEntityColor(1, 2, 3), false, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.color.isByLayer(), c.byLayer) << std::hex << c.color.getRGBM();
    EXPECT_EQ(c.color.isByBlock(), c.byBlock) << std::hex << c.color.getRGBM();
    EXPECT_EQ(c.color.colorIndex(), c.index) << std::hex << c.color.getRGBM();
  }

  KvCmColor a;
  KvCmColor b;
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.red() + a.green() + a.blue(), 0);
  b.setColorIndex(7);
  EXPECT_FALSE(a == b);
}

TEST(Color, TransparencyWords) {
  EXPECT_TRUE(KvCmTransparency().isSolid());
  struct Case {
    double fraction;
    uint8_t alpha;
  };
  // The argument is a fraction from 0 to 1, rounded to the nearest step: 0.5 * 255 = 127.5 gives
  // 128 and 0.25 * 255 = 63.75 gives 64. Values outside the range are clamped, and NaN ends up at
  // 255.
  const Case cases[] = {{0.0, 0}, {1.0, 255}, {0.5, 128}, {0.25, 64}, {-3.0, 0}, {7.0, 255}, {NAN, 255}};
  for (const Case& c : cases)
    EXPECT_EQ(KvCmTransparency::fromAlphaPercent(c.fraction).alpha(), c.alpha) << c.fraction;
  KvCmTransparency t(KvCmTransparency::Method::kByLayer);
  EXPECT_TRUE(t.isByLayer());
  // Setting an alpha also switches the method away from by layer; 10 is the 0x0A in the low byte.
  t.setAlpha(10);
  EXPECT_TRUE(t.isByAlpha());
  EXPECT_EQ(t.serializeOut(), 0x0200000Au);
}

TEST(Color, StandardPalettes) {
  const uint32_t* dark = kvcmDarkPalette();
  const uint32_t* light = kvcmLightPalette();
  EXPECT_EQ(dark[1], bgr(255, 0, 0));
  EXPECT_EQ(dark[2], bgr(255, 255, 0));
  EXPECT_EQ(dark[5], bgr(0, 0, 255));
  EXPECT_EQ(dark[7], bgr(255, 255, 255)) << "white foreground on dark backgrounds";
  EXPECT_EQ(light[7], bgr(0, 0, 0)) << "black foreground on light backgrounds";
  EXPECT_EQ(dark[10], bgr(255, 0, 0)) << "the wheel starts at full red";
  EXPECT_EQ(dark[11], bgr(255, 128, 128)) << "odd entries are half saturated";
  for (int i = 1; i < kKvCmPaletteSize; ++i)
    if (i != 7)
      EXPECT_EQ(dark[i], light[i]) << "only the foreground differs, entry " << i;
  // Starting at 0 requires even the first grey, entry 250, to be lighter than black.
  uint32_t previous = 0;
  for (int i = 250; i <= 255; ++i) {
    const uint32_t grey = dark[i] & 0xFF;
    EXPECT_EQ(dark[i], bgr(grey, grey, grey)) << i;
    EXPECT_GT(grey, previous) << "greys get lighter, entry " << i;
    previous = grey;
  }
  EXPECT_EQ(dark[250], bgr(51, 51, 51));
  EXPECT_EQ(dark[255], bgr(255, 255, 255));

  EXPECT_EQ(kvcmDispPalette(0x7F7F7F), dark);
  EXPECT_EQ(kvcmDispPalette(0xFF000000u), dark) << "the top byte is ignored";
  // One channel reaching 0x80 is enough, even with the other two at zero.
  EXPECT_EQ(kvcmDispPalette(0x000080), light) << "a red byte of 0x80 is light";
  EXPECT_EQ(kvcmDispPalette(0xFFFFFF), light);
}

TEST(Color, LookupFindsTheNearestEntry) {
  const uint32_t* dark = kvcmDarkPalette();
  for (int i = 1; i < kKvCmPaletteSize; ++i) {
    // Colours are compared instead of indices because the palette repeats some: entries 1 and 10
    // are both full red, so looking up entry 10 may rightly return 1.
    const uint16_t found = kvcmLookupColorIndex(dark[i], dark);
    EXPECT_EQ(dark[found], dark[i]) << "entry " << i;
    EXPECT_LE(found, i) << "the lowest index on a tie";
  }
  EXPECT_EQ(kvcmLookupColorIndex(bgr(250, 5, 3), dark), 1);
  EXPECT_NE(kvcmLookupColorIndex(bgr(0, 0, 0), dark), 0) << "entry 0 is the background, never an answer";
  EXPECT_EQ(kvcmLookupColorIndex(bgr(0, 0, 0), kvcmLightPalette()), 7);
  EXPECT_EQ(kvcmLookupColorIndex(bgr(250, 5, 3), nullptr), 1) << "no palette means the dark one";
  EXPECT_EQ(kvcmLookupColorIndex(bgr(250, 5, 3), dark, 1), 0);
}

}  // namespace
