// The texture utilities, filters and preservers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "kvbase/rx/basics/KvError.h"
#include "renderer/rendition/KvTrVisTextureFilters.h"
#include "renderer/rendition/KvTrVisTexturePreserver.h"
#include "renderer/rendition/KvTrVisTextureUtils.h"

namespace {

using Fm = KvTrVisFormat;

// Sizes are passed on as given, zero included, which the refusal of a 0 by 2 target further down
// relies on.
KvTrVisTexturePtr make(KvTrVisFormat format, uint32_t width, uint32_t height, uint32_t alignment = 4) {
  return createTextureForFormat(static_cast<uint32_t>(format), width, height, nullptr, alignment);
}

// An RGBA8 texture whose pixel (x, y) is (x, y, x + 10 y, 255).
KvTrVisTexturePtr numbered(uint32_t width, uint32_t height, KvTrVisFormat format = Fm::kRGBA8) {
  KvTrVisTexturePtr texture = make(format, width, height);
  for (uint32_t y = 0; y < height; ++y) {
    // Red and green alone identify a pixel while both sides stay within 256. The 300 by 200
    // texture of the fitting test goes beyond that, so only sizes are checked there.
    for (uint32_t x = 0; x < width; ++x)
      texture->setColor(x, y, TextureColor::ofInt(x, y, x + 10 * y, 255));
  }
  return texture;
}

// Reading through getColor gives four integers in the same channel order for each format, so an
// RGBA8 pixel can be compared directly with a BGRA8 or RGB8 one. The two pointers select the
// vector's range constructor and not a two-element list.
std::vector<uint32_t> pixel(const KvTrVisTexture& texture, uint32_t x, uint32_t y) {
  TextureColor color;
  texture.getColor(x, y, color);
  return {color.i.c, color.i.c + 4};
}

TEST(TextureUtils, ConvertingToTheOwnFormatAnswersTheSameTexture) {
  KvTrVisTexturePtr rgba = numbered(2, 2);
  // The count is taken before the call: exactly one more reference afterwards means the source
  // itself was handed back with a reference of its own, and no copy was made.
  const uint32_t before = kvrxNumRefs(rgba.get());
  KvTrVisTexturePtr same = convertTextureFormat(4, rgba.get());
  EXPECT_EQ(same.get(), rgba.get());
  EXPECT_EQ(kvrxNumRefs(rgba.get()), before + 1);
  EXPECT_FALSE(convertTextureFormat(7, rgba.get())) << "a palette needs a palette source";
  EXPECT_FALSE(convertTextureFormat(4, nullptr));
  // Format 18 keeps float channels, so they are read through f. Pixel (1, 1) has blue 1 + 10 * 1 =
  // 11, which becomes 11 / 255, and alpha 255 becomes 1.
  KvTrVisTexturePtr floats = convertTextureFormat(18, rgba.get());
  ASSERT_TRUE(floats);
  TextureColor color;
  floats->getColor(1, 1, color);
  EXPECT_FLOAT_EQ(color.f.c[kBlue], 11 / 255.0f);
  EXPECT_FLOAT_EQ(color.f.c[kAlpha], 1.0f);
}

TEST(TextureUtils, NearestResamplingPicksTheSourcePixelsOnTheGrid) {
  KvTrVisTexturePtr source = numbered(4, 4);
  for (KvTrVisFormat format : {Fm::kRGBA8, Fm::kBGRA8}) {
    KvTrVisTexturePtr small = make(format, 2, 2);
    // Going from 4 to 2 gives a step of 2, so target column 1 reads source column 2. The BGRA8
    // round also needs the channels to end up in the right places, because pixel compares them by
    // meaning and not by byte.
    ASSERT_TRUE(resampleTextureNearest(source.get(), small.get()));
    EXPECT_EQ(pixel(*small, 0, 0), pixel(*source, 0, 0));
    EXPECT_EQ(pixel(*small, 1, 0), pixel(*source, 2, 0));
    EXPECT_EQ(pixel(*small, 0, 1), pixel(*source, 0, 2));
    EXPECT_EQ(pixel(*small, 1, 1), pixel(*source, 2, 2));
  }
  KvTrVisTexturePtr big = make(Fm::kRGBA8, 8, 8);
  ASSERT_TRUE(resampleTextureNearest(source.get(), big.get()));
  // Enlarging truncates: 5 * 4 / 8 = 2.5 picks column 2, and 3 * 4 / 8 = 1.5 picks row 1.
  EXPECT_EQ(pixel(*big, 5, 3), pixel(*source, 2, 1));
  EXPECT_FALSE(resampleTextureNearest(nullptr, big.get()));
  EXPECT_FALSE(resampleTextureNearest(source.get(), nullptr));

  // A texture that already has the wanted size comes back itself, so a caller that changes the
  // result may be changing its source.
  EXPECT_EQ(resizeTexture(4, 4, source.get()).get(), source.get());
  KvTrVisTexturePtr resized = resizeTexture(2, 1, source.get());
  EXPECT_EQ(resized->width(), 2u);
  // Column 1 of 2 maps to 1 * 4 / 2 = 2, and the single row reads source row 0.
  EXPECT_EQ(pixel(*resized, 1, 0), pixel(*source, 2, 0));
}

TEST(TextureUtils, RegionsMustLieInsideTheSource) {
  KvTrVisTexturePtr source = numbered(4, 3);
  // Columns 1 to 3 and rows 1 to 2 touch the far corner of the 4 by 3 source exactly, the largest
  // region that still fits from (1, 1).
  KvTrVisTexturePtr region = copyTextureRegion(source.get(), 1, 1, 3, 2);
  ASSERT_TRUE(region);
  EXPECT_EQ(pixel(*region, 0, 0), pixel(*source, 1, 1));
  EXPECT_EQ(pixel(*region, 2, 1), pixel(*source, 3, 2));
  // The refused regions in turn: 1 + 4 = 5 columns of 4, 2 + 2 = 4 rows of 3, and an empty width.
  // In the fourth, 0xFFFFFFFF + 2 comes to 1 in 32 bits and would pass a plain sum check.
  EXPECT_FALSE(copyTextureRegion(source.get(), 1, 1, 4, 2));
  EXPECT_FALSE(copyTextureRegion(source.get(), 0, 2, 1, 2));
  EXPECT_FALSE(copyTextureRegion(source.get(), 0, 0, 0, 1));
  EXPECT_FALSE(copyTextureRegion(source.get(), 0xFFFFFFFF, 0, 2, 1)) << "x + width must not wrap";
  EXPECT_FALSE(copyTextureRegion(nullptr, 0, 0, 1, 1));
}

TEST(TextureUtils, CopyingBetweenSizesResamplesAndMismatchedColorCopiesAreRefused) {
  KvTrVisTexturePtr source = numbered(4, 4);
  KvTrVisTexturePtr target = make(Fm::kRGB8, 2, 2);
  // Both size and format differ here, so the copy resamples 4 by 4 down to 2 by 2 and converts to
  // RGB8 in one call. It answers the target it was given, and null when it refuses.
  KvTrVisTexturePtr answered = copyTextureInto(target.get(), source.get());
  EXPECT_EQ(answered.get(), target.get());
  EXPECT_EQ(pixel(*target, 1, 1), pixel(*source, 2, 2));
  EXPECT_FALSE(copyTextureInto(make(Fm::kRGB8, 0, 2).get(), source.get()));
  EXPECT_FALSE(copyTextureInto(make(Fm::kPalette, 2, 2).get(), source.get())) << "a palette texture without palette";

  // The target still holds the pixels of the copy above. They are cleared so that the last check
  // can tell an untouched target from one that was partly written.
  std::memset(target->data(), 0, target->dataSize());
  try {
    // Unlike copyTextureInto, this call does not resample: 4 by 4 into 2 by 2 raises an error, and
    // it must do so before the first pixel is written.
    copyTextureColors(*target, *source);
    FAIL();
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), Kvix::eInvalidInput);
  }
  // Alpha reads as 255 although all bytes are zero, because RGB8 stores no alpha channel.
  EXPECT_EQ(pixel(*target, 1, 1), (std::vector<uint32_t>{0, 0, 0, 255})) << "nothing written";
}

