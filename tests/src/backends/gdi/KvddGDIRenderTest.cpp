/*
 * Draws with a render onto a 12 x 10 in-memory canvas and compares single pixels, colour counts or
 * the whole picture as text with what a primitive should leave. The fixture begins the drawing in
 * its constructor and ends it in its destructor, so a test starts with red on white at weight one
 * and changes the state from there. Its tests run once for each row order of the canvas and expect
 * the same results. The last test works without the fixture: it fills a crowded loop while
 * counting GDI polygon calls.
 */
#include "pixels/gdi/KvddGDIRender.h"

#include <gtest/gtest.h>

#include <vector>

#include "gdi/DibCanvas.h"
#include "gdi/PolygonCalls.h"
#include "gi/CrowdedLoop.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// The letters picture() writes for the colours. A row is 12 letters and a line break, so row y
// starts at character 13 * y.
const std::map<COLORREF, char> kLegend = {{kWhite, '.'}, {kRed, 'R'}, {kBlack, 'K'}, {kBlue, 'B'}};

// A render drawing on a canvas of either row order, begun with a white background and red as the colour.
class GdiRender : public ::testing::TestWithParam<bool> {
 protected:
  GdiRender() : canvas(12, 10, GetParam(), kWhite), device(canvas) {
    render.beginDraw(&device);
    render.setBackgroundColor(kWhite);
    render.setColor(kRed, kRed);
    render.setLineWeight(1);
  }
  // The body runs before the members are destroyed, so the render ends its drawing while the
  // device and canvas still exist.
  ~GdiRender() override { render.endDraw(); }

  std::string picture() const { return canvas.picture(kLegend); }
  HGDIOBJ selectedPen() const { return GetCurrentObject(canvas.dc(), OBJ_PEN); }

  // Declared first because members are built in this order and the device is made from the canvas.
  DibCanvas canvas;
  CanvasDrawDevice device;
  KvddGDIRender render;
};

// The span points into one static vector, which outlives the initializer list but is overwritten
// by the next call. Use the result before calling again, and never take two in one expression.
std::span<const KvddPoint> pts(std::initializer_list<KvddPoint> points) {
  static std::vector<KvddPoint> storage;
  storage.assign(points);
  return storage;
}

}  // namespace

TEST_P(GdiRender, OnePointPolylineIsOnePixelAtWeightOneAndARoundDotWhenWide) {
  EXPECT_TRUE(render.drawPolyline(pts({{2, 2}})));
  EXPECT_EQ(canvas.count(kRed), 1);
  EXPECT_EQ(canvas.at(2, 2), kRed);

  render.setLineWeight(3);
  EXPECT_TRUE(render.drawPolyline(pts({{7, 6}})));
  EXPECT_EQ(canvas.at(7, 6), kRed);
  // The pixel of the first dot, and at least the centre and four neighbours of the second.
  EXPECT_GE(canvas.count(kRed), 1 + 5);
  EXPECT_EQ(canvas.at(5, 4), kWhite);  // round, not square
  // The integer overload reports an empty polyline as not drawn; the floating one below returns
  // true for it.
  EXPECT_FALSE(render.drawPolyline(pts({})));
}

TEST_P(GdiRender, ThinPolylineColoursBothEndPixels) {
  render.drawPolyline(pts({{1, 1}, {6, 1}}));
  // Row 1. GDI leaves out the last pixel of a line, so x = 6 is coloured only if the render adds
  // it.
  EXPECT_EQ(picture().substr(13, 12), ".RRRRRR.....");
}

TEST_P(GdiRender, UnfilledPolygonsAreClosedOnePixelOutlinesWhateverTheWeight) {
  render.setLineWeight(5);
  // The first point is not repeated at the end, so the left side appears only if the render closes
  // the outline.
  EXPECT_TRUE(render.drawPolygon(pts({{1, 1}, {5, 1}, {5, 4}, {1, 4}}), false));
  EXPECT_TRUE(render.drawPolygon(pts({{7, 1}, {10, 1}, {7, 4}}), false));
  EXPECT_EQ(picture(), rows({"............", ".RRRRR.RRRR.", ".R...R.R.R..", ".R...R.RR...", ".RRRRR.R....",
                             "............", "............", "............", "............", "............"}));
  EXPECT_FALSE(render.drawPolygon(pts({}), false));
}

