// Text into geometry: TrueType glyphs become filled outlines (or their outlines when the context does not fill),
// stroke fonts become strokes; both are one text height tall for capitals, advance along the direction, honour
// control codes and draw underlines. Style names cannot reach files outside the fonts folder.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "GiTestSupport.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/text/KvGiFont.h"
#include "kvbase/gi/text/KvGiTextLayout.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/text/KvGiTtfShape.h"

namespace {

// The limits start inside out, so the first point added sets both ends of each axis. A box that
// received no point stays inverted, with a width of -2e300, so a test should know that something
// was drawn before it trusts the size.
struct Box {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

// Takes the points of every record, whatever its kind, and ignores z, so the result is the extent
// of the whole drawing in the text's plane.
Box boxOf(const KvGiRecordingGeometry& geometry) {
  Box box;
  for (const KvGiRecord& r : geometry.records)
    for (const KvGePoint3d& p : r.points) {
      box.minX = std::min(box.minX, p.x), box.maxX = std::max(box.maxX, p.x);
      box.minY = std::min(box.minY, p.y), box.maxY = std::max(box.maxY, p.y);
    }
  return box;
}

KvGiTextStyle trueTypeStyle() {
  KvGiTextStyle style;
  style.setFont(L"DejaVu Sans", false, false);
  return style;
}

// Direction and up vectors of a text 2 units high with width factor 1 along x.
const KvGeVector3d kAlong(2, 0, 0);
const KvGeVector3d kUp(0, 2, 0);

TEST(Text, FontsAreFoundBesideTheBinaries) {
  ASSERT_TRUE(trueTypeStyle().isTtfFont());
  EXPECT_NE(KvGiFont::forStyle(trueTypeStyle()), nullptr) << "fonts folder: " << kvgiFontsFolder();
  KvGiTextStyle stroke;
  EXPECT_FALSE(stroke.isTtfFont());
  // An assertion rather than an expectation, because the next line dereferences the font.
  ASSERT_NE(KvGiFont::forStyle(stroke), nullptr);
  EXPECT_EQ(KvGiFont::forStyle(stroke)->kind(), KvGiFont::Kind::kStroke);
}

TEST(Text, TrueTypeCapitalIsFilledAndOneTextHeightTall) {
  Recorder recorder(0.001);
  // With the origin at y = 20 and an up vector 2 long, the baseline is at 20 and the cap height at
  // 22. An origin away from zero also shows that the position is added to the glyph.
  recorder.geometry.textProc(KvGePoint3d(10, 20, 0), kAlong, kUp, L"H", -1, false, trueTypeStyle());
  ASSERT_FALSE(recorder.geometry.records.empty());
  EXPECT_EQ(recorder.geometry.count(KvGiRecord::Kind::kPolyline), 0u);
  const Box box = boxOf(recorder.geometry);
  EXPECT_NEAR(box.minY, 20.0, 1e-9) << "capitals sit on the baseline";
  EXPECT_NEAR(box.maxY, 22.0, 1e-9) << "and reach one text height";
  // An H is two stems and a bar: well over a fifth and under half of its box is ink.
  const double ink = recorder.geometry.filledArea();
  const double boxArea = (box.maxX - box.minX) * (box.maxY - box.minY);
  EXPECT_GT(ink, 0.2 * boxArea);
  EXPECT_LT(ink, 0.5 * boxArea);
}

TEST(Text, GlyphHolesStayOpen) {
  Recorder recorder(0.001);
  recorder.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"O", -1, false, trueTypeStyle());
  const Box box = boxOf(recorder.geometry);
  // The ink of an O is a ring: far less than the ellipse its outer contour encloses.
  const double outerEllipse = 3.14159 * (box.maxX - box.minX) * (box.maxY - box.minY) / 4;
  // If the hole were filled, the ink would come close to the whole ellipse, a ratio near 1, so one
  // half separates the two outcomes clearly.
  EXPECT_LT(recorder.geometry.filledArea(), 0.5 * outerEllipse);
}

TEST(Text, TextWithoutFillDrawsOutlinesAndStrokeFontsDrawStrokes) {
  class OutlineContext : public KvGiDefaultContext {
   public:
    bool fillTtf() const override { return false; }
  };
  class Context : public TestDrawContext {
   public:
    OutlineContext gi;
    KvGiContext* giContext() const override { return const_cast<OutlineContext*>(&gi); }
  };
  // Declared before the geometry, which is handed its address, so that the context is destroyed
  // after it.
  Context context;
  KvGiRecordingGeometry geometry;
  geometry.setDrawContext(&context);
  geometry.textProc(KvGePoint3d(), kAlong, kUp, L"H", -1, false, trueTypeStyle());
  ASSERT_FALSE(geometry.records.empty());
  EXPECT_EQ(geometry.count(KvGiRecord::Kind::kTriangle), 0u);
  for (const KvGiRecord& r : geometry.records)
    EXPECT_TRUE(r.points.front().isEqualTo(r.points.back())) << "outlines close";

  Recorder stroke(0.001);
  stroke.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"H", -1, false, KvGiTextStyle());
  EXPECT_EQ(stroke.geometry.records.size(), 3u) << "an H is three strokes";
  const Box box = boxOf(stroke.geometry);
  EXPECT_NEAR(box.minY, 0.0, 1e-9);
  EXPECT_NEAR(box.maxY, 2.0, 1e-9);
}

