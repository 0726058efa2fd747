// The renderer device's raster-image cache: one entry per look of an image, the textures its conversions make,
// the release of entries as their metafiles go (texture entries at once, image entries at the next purge), and the
// resolvers the renderer core asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "DrawOrderFixture.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvMemoryStream.h"
#include "kvdb/entities/images/KvRasterImageBGRA.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecRasterImageCache.h"
#include "renderer/device/KvTrVecRasterImageTexture.h"
#include "support/renderer/RecordingRendition.h"

namespace {

using ::testing::ElementsAre;
using Format = KvTrVisFormat;
using PixelFormat = KvGiRasterImage::tagPixelFormatInfo;
using Source = KvGiRasterImage::ImageSource;
using Mode = KvGiRasterImage::TransparencyMode;

// No channel masks, only a depth: the format of images whose pixels are palette indices.
PixelFormat bits(uint8_t depth) { return PixelFormat{0, 0, 0, 0, 0, 0, 0, 0, depth}; }
// Pairs of first bit and width for red, green, blue and alpha, then the depth. Red starts at bit
// 0, so in memory the bytes run R, G, B, A.
constexpr PixelFormat kRgba{0, 8, 8, 8, 16, 8, 24, 8, 32};

// The source defaults to kFromDwg because entries are shared between requests for such images; an
// image from another source gets a new entry each time.
KvSmartPtr<KvGiRasterImagePixels> image(uint32_t width, uint32_t height, PixelFormat format,
                                        Source source = Source::kFromDwg) {
  auto made = KvGiRasterImagePixels::createObject(width, height, format);
  made->changeImageSource(source);
  return made;
}

struct RasterImageCacheTest : DrawOrderFixture {
  RasterImageCacheTest() {
    trDevice->setRendition(rendition.get());
    // Forgets the calls that attaching the rendition made, so that count() starts from zero in
    // every test.
    rendition->clear();
  }
  KvTrVecRasterTextureResult texture(const KvGiRasterImage* of, bool transparency = false,
                                     KvTrVecImageAdjust adjust = {50.0, 50.0, 0.0}) {
    KvTrVecRasterImageRequest request;
    request.image = of;
    request.transparency = transparency;
    request.adjust = adjust;
    request.traits = &traits;
    KvTrVecRasterTextureResult result;
    // The cache fills this pointer, and holding it stands for a metafile that uses the entry. Each
    // request adds one, so dropping the last element gives up one use, and clearing the vector
    // gives up all of them.
    callbacks.emplace_back();
    cacheRasterImageTexture(*trDevice, request, result, callbacks.back());
    return result;
  }
  // Asks for the image itself instead of a texture. These entries live in images(), apart from
  // textures(), and are released by other rules.
  KvTrVecRasterImageResult placed(const KvGiRasterImage* of) {
    KvTrVecRasterImageRequest request;
    request.image = of;
    request.traits = &traits;
    KvTrVecRasterImageResult result;
    callbacks.emplace_back();
    cacheRasterImage(*trDevice, request, result, callbacks.back());
    return result;
  }
  // The policy and limits the rendition reports (texture flag word, largest side).
  void renditionOptions(uint32_t options, uint32_t maxSize = 2048) {
    rendition->info.options = options;
    rendition->info.maxTextureSize = maxSize;
    // The device works from its own copy of the rendition's info; an empty copy makes it read the
    // values just set.
    trDevice->renditionInfoCopy() = KvTrVecRenditionInfoCopy();
  }
  RasterImageCache& cache() { return trDevice->rasterImageCache(); }

  KvSmartPtr<KvTrVecDevice> trDevice = makeObject<KvTrVecDevice>();
  KvSmartPtr<RecordingRendition> rendition = makeObject<RecordingRendition>();
  KvGiSubEntityTraitsData traits;
  // Declared last and so destroyed first: the uses are given up while the device and its cache
  // still exist.
  std::vector<KvSmartPtr<KvTrVecRasterImageCacheCallback>> callbacks;
};

}  // namespace

