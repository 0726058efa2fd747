// The self-draw geometry drawing into a real 32-bit DIB device: colour resolution through the palette, fading,
// draw modes, primitives, viewport clears and borders, tracking splitters and the small-text substitutes.
#include "output/selfdraw/KvGiSelfDrawGeometry.h"

#include <gtest/gtest.h>

#include "SelfDrawFixture.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvdb/entities/images/KvRasterImageBGRA.h"
#include "layouts/KvGsLineweightTable.h"

namespace {

using namespace outputtest;

class SelfDrawGeometry : public SelfDrawWindow {
 protected:
  // One whole-device view, cleared to the background, lineweights off (pen width 0, one pixel).
  void beginWholeView() {
    TestView& view = addView(KvGsDCRect(0, kWidth, kHeight, 0));
    beginPass();
    geometry.beginViewport(&view, true, false);
  }
  void point(int x, int y) {
    const KvGePoint3d p(x, y, 0);
    geometry.polylineOut(1, &p);
  }
  void square(int x0, int y0, int x1, int y1) {
    const KvGePoint3d corners[4] = {{double(x0), double(y0), 0},
                                    {double(x1), double(y0), 0},
                                    {double(x1), double(y1), 0},
                                    {double(x0), double(y1), 0}};
    geometry.polygonOut(4, corners);
  }
};

TEST_F(SelfDrawGeometry, EntityColoursResolveThroughThePaletteAndReachThePixels) {
  beginWholeView();
  struct Case {
    KvCmEntityColor color;
    KvddColor expected;
  };
  KvCmEntityColor trueColor(KvCmColorMethod::kByColor);
  trueColor.setRGB(0x10, 0x20, 0x30);
  const Case cases[] = {
      {KvCmEntityColor(KvCmColorMethod::kForeground), kForeground},
      {KvCmEntityColor(KvCmColorMethod::kByLayer), kForeground},
      {KvCmEntityColor(KvCmColorMethod::kByBlock), kForeground},
      {KvCmEntityColor::fromIndex(1), kIndexRed},
      {trueColor, 0x302010},
  };
  int x = 1;
  for (const Case& c : cases) {
    geometry.setEntityColor(c.color);
    EXPECT_EQ(geometry.outputColor(), c.expected) << std::hex << c.color.getRGBM();
    point(x, 1);
    EXPECT_EQ(at(x, 1), c.expected) << std::hex << c.color.getRGBM();
    x += 2;
  }
  endPass();
}

TEST_F(SelfDrawGeometry, FadingAtFortyPercentMovesBlackTowardsTheWhiteBackground) {
  beginWholeView();
  geometry.setFading(40);
  geometry.setEntityColor(KvCmEntityColor(KvCmColorMethod::kForeground));
  EXPECT_EQ(geometry.outputColor(), 0x666666u);  // trunc(255 * 0.4) = 102 in each channel
  point(3, 3);
  EXPECT_EQ(at(3, 3), 0x666666u);
  geometry.setFading(0);
  EXPECT_EQ(geometry.outputColor(), kForeground) << "switching fading off restores the colour asked for";
  endPass();
}

TEST_F(SelfDrawGeometry, ForegroundAndBackgroundDrawModesIgnoreColourRequests) {
  beginWholeView();
  geometry.setDrawModeIfChanged(KvGiDrawMode::kForeground);
  geometry.setEntityColor(KvCmEntityColor::fromIndex(1));
  EXPECT_EQ(geometry.outputColor(), kForeground);
  geometry.setDrawModeIfChanged(KvGiDrawMode::kBackground);
  geometry.setRgbColor(kIndexRed);
  EXPECT_EQ(geometry.outputColor(), kBackground);
  geometry.setDrawModeIfChanged(KvGiDrawMode::kNormal);
  geometry.setRgbColor(kIndexRed);
  EXPECT_EQ(geometry.outputColor(), kIndexRed);
  endPass();
}

TEST_F(SelfDrawGeometry, FillExclusiveOrModeFillsInExclusiveOrAndOutlinesInCopy) {
  beginWholeView();
  constexpr KvddColor kBlue = kvddRgb(0, 0, 255);
  constexpr KvddColor kGreen = kvddRgb(0, 255, 0);
  geometry.setFill(true);
  geometry.setRgbColor(kBlue);
  square(2, 2, 12, 12);
  ASSERT_EQ(at(6, 6), kBlue);

  geometry.setDrawModeIfChanged(KvGiDrawMode::kFillXor);
  geometry.setRgbColor(kGreen);
  square(8, 8, 18, 18);
  // The mask is the background: over the background the fill shows its own colour, over blue the combination.
  EXPECT_EQ(at(15, 15), kGreen);
  EXPECT_EQ(at(9, 9), kBlue ^ kGreen ^ kBackground);
  geometry.setFill(false);
  square(20, 2, 30, 12);
  EXPECT_EQ(at(20, 5), kGreen) << "outlines draw in copy mode";
  EXPECT_EQ(geometry.render()->rop2(), KvddRasterMode::kCopy);

  // A quadrilateral collapsed to a line is not drawn in exclusive-or, so drawing it twice leaves it in place.
  geometry.setFill(true);
  const KvGePoint3d line[4] = {{22, 20, 0}, {22, 20, 0}, {30, 20, 0}, {30, 20, 0}};
  geometry.setVertexData(4, line);
  const int32_t quad[4] = {0, 1, 2, 3};
  geometry.meshFaceOut(quad, nullptr);
  geometry.meshFaceOut(quad, nullptr);
  EXPECT_EQ(at(26, 20), kGreen);
  endPass();
}

TEST_F(SelfDrawGeometry, PolylinesBecomeLinesAndPointsAndOpenOutlinesClose) {
  beginWholeView();
  geometry.setRgbColor(kIndexRed);
  const KvGePoint3d two[2] = {{1, 1, 0}, {5, 1, 0}};
  geometry.polylineOut(2, two);
  for (int x = 1; x <= 5; ++x)
    EXPECT_EQ(at(x, 1), kIndexRed) << x;
  // An unfilled triangle whose last point differs from the first gets its closing edge.
  const KvGePoint3d triangle[3] = {{10, 10, 0}, {20, 10, 0}, {10, 20, 0}};
  geometry.polygonOut(3, triangle);
  EXPECT_EQ(at(10, 15), kIndexRed);
  EXPECT_EQ(at(12, 12), kBackground) << "not filled";
  endPass();
}

TEST_F(SelfDrawGeometry, TwoTiledViewportsGetBordersAndTheActiveOneItsInnerFrame) {
  TestView& left = addView(KvGsDCRect(0, 20, kHeight, 0));
  TestView& right = addView(KvGsDCRect(20, kWidth, kHeight, 0));
  right.active = true;
  beginPass();
  for (TestView* view : {&left, &right}) {
    geometry.beginViewport(view, true, false);
    geometry.endViewport();
  }
  endPass();
  constexpr KvddColor kActive = 0xBF640A;
  // Both borders meet on column 20; the right view's right and bottom edges sit one pixel inside the device.
  EXPECT_EQ(at(20, 15), kForeground);
  EXPECT_EQ(at(1, 15), kForeground);
  EXPECT_EQ(at(kWidth - 2, 15), kForeground);
  EXPECT_EQ(at(30, kHeight - 2), kForeground);
  EXPECT_EQ(at(10, 15), kBackground);
  // The active frame runs 5 pixels inside the right view, and nowhere in the left one.
  EXPECT_EQ(at(25, 15), kActive);
  EXPECT_EQ(at(30, 5), kActive);
  EXPECT_EQ(at(5, 15), kBackground);
  EXPECT_EQ(at(30, 15), kBackground);
}

TEST_F(SelfDrawGeometry, ASingleViewHasNoBorderAndAViewportWithoutLineweightsDrawsThin) {
  TestView& view = addView(KvGsDCRect(0, kWidth, kHeight, 0));
  beginPass();
  geometry.beginViewport(&view, true, false);
  geometry.setPenWidth(6);
  geometry.setLineWeight(KvGiLineWeight::k200);
  EXPECT_EQ(geometry.penWidth(), 6) << "a viewport without lineweight mapping keeps pen widths as they are";
  geometry.endViewport();
  endPass();
  EXPECT_EQ(count(kBackground), kWidth * kHeight);
}

// A view with the display's line-weight table draws each line weight with the table's width; the default weight is
// the host's (0.25 mm), and with line-weight display off the drawing keeps one-pixel lines.
TEST_F(SelfDrawGeometry, LineWeightsDrawWithTheViewTablesWidths) {
  TestView& view = addView(KvGsDCRect(0, kWidth, kHeight, 0));
  view.setLineweightEnum(buildLineweightTable(1.0));
  beginPass();
  auto litRowsOfLine = [&](KvGiLineWeight weight) {
    geometry.beginViewport(&view, true, false);
    geometry.setRgbColor(kIndexRed);
    geometry.setLineWeight(weight);
    const KvGePoint3d ends[2] = {{5, 15, 0}, {35, 15, 0}};
    geometry.polylineOut(2, ends);
    int rows = 0;
    for (int y = 0; y < kHeight; ++y)
      rows += at(20, y) == kIndexRed;
    geometry.endViewport();
    return rows;
  };
  struct Case {
    KvGiLineWeight weight;
    int pixels;
  };
  const Case cases[] = {{KvGiLineWeight::k000, 1},
                        {KvGiLineWeight::k050, 10},
                        {KvGiLineWeight::k070, 14},
                        {KvGiLineWeight::kByDefault, 2}};
  for (const Case& c : cases) {
    const int rows = litRowsOfLine(c.weight);
    EXPECT_GE(rows, c.pixels) << int(c.weight);
    EXPECT_LE(rows, c.pixels + 1) << int(c.weight);
  }
  // The device switches the display off as it does before a view update: the switch, then the thinnest pen.
  geometry.setLineweightDisplay(false);
  geometry.setPenWidth(0);
  EXPECT_EQ(litRowsOfLine(KvGiLineWeight::k070), 1) << "line weights not displayed";
  endPass();
}

TEST_F(SelfDrawGeometry, ThickTrackingSplittersFillAFivePixelBar) {
  beginWholeView();
  geometry.setRgbColor(kForeground);
  geometry.drawTrackingSplitter(KvddRect{4, 10, 30, 14}, kIndexRed, true);
  EXPECT_EQ(geometry.outputColor(), kForeground) << "the splitter keeps the output colour";
  endPass();
  // fillRect(left + 3, top, width - 5, 5): columns 7..27, rows 10..14.
  EXPECT_EQ(at(7, 10), kIndexRed);
  EXPECT_EQ(at(27, 14), kIndexRed);
  EXPECT_EQ(at(6, 12), kBackground);
  EXPECT_EQ(at(28, 12), kBackground);
  EXPECT_EQ(at(15, 15), kBackground);
  EXPECT_EQ(count(kIndexRed), 21 * 5);
}

// A 4 x 2 image drawn at 5 pixels a pixel: each of its pixels a 5 x 5 square of the device, rows down from the
// top-left corner; a boundary of two points keeps the rectangle between them.
TEST_F(SelfDrawGeometry, RasterImagesLandPixelForPixelThroughTheHostServiceAndTheirBoundaryClipsThem) {
  // Bottom row first, blue, green, red, alpha: the top row red, green, blue, white; the bottom row all black.
  std::vector<uint8_t> bgra = {0, 0, 0,   255, 0, 0,   0, 255, 0,   0, 0, 255, 0,   0,   0,   255,
                               0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  const KvSmartPtr<KvGiRasterImage> image = kvRasterNewImageBGRA(4, 2, std::move(bgra));
  beginWholeView();
  const KvGePoint3d origin(10, 20, 0);  // the lower-left corner; v runs up the image, so up the screen
  const KvGeVector3d u(5, 0, 0), v(0, -5, 0);
  geometry.rasterImageProc(origin, u, v, image.get(), nullptr, 0);
  EXPECT_EQ(at(12, 12), kvddRgb(255, 0, 0));
  EXPECT_EQ(at(17, 12), kvddRgb(0, 255, 0));
  EXPECT_EQ(at(22, 14), kvddRgb(0, 0, 255));
  EXPECT_EQ(at(27, 12), kvddRgb(255, 255, 255));
  EXPECT_EQ(at(12, 17), kvddRgb(0, 0, 0));
  EXPECT_EQ(at(12, 21), kBackground) << "below the image";
  EXPECT_EQ(at(31, 12), kBackground) << "right of the image";

  geometry.beginViewport(views.back().get(), true, false);
  // The boundary's points are moved to their pixels' centres: from the centre of the top-left pixel to the centre
  // of the third pixel of the bottom row, device (12.5, 12.5) to (22.5, 17.5).
  const KvGePoint2d boundary[2] = {{0, 0}, {2, 1}};
  geometry.rasterImageProc(origin, u, v, image.get(), boundary, 2);
  EXPECT_EQ(at(14, 14), kvddRgb(255, 0, 0));
  EXPECT_EQ(at(19, 14), kvddRgb(0, 255, 0));
  EXPECT_EQ(at(19, 16), kvddRgb(0, 0, 0));
  EXPECT_EQ(at(11, 14), kBackground) << "left of the boundary";
  EXPECT_EQ(at(24, 14), kBackground) << "right of the boundary";
  EXPECT_EQ(at(14, 19), kBackground) << "below the boundary";

  // Translucent: half the red over the white background; with its own transparency the image's clear pixels
  // (alpha 0, its bottom-left one here) let the background through.
  geometry.beginViewport(views.back().get(), true, false);
  geometry.setTransparencyAlpha(128);
  geometry.rasterImageProc(origin, u, v, image.get(), nullptr, 0);
  EXPECT_EQ(at(12, 12), kvddRgb(255, 127, 127));
  geometry.setTransparencyAlpha(kKvddOpaque);
  geometry.beginViewport(views.back().get(), true, false);
  std::vector<uint8_t> clear = {0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  const KvSmartPtr<KvGiRasterImage> holed = kvRasterNewImageBGRA(2, 2, std::move(clear));
  geometry.rasterImageProc(origin, u, v, holed.get(), nullptr, 0, true);
  EXPECT_EQ(at(12, 17), kBackground) << "a clear pixel of a transparent image";
  EXPECT_EQ(at(17, 17), kvddRgb(0, 0, 0));
  EXPECT_EQ(at(12, 12), kvddRgb(255, 0, 0));
  endPass();
}

// Exposes the shared TrueType output, which the geometry's text procedures call.
class TextGeometry : public KvGiSelfDrawGeometry {
 public:
  using KvGiBaseGeometry::outputTrueTypeText;
};

TEST_F(SelfDrawGeometry, TextTooSmallToReadBecomesABarOrALineAndMidSizeTextIsNotDrawn) {
  TextGeometry text;
  text.setPalette(palette.data(), uint16_t(palette.size()));
  TestView& view = addView(KvGsDCRect(0, kWidth, kHeight, 0));
  text.setupForView(device.get(), window.get());
  text.beginViewport(&view, true, false);
  text.setRgbColor(kIndexRed);
  const KvGeVector3d along(1, 0, 0);
  const double advances[3] = {4, 4, 4};
  LOGFONTW font = {};
  auto* windowsFont = reinterpret_cast<const tagLOGFONTW*>(&font);
  // 4 pixels high and 12 wide: a filled bar above the baseline at row 10.
  text.outputTrueTypeText({2, 10, 0}, along, L"abc", 3, 4.0, 12.0, advances, windowsFont);
  EXPECT_EQ(at(8, 8), kIndexRed);
  EXPECT_EQ(at(8, 12), kBackground);
  const int bar = count(kIndexRed);
  EXPECT_GE(bar, 12 * 4);
  // 1 pixel wide: a line.
  text.outputTrueTypeText({2, 20, 0}, along, L"a", 1, 10.0, 1.0, advances, windowsFont);
  EXPECT_EQ(at(2, 20), kIndexRed);
  EXPECT_EQ(count(kIndexRed), bar + 2);
  // 7 pixels high: too small for a font, too large for a substitute.
  text.outputTrueTypeText({20, 25, 0}, along, L"abc", 3, 7.0, 12.0, advances, windowsFont);
  EXPECT_EQ(count(kIndexRed), bar + 2);
  text.endView();
}

TEST_F(SelfDrawGeometry, GlyphModeFollowsTextSizeAndPlane) {
  beginWholeView();
  const KvGiTextStyle style;
  struct Case {
    bool fontPath;
    double height;
    bool outOfPlane;
    int32_t glyphMode;
  };
  const Case cases[] = {
      {true, 4, false, 1},   // small-text substitute
      {true, 12, false, 2},  // a Windows font
      {true, 6, true, -6},   // rotated out of the screen: outlines, unfilled under 9 pixels
      {true, 1200, false, -1200}, {false, 3, false, 1}, {false, 6, false, -6},
  };
  for (const Case& c : cases) {
    geometry.beginText(style, c.fontPath);
    const KvGeVector3d direction = c.outOfPlane ? KvGeVector3d(0.6, 0, 0.8) * 10.0 : KvGeVector3d(10, 0, 0);
    geometry.setupTextGlyphs(direction, KvGeVector3d(0, -c.height, 0));
    EXPECT_EQ(geometry.glyphMode(), c.glyphMode) << c.height << (c.outOfPlane ? " rotated" : "");
    geometry.endText();
  }
  endPass();
}

}  // namespace

namespace {

using namespace outputtest;

class SelfDrawTranslucency : public SelfDrawWindow {};

TEST_F(SelfDrawTranslucency, HighlightingDrawsOpaqueAndKeepsOnlyKnownStyles) {
  TestView& view = addView(KvGsDCRect(0, kWidth, kHeight, 0));
  beginPass();
  geometry.beginViewport(&view, true, false);
  geometry.setTransparency(KvCmTransparency(uint8_t(128)));
  EXPECT_EQ(geometry.transparencyAlpha(), 128);
  EXPECT_EQ(geometry.render()->transparency(), 128);
  geometry.setHighlight(true, 7);
  EXPECT_EQ(geometry.highlightStyle(), 0) << "styles beyond the known six become the plain one";
  EXPECT_EQ(geometry.render()->rop2(), KvddRasterMode::kHighlight);
  geometry.setTransparency(KvCmTransparency(uint8_t(128)));
  EXPECT_EQ(geometry.transparencyAlpha(), kKvddOpaque) << "highlighted geometry is drawn opaque";
  geometry.setHighlight(false, 0);
  EXPECT_EQ(geometry.render()->rop2(), KvddRasterMode::kCopy);
  // The translucency switch turns translucency off until it is switched on again.
  geometry.setHighlight(false, kKvGiTranslucencySwitch);
  geometry.setTransparency(KvCmTransparency(uint8_t(64)));
  EXPECT_EQ(geometry.transparencyAlpha(), kKvddOpaque);
  geometry.setHighlight(true, kKvGiTranslucencySwitch);
  geometry.setTransparency(KvCmTransparency(uint8_t(64)));
  EXPECT_EQ(geometry.transparencyAlpha(), 64);
  geometry.endViewport();
  EXPECT_EQ(geometry.transparencyAlpha(), kKvddOpaque) << "a viewport ends opaque";
  endPass();
}

}  // namespace
