/*
 * Draws polygons, polylines and gradient triangles with constant alpha into small DibCanvas
 * bitmaps and checks single pixels, pixel counts and character pictures. The parameterised tests
 * call alphaBlendPolygon on a device context, once for each of two row orders; the others wrap
 * points in an item object and hand it to alphaBlendItem or ask it for its bounds. Expected
 * colours come from the integer formula in blended. Comparisons of partly blended colours go
 * through expectNear, which allows for rounding, while results at alpha 255 are compared exactly.
 */
#include "pixels/gdi/AlphaBlendItems.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pixels/gdi/GdiMsimg32.h"
#include "gdi/DibCanvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// a over b with a constant alpha, per channel.
int blended(int source, int destination, int alpha) { return (source * alpha + destination * (255 - alpha)) / 255; }

// The channels are compared one by one, because a difference of two packed COLORREF values would
// let a small error in blue outweigh a large one in red. The text in where names the pixel in the
// failure message.
void expectNear(COLORREF actual, COLORREF expected, int tolerance, const char* where) {
  EXPECT_LE(std::abs(GetRValue(actual) - GetRValue(expected)), tolerance) << where;
  EXPECT_LE(std::abs(GetGValue(actual) - GetGValue(expected)), tolerance) << where;
  EXPECT_LE(std::abs(GetBValue(actual) - GetBValue(expected)), tolerance) << where;
}

const std::map<COLORREF, char> kLegend = {{kWhite, '.'}, {kRed, 'R'}, {kBlack, 'K'}};

}  // namespace

class TranslucentPolygon : public ::testing::TestWithParam<bool> {};

TEST_P(TranslucentPolygon, BlendsTheSamePixelsThatAnOpaqueFillWithoutOutlineCovers) {
  const POINT square[4] = {{2, 2}, {7, 2}, {7, 6}, {2, 6}};
  // This canvas is the reference: GDI's own fill with a null pen decides which pixels belong to
  // the square, so the test needs no coverage rule of its own.
  DibCanvas opaque(12, 10, GetParam(), kWhite);
  {
    HBRUSH brush = CreateSolidBrush(kBlack);
    HGDIOBJ oldPen = SelectObject(opaque.dc(), GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(opaque.dc(), brush);
    Polygon(opaque.dc(), square, 4);
    // The old pen and brush go back first, since GDI must not delete a brush that is still
    // selected into a device context.
    SelectObject(opaque.dc(), oldPen);
    SelectObject(opaque.dc(), oldBrush);
    DeleteObject(brush);
  }
  DibCanvas translucent(12, 10, GetParam(), kWhite);
  alphaBlendPolygon(translucent.dc(), {0, 0, 12, 10}, square, kBlack, 128);

  // Black at alpha 128 over white gives (0 * 128 + 255 * 127) / 255 = 127 in each channel.
  const COLORREF half = RGB(blended(0, 255, 128), blended(0, 255, 128), blended(0, 255, 128));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const std::string where = std::to_string(x) + "," + std::to_string(y);
      expectNear(translucent.at(x, y), opaque.at(x, y) == kBlack ? half : kWhite, 1, where.c_str());
    }
  // The square spans 2 to 7 across and 2 to 6 down; without its right and bottom edges that leaves
  // columns 2 to 6 and rows 2 to 5, 20 pixels. This also proves that the reference is not empty.
  EXPECT_EQ(opaque.count(kBlack), 5 * 4) << "GDI's fill leaves the right and bottom edges out";
}