TEST_F(RasterImageCacheTest, OneLookOfAnImageIsConvertedOnce) {
  auto rgb = image(4, 2, PixelFormat::bgr24());
  const auto first = texture(rgb.get(), false, {50.0, 50.0, 0.0});
  ASSERT_TRUE(first.newEntry);
  ASSERT_TRUE(first.texture.texture);
  EXPECT_EQ(first.texture.texture->format(), uint32_t(Format::kRGB8));
  // The adjustments are compared with a tolerance: a difference of 1e-12 still finds the entry,
  // one of 0.1 makes another.
  const auto same = texture(rgb.get(), false, {50.0 + 1e-12, 50.0, 0.0});
  EXPECT_FALSE(same.newEntry);
  EXPECT_EQ(same.id, first.id);
  const auto other = texture(rgb.get(), false, {50.1, 50.0, 0.0});
  EXPECT_TRUE(other.newEntry);
  EXPECT_NE(other.id, first.id);
  ASSERT_EQ(cache().textures().size(), 2u);
  // first and same each count as one use of the entry; other has an entry of its own.
  EXPECT_EQ(cache().textures()[0]->uses, 2u);

  auto fromFile = image(4, 2, PixelFormat::bgr24(), Source::kFromFile);
  // Even the very same image object gets two identifiers here, since its source is a file.
  EXPECT_NE(texture(fromFile.get()).id, texture(fromFile.get()).id) << "images of another source are never shared";
}

TEST_F(RasterImageCacheTest, BitonalPaletteTexturesFollowTheImagesPolarity) {
  renditionOptions(kKvTrVecOwnPalettePolicy | kKvTrVecBitonalAsPalette);
  traits.setTrueColor(KvCmEntityColor(255, 0, 0));
  for (const bool inverted : {false, true}) {
    auto bitonal = image(8, 1, bits(1));
    bitonal->setPalette(inverted ? std::vector<uint32_t>{0xFFFFFF, 0x000000}
                                 : std::vector<uint32_t>{0x000000, 0xFFFFFF});
    // The leftmost pixel is the highest bit, so the row begins 1, 0, 1, 0. With the plain palette
    // these bits are the indices themselves; with the inverted one they come out as 0, 1, 0, 1.
    bitonal->pixels()[0] = 0b10100000;
    const auto result = texture(bitonal.get());
    const KvTrVisTexture* made = result.texture.texture.get();
    ASSERT_TRUE(made);
    ASSERT_EQ(made->format(), uint32_t(Format::kPalette));
    const uint8_t one = inverted ? 0 : 1;
    const uint8_t zero = inverted ? 1 : 0;
    EXPECT_THAT(std::vector<uint8_t>(made->data(), made->data() + 4), ElementsAre(one, zero, one, zero))
        << (inverted ? "inverted palette" : "plain palette");
    const KvTrVisTexture* palette = made->palette();
    ASSERT_TRUE(palette);
    // The palette is the same in both rounds, black and then the red set in the traits, so an
    // inverted image is handled by swapping the indices and not the colours.
    EXPECT_THAT(std::vector<uint8_t>(palette->data(), palette->data() + 8), ElementsAre(0, 0, 0, 255, 255, 0, 0, 255))
        << "the device's palette background, then the foreground";
    EXPECT_EQ(result.texture.flags & 1, 0) << "no smooth sampling for bitonal images";
  }
}

TEST_F(RasterImageCacheTest, FourBitRowsGiveTwoIndicesAByteHighNibbleFirst) {
  auto indexed = image(2, 1, bits(4));
  indexed->setPalette(std::vector<uint32_t>(16, 0x102030));
  // The high nibble is the left pixel: 0x2F gives index 2, then index 15.
  indexed->pixels()[0] = 0x2F;
  const auto result = texture(indexed.get());
  ASSERT_TRUE(result.texture.texture);
  ASSERT_EQ(result.texture.texture->format(), uint32_t(Format::kPalette));
  EXPECT_EQ(result.texture.texture->data()[0], 2);
  EXPECT_EQ(result.texture.texture->data()[1], 15);
  EXPECT_EQ(result.texture.texture->palette()->width(), 16u);
  EXPECT_EQ(result.texture.texture->palette()->data()[0], 0x10) << "palette colours 0x00RRGGBB, red first";
}

