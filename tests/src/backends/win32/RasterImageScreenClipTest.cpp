#include "pixels/win32/RasterImageScreenClip.h"

#include <gtest/gtest.h>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

// An image of a given pixel size; its pixels play no part in the clip.
class SizedImage : public KvGiRasterImage {
 public:
  SizedImage(uint32_t width, uint32_t height, uint32_t realScale = 1)
      : m_width(width), m_height(height), m_realScale(realScale) {}
  uint32_t pixelWidth() const override { return m_width; }
  uint32_t pixelHeight() const override { return m_height; }
  uint32_t realPixelWidth() const override { return m_width * m_realScale; }
  uint32_t realPixelHeight() const override { return m_height * m_realScale; }
  uint32_t colorDepth() const override { return 32; }
  tagPixelFormatInfo pixelFormat() const override { return tagPixelFormatInfo::bgra32(); }
  void scanLines(uint8_t*, uint32_t, uint32_t) const override {}

 private:
  uint32_t m_width;
  uint32_t m_height;
  uint32_t m_realScale;
};

// A view that is only looked through: it neither updates nor selects.
class StillView : public KvGsViewImpl {
 public:
  void update() override {}
  void select(const KvGsDCPoint*, int, KvGsSelectionReactor*, SelectionMode) override {}
};

// A parallel top view of the rectangle (0, 0) - (fieldWidth, fieldHeight) on a viewport of 200 x 100 pixels.
struct TopView {
  explicit TopView(double fieldWidth, double fieldHeight, KvGePoint3d centre = {50, 25, 0}) {
    view.setView(centre + KvGeVector3d(0, 0, 10), centre, KvGeVector3d::kYAxis, fieldWidth, fieldHeight);
    view.setViewport(KvGsDCRect(0, 200, 100, 0));
  }
  StillView view;
};

struct ClipOutputs {
  KvGePoint3d origin{-7, -7, -7};
  KvGeVector3d u{-7, -7, -7};
  KvGeVector3d v{-7, -7, -7};
  KvddRect source{-7, -7, -7, -7};
  KvddRect copy{-7, -7, -7, -7};
};

KvGsRasterClipResult clip(const KvGsViewImpl* view, const KvGiRasterImage* image, ClipOutputs& out,
                          KvGeVector3d u = KvGeVector3d::kXAxis, KvGeVector3d v = KvGeVector3d::kYAxis) {
  return kvGsRasterImageScreenClip(view, KvGePoint3d(0, 0, 0), u, v, image, out.origin, out.u, out.v, out.source,
                                   out.copy);
}

}  // namespace

TEST(RasterImageScreenClip, AWhollyVisibleImageIsCopiedAtScreenResolutionButNeverLargerThanItsPixels) {
  const SizedImage image(100, 50);
  TopView twoPixelsPerUnit(100, 50);
  ClipOutputs out;
  ASSERT_EQ(clip(&twoPixelsPerUnit.view, &image, out), KvGsRasterClipResult::kVisiblePart);
  EXPECT_EQ(out.source, (KvddRect{0, 0, 100, 50}));
  EXPECT_EQ(out.copy, (KvddRect{0, 0, 100, 50}));  // 200 x 100 on the screen, capped at the source
  EXPECT_TRUE(out.origin.isEqualTo(KvGePoint3d(0, 0, 0), KvGeTol(1e-6)));
  EXPECT_TRUE(out.u.isEqualTo(KvGeVector3d::kXAxis, KvGeTol(1e-6, 1e-6)));
  EXPECT_TRUE(out.v.isEqualTo(KvGeVector3d::kYAxis, KvGeTol(1e-6, 1e-6)));

  TopView halfPixelPerUnit(400, 200);
  ASSERT_EQ(clip(&halfPixelPerUnit.view, &image, out), KvGsRasterClipResult::kVisiblePart);
  EXPECT_EQ(out.copy, (KvddRect{0, 0, 50, 25}));
}

TEST(RasterImageScreenClip, TheSourceRectangleCountsThePixelsOfTheFullPicture) {
  // A 100 x 50 reduction of a 400 x 200 picture, covering 100 x 50 world units.
  const SizedImage reduced(100, 50, 4);
  TopView twoPixelsPerUnit(100, 50);
  ClipOutputs out;
  ASSERT_EQ(clip(&twoPixelsPerUnit.view, &reduced, out), KvGsRasterClipResult::kVisiblePart);
  EXPECT_EQ(out.source, (KvddRect{0, 0, 400, 200}));
  EXPECT_EQ(out.copy, (KvddRect{0, 0, 200, 100}));  // screen resolution, below the source's
}

TEST(RasterImageScreenClip, APartlyVisibleImageGivesItsVisibleRectangleAndPlacement) {
  const SizedImage image(100, 50);
  TopView view(50, 25, {25, 37.5, 0});  // shows x 0..50 and y 25..50: the image's upper left quarter
  ClipOutputs out;
  ASSERT_EQ(clip(&view.view, &image, out), KvGsRasterClipResult::kVisiblePart);
  EXPECT_EQ(out.source, (KvddRect{0, 0, 50, 25}));  // rows from the top edge
  EXPECT_TRUE(out.origin.isEqualTo(KvGePoint3d(0, 25, 0), KvGeTol(1e-6)));
  EXPECT_TRUE(out.u.isEqualTo(KvGeVector3d(0.5, 0, 0), KvGeTol(1e-6, 1e-6)));
  EXPECT_TRUE(out.v.isEqualTo(KvGeVector3d(0, 0.5, 0), KvGeTol(1e-6, 1e-6)));
}

TEST(RasterImageScreenClip, NothingToDrawAndNothingToClipAreAnsweredWithoutTouchingTheOutputs) {
  const SizedImage image(100, 50);
  TopView view(100, 50);
  ClipOutputs out;
  EXPECT_EQ(clip(nullptr, &image, out), KvGsRasterClipResult::kWholeImage);
  EXPECT_EQ(clip(&view.view, nullptr, out), KvGsRasterClipResult::kWholeImage);
  // Seen edge-on: the image stands in a plane that contains the viewing direction.
  EXPECT_EQ(clip(&view.view, &image, out, KvGeVector3d::kXAxis, KvGeVector3d::kZAxis), KvGsRasterClipResult::kNothing);
  TopView elsewhere(100, 50, {1000, 1000, 0});
  EXPECT_EQ(clip(&elsewhere.view, &image, out), KvGsRasterClipResult::kNothing);
  EXPECT_EQ(out.source.left, -7);
  EXPECT_EQ(out.origin.x, -7);
}

TEST(RasterImageScreenClip, AVisibleSliverKeepsOneSourcePixelAndASubPixelPartDrawsNothing) {
  const SizedImage image(100, 50);
  TopView farAway(100000, 50000, {50, 25, 0});  // the whole image covers a fraction of a pixel
  ClipOutputs out;
  EXPECT_EQ(clip(&farAway.view, &image, out), KvGsRasterClipResult::kNothing);
  EXPECT_EQ(out.copy.right, 0);
  EXPECT_EQ(out.source, (KvddRect{0, 0, 100, 50}));
}
