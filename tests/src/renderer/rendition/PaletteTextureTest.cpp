// Palette textures: lookups by exact colour and by nearness, the edit bracket, cloning.
#include <gtest/gtest.h>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/rendition/KvTrVisPaletteTexture.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

namespace {

// Alpha defaults to opaque. An exact lookup compares alpha too, so a colour written without it
// matches a palette entry written without it.
TextureColor I(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return TextureColor::ofInt(r, g, b, a); }

// A palette texture of width x 1 pixels over an RGBA8 palette of the given colours.
struct Indexed {
  // Kept beside the texture so that tests can compare its address and attach it again.
  KvTrVisTexturePtr palette;
  KvTrVisTexturePtr texture;

  // The palette is a single row, so the column of a colour is the index that stands for it. An
  // alignment of 1 leaves the index row unpadded, and data()[x] is the index of pixel x.
  Indexed(std::initializer_list<TextureColor> colors, uint32_t width = 1) {
    palette = createTextureForFormat(4, static_cast<uint32_t>(colors.size()), 1, nullptr, 4);
    uint32_t i = 0;
    for (const TextureColor& color : colors)
      palette->setColor(i++, 0, color);
    texture = createTextureForFormat(7, width, 1, nullptr, 1);
    texture->setPalette(palette.get());
  }
  // The index that writing the colour stores.
  uint8_t indexOf(const TextureColor& color) {
    // The bracket is needed because setColor throws outside it.
    texture->beginEdit();
    // A marker beyond the palettes used here: if setColor stored nothing, 0xEE would come back and
    // no expected index would match.
    texture->data()[0] = 0xEE;
    texture->setColor(0, 0, color);
    texture->endEdit();
    return texture->data()[0];
  }
};

TEST(PaletteTexture, TwoColoursGoToTheNearerLuminance) {
  // Black and white lie 255 apart, so the border is at 127.5: grey 100 goes to black and grey 128
  // to white. Red at full strength adds only about 0.3 x 255 = 76 of luminance and goes to black.
  Indexed bw({I(0, 0, 0), I(255, 255, 255)});
  EXPECT_EQ(bw.indexOf(I(100, 100, 100)), 0);
  EXPECT_EQ(bw.indexOf(I(128, 128, 128)), 1);
  EXPECT_EQ(bw.indexOf(I(255, 0, 0)), 0) << "pure red is dark";
  EXPECT_EQ(bw.indexOf(I(255, 255, 255)), 1);
  EXPECT_EQ(bw.texture->maxColor().i.c[0], 255u);
  EXPECT_FALSE(bw.texture->isFloatFormat());

  // Whole-number greys cannot hit 127.5, so the tie is tried with a float palette, where 0.5 is
  // exactly midway.
  KvTrVisTexturePtr floatPalette = createTextureForFormat(18, 2, 1, nullptr, 1);
  floatPalette->setColor(0, 0, TextureColor::ofFloat(0, 0, 0, 1));
  floatPalette->setColor(1, 0, TextureColor::ofFloat(1, 1, 1, 1));
  KvTrVisTexturePtr texture = createTextureForFormat(7, 1, 1, nullptr, 1);
  texture->setPalette(floatPalette.get());
  // The indices are bytes in both cases; the attached palette decides whether the texture counts
  // as float.
  EXPECT_TRUE(texture->isFloatFormat());
  texture->beginEdit();
  texture->setColor(0, 0, TextureColor::ofFloat(0.5f, 0.5f, 0.5f, 1));
  texture->endEdit();
  EXPECT_EQ(texture->data()[0], 1) << "a tie goes to the brighter";
}

// Colours of one luminance and alpha are distinct keys: the exact colour wins over its luminance twin.
TEST(PaletteTexture, ExactHitsNeedAllFourComponents) {
  // With weights of 0.30 for red and 0.59 for green both twins have luminance 17.7 (59 x 0.30 and
  // 30 x 0.59), so luminance alone cannot tell them apart.
  Indexed twins({I(59, 0, 0), I(0, 30, 0), I(200, 200, 200)});
  EXPECT_EQ(twins.indexOf(I(0, 30, 0)), 1);
  EXPECT_EQ(twins.indexOf(I(59, 0, 0)), 0);
  // Repeated with two colours because a palette of that size settles inexact colours by luminance;
  // the exact match has to come before that.
  Indexed onlyTwins({I(59, 0, 0), I(0, 30, 0)});
  EXPECT_EQ(onlyTwins.indexOf(I(0, 30, 0)), 1);
  EXPECT_EQ(onlyTwins.indexOf(I(59, 0, 0)), 0);

  // Not exact (alpha differs): the nearest colour by weighted distance, alpha aside.
  EXPECT_EQ(twins.indexOf(I(59, 0, 0, 254)), 0);
  // This is 10 away from the grey 200 in each of red, green and blue, and more than 130 away from
  // both dark colours in each.
  EXPECT_EQ(twins.indexOf(I(190, 210, 190)), 2);

  // Five distinct colours in six columns, with the first colour again in column 5.
  Indexed repeated({I(10, 20, 30), I(1, 1, 1), I(2, 2, 2), I(3, 3, 3), I(4, 4, 4), I(10, 20, 30)});
  EXPECT_EQ(repeated.indexOf(I(10, 20, 30)), 0) << "the first column of a repeated colour";
  // Which column wins depends on the number of distinct colours, not of columns: here there are
  // three columns but two colours.
  Indexed repeatedOfTwo({I(10, 20, 30), I(1, 1, 1), I(10, 20, 30)});
  EXPECT_EQ(repeatedOfTwo.indexOf(I(10, 20, 30)), 2) << "two distinct colours keep the last column";
}

TEST(PaletteTexture, ReadsLookUpAndOutOfPaletteIndicesReadAsZero) {
  Indexed indexed({I(1, 2, 3, 4), I(5, 6, 7, 8)}, 3);
  // Indices are put straight into the pixel data, which needs no edit bracket and allows 200, an
  // index that no colour lookup in a palette of two could give.
  indexed.texture->data()[0] = 1;
  indexed.texture->data()[1] = 0;
  indexed.texture->data()[2] = 200;
  TextureColor colors[3];
  indexed.texture->getColors(0, 1, colors);
  // Pixel 0 holds index 1, so its blue is 7 from the second colour; pixel 1 holds index 0, so its
  // alpha is 4 from the first.
  EXPECT_EQ(colors[0].i.c[kBlue], 7u);
  EXPECT_EQ(colors[1].i.c[kAlpha], 4u);
  // Alpha is zero as well: a bad index reads as fully transparent, not as opaque black.
  for (uint32_t c : colors[2].i.c)
    EXPECT_EQ(c, 0u);
}

TEST(PaletteTexture, WritesOutsideTheEditBracketThrow) {
  Indexed indexed({I(0, 0, 0), I(255, 255, 255)});
  const auto expectRefused = [&] {
    try {
      indexed.texture->setColor(0, 0, I(255, 255, 255));
      ADD_FAILURE() << "written outside an edit";
    } catch (const KvError& error) {
      EXPECT_EQ(error.code(), Kvix::eNotOpenForWrite);
    }
  };
  expectRefused();
  indexed.texture->beginEdit();
  // Attaching a palette while editing closes the bracket, so a caller has to attach first and call
  // beginEdit afterwards.
  indexed.texture->setPalette(indexed.palette.get());
  // The cast is unchecked and relies on format 7 being created as a KvTrVisPaletteTexture.
  EXPECT_FALSE(static_cast<KvTrVisPaletteTexture*>(indexed.texture.get())->isEditing()) << "setPalette ends the edit";
  expectRefused();
  TextureColor read;
  indexed.texture->getColor(0, 0, read);  // reads need no bracket

  // A palette of width 0 has no colour to choose. The write is inside a bracket and so is not
  // refused, yet the 9 already stored stays.
  KvTrVisTexturePtr empty = createTextureForFormat(4, 0, 1, nullptr, 1);
  KvTrVisTexturePtr texture = createTextureForFormat(7, 2, 1, nullptr, 1);
  texture->setPalette(empty.get());
  texture->data()[0] = 9;
  texture->data()[1] = 9;
  texture->beginEdit();
  const TextureColor colors[2] = {I(1, 1, 1), I(2, 2, 2)};
  texture->setColors(0, 1, colors);
  texture->endEdit();
  EXPECT_EQ(texture->data()[0], 9) << "an empty palette gives no index";
}

TEST(PaletteTexture, ClonesOwnACopyOfThePaletteAndKeepEveryIndex) {
  // Green sits in columns 1 and 3, so two different indices read back as the same colour.
  Indexed indexed({I(59, 0, 0), I(0, 30, 0), I(5, 5, 5), I(0, 30, 0)}, 4);
  // Pixel x gets index 3 - x, giving the row 3, 2, 1, 0.
  for (uint8_t i = 0; i < 4; ++i)
    indexed.texture->data()[i] = static_cast<uint8_t>(3 - i);
  KvTrVisTexturePtr clone = cloneTexture(*indexed.texture);
  ASSERT_EQ(clone->format(), 7u);
  ASSERT_TRUE(clone->palette());
  EXPECT_NE(clone->palette(), indexed.palette.get());
  for (uint32_t x = 0; x < 4; ++x) {
    TextureColor a, b;
    indexed.texture->getColor(x, 0, a);
    clone->getColor(x, 0, b);
    EXPECT_EQ(std::vector<uint32_t>(a.i.c, a.i.c + 4), std::vector<uint32_t>(b.i.c, b.i.c + 4)) << x;
  }
  // The stored bytes are checked besides the colours, because a clone that looked colours up again
  // could store 3 instead of 1 for green and still read the same.
  EXPECT_EQ(clone->data()[1], 2) << "luminance twins keep their own indices";
  EXPECT_EQ(clone->data()[2], 1);

  // Region and resize utilities hand the palette on.
  KvTrVisTexturePtr region = copyTextureRegion(indexed.texture.get(), 1, 0, 2, 1);
  // Unlike a clone, a region points to the very palette of its source.
  EXPECT_EQ(region->palette(), indexed.palette.get());
  // Conversion to RGBA8 resolves the indices: pixel 2 holds index 1, the colour with green 30.
  KvTrVisTexturePtr rgba = convertTextureFormat(4, indexed.texture.get());
  TextureColor color;
  rgba->getColor(2, 0, color);
  EXPECT_EQ(color.i.c[kGreen], 30u);
}

}  // namespace
