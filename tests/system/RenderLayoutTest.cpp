// kvhost render --layout: the floor plan's sheet drawn as the paper it is (white paper with its shadow in the grey
// surround, its viewports showing the plan in colour), and Model drawn as when no layout is named.
#include <gtest/gtest.h>

#include "support/process/RenderedPicture.h"

namespace {

constexpr Rgb kSurround{128, 128, 128};
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kShadow{0, 0, 0};

TEST(RenderLayout, TheSheetIsPaperWithItsViewportsShowingThePlan) {
  const RenderedPicture sheet = RenderedPicture::render(L"plan --layout Sheet --size 840x594");
  ASSERT_EQ(sheet.error(), "");
  // The sheet, 420 x 297 mm with a margin of 21 mm around it, fills the window's height: 1.752 pixels a millimetre,
  // the paper's middle at the window's.
  EXPECT_EQ(sheet.pixel(5, 5), kSurround) << describe(sheet.pixel(5, 5));
  EXPECT_EQ(sheet.pixel(834, 588), kSurround) << describe(sheet.pixel(834, 588));
  EXPECT_EQ(sheet.pixel(69, 58), kPaper) << "between the paper's edge and the title frame: "
                                         << describe(sheet.pixel(69, 58));
  EXPECT_EQ(sheet.pixel(791, 300), kShadow) << "right of the paper: " << describe(sheet.pixel(791, 300));
  // The first viewport (20..280 x 65..275 mm) shows the plan in colour.
  size_t coloured = 0;
  for (int row = 594 - 470; row < 594 - 160; ++row)
    for (int column = 60; column < 500; ++column) {
      const Rgb c = sheet.pixel(column, row);
      coloured += !(c.r == c.g && c.g == c.b);
    }
  EXPECT_GT(coloured, 2000u);
}

TEST(RenderLayout, ModelIsDrawnAsWithoutALayout) {
  const RenderedPicture named = RenderedPicture::render(L"plan --layout Model");
  const RenderedPicture plain = RenderedPicture::render(L"plan");
  ASSERT_EQ(named.error(), "");
  ASSERT_EQ(plain.error(), "");
  EXPECT_EQ(named.differingPixels(plain), 0u);
}

}  // namespace
