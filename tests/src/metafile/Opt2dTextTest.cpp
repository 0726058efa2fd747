// TrueType text in the optimized 2D metafile: a text bracket records one text record that keeps the device-text
// data and the glyph outlines, flattened within the deviation; playing it chooses between a box, unfilled
// outlines, device text and filled outlines by the text's pixel height and placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "Metafile2dFixture.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/text/KvGiTtfShape.h"
#include "metafile/record2d/KvMfTtfTextRecord2d.h"
#include "model/contexts/KvGiDefaultContextEx.h"

using namespace mftest;

namespace {

// A draw context whose graphics context asks for glyph outlines in the poly-draw form, as layout contexts do.
class PolyDrawContext : public KvGiConveyorContext {
 public:
  KvGiContext* giContext() const override { return context.get(); }
  KvGiSubEntityTraits& subEntityTraits() const override { return const_cast<KvGiLayerTraitsTaker&>(traits); }
  const KvGiSubEntityTraitsData& effectiveTraits() const override { return traits.data(); }
  const KvGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
  bool regenAbort() const override { return false; }

  KvSmartPtr<KvGiDefaultContextEx> context{new KvRxObjectImpl<KvGiDefaultContextEx>(), kKvRxObjAttach};
  KvGiLayerTraitsTaker traits;
};

const KvGiTextStyle& sans() {
  static const KvGiTextStyle style(L"DejaVuSans.ttf", L"", 1.0, 1.0, 0.0);
  return style;
}

constexpr double kDeviation = 0.01;

// Records one text along direction with the given up vector (world units) through the text bracket.
KvSmartPtr<KvMfGeoContainerOpt2d> recordText(Opt2dBench& bench, const std::wstring& text, KvGeVector3d direction,
                                             KvGeVector3d up, bool deviceText = true) {
  PolyDrawContext context;
  const double deviations[5] = {kDeviation, kDeviation, kDeviation, kDeviation, kDeviation};
  return bench.record([&](KvMfGeometryProcessorOpt2d& p) {
    p.setDrawContext(&context);
    p.setDeviation(deviations);
    p.beginTtfText(sans(), deviceText);
    p.textProc({1, 2, 0}, direction, up, text.c_str(), int32_t(text.size()), true, sans());
    p.endTtfText();
    p.setDrawContext(nullptr);
  });
}

const KvMfTtfTextRecord2d& textRecordOf(const KvMfGeoContainerOpt2d& container) {
  const KvMfGeoRecord2d* record = container.firstRecord();
  while (record && record->type() != KvMfRecordType2d::kTtfText)
    record = record->next;
  EXPECT_TRUE(record);
  return *static_cast<const KvMfTtfTextRecord2d*>(record);
}

// The distance from a point to the glyph's outline, its quadratic pieces sampled finely.
double distanceToGlyph(const KvGiGlyphOutline& glyph, const KvGePoint3d& origin, double size, const KvGePoint3d& p) {
  double best = 1e300;
  size_t start = 0;
  for (uint32_t count : glyph.contourSizes) {
    for (uint32_t k = 0; k < count; ++k) {
      const size_t i = start + k, j = start + (k + 1) % count, n = start + (k + 2) % count;
      auto at = [&](size_t index) {
        return KvGePoint3d(origin.x + glyph.points[index].x * size, origin.y + glyph.points[index].y * size, 0);
      };
      if (glyph.types[i] != KvGiGlyphOutline::kOnCurve)
        continue;
      const bool curve = glyph.types[j] != KvGiGlyphOutline::kOnCurve;
      const KvGePoint3d a = at(i), c = at(j), b = curve ? at(n) : at(j);
      for (int s = 0; s <= 400; ++s) {
        const double t = s / 400.0;
        const KvGePoint3d q = curve ? KvGePoint3d((1 - t) * (1 - t) * a.x + 2 * (1 - t) * t * c.x + t * t * b.x,
                                                  (1 - t) * (1 - t) * a.y + 2 * (1 - t) * t * c.y + t * t * b.y, 0)
                                    : KvGePoint3d(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0);
        best = std::min(best, q.distanceTo(p));
      }
    }
    start += count;
  }
  return best;
}

}  // namespace