TEST_P(GdiRender, FillsGetABorderInCopyModeAndTheHighlightPatternWithoutBorderInHighlightMode) {
  render.fillPolygon(pts({{1, 1}, {5, 1}, {5, 4}, {1, 4}, {1, 1}}));
  // Columns 1 to 5 and rows 1 to 4. A GDI fill without a border would leave out the right column
  // and bottom row and give 4 * 3.
  EXPECT_EQ(canvas.count(kRed), 5 * 4);

  canvas.fill(kWhite);
  render.setBackgroundColor(kBlue);
  render.setRop2(KvddRasterMode::kHighlight);
  render.fillPolygon(pts({{0, 0}, {8, 0}, {8, 8}, {0, 8}}));
  // No border: the right column and bottom row of the outline stay untouched; inside, the pattern's lattice.
  EXPECT_EQ(canvas.at(8, 3), kWhite);
  EXPECT_EQ(canvas.at(3, 8), kWhite);
  // Columns and rows 0 to 7 hold the two pattern colours and nothing else: 8 * 8 = 64, of which 24
  // are background and 40 red.
  EXPECT_EQ(canvas.count(kBlue) + canvas.count(kRed), 64);
  EXPECT_EQ(canvas.count(kBlue), 24);

  canvas.fill(kWhite);
  render.setRop2(KvddRasterMode::kCopy);
  render.fillPolygon(pts({{2, 2}, {9, 7}}));  // two points draw a line
  EXPECT_EQ(canvas.at(2, 2), kRed);
  EXPECT_EQ(canvas.at(9, 7), kRed);
}

TEST_P(GdiRender, FillRectHonoursCopyExclusiveOrAndTranslucency) {
  canvas.fill(kBlue);
  // The arguments are x, y, width and height: columns 2 to 5 of rows 3 and 4.
  render.fillRect(2, 3, 4, 2);
  EXPECT_EQ(picture().substr(3 * 13, 13 * 2), "BBRRRRBBBBBB\nBBRRRRBBBBBB\n");
  EXPECT_EQ(canvas.count(kRed), 8);

  render.setColor(RGB(255, 255, 0), RGB(255, 255, 0));
  render.setRop2(KvddRasterMode::kXor);
  render.fillRect(0, 0, 3, 1);
  EXPECT_EQ(canvas.at(0, 0), RGB(255, 255, 255));  // blue XOR yellow
  // The same exclusive-or fill a second time brings the old colour back.
  render.fillRect(0, 0, 3, 1);
  EXPECT_EQ(canvas.at(0, 0), kBlue);

  render.setRop2(KvddRasterMode::kCopy);
  render.setColor(kRed, kRed);
  // The value is an opacity out of 255: red over blue gives 255 * 128 / 255 = 128 red and leaves
  // 127 blue.
  render.setTransparency(128);
  render.fillRect(8, 8, 2, 2);
  const COLORREF mixed = canvas.at(8, 8);
  EXPECT_NEAR(GetRValue(mixed), 128, 1);
  EXPECT_NEAR(GetBValue(mixed), 127, 1);
  EXPECT_EQ(canvas.at(10, 8), kBlue);
  EXPECT_EQ(canvas.count(mixed), 4);
}

TEST_P(GdiRender, PensAreReusedByHandleUntilTheirColourOrWidthChanges) {
  render.drawLine(0, 0, 5, 0);
  const HGDIOBJ solid = selectedPen();
  // Setting the colour it already has must not cost a new pen.
  render.setColor(kRed, kRed);
  render.drawLine(0, 1, 5, 1);
  EXPECT_EQ(selectedPen(), solid);

  render.setLineWeight(4);
  render.drawLine(0, 5, 8, 5);
  const HGDIOBJ wide = selectedPen();
  EXPECT_NE(wide, solid);
  EXTLOGPEN logPen = {};
  ASSERT_GT(GetObjectW(wide, sizeof logPen, &logPen), 0);
  EXPECT_EQ(logPen.elpPenStyle, DWORD(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND));
  EXPECT_EQ(logPen.elpWidth, 4u);
  // Leaving the width and returning to it keeps the wide pen, since no pen of another width above
  // one was needed in between.
  render.setLineWeight(1);
  render.setLineWeight(4);
  render.drawLine(0, 6, 8, 6);
  EXPECT_EQ(selectedPen(), wide);

  render.setLineWeight(1);
  render.setColor(kBlue, kBlue);
  render.drawLine(0, 2, 5, 2);
  EXPECT_NE(selectedPen(), solid);      // the solid pen was made again for the new colour
  // GetObjectType gives 0 for a handle that no longer names an object.
  EXPECT_EQ(GetObjectType(solid), 0u);  // and the old one deleted
}

