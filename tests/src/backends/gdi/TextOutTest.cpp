/*
 * Writes short runs of text into a memory canvas and judges them by the box and the colours of
 * their ink, so that no test depends on exact glyph shapes. The direct output functions are
 * checked for placement, fill modes, rotated and mirrored frames, and for the context state they
 * leave behind. The text item is checked for its computed bounds and for blending through
 * alphaBlendItem.
 */
#include "pixels/gdi/GdiTextOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "gdi/DibCanvas.h"
#include "kvbase/rx/basics/KvError.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(20, 30, 200);
constexpr COLORREF kPatternBackground = RGB(250, 240, 10);

LOGFONTW testFont(int height) {
  LOGFONTW font = {};
  // A negative height asks GDI for the character height, without the internal leading.
  font.lfHeight = -height;
  font.lfWeight = FW_BOLD;
  std::wcscpy(font.lfFaceName, L"Tahoma");
  return font;
}

// The box of the pixels that differ from the background.
RECT inkBox(const DibCanvas& canvas) {
  // Starts inside out, so a canvas without ink leaves right at -1; callers test for that. The
  // edges found are inclusive pixel positions.
  RECT box = {canvas.width(), canvas.height(), -1, -1};
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.at(x, y) != kWhite) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x);
        box.bottom = std::max<LONG>(box.bottom, y);
      }
  return box;
}

const wchar_t kText[] = L"HHHH";
const int kAdvances[4] = {12, 12, 12, 12};

}  // namespace

TEST(TextOutput, PlainTextSitsOnItsBaselineAndLeavesTheContextAsItWas) {
  DibCanvas canvas(80, 40, true, kWhite);
  const LOGFONTW font = testFont(20);
  SetBkMode(canvas.dc(), OPAQUE);
  SetTextAlign(canvas.dc(), TA_TOP | TA_LEFT);
  HGDIOBJ fontBefore = GetCurrentObject(canvas.dc(), OBJ_FONT);
  // The return value is the background mode the context had before the call.
  EXPECT_EQ(gdiTextOutPlain(canvas.dc(), 10, 30, kText, 4, kAdvances, font, kInk, kWhite, false, false), OPAQUE);
  const RECT box = inkBox(canvas);
  EXPECT_EQ(box.bottom, 29);  // baseline alignment: the glyphs end just above y = 30
  EXPECT_GE(box.left, 10);
  // Four advances of 12 pixels make the run 48 wide.
  EXPECT_LE(box.right, 10 + 48);
  EXPECT_GT(canvas.count(kInk), 50);
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
  EXPECT_EQ(GetTextAlign(canvas.dc()), UINT(TA_TOP | TA_LEFT));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), fontBefore);
}

TEST(TextOutput, PatternAndExclusiveOrFillsAndTheRasterOperationAfterThem) {
  DibCanvas canvas(80, 40, true, kWhite);
  const LOGFONTW font = testFont(24);
  gdiTextOutPlain(canvas.dc(), 4, 32, kText, 4, kAdvances, font, kInk, kPatternBackground, true, false);
  EXPECT_GT(canvas.count(kInk), 20);
  EXPECT_GT(canvas.count(kPatternBackground), 5);  // the highlight lattice inside the glyphs

  canvas.fill(kWhite);
  SetROP2(canvas.dc(), R2_MERGEPEN);
  gdiTextOutPlain(canvas.dc(), 4, 32, kText, 4, kAdvances, font, RGB(255, 0, 0), kWhite, false, true);
  EXPECT_EQ(GetROP2(canvas.dc()), R2_MERGEPEN);   // kept
  EXPECT_GT(canvas.count(RGB(0, 255, 255)), 20);  // white XOR red
  // The raster operation is still R2_MERGEPEN here, so the exclusive or comes from the call's last
  // argument and not from the context.
  gdiTextOutPlain(canvas.dc(), 4, 32, kText, 4, kAdvances, font, RGB(255, 0, 0), kWhite, false, true);
  EXPECT_EQ(canvas.count(kWhite), 80 * 40);  // a second pass erases it

  gdiTextOutPlain(canvas.dc(), 4, 32, kText, 4, kAdvances, font, kInk, kWhite, true, true);
  // Pattern and exclusive or together do not keep the operation: R2_MERGEPEN was set before the
  // call.
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
}