TEST(Opt2dText, ARecordedGlyphKeepsItsOutlineFlattenedWithinTheDeviation) {
  Opt2dBench bench;
  const double size = 4.0;
  auto container = recordText(bench, L"O", {size, 0, 0}, {0, size, 0});
  EXPECT_EQ(Opt2dBench::types(*container), (std::vector<int32_t>{1, 1026}));
  const KvMfTtfTextRecord2d& text = textRecordOf(*container);
  const KvGiFont* font = KvGiFont::forStyle(sans());
  ASSERT_TRUE(font);
  EXPECT_EQ(text.characterCount, 1);
  EXPECT_DOUBLE_EQ(text.height, size);
  EXPECT_NEAR(text.width, font->advance(U'O', 0) * size, 1e-9);
  ASSERT_TRUE(text.hasGlyphBlock());
  EXPECT_EQ(text.glyphCharacters()[0], u'O');
  EXPECT_FALSE(text.oblique);
  // The style names only its font file; the device font is asked for that file's family.
  EXPECT_EQ(std::u16string(text.glyphFont()->faceName), u"DejaVu Sans");
  EXPECT_EQ(text.glyphFont()->height, 100);

  // The outline record is the text engine's kept shape of the glyph with the matrix that places it: expanded, its
  // two contours' points lie on the glyph's curves within the deviation (a quadratic control point, which lies off
  // the curve, would not).
  ASSERT_TRUE(text.firstOutline());
  ASSERT_EQ(text.firstOutline()->type(), KvMfRecordType2d::kTtfInfo);
  const auto& info = *static_cast<const KvMfTtfInfoRecord2d*>(text.firstOutline());
  EXPECT_EQ(text.firstOutline()->next, nullptr);
  KvGiGlyphOutline glyph;
  font->outline(U'O', glyph);
  std::vector<int32_t> sizes;
  std::vector<KvGePoint3d> points;
  kvgiExpandTtfShape(info.shape(), &info.placement(), sizes, points);
  ASSERT_EQ(sizes.size(), glyph.contourSizes.size());
  double worst = 0.0;
  for (const KvGePoint3d& p : points)
    worst = std::max(worst, distanceToGlyph(glyph, {1, 2, 0}, size, p));
  // Glyphs are flattened within the deviation, but no finer than a hundredth of the text height.
  const double tolerance = std::clamp(kDeviation / size, 0.01, 0.1) * size;
  EXPECT_LT(worst, tolerance * 1.05);
  for (const int32_t n : sizes)
    EXPECT_GT(n, 8) << "curves are broken into chords";
}

// The shape is the engine's, not a copy: the same glyph recorded twice, elsewhere and at another size, points at one
// shape, and only the placement differs; played filled, each draws its contours where its text lies.
TEST(Opt2dText, GlyphsRecordedTwiceShareTheEnginesShape) {
  Opt2dBench bench;
  auto small = recordText(bench, L"O", {4, 0, 0}, {0, 4, 0}, false);
  auto large = recordText(bench, L"O", {5, 0, 0}, {0, 5, 0}, false);
  const auto& first = *static_cast<const KvMfTtfInfoRecord2d*>(textRecordOf(*small).firstOutline());
  const auto& second = *static_cast<const KvMfTtfInfoRecord2d*>(textRecordOf(*large).firstOutline());
  EXPECT_EQ(&first.shape(), &second.shape());
  EXPECT_DOUBLE_EQ(first.placement().entry[0][0], 4.0);
  EXPECT_DOUBLE_EQ(second.placement().entry[1][1], 5.0);
  EXPECT_DOUBLE_EQ(second.placement().entry[0][3], 1.0) << "placed at the text's position";

  // At 50 pixels, not prepared for device text, the outlines are filled: one call with the glyph's contours.
  const std::vector<OutputCall> calls = bench.play(*large);
  const auto filled =
      std::find_if(calls.begin(), calls.end(), [](const OutputCall& c) { return c.what == "polypolygon"; });
  ASSERT_NE(filled, calls.end());
  std::vector<int32_t> sizes;
  std::vector<KvGePoint3d> points;
  kvgiExpandTtfShape(second.shape(), &second.placement(), sizes, points);
  ASSERT_EQ(filled->pixels.size(), points.size());
  // The bench view maps 10 pixels to a world unit, rows down: the glyph starts right of the text's position (pixel
  // column 210) and is about its height of 5 units (50 pixels) tall.
  int left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  for (const KvddPoint& p : filled->pixels) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  EXPECT_GE(left, 210);
  EXPECT_LE(right, 210 + 50);
  EXPECT_NEAR(bottom - top, 50, 4);
}