TEST(Text, CharactersAdvanceAlongTheDirectionAndTrackingSpreadsThem) {
  // Answers the x extent of two letters, from the left edge of the first to the right edge of the
  // second. One gap lies between them, so a change in tracking shows up in this width.
  auto width = [](double tracking) {
    Recorder recorder(0.01);
    KvGiTextStyle style = trueTypeStyle();
    style.setTrackingPercent(tracking);
    recorder.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"II", -1, false, style);
    const Box box = boxOf(recorder.geometry);
    return box.maxX - box.minX;
  };
  const double single = [] {
    Recorder recorder(0.01);
    recorder.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"I", -1, false, trueTypeStyle());
    const Box box = boxOf(recorder.geometry);
    return box.maxX - box.minX;
  }();
  const double normal = width(1.0), wide = width(2.0);
  // Two letters set edge to edge would measure exactly twice the single one; the strict comparison
  // therefore demands a gap between them.
  EXPECT_GT(normal, 2 * single);
  EXPECT_GT(wide, normal);
}

TEST(Text, ControlCodesAndUnderline) {
  const KvGiFont* font = KvGiFont::forStyle(trueTypeStyle());
  ASSERT_NE(font, nullptr);
  // The input reads as 90, then %%d for the degree sign, a space, %%% for one percent sign, %%u to
  // start underlining, and the underscore. Of the five percent signs in a row, three make the
  // character and two belong to the u.
  const auto layout = KvGiTextLayout::make(L"90%%d %%%%%u_", -1, false, *font, trueTypeStyle());
  EXPECT_EQ(layout.characters, U"90\u00B0 %_");
  EXPECT_EQ(layout.decorations.back(), KvGiTextLayout::kUnderline);
  // The third argument set to true turns the decoding off, so the same code stays as three plain
  // characters.
  const auto raw = KvGiTextLayout::make(L"%%d", -1, true, *font, trueTypeStyle());
  EXPECT_EQ(raw.characters, U"%%d");

  Recorder recorder(0.01);
  recorder.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"%%uAB", -1, false, KvGiTextStyle());
  // Capitals stand on the baseline at y = 0, so a two-point record with both ends below -0.1
  // cannot be one of their strokes and has to be the underline.
  const auto underline = std::find_if(
      recorder.geometry.records.begin(), recorder.geometry.records.end(),
      [](const KvGiRecord& r) { return r.points.size() == 2 && r.points[0].y < -0.1 && r.points[1].y < -0.1; });
  ASSERT_NE(underline, recorder.geometry.records.end());
  EXPECT_NEAR(underline->points[0].x, 0.0, 1e-12);
}