TEST_F(RasterImageCacheTest, AlphaIsCleanedUpByTheTransparencyMode) {
  struct Case {
    Mode mode;
    uint8_t alpha;
    uint32_t format;
    uint8_t expected;
  };
  // One-bit mode and default mode treat a half transparent pixel in opposite ways: alpha 128
  // becomes 0 in the first and 255 in the second, where only 0 stays clear. Eight-bit mode keeps
  // 128. With transparency off the texture has no alpha at all, so the last expected value is not
  // used.
  const Case cases[] = {
      {Mode::kAlpha1Bit, 128, uint32_t(Format::kRGBA8), 0},   {Mode::kAlpha1Bit, 255, uint32_t(Format::kRGBA8), 255},
      {Mode::kAlpha8Bit, 128, uint32_t(Format::kRGBA8), 128}, {Mode::kDefault, 128, uint32_t(Format::kRGBA8), 255},
      {Mode::kDefault, 0, uint32_t(Format::kRGBA8), 0},       {Mode::kOff, 128, uint32_t(Format::kRGB8), 0},
  };
  for (const Case& c : cases) {
    auto rgba = image(1, 1, kRgba);
    rgba->setTransparencyMode(c.mode);
    const uint8_t pixel[4] = {10, 20, 30, c.alpha};
    std::memcpy(rgba->pixels(), pixel, 4);
    const auto result = texture(rgba.get(), true);
    ASSERT_TRUE(result.texture.texture);
    EXPECT_EQ(result.texture.texture->format(), c.format) << "mode " << int(c.mode);
    EXPECT_EQ(result.texture.texture->data()[0], 10);
    // A kRGB8 pixel has three bytes, so there is no data()[3] to look at.
    if (c.format == uint32_t(Format::kRGBA8)) {
      EXPECT_EQ(result.texture.texture->data()[3], c.expected) << "mode " << int(c.mode) << " alpha " << int(c.alpha);
    }
  }
}

TEST_F(RasterImageCacheTest, TexturesAreFittedToTheRenditionsLimits) {
  // Sides grow to the next power of two, 300 to 512 and 200 to 256, unless the limit is lower or
  // any size is allowed. The third adjustment differs in each request; with equal ones the cache
  // would return the texture made under the earlier limits.
  auto big = image(300, 200, PixelFormat::bgr24());
  EXPECT_EQ(texture(big.get(), false, {1, 1, 1}).texture.texture->width(), 512u);
  EXPECT_EQ(texture(big.get(), false, {1, 1, 2}).texture.texture->height(), 256u);
  renditionOptions(0, 256);
  const auto limited = texture(big.get(), false, {1, 1, 3});
  EXPECT_EQ(limited.texture.texture->width(), 256u);
  EXPECT_EQ(limited.texture.texture->height(), 256u);
  renditionOptions(kKvTrVecAnyTextureSize);
  EXPECT_EQ(texture(big.get(), false, {1, 1, 4}).texture.texture->width(), 300u);
}

TEST_F(RasterImageCacheTest, ATextureEntryLeavesWithItsLastMetafile) {
  auto rgb = image(2, 2, PixelFormat::bgr24());
  const auto first = texture(rgb.get());
  texture(rgb.get());
  // A copy of the pointer, so the resolver can still be asked after its entry is gone.
  KvSmartPtr<KvTrVecRasterImageTextureResolver> resolver = first.texture.resolver;
  ASSERT_TRUE(resolver);
  EXPECT_EQ(resolver->resolve()->width(), 2u) << "the resolver makes the texture again";
  // Two requests made two uses. The first one given up changes nothing; the second removes the
  // entry and its texture at once, without a purge.
  callbacks.pop_back();
  EXPECT_EQ(rendition->count("removeTexture"), 0u);
  callbacks.pop_back();
  EXPECT_EQ(rendition->count("removeTexture"), 1u);
  EXPECT_TRUE(cache().textures().empty());
  EXPECT_FALSE(resolver->resolve()) << "an identifier no longer cached resolves to null";
}

TEST_F(RasterImageCacheTest, AReleasedImageIsRevivedUntilThePurge) {
  auto rgb = image(2, 2, PixelFormat::bgr24());
  const auto first = placed(rgb.get());
  EXPECT_TRUE(first.newEntry);
  // Unlike a texture entry, an image entry without uses is only marked as released. It stays in
  // the cache with its identifier and can be taken up again until a purge.
  callbacks.clear();
  ASSERT_EQ(cache().images().size(), 1u);
  EXPECT_TRUE(cache().images()[0]->released);
  const auto again = placed(rgb.get());
  EXPECT_FALSE(again.newEntry);
  EXPECT_EQ(again.id, first.id) << "revived with its identifier";
  EXPECT_FALSE(cache().images()[0]->released);
  // This purge finds the entry in use again and must leave it; the one after the next clear()
  // finds it released and removes it.
  trDevice->updateViewsDrawOrder();
  EXPECT_EQ(rendition->count("removeRasterImage"), 0u);
  callbacks.clear();
  trDevice->updateViewsDrawOrder();
  EXPECT_EQ(rendition->count("removeRasterImage"), 1u) << "the device's draw-order step purges";
  EXPECT_TRUE(cache().images().empty());
}