// The two triangles of a translucent rectangle, drawn one after the other as a shell's faces are: the pixels along
// their shared diagonal are blended once, like every other pixel of the rectangle, and none is left out.
TEST_P(TranslucentPolygon, TrianglesSharingAnEdgeBlendEachPixelOnce) {
  constexpr COLORREF kBlue = RGB(0, 0, 255);
  struct Diagonal {
    const char* name;
    RECT rectangle;  // the pixels GDI fills, right and bottom exclusive
    POINT first[3];
    POINT second[3];
  };
  const Diagonal diagonals[] = {
      {"falling", {2, 2, 12, 10}, {{2, 2}, {12, 2}, {12, 10}}, {{2, 2}, {12, 10}, {2, 10}}},
      {"rising", {2, 2, 12, 10}, {{2, 10}, {12, 2}, {12, 10}}, {{2, 10}, {2, 2}, {12, 2}}},
      {"steep", {4, 1, 7, 11}, {{4, 1}, {7, 1}, {7, 11}}, {{4, 1}, {7, 11}, {4, 11}}},
  };
  // Red over blue at alpha 128 gives (128, 0, 127) after one blend. Blending red over that again
  // gives (191, 0, 63), far enough away for a tolerance of 1 to tell the two apart.
  const COLORREF once = RGB(blended(255, 0, 128), 0, blended(0, 255, 128));
  const COLORREF twice = RGB(blended(255, GetRValue(once), 128), 0, blended(0, GetBValue(once), 128));
  for (const Diagonal& diagonal : diagonals) {
    DibCanvas canvas(14, 12, GetParam(), kBlue);
    alphaBlendPolygon(canvas.dc(), {0, 0, 14, 12}, diagonal.first, kRed, 128);
    alphaBlendPolygon(canvas.dc(), {0, 0, 14, 12}, diagonal.second, kRed, 128);
    const RECT& r = diagonal.rectangle;
    int doubled = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 14; ++x) {
        const COLORREF pixel = canvas.at(x, y);
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const std::string where = std::string(diagonal.name) + " " + std::to_string(x) + "," + std::to_string(y);
        expectNear(pixel, inside ? once : kBlue, 1, where.c_str());
        // Pixels blended twice are counted apart from the comparison above, so that a failure
        // shows whether the diagonal was doubled or merely left out.
        doubled += std::abs(GetRValue(pixel) - GetRValue(twice)) <= 1;
      }
    EXPECT_EQ(doubled, 0) << diagonal.name;
  }
}

TEST_P(TranslucentPolygon, StaysInsideTheClipRectangle) {
  DibCanvas canvas(10, 10, GetParam(), kWhite);
  const POINT everything[4] = {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}};
  // The polygon covers the whole canvas, so the clip alone limits the result: columns 3 to 5 and
  // rows 3 and 4, which are the 6 black pixels counted below.
  alphaBlendPolygon(canvas.dc(), {3, 3, 6, 5}, everything, kBlack, 255);
  // The picture is cropped to columns 2 to 6 and rows 2 to 5, one pixel more than the clip on each
  // side, so a spill over any edge would show.
  EXPECT_EQ(canvas.picture(kLegend, {2, 2, 7, 6}), rows({".....", ".KKK.", ".KKK.", "....."}));
  EXPECT_EQ(canvas.count(kBlack), 6);
}

TEST_P(TranslucentPolygon, WithoutAreaDrawsALineInItsOwnColourNotWithTheSelectedPen) {
  DibCanvas canvas(8, 4, GetParam(), kWhite);
  const LOGPEN greenLogPen = {PS_SOLID, {0, 0}, kGreen};
  HPEN green = CreatePenIndirect(&greenLogPen);
  HGDIOBJ previous = SelectObject(canvas.dc(), green);
  // All three points lie on row 2, so the triangle has no inside to fill. The expected line runs
  // from column 1 to column 6 with both ends, in full red in spite of the alpha of 64.
  const POINT flat[3] = {{1, 2}, {6, 2}, {3, 2}};
  alphaBlendPolygon(canvas.dc(), {0, 0, 8, 4}, flat, kRed, 64);
  EXPECT_EQ(canvas.picture(kLegend), rows({"........", "........", ".RRRRRR.", "........"}));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), green);
  SelectObject(canvas.dc(), previous);
  DeleteObject(green);
}

