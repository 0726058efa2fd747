// The mask fill beside GDI's own polygon fill: the same brush, raster operation, brush origin and clip over the same
// self-crossing polygon set leave the same pixels, but for those next to an edge, where the scan line takes in the
// pixels of each edge's run.
#include "pixels/gdi/GdiMaskFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gi/CrowdedLoop.h"
#include "gdi/DibCanvas.h"
#include "pixels/gdi/HighlightPatternBrush.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;
constexpr COLORREF kRed = RGB(220, 20, 40);
constexpr COLORREF kBlue = RGB(10, 30, 230);

// A loop of 400 vertices wandering round the middle, and a rectangle over its left part that runs off the canvas, in
// device pixels.
struct CrowdedSet {
  std::vector<std::vector<LoopPoint>> loops;
  std::vector<KvddPoint> points;
  std::vector<int32_t> counts;
};

CrowdedSet crowdedSet() {
  CrowdedSet set;
  std::vector<LoopPoint> wandering = wanderingLoop(400, 60, 45, 8, 40, 77);
  set.loops = {wandering, {{-20, 30}, {40, 30}, {40, 60}, {-20, 60}}};
  for (std::vector<LoopPoint>& loop : set.loops) {
    for (LoopPoint& p : loop) {
      p = {std::round(p.x), std::round(p.y)};
      set.points.push_back({int32_t(p.x), int32_t(p.y)});
    }
    set.counts.push_back(int32_t(loop.size()));
  }
  return set;
}

// Upright stripes of two greys, so that an exclusive-or shows what lay under it.
void paintStripes(DibCanvas& canvas) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      canvas.set(x, y, (x / 3) % 2 ? RGB(90, 90, 90) : RGB(170, 170, 170));
}

struct Case {
  const char* name;
  int rop2;
  bool pattern;  // the highlight stipple instead of a solid brush
  POINT origin;  // the brush origin
  bool clipped;  // an elliptic clip region over the middle
};

TEST(GdiMaskFill, PaintsTheBrushAsGdisFillDoesAwayFromTheEdges) {
  const CrowdedSet set = crowdedSet();
  const Case cases[] = {
      {"solid", R2_COPYPEN, false, {0, 0}, false},
      {"exclusive-or", R2_XORPEN, false, {0, 0}, false},
      {"stipple moved by its brush origin", R2_COPYPEN, true, {3, 5}, false},
      {"exclusive-or stipple moved by its brush origin", R2_XORPEN, true, {3, 5}, false},
      {"clipped", R2_COPYPEN, false, {0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibCanvas gdi(kWidth, kHeight);
    DibCanvas masked(kWidth, kHeight);
    const HBRUSH brush = c.pattern ? createHighlightPatternBrush(kRed, kBlue) : CreateSolidBrush(kRed);
    const HRGN clip = CreateEllipticRgn(20, 10, 100, 80);
    for (DibCanvas* canvas : {&gdi, &masked}) {
      paintStripes(*canvas);
      SetROP2(canvas->dc(), c.rop2);
      SetBrushOrgEx(canvas->dc(), c.origin.x, c.origin.y, nullptr);
      SelectObject(canvas->dc(), brush);
      SelectObject(canvas->dc(), GetStockObject(NULL_PEN));
      SetTextColor(canvas->dc(), kBlue);
      SetBkColor(canvas->dc(), kRed);
      if (c.clipped)
        SelectClipRgn(canvas->dc(), clip);
    }
    SetPolyFillMode(gdi.dc(), ALTERNATE);
    PolyPolygon(gdi.dc(), reinterpret_cast<const POINT*>(set.points.data()), set.counts.data(), int(set.counts.size()));
    ASSERT_TRUE(gdiPolyPolygonThroughMask(masked.dc(), set.points, set.counts, KvddFillRule::kEvenOdd));
    EXPECT_EQ(GetTextColor(masked.dc()), kBlue) << "the text colour is put back";
    EXPECT_EQ(GetBkColor(masked.dc()), kRed) << "the background colour is put back";

    DibCanvas untouched(kWidth, kHeight);
    paintStripes(untouched);
    int checked = 0, painted = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool nearAnEdge = false;
        insideByTheOddRule(set.loops, x, y, 1.5, nearAnEdge);
        if (nearAnEdge)
          continue;
        ++checked;
        painted += masked.at(x, y) != untouched.at(x, y);
        ASSERT_EQ(masked.at(x, y), gdi.at(x, y)) << "at " << x << "," << y;
      }
    EXPECT_GT(checked, 3000);
    EXPECT_GT(painted, 200);
    for (DibCanvas* canvas : {&gdi, &masked}) {
      SelectClipRgn(canvas->dc(), nullptr);
      SelectObject(canvas->dc(), GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(clip);
    DeleteObject(brush);
  }
}

// A set without area paints nothing, as GDI's fill of it does, and so does one outside the clip.
TEST(GdiMaskFill, ASetWithoutAreaOrOutsideTheClipPaintsNothing) {
  DibCanvas canvas(16, 16, true, RGB(255, 255, 255));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  const KvddPoint flat[] = {{2, 5}, {12, 5}, {6, 5}};
  const KvddPoint away[] = {{30, 2}, {40, 2}, {40, 12}};
  const int32_t three[] = {3};
  EXPECT_TRUE(gdiPolyPolygonThroughMask(canvas.dc(), flat, three, KvddFillRule::kEvenOdd));
  EXPECT_TRUE(gdiPolyPolygonThroughMask(canvas.dc(), away, three, KvddFillRule::kEvenOdd));
  EXPECT_EQ(canvas.count(RGB(255, 255, 255)), 16 * 16);
  const int32_t onePoint[] = {1, 2};
  EXPECT_FALSE(gdiPolyPolygonThroughMask(canvas.dc(), flat, onePoint, KvddFillRule::kEvenOdd)) << "a part of one point";
  SetROP2(canvas.dc(), R2_MERGEPEN);
  EXPECT_FALSE(gdiPolyPolygonThroughMask(canvas.dc(), away, three, KvddFillRule::kEvenOdd))
      << "another raster operation";
}

}  // namespace