TEST_F(RasterImageCacheTest, ImageResolversAnswerNullForWhatTheyCannotShow) {
  auto rgb = image(2, 2, PixelFormat::bgr24());
  const auto result = placed(rgb.get());
  // The result holds the resolver by its base type, and the resolve() that takes a placement and a
  // view belongs to the derived one.
  auto* resolver = static_cast<KvTrVecRasterImageResolver*>(result.image.resolver.get());
  ASSERT_TRUE(resolver);
  const KvGePoint3d origin;
  const KvGeVector3d u(1, 0, 0), v(0, 1, 0);
  EXPECT_FALSE(resolver->resolve(result.id, origin, u, v, nullptr)) << "no view";
  KvSmartPtr<RecordingView> view = addView();
  // The view is valid here, so the null can only come from the identifier.
  EXPECT_FALSE(resolver->resolve(result.id + 1, origin, u, v, view.get())) << "an unknown identifier";
}

// A view that is only looked through: a parallel top view of (0, 0) - (100, 50) on 200 x 100 pixels.
class TopView : public KvGsViewImpl {
 public:
  TopView() {
    const KvGePoint3d centre(50, 25, 0);
    // The eye stands 10 above the centre and looks straight down. The field of 100 by 50 units on
    // 200 by 100 pixels gives two pixels to the unit.
    setView(centre + KvGeVector3d(0, 0, 10), centre, KvGeVector3d::kYAxis, 100, 50);
    // The lower edge has the larger y, so device rows count from the top.
    setViewport(KvGsDCRect(0, 200, 100, 0));
  }
  void update() override {}
  void select(const KvGsDCPoint*, int, KvGsSelectionReactor*, SelectionMode) override {}
};

TEST_F(RasterImageCacheTest, AResolvedImageHasItsVisiblePartProcessed) {
  // Four by four pixels of four bytes are the 64 bytes.
  KvSmartPtr<KvGiRasterImage> decoded = kvRasterNewImageBGRA(4, 4, std::vector<uint8_t>(64, 200));
  decoded->changeImageSource(Source::kFromDwg);
  const auto result = placed(decoded.get());
  auto* resolver = static_cast<KvTrVecRasterImageResolver*>(result.image.resolver.get());
  KvSmartPtr<TopView> view = makeObject<TopView>();
  // Four pixels of ten units each from (0, 0): half of the image lies left of the view.
  const KvGePoint3d origin(-20, 0, 0);
  // The image spans x from -20 to 20 and y from 0 to 40. The view begins at x = 0, so columns 0
  // and 1 are outside and columns 2 and 3 are seen; all four rows fit into the height of 50.
  const KvGeVector3d u(10, 0, 0), v(0, 10, 0);
  KvSmartPtr<RasterImageEntry> entry = resolver->resolve(result.id, origin, u, v, view.get());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->visibleRect, (std::array<int32_t, 4>{2, 0, 4, 4})) << "the right half, rows from the top";
  KvGiRasterImageInternalData* processed = decoded->processedData();
  ASSERT_TRUE(processed->pixels());
  // The processed pixels have the width of the target rectangle on the screen, not that of the
  // source image.
  EXPECT_EQ(processed->width(), uint32_t(entry->targetRect[2] - entry->targetRect[0]));
  // Any value other than 0 will do: it plays the texture the renderer made, and the test watches
  // whether resolve() keeps or clears it.
  entry->glTexture = 5;
  EXPECT_EQ(resolver->resolve(result.id, origin, u, v, view.get()), entry);
  EXPECT_EQ(entry->glTexture, 5u) << "the same placement keeps the renderer's texture";
  // From the origin the image spans 0 to 40 and is seen whole. The visible part is no longer the
  // right half, so the texture made for that half is out of date.
  EXPECT_TRUE(resolver->resolve(result.id, KvGePoint3d(0, 0, 0), u, v, view.get()));
  EXPECT_EQ(entry->glTexture, 0u) << "another visible part drops it";
  // At x = 500 the image is past the view's right edge at 100. The failed request leaves the
  // entry's visibleRect as it was, which is why the check after the purge still expects the whole
  // image.
  EXPECT_FALSE(resolver->resolve(result.id, KvGePoint3d(500, 0, 0), u, v, view.get())) << "outside the view";
  // The renderer core may still hold the entry when the cache lets it go: it stays whole until released.
  placed(decoded.get());
  // With its last use gone the entry is merely released; the purge then takes it out of the cache,
  // and the test's own pointer keeps the object alive.
  callbacks.clear();
  purgeRasterImageCache(*trDevice);
  EXPECT_TRUE(cache().images().empty());
  EXPECT_EQ(entry->visibleRect, (std::array<int32_t, 4>{0, 0, 4, 4}));
  EXPECT_FALSE(resolver->resolve(result.id, origin, u, v, view.get())) << "an identifier no longer cached";
}