TEST(TextureUtils, FittedSizes) {
  struct Case {
    uint32_t width, height;
    bool powerOfTwo;
    uint32_t limit;
    uint32_t fittedWidth, fittedHeight;
    bool changed;
  };
  // With powerOfTwo a side is rounded up and then held to the limit: 257 becomes 512, 3 becomes 4,
  // and 300 ends at 256. Without it only the limit applies to each side, so 300 x 200 becomes 256
  // x 200 and the proportions are not kept. A side of 0 is raised to 1.
  const Case cases[] = {
      {300, 200, true, 256, 256, 256, true},   {300, 200, false, 256, 256, 200, true},
      {256, 128, true, 1024, 256, 128, false}, {0, 1, true, 64, 1, 1, true},
      {1, 1, true, 64, 1, 1, false},           {257, 3, true, 4096, 512, 4, true},
  };
  for (const Case& c : cases) {
    // Both sizes start without a value, so the function has to write them even when it answers
    // that nothing changed.
    uint32_t w, h;
    EXPECT_EQ(computeFittedTextureSize(w, h, c.width, c.height, c.powerOfTwo, c.limit), c.changed);
    EXPECT_EQ(w, c.fittedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(h, c.fittedHeight) << c.width << " x " << c.height;
  }
  KvTrVisTexturePtr texture = numbered(300, 200);
  // 300 and 200 are below 512 and no power of two is asked for, so the same texture comes back
  // without a copy.
  EXPECT_EQ(fitTextureToLimits(false, texture.get(), 512).get(), texture.get());
  KvTrVisTexturePtr fitted = fitTextureToLimits(true, texture.get(), 256);
  EXPECT_EQ(fitted->width(), 256u);
  EXPECT_EQ(fitted->height(), 256u);
}

TEST(TextureFilters, InvertAndGrey) {
  KvTrVisTexturePtr texture = make(Fm::kRGBA8, 3, 1);
  texture->setColor(0, 0, TextureColor::ofInt(10, 20, 30, 40));
  texture->setColor(1, 0, TextureColor::ofInt(255, 0, 0, 1));
  texture->setColor(2, 0, TextureColor::ofInt(0, 255, 0, 2));
  invertTextureColors(*texture);
  // Each colour channel becomes 255 minus itself, as in 255 - 10 = 245, while alpha keeps its 40.
  EXPECT_EQ(pixel(*texture, 0, 0), (std::vector<uint32_t>{245, 235, 225, 40}));
  // A second inversion restores the first colours, so the grey conversion starts from pure red and
  // pure green again.
  invertTextureColors(*texture);
  convertTextureToGray(*texture);
  // The usual luma weights give 0.299 * 255 = 76.2 for red and 0.587 * 255 = 149.7 for green,
  // rounded to 76 and 150. Alpha is left alone.
  EXPECT_EQ(pixel(*texture, 1, 0), (std::vector<uint32_t>{76, 76, 76, 1}));
  EXPECT_EQ(pixel(*texture, 2, 0), (std::vector<uint32_t>{150, 150, 150, 2}));

  KvTrVisTexturePtr floats = make(Fm::kRGBA32F, 1, 1);
  floats->setColor(0, 0, TextureColor::ofFloat(0.25f, 1, 0, 0.5f));
  invertTextureColors(*floats);
  TextureColor color;
  floats->getColor(0, 0, color);
  // Float channels invert against 1 and not 255. All four results are exact in binary, so they can
  // be compared without a tolerance.
  EXPECT_THAT(color.f.c, testing::ElementsAre(0.75f, 0.0f, 1.0f, 0.5f));
}

// Six faces each filled with its own colour, so that each panorama pixel says which face it sampled.
TEST(TextureFilters, PanoramaLooksDownUpAndAheadFromItsRows) {
  KvTrVisTexturePtr faces[6];
  for (uint32_t f = 0; f < 6; ++f) {
    // Red is the face number times 40. The largest, 5 * 40 = 200, fits a byte, and faceAt gets the
    // number back by dividing.
    faces[f] = make(Fm::kRGBA8, 64, 64);
    for (uint32_t y = 0; y < 64; ++y) {
      for (uint32_t x = 0; x < 64; ++x)
        faces[f]->setColor(x, y, TextureColor::ofInt(f * 40, 0, 0, 255));
    }
  }
  KvTrVisTexturePtr panorama = cubeFacesToPanoramaTexture(faces[0].get(), faces[1].get(), faces[2].get(),
                                                          faces[3].get(), faces[4].get(), faces[5].get());
  ASSERT_TRUE(panorama);
  // Faces of side 64 give a panorama four sides wide and two high.
  EXPECT_EQ(panorama->width(), 256u);
  EXPECT_EQ(panorama->height(), 128u);
  const auto faceAt = [&](uint32_t x, uint32_t y) { return pixel(*panorama, x, y)[0] / 40; };
  EXPECT_EQ(faceAt(100, 0), 3u) << "the first row looks along -Y";
  EXPECT_EQ(faceAt(128, 64), 4u) << "the middle looks along +Z";
  EXPECT_EQ(faceAt(100, 127), 2u) << "the last rows look along +Y";
  // The full width of 256 is one whole turn, so column 64 lies 64 / 256 of a turn, or 90 degrees,
  // from the middle column 128.
  EXPECT_EQ(faceAt(64, 64), 0u) << "a quarter turn left of +Z is +X";

  KvTrVisTexturePtr atlas = make(Fm::kRGBA8, 256, 192);
  const KvTrVisTexture* a = atlas.get();
  // The same 256 by 192 texture stands for all six faces. The result is 512 by 128, so the rule of
  // four sides by two, which would give a width of 1024, does not apply here.
  KvTrVisTexturePtr fromAtlas = cubeFacesToPanoramaTexture(a, a, a, a, a, a);
  EXPECT_EQ(fromAtlas->width(), 512u);
  EXPECT_EQ(fromAtlas->height(), 128u);

  // A face of another size leaves the output untouched.
  KvTrVisTexturePtr odd = make(Fm::kRGBA8, 32, 32);
  KvTrVisTexturePtr output = make(Fm::kRGBA8, 8, 4);
  // A fill of 0xAB makes a write show up: had the fill gone ahead despite the odd face, the byte
  // checked below would have changed.
  std::memset(output->data(), 0xAB, output->dataSize());
  fillPanoramaFromCubeFaces(output.get(), faces[1].get(), faces[0].get(), faces[2].get(), odd.get(), faces[4].get(),
                            faces[5].get());
  EXPECT_EQ(output->data()[5], 0xAB);
  EXPECT_FALSE(cubeFacesToPanoramaTexture(nullptr, a, a, a, a, a));
}

// A fallback that counts how often it is asked, which shows whether the once preserver answered
// itself or deferred. It may be given a null texture, and then it answers null.
class CountingResolver : public KvTrVisTextureResolver {
 public:
  explicit CountingResolver(KvTrVisTexturePtr texture) : m_texture(std::move(texture)) {}
  KvTrVisTexturePtr& resolveTexture(KvTrVisTexturePtr& texture) override {
    ++calls;
    texture = m_texture;
    return texture;
  }
  int calls = 0;

 private:
  KvTrVisTexturePtr m_texture;
};

TEST(TexturePreservers, OncePreserverHandsItsTextureOutOnceThenDefers) {
  KvTrVisTexturePtr immediate = make(Fm::kRGBA8, 1, 1);
  KvTrVisTexturePtr resolved = make(Fm::kRGBA8, 2, 2);
  for (bool fallbackAnswersNull : {false, true}) {
    KvSmartPtr<CountingResolver> fallback =
        KvRxObjectImpl<CountingResolver>::createObject(fallbackAnswersNull ? nullptr : resolved);
    // The preserver gets its own reference to the fallback, made from the raw pointer, while the
    // local pointer keeps the counter readable.
    KvTrVisTextureResolverPtr once =
        KvRxObjectImpl<KvTrVisOnceTexturePreserver>::createObject(immediate, KvTrVisTextureResolverPtr(fallback.get()));
    EXPECT_EQ(kvrxNumRefs(immediate.get()), 2u);
    KvTrVisTexturePtr out;
    EXPECT_EQ(once->resolveTexture(out).get(), immediate.get());
    // The count is again 2, but held by others: one reference is the local pointer and one is out.
    // Had the preserver kept its own, the count would be 3.
    EXPECT_EQ(kvrxNumRefs(immediate.get()), 2u) << "the preserver let its reference go";
    EXPECT_EQ(fallback->calls, 0);
    // The second and third calls both reach the fallback, and its null answer is passed on and
    // replaces what out held. Two calls counted means that the answer is not remembered.
    EXPECT_EQ(once->resolveTexture(out).get(), fallbackAnswersNull ? nullptr : resolved.get());
    EXPECT_EQ(once->resolveTexture(out).get(), fallbackAnswersNull ? nullptr : resolved.get());
    EXPECT_EQ(fallback->calls, 2);
  }
  {
    KvSmartPtr<CountingResolver> fallback = KvRxObjectImpl<CountingResolver>::createObject(resolved);
    KvTrVisTextureResolverPtr never =
        KvRxObjectImpl<KvTrVisOnceTexturePreserver>::createObject(immediate, KvTrVisTextureResolverPtr(fallback.get()));
    EXPECT_EQ(kvrxNumRefs(fallback.get()), 2u);
    // Here release drops the reference and so destroys the preserver; it does not hand the pointer
    // out as std::unique_ptr does. Both counts return to 1 because the pointers of the loop above
    // are already gone.
    never.release();
    EXPECT_EQ(kvrxNumRefs(fallback.get()), 1u) << "an unasked preserver releases both";
    EXPECT_EQ(kvrxNumRefs(immediate.get()), 1u);
  }
  KvTrVisTextureResolverPtr plain = KvRxObjectImpl<KvTrVisTexturePreserver>::createObject(immediate);
  KvTrVisTextureResolverPtr empty = KvRxObjectImpl<KvTrVisTexturePreserver>::createObject();
  KvTrVisTexturePtr out;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plain->resolveTexture(out).get(), immediate.get());
    // The shared out still holds the texture from the line before, so an empty preserver has to
    // write null into it and not leave it as it was.
    EXPECT_EQ(empty->resolveTexture(out).get(), nullptr);
  }
}

}  // namespace
