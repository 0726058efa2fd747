#include "pixels/gdi/OwnerDrawOutput.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gdi/DibCanvas.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Paints its whole rectangle black and beyond it by 3 pixels on every side, remembering what it was given.
class PaintingDrawable : public KvGiSelfGdiDrawable {
 public:
  bool draw(void* drawContext, void* deviceContext, const int32_t rect[4]) const override {
    ++calls;
    context = drawContext;
    for (int i = 0; i < 4; ++i)
      lastRect[i] = rect[i];
    const RECT area = {std::min(rect[0], rect[2]) - 3, std::min(rect[1], rect[3]) - 3, std::max(rect[0], rect[2]) + 3,
                       std::max(rect[1], rect[3]) + 3};
    HBRUSH black = CreateSolidBrush(kBlack);
    FillRect(static_cast<HDC>(deviceContext), &area, black);
    DeleteObject(black);
    return true;
  }
  mutable int calls = 0;
  mutable void* context = nullptr;
  mutable int32_t lastRect[4] = {};
};

}  // namespace

TEST(OwnerDraw, OpaqueImagesDrawInsideTheirRectangleWithTopAndBottomSwapped) {
  DibCanvas canvas(40, 30, true, kWhite);
  PaintingDrawable drawable;
  int context = 0;
  drawOwnerDrawOpaque(canvas.dc(), {0, 0, 40, 30}, &context, &drawable, 5, 4, 10, 8);
  ASSERT_EQ(drawable.calls, 1);
  EXPECT_EQ(drawable.context, &context);
  EXPECT_EQ(drawable.lastRect[0], 5);
  EXPECT_EQ(drawable.lastRect[1], 12);  // top = y + height
  EXPECT_EQ(drawable.lastRect[2], 15);
  EXPECT_EQ(drawable.lastRect[3], 4);
  EXPECT_EQ(canvas.count(kBlack), 10 * 8);                           // clipped to the image rectangle
  EXPECT_EQ(GetClipRgn(canvas.dc(), CreateRectRgn(0, 0, 0, 0)), 0);  // the clip is put back

  drawOwnerDrawOpaque(canvas.dc(), {30, 0, 40, 30}, &context, &drawable, 5, 4, 10, 8);  // outside the clip
  drawOwnerDrawOpaque(canvas.dc(), {0, 0, 40, 30}, &context, &drawable, 5, 4, 0, 8);    // no area
  drawOwnerDrawOpaque(canvas.dc(), {0, 0, 40, 30}, &context, nullptr, 5, 4, 10, 8);
  EXPECT_EQ(drawable.calls, 1);
}

TEST(OwnerDraw, TranslucentImagesBlendWithinTheClipAndFallBackToOpaqueOnMetafiles) {
  DibCanvas canvas(40, 30, true, kWhite);
  PaintingDrawable drawable;
  drawOwnerDrawTranslucent(canvas.dc(), {0, 0, 20, 30}, nullptr, &drawable, 5, 4, 10, 8, 128);
  ASSERT_EQ(drawable.calls, 1);
  const COLORREF mixed = canvas.at(8, 8);
  EXPECT_NEAR(GetRValue(mixed), 127, 1);
  EXPECT_NEAR(GetRValue(canvas.at(3, 2)), 127, 1);  // the overhang inside the clip blends too
  EXPECT_EQ(canvas.at(1, 1), kWhite);
  EXPECT_EQ(canvas.at(25, 8), kWhite);  // the drawable's overhang stays outside the clip

  HDC metafile = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  drawOwnerDrawTranslucent(metafile, {0, 0, 20, 30}, nullptr, &drawable, 5, 4, 10, 8, 128);
  EXPECT_EQ(drawable.calls, 2);
  DeleteEnhMetaFile(CloseEnhMetaFile(metafile));

  // A clip rectangle of 4097 pixels or more also gets the opaque output.
  canvas.fill(kWhite);
  drawOwnerDrawTranslucent(canvas.dc(), {0, 0, 5000, 30}, nullptr, &drawable, 5, 4, 10, 8, 128);
  EXPECT_EQ(canvas.at(8, 8), kBlack);
}

TEST(OwnerDraw, ItemBoundsAreTheImageRectangleOnePixelLargerRightAndDown) {
  const RECT swapped = {5, 12, 15, 4};
  RECT bounds;
  AlphaBlendOwnerDraw(nullptr, nullptr, &swapped).bounds(bounds);
  EXPECT_EQ(bounds.left, 5);
  EXPECT_EQ(bounds.top, 4);
  EXPECT_EQ(bounds.right, 16);
  EXPECT_EQ(bounds.bottom, 13);
}