TEST_F(RasterImageCacheTest, ImagesOverCallerMemoryAreCopiedFirst) {
  // The image borrows this array and does not own it. A cache entry can outlive such memory, so it
  // has to keep a copy with a source of its own.
  const uint32_t pixels[2] = {0xFF0000FF, 0x8000FF00};
  KvSmartPtr<KvGiRasterImage> borrowed = KvRxObjectImpl<KvGiRasterImageBGRA32>::createObject(pixels, 2, 1);
  const auto result = texture(borrowed.get());
  ASSERT_EQ(cache().textures().size(), 1u);
  const KvGiRasterImage* kept = cache().textures()[0]->image.get();
  EXPECT_NE(kept, borrowed.get());
  EXPECT_EQ(kept->colorDepth(), 32u);
  EXPECT_NE(kept->imageSource(), Source::kFromBGRA32Memory);
  EXPECT_TRUE(result.texture.texture || kept->processedData());

  KvMemoryStream stream(2048);
  writeRasterImageBmp32(*borrowed, stream);
  std::vector<uint8_t> bmp(static_cast<size_t>(stream.length()));
  // Writing left the position at the end; reading starts from the beginning again.
  stream.rewind();
  stream.getBytes(bmp);
  EXPECT_TRUE(stream.isEof());
  // A read past the end throws instead of returning fewer bytes.
  EXPECT_THROW(stream.getBytes(std::span<uint8_t>(bmp.data(), 1)), KvError) << "nothing is left to read";
  // A 14-byte file header and a 40-byte info header, then two pixels of four bytes each: 62 bytes.
  ASSERT_EQ(bmp.size(), 54u + 8u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  uint32_t fileSize = 0, offset = 0, width = 0;
  // Copied byte by byte because the fields at offsets 2, 10 and 18 are not aligned for a 32-bit
  // read.
  std::memcpy(&fileSize, &bmp[2], 4);
  std::memcpy(&offset, &bmp[10], 4);
  std::memcpy(&width, &bmp[18], 4);
  EXPECT_EQ(fileSize, 62u);
  EXPECT_EQ(offset, 54u);
  EXPECT_EQ(width, 2u);
  EXPECT_EQ(bmp[28], 32) << "bits per pixel";
  // The first pixel is 0xFF0000FF, and its lowest byte, blue, comes first.
  EXPECT_EQ(bmp[54], 0xFF) << "the image's own bytes, blue first";
}

TEST_F(RasterImageCacheTest, TheHostModulesImagesBecomeTexturesOfTheirProcessedPixels) {
  std::vector<uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
  KvSmartPtr<KvGiRasterImage> decoded = kvRasterNewImageBGRA(2, 2, pixels);
  const auto result = texture(decoded.get());
  ASSERT_TRUE(result.texture.texture);
  EXPECT_EQ(result.texture.texture->format(), uint32_t(Format::kBGRA8));
  // All 16 bytes are compared, so the texture keeps the order of the channels as well as that of
  // the rows.
  EXPECT_EQ(std::vector<uint8_t>(result.texture.texture->data(), result.texture.texture->data() + 16), pixels);
  EXPECT_EQ(result.texture.flags & 1, 0) << "file images are not sampled smoothly";
}