INSTANTIATE_TEST_SUITE_P(Rows, TranslucentPolygon, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TopDown" : "BottomUp"; });

TEST(TranslucentItems, PolygonSetBoundsAreItsPointsGrownByTwoOrItsFirstPointWithoutParts) {
  const POINT points[6] = {{10, 20}, {30, 20}, {30, 40}, {50, 5}, {60, 5}, {55, 9}};
  const int counts[2] = {3, 3};
  RECT bounds;
  // The extremes come from both triangles: x from 10 to 60 and y from 5 to 40, then 2 more on each
  // side, giving 8, 3, 62 and 42.
  AlphaBlendPolyPolygon(points, counts, 2, kRed).bounds(bounds);
  EXPECT_EQ(bounds.left, 8);
  EXPECT_EQ(bounds.top, 3);
  EXPECT_EQ(bounds.right, 62);
  EXPECT_EQ(bounds.bottom, 42);
  // With a part count of 0 the remaining points are ignored and only (10, 20) counts, grown by 2
  // to 8, 18, 12 and 22.
  AlphaBlendPolyPolyline(points, counts, 0, kRed).bounds(bounds);
  EXPECT_EQ(bounds.left, 8);
  EXPECT_EQ(bounds.top, 18);
  EXPECT_EQ(bounds.right, 12);
  EXPECT_EQ(bounds.bottom, 22);
}

TEST(TranslucentItems, CompositingChangesNothingOutsideTheClipThoughTheCopyHasAMargin) {
  DibCanvas canvas(40, 30, true, kWhite);
  // A marker far from the clip: it would be lost if more than the clip were written back.
  canvas.set(0, 0, kGreen);
  const POINT cover[4] = {{-100, -100}, {200, -100}, {200, 200}, {-100, 200}};
  const int counts[1] = {4};
  const AlphaBlendPolyPolygon item(cover, counts, 1, kBlack);
  alphaBlendItem(canvas.dc(), {10, 10, 20, 15}, 255, item);
  EXPECT_EQ(canvas.count(kBlack), 10 * 5);
  // Column 9 is the last one before the clip, and column 20 is its exclusive right edge.
  EXPECT_EQ(canvas.at(9, 12), kWhite);
  EXPECT_EQ(canvas.at(20, 12), kWhite);
  EXPECT_EQ(canvas.at(0, 0), kGreen);
}

TEST(TranslucentItems, PolylineSetBlendsOnlyTheLinePixels) {
  DibCanvas canvas(10, 6, false, kWhite);
  const POINT points[4] = {{1, 1}, {8, 1}, {1, 4}, {8, 4}};
  const int counts[2] = {2, 2};
  alphaBlendItem(canvas.dc(), {0, 0, 10, 6}, 100, AlphaBlendPolyPolyline(points, counts, 2, kBlack));
  const COLORREF mixed = canvas.at(1, 1);
  expectNear(mixed, RGB(blended(0, 255, 100), blended(0, 255, 100), blended(0, 255, 100)), 1, "line pixel");
  // Each line runs from column 1 to column 8 and lacks column 8, so the two lines have 14 pixels,
  // all of exactly the sampled colour.
  EXPECT_EQ(canvas.count(mixed), 2 * 7);  // GDI leaves each polyline's last pixel out
  EXPECT_EQ(canvas.count(kWhite), 60 - 14);
}

TEST(TranslucentItems, GradientTrianglesBlendOverTheCopy) {
  ASSERT_TRUE(isGradientFillAvailable());
  DibCanvas canvas(16, 16, true, kWhite);
  // TRIVERTEX channels are 16 bits wide with the 8-bit value in the high byte, so 0xFF00 in the
  // third channel is a blue of 255.
  const TRIVERTEX vertices[3] = {{0, 0, 0, 0, 0xFF00, 0}, {16, 0, 0, 0, 0xFF00, 0}, {0, 16, 0, 0, 0xFF00, 0}};
  const GRADIENT_TRIANGLE mesh[1] = {{0, 1, 2}};
  alphaBlendItem(canvas.dc(), {0, 0, 16, 16}, 255, AlphaBlendGradientFill(vertices, 3, mesh, 1));
  EXPECT_EQ(canvas.at(2, 2), RGB(0, 0, 255));
  // The triangle's long side runs from (16, 0) to (0, 16), so (15, 15) lies beyond it and must
  // keep the white of the copy.
  EXPECT_EQ(canvas.at(15, 15), kWhite);
}