TEST(Text, EmptyTextDrawsNothing) {
  Recorder recorder;
  // Four ways to have nothing to draw: an empty string measured by its terminator, a count of 0
  // that overrides a string with characters, a null pointer despite a count of 3, and a direction
  // of zero length.
  recorder.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"", -1, false, trueTypeStyle());
  recorder.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"abc", 0, false, trueTypeStyle());
  recorder.geometry.textProc(KvGePoint3d(), kAlong, kUp, nullptr, 3, false, trueTypeStyle());
  recorder.geometry.textProc(KvGePoint3d(), KvGeVector3d(), kUp, L"abc", -1, false, trueTypeStyle());
  EXPECT_TRUE(recorder.geometry.records.empty());
}

TEST(Text, FontNamesStayInsideTheFontsFolder) {
  bool trueType = false;
  const std::string folder = kvgiFontsFolder();
  for (const wchar_t* name : {L"../../../etc/passwd.ttf", L"..\\..\\secret.ttf", L"C:\\Windows\\Fonts\\arial.ttf"}) {
    // The names cover both kinds of separator and a drive prefix. Searching backwards from
    // position 0 can match at the very start alone, so a result of 0 means that the path begins
    // with the folder.
    const std::string path = kvgiResolveFontFile(name, L"", trueType);
    EXPECT_EQ(path.rfind(folder, 0), 0u) << path;
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
  }
}

TEST(Text, ExtentsBoxSpansTheText) {
  KvGiDefaultContext context;
  KvGiTextStyle style = trueTypeStyle();
  style.setTextSize(2.0);
  KvGePoint3d min, max;
  context.textExtentsBox(style, L"HH", -1, false, min, max);
  EXPECT_NEAR(max.y, 2.0, 1e-9);
  EXPECT_GT(max.x, 2.0);
  // Both corners still hold the box of the first text here, so the call has to overwrite them for
  // the next check to pass.
  context.textExtentsBox(style, L"", -1, false, min, max);
  EXPECT_TRUE(min.isEqualTo(max));
}

}  // namespace

// In the poly-draw form (layout contexts ask for it) glyph contours reach ttfPolyDrawProc already flattened and
// without curve types, enclosing the area that the simplifier's own filled glyph covers.
TEST(Text, PolyDrawContoursArriveFlattenedAndCoverTheFilledGlyph) {
  class PolyDrawContext : public KvGiDefaultContext {
   public:
    bool ttfPolyDrawMode() const override { return true; }
  };
  class Context : public TestDrawContext {
   public:
    PolyDrawContext gi;
    KvGiContext* giContext() const override { return const_cast<PolyDrawContext*>(&gi); }
  };
  class PolyDrawRecorder : public KvGiRecordingGeometry {
   public:
    void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                         const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData*) override {
      ++calls;
      // Stays true once any call has passed curve types, so a later call without them cannot hide
      // it.
      typesGiven = typesGiven || curveTypes;
      // Signed areas: the holes wind against the outer contour, so the sum is the ink.
      for (uint32_t i = 0; i < faceListSize;) {
        // Each entry is a count followed by that many vertex indices, and the count's sign is
        // dropped. A list of 4, 0, 1, 2, 3, -4, 4, 5, 6, 7 is read at i = 0 and i = 5 and ends at
        // 10.
        const uint32_t n = uint32_t(std::abs(faceList[i]));
        double twice = 0.0;
        for (uint32_t k = 0; k < n; ++k) {
          const KvGePoint3d& a = vertices[faceList[i + 1 + k]];
          const KvGePoint3d& b = vertices[faceList[i + 1 + (k + 1) % n]];
          twice += a.x * b.y - b.x * a.y;
        }
        area += twice / 2.0;
        i += n + 1;
      }
      // Copied because the test reads the points after the call has returned. Each call replaces
      // them while the area adds up, so the two describe the same glyph just when there was one
      // call, which the test asserts.
      points.assign(vertices, vertices + vertexCount);
    }
    int calls = 0;
    bool typesGiven = false;
    double area = 0.0;
    std::vector<KvGePoint3d> points;
  };
  Context context;
  PolyDrawRecorder polyDraw;
  polyDraw.setDrawContext(&context);
  const double deviations[5] = {0.001, 0.001, 0.001, 0.001, 0.001};
  polyDraw.setDeviation(deviations);
  polyDraw.textProc(KvGePoint3d(), kAlong, kUp, L"O", -1, false, trueTypeStyle());
  ASSERT_EQ(polyDraw.calls, 1);
  EXPECT_FALSE(polyDraw.typesGiven);

  Recorder filled(0.001);
  filled.geometry.textProc(KvGePoint3d(), kAlong, kUp, L"O", -1, false, trueTypeStyle());
  KvGiGlyphOutline glyph;
  KvGiFont::forStyle(trueTypeStyle())->outline(U'O', glyph);
  for (size_t i = 0; i < glyph.points.size(); ++i) {
    if (glyph.types[i] == KvGiGlyphOutline::kOnCurve)
      continue;
    // Outline points are scaled by the text's vectors as the drawing does it: (0.4, 0.5) becomes
    // (0.8, 1.0). The text starts at the origin, so no offset is added.
    const KvGePoint3d control(glyph.points[i].x * kAlong.x, glyph.points[i].y * kUp.y, 0);
    for (const KvGePoint3d& p : polyDraw.points)
      EXPECT_FALSE(p.isEqualTo(control)) << "a control point is no vertex of the flattened contour";
  }
  // The sum's sign depends on which way the font winds its outer contour, hence the absolute
  // value.
  EXPECT_NEAR(std::fabs(polyDraw.area), filled.geometry.filledArea(), 0.01 * filled.geometry.filledArea());
}