TEST_P(GdiRender, OnlyExclusiveOrChangesTheContextsRasterOperation) {
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
  render.setRop2(KvddRasterMode::kHighlight);
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
  render.setRop2(KvddRasterMode::kXor);
  EXPECT_EQ(GetROP2(canvas.dc()), R2_XORPEN);
  render.setRop2(KvddRasterMode::kHighlightXor);
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
  render.setRop2(KvddRasterMode::kXor);
  render.endDraw();
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);  // put back as it was before beginDraw
  // The fixture's destructor ends the drawing again, so one has to be open by then.
  render.beginDraw(&device);
}

TEST_P(GdiRender, HighlightedThinLinesAreDottedAndWideOnesGetADottedMiddle) {
  render.setRop2(KvddRasterMode::kHighlight);
  render.drawLine(0, 1, 11, 1);
  // Row 1. Both letters must occur; the exact spacing of the dots is left open.
  const std::string thin = picture().substr(13, 12);
  EXPECT_NE(thin.find('.'), std::string::npos);
  EXPECT_NE(thin.find('R'), std::string::npos);

  canvas.fill(kWhite);
  render.setBackgroundColor(kBlue);
  render.setLineWeight(5);
  render.drawPolyline(pts({{1, 5}, {10, 5}}));
  // Weight 5 about row 5 covers rows 3 to 7, so row 3 is the line's edge.
  EXPECT_EQ(canvas.at(5, 3), kRed);   // solid outside the middle
  EXPECT_GT(canvas.count(kBlue), 2);  // background dots along the middle
}

TEST_P(GdiRender, ClipRectanglesAreInclusiveAndNestWithTheSavedStates) {
  // The corners 8 and 6 belong to the clip, while GDI's right and bottom lie just outside it:
  // hence 9 and 7 below.
  render.pushClipRect(2, 2, 8, 6);
  RECT box;
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 9);
  EXPECT_EQ(box.bottom, 7);
  // 5.4 becomes 5 and 3.5 becomes 4, so the bottom is 4 + 1 = 5. The top stays 2 because the new
  // rectangle is cut with the one already set.
  render.pushClipRect(5.4, 0.0, 20.0, 3.5);  // rounded, ties to even
  GetClipBox(canvas.dc(), &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.bottom, 5);
  render.fillRect(0, 0, 12, 10);
  // What both clips leave: columns 5 to 8 and rows 2 to 4.
  EXPECT_EQ(canvas.count(kRed), 4 * 3);

  render.popClip();
  GetClipBox(canvas.dc(), &box);
  EXPECT_EQ(box.left, 2);
  render.popClip();
  render.popClip();  // empty stack: nothing
  // GetClipRgn needs an existing region to write to, and returns 0 when the context has no clip.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(canvas.dc(), region), 0);

  // GDI takes a copy of the region, so the handle can still be used and deleted below.
  SelectClipRgn(canvas.dc(), region);  // a clip not made by the render
  render.popClipAll();
  EXPECT_EQ(GetClipRgn(canvas.dc(), region), 0);
  DeleteObject(region);
}

TEST_P(GdiRender, PolygonClipsConvertEveryPointOfEveryPart) {
  // Rounded, the first part spans 0 to 4 both ways; the second is a separate square. Were only the
  // first part converted, the box would end at 4, and two apart make the region complex.
  const KvddPointD points[8] = {{0.4, 0.4}, {3.6, 0.4}, {3.6, 3.6}, {0.4, 3.6}, {6, 5}, {10, 5}, {10, 9}, {6, 9}};
  const int32_t counts[2] = {4, 4};
  render.pushClipPolygons(std::span<const KvddPointD>(points), counts);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetClipRgn(canvas.dc(), region), 1);
  RECT box;
  EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 9);
  DeleteObject(region);
  render.popClipAll();
}

TEST_P(GdiRender, PoppingAClipKeepsExclusiveOrDrawing) {
  render.pushClipRect(0, 0, 11, 9);
  render.setRop2(KvddRasterMode::kXor);
  // The clip was pushed in copy mode, so restoring the context as saved then would also bring copy
  // mode back.
  render.popClip();
  EXPECT_EQ(GetROP2(canvas.dc()), R2_XORPEN);
  render.drawLine(0, 0, 3, 0);
  render.drawLine(0, 0, 3, 0);
  // All 12 * 10 pixels: the second line erased the first, which copy mode would not do.
  EXPECT_EQ(canvas.count(kWhite), 120);
}