TEST(TextOutput, TransformedFramesRotateAndMirrorTheRunAroundItsOrigin) {
  // Not exactly 0 but about 6e-17, so the turned frame also has the tiny remainders of a computed
  // direction.
  const double c = std::cos(std::numbers::pi / 2);
  struct Case {
    KvGeVector2d direction, up;
    // Where the ink must lie relative to the origin (60, 60).
    bool inkLeftOfOrigin, inkAboveOrigin;
  } cases[] = {
      {{1, 0}, {0, -1}, false, true},  // upright
      {{c, -1}, {-1, c}, true, true},  // turned a quarter to the left: the run goes up, its glyphs lie left of it
      {{-1, 0}, {0, -1}, true, true},  // mirrored: the run goes left, still upright
  };
  for (const auto& test : cases) {
    DibCanvas canvas(120, 120, true, kWhite);
    KvGsTextFrame frame;
    frame.transformed = true;
    frame.direction = test.direction;
    frame.up = test.up;
    LOGFONTW font = testFont(16);
    gdiTextOut(canvas.dc(), 60, 60, &frame, kText, 4, kAdvances, font, kInk, kWhite, false, false);
    const RECT box = inkBox(canvas);
    // Without ink the box would still be inside out and could pass some of the checks below.
    ASSERT_GE(box.right, 0) << "no ink";
    // One pixel of tolerance on either side of the origin at 60.
    if (test.inkLeftOfOrigin)
      EXPECT_LE(box.right, 61);
    else
      EXPECT_GE(box.left, 59);
    if (test.inkAboveOrigin)
      EXPECT_LE(box.bottom, 61);
    // A world transform needs GM_ADVANCED, so the mode and the identity transform both have to be
    // put back.
    EXPECT_EQ(GetGraphicsMode(canvas.dc()), GM_COMPATIBLE);
    XFORM world;
    GetWorldTransform(canvas.dc(), &world);
    EXPECT_EQ(world.eM11, 1.0f);
    EXPECT_EQ(world.eDx, 0.0f);
  }
}

TEST(TextOutput, FrameFontsSetTheWidthAndHeightAndOverflowThrows) {
  DibCanvas canvas(40, 40, true, kWhite);
  KvGsTextFrame frame;
  frame.hasFont = true;
  // The call writes the size it worked out into the font: 20 * 6 / 10 = 12.
  frame.font = {10.0, 6.0, 10.0};
  frame.direction = {20, 0};
  LOGFONTW font = testFont(12);
  gdiTextOut(canvas.dc(), 2, 30, &frame, kText, 1, kAdvances, font, kInk, kWhite, false, false);
  EXPECT_EQ(font.lfWidth, 12);  // |direction| x width / above

  frame.transformed = true;
  frame.up = {0, -30};
  gdiTextOut(canvas.dc(), 2, 30, &frame, kText, 1, kAdvances, font, kInk, kWhite, false, false);
  // In a transformed frame the height is the length of the up vector, negative for a character
  // height. The width still follows the direction alone.
  EXPECT_EQ(font.lfHeight, -30);
  EXPECT_EQ(font.lfWidth, 12);

  // 1e12 * 6 / 10 is far beyond a 32-bit font width.
  frame.direction = {1e12, 0};
  EXPECT_THROW(gdiTextOut(canvas.dc(), 2, 30, &frame, kText, 1, kAdvances, font, kInk, kWhite, false, false), KvError);
}

TEST(TextItem, BoundsAtEscapementZeroAndRotated) {
  const int advances[10] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  LOGFONTW font = testFont(20);
  RECT bounds;
  AlphaBlendDrawText(100, 200, L"0123456789", 10, advances, &font, kInk, kWhite, nullptr).bounds(bounds);
  // A margin of 5 surrounds the run of 10 * 10 pixels and its height of 20: x from 100 - 5 to 200
  // + 5, y from 200 - 20 - 5 to 200 + 5.
  EXPECT_EQ(bounds.left, 95);
  EXPECT_EQ(bounds.top, 175);
  EXPECT_EQ(bounds.right, 205);
  EXPECT_EQ(bounds.bottom, 205);

  // Escapement counts tenths of a degree. The length now lies along y, 200 - 100 - 5 = 95, and the
  // height to the left, 100 - 20 - 5 = 75.
  font.lfEscapement = 900;  // a quarter turn: the run goes up the screen
  AlphaBlendDrawText(100, 200, L"0123456789", 10, advances, &font, kInk, kWhite, nullptr).bounds(bounds);
  EXPECT_EQ(bounds.left, 75);
  EXPECT_EQ(bounds.right, 105);
  EXPECT_EQ(bounds.top, 95);
  EXPECT_EQ(bounds.bottom, 205);
}

TEST(TextItem, CompositesTranslucentText) {
  DibCanvas canvas(80, 40, true, kWhite);
  const LOGFONTW font = testFont(24);
  alphaBlendItem(canvas.dc(), {0, 0, 80, 40}, 128,
                 AlphaBlendDrawText(4, 32, kText, 4, kAdvances, &font, RGB(0, 0, 0), kWhite, nullptr));
  const RECT box = inkBox(canvas);
  ASSERT_GE(box.right, 0);
  EXPECT_EQ(canvas.count(RGB(0, 0, 0)), 0);
  // Black at 128 of 255 over white is about 127; either rounding is accepted. Pixels on smoothed
  // edges may be lighter and are not counted.
  EXPECT_GT(canvas.count(RGB(127, 127, 127)) + canvas.count(RGB(128, 128, 128)), 20);
}