TEST(Text, GlyphsReadAtOnceFromManyThreadsAreDecodedOnceAndMatchAFreshDecoding) {
  const KvGiFont* font = KvGiFont::forStyle(trueTypeStyle());
  ASSERT_NE(font, nullptr);
  // Code points of several pages, one far beyond Unicode's range; none read before by this test.
  std::vector<char32_t> codes;
  for (char32_t c = 0x400; c < 0x480; ++c)
    codes.push_back(c);
  codes.push_back(U'\u2300');
  // Unicode ends at 0x10FFFF, so this code stands for input that no font can map.
  codes.push_back(char32_t(0x7FFFFFF0));
  constexpr int kThreads = 8;
  // Sized before the threads start: each thread appends to its own element and the outer vectors
  // do not grow, so the test itself needs no lock.
  std::vector<std::vector<const KvGiGlyphOutline*>> seen(kThreads);
  std::vector<std::vector<const KvGiTtfShape*>> shapes(kThreads);
  {
    // The threads join when this vector is destroyed at the end of the block, so the lists are
    // complete before they are compared below.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (char32_t c : codes) {
          seen[t].push_back(&font->glyph(c));
          shapes[t].push_back(kvgiTtfGlyphShape(*font, c, 0.01));
        }
      });
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(uint32_t(codes[i]));
    // Comparing each thread with the first is enough, since equal addresses throughout mean one
    // shared object.
    for (int t = 1; t < kThreads; ++t) {
      ASSERT_EQ(seen[t][i], seen[0][i]) << "one kept outline a glyph";
      ASSERT_EQ(shapes[t][i], shapes[0][i]) << "one kept shape a glyph and tolerance";
    }
    // Equal addresses prove sharing but not correct contents, so the glyph is decoded again into a
    // separate object and compared point by point with zero tolerance.
    KvGiGlyphOutline fresh;
    font->outline(codes[i], fresh);
    const KvGiGlyphOutline& kept = *seen[0][i];
    ASSERT_EQ(kept.points.size(), fresh.points.size());
    for (size_t k = 0; k < fresh.points.size(); ++k)
      EXPECT_TRUE(kept.points[k].isEqualTo(fresh.points[k], KvGeTol(0.0, 0.0)));
    EXPECT_EQ(kept.types, fresh.types);
    EXPECT_EQ(kept.contourSizes, fresh.contourSizes);
    EXPECT_EQ(kept.closed, fresh.closed);
  }
  EXPECT_EQ(&font->glyph(U'A'), &font->glyph(U'A'));
}