TEST(Opt2dText, OutlinesOutsideATextBracketGetAnOutlineOnlyTextRecord) {
  Opt2dBench bench;
  PolyDrawContext context;
  auto container = bench.record([&](KvMfGeometryProcessorOpt2d& p) {
    p.setDrawContext(&context);
    p.textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, L"I", 1, true, sans());
    p.setDrawContext(nullptr);
  });
  EXPECT_EQ(Opt2dBench::types(*container), (std::vector<int32_t>{1, 1026}));
  const KvMfTtfTextRecord2d& text = textRecordOf(*container);
  EXPECT_EQ(text.characterCount, kKvMfOutlineOnlyText);
  EXPECT_FALSE(text.hasGlyphBlock());
  EXPECT_TRUE(text.firstOutline());
}

TEST(Opt2dText, PixelHeightAndPlacementChooseHowTextPlays) {
  // The bench view maps 10 pixels to a world unit, rows running down.
  struct Case {
    const char* name;
    double height;
    KvGeVector3d direction;  // unit; scaled by the height
    bool deviceText;
    const char* expected;  // what reaches the output first
  };
  const Case cases[] = {
      {"one pixel: a line", 0.1, {1, 0, 0}, true, "polyline"},
      {"four pixels: a box", 0.4, {1, 0, 0}, true, "polygon"},
      {"seven pixels: unfilled outlines", 0.7, {1, 0, 0}, true, "polyline"},
      {"twenty pixels: device text", 2.0, {1, 0, 0}, true, "text"},
      {"beyond the device range: filled outlines", 300.0, {1, 0, 0}, true, "polypolygon"},
      {"mirrored: filled outlines", 2.0, {-1, 0, 0}, true, "polypolygon"},
      {"not prepared for device text: filled outlines", 2.0, {1, 0, 0}, false, "polypolygon"},
      {"not prepared, seven pixels: unfilled", 0.7, {1, 0, 0}, false, "polyline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opt2dBench bench;
    auto container = recordText(bench, L"Ab", c.direction * c.height, {0, c.height, 0}, c.deviceText);
    const std::vector<OutputCall> calls = bench.play(*container);
    std::string first;
    for (const OutputCall& call : calls)
      if (call.what == "polyline" || call.what == "polygon" || call.what == "text" || call.what == "polypolygon") {
        first = call.what;
        break;
      }
    EXPECT_EQ(first, c.expected);
    EXPECT_EQ(bench.output.penPixels, 3) << "the pen width comes back";
  }
}

TEST(Opt2dText, DeviceTextStepsAddUpToTheRoundedTotalAdvance) {
  Opt2dBench bench;
  const std::wstring text(120, L'i');
  auto container = recordText(bench, text, {2, 0, 0}, {0, 2, 0});
  const KvMfTtfTextRecord2d& record = textRecordOf(*container);
  const std::vector<OutputCall> drawn = bench.play(*container);
  std::vector<OutputCall> texts;
  for (const OutputCall& call : drawn)
    if (call.what == "text")
      texts.push_back(call);
  ASSERT_EQ(texts.size(), 1u);
  const OutputCall& call = texts[0];
  // The insertion pixel of world (1, 2): 10 pixels a unit about the field's centre, rows down.
  EXPECT_EQ(call.pixels[0].x, 210);
  EXPECT_EQ(call.pixels[0].y, 130);
  int32_t sum = 0;
  for (size_t i = 1; i < call.pixels.size(); ++i) {
    sum += call.pixels[i].x;
    EXPECT_EQ(call.pixels[i].y, int32_t(u'i'));
  }
  EXPECT_EQ(sum, int32_t(std::lround(record.width * 10)));
  // The device font is asked for the em height of a 20-pixel capital: DejaVu Sans' em is 2048 units, its H 1493.
  EXPECT_EQ(bench.output.lastFont.height, -int32_t(std::lround(20.0 * 2048 / 1493)));
  EXPECT_EQ(bench.output.lastFont.escapement, 0);
}