TEST_P(GdiRender, FloatingPrimitivesWithoutPointsDrawNothing) {
  const std::span<const KvddPointD> none;
  EXPECT_TRUE(render.drawPolyline(none));
  EXPECT_TRUE(render.fillPolygon(none));
  EXPECT_TRUE(render.drawPolygon(none, false));
  EXPECT_TRUE(render.drawPolyPolyline(none, {}));
  EXPECT_EQ(canvas.count(kWhite), 120);
}

TEST_P(GdiRender, PolygonSetsFillByTheNonzeroRuleAndBlendWhenTranslucent) {
  // Both squares run the same way round, so their overlap, 3 to 6, has winding number 2: filled by
  // the nonzero rule, a hole by the odd rule.
  const KvddPoint points[8] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}, {3, 3}, {9, 3}, {9, 8}, {3, 8}};
  const int32_t counts[3] = {4, 4, 7};  // the last part runs past the points and is left out
  render.fillPolyPolygon(std::span<const KvddPoint>(points), counts);
  EXPECT_EQ(canvas.at(4, 4), kRed);  // overlap stays filled
  EXPECT_EQ(canvas.at(9, 8), kRed);  // border included

  canvas.fill(kWhite);
  render.setTransparency(51);
  render.fillPolyPolygon(std::span<const KvddPoint>(points), counts);
  // 51 / 255 is a fifth, so white's green falls to 255 * 0.8 = 204. Blending the parts one after
  // the other would give about 163 in the overlap.
  EXPECT_NEAR(GetGValue(canvas.at(4, 4)), 204, 1);  // blended once where the parts overlap
  EXPECT_EQ(canvas.at(4, 4), canvas.at(2, 2));
  EXPECT_EQ(canvas.at(10, 9), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Rows, GdiRender, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TopDown" : "BottomUp"; });

// A face whose loop crosses itself some 1,900 times comes by the odd rule, as on the self-draw devices over GDI: it is
// filled without a GDI polygon call, whose fill would sort hundreds of edges a row, the inside by the odd rule and the
// border in the colour, opaque or blended at half translucency.
TEST(GdiRenderCrowdedFaces, FillByTheOddRuleWithoutAGdiPolygonCall) {
  constexpr int kWidth = 160, kHeight = 120;
  std::vector<LoopPoint> loop = wanderingLoop(600, 80, 60, 10, 55, 2025);
  std::vector<KvddPointD> points;
  for (LoopPoint& p : loop) {
    // The loop itself is rounded too, so that the inside test below judges the same outline as the
    // one drawn.
    p = {double(kvddRound(p.x)), double(kvddRound(p.y))};
    points.push_back({p.x, p.y});
  }
  const int32_t counts[] = {int32_t(loop.size())};
  for (const bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent" : "opaque");
    DibCanvas canvas(kWidth, kHeight, true, kWhite);
    CanvasDrawDevice device(canvas);
    KvddGDIRender render;
    render.beginDraw(&device);
    render.setBackgroundColor(kWhite);
    render.setColor(kRed, kRed);
    render.setTransparency(translucent ? 128 : kKvddOpaque);
    PolygonCalls calls;
    ASSERT_TRUE(calls.hooked());
    EXPECT_TRUE(render.fillPolyPolygonByRule(points, counts, KvddFillRule::kEvenOdd));
    render.endDraw();
    // Read after endDraw, so that calls put off until the end of the drawing count too.
    EXPECT_TRUE(calls.pointsPerCall().empty()) << calls.pointsPerCall().size() << " GDI polygon calls";
    // The blended colour is taken from a pixel in the middle; the next two checks show that it is
    // red at half strength over white, not bare background.
    const COLORREF inside = translucent ? canvas.at(80, 60) : kRed;
    EXPECT_EQ(GetRValue(inside), 255);
    EXPECT_NEAR(GetGValue(inside), translucent ? 127 : 0, 2);
    int checked = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool nearTheLoop = false;
        const bool in = insideByTheOddRule({loop}, x, y, 1.5, nearTheLoop);
        // Within 1.5 pixels of the loop the border decides the colour, not the inside rule.
        if (nearTheLoop)
          continue;
        ++checked;
        wrong += canvas.at(x, y) != (in ? inside : kWhite);
      }
    // Keeps the check below from passing because nearly all pixels were skipped.
    EXPECT_GT(checked, 4000);
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels away from the loop";
    // In the translucent round this also shows that the border is not blended a second time over
    // the fill.
    for (const LoopPoint& p : loop)
      ASSERT_EQ(canvas.at(int(p.x), int(p.y)), inside) << "the border at " << p.x << "," << p.y;
  }
}
