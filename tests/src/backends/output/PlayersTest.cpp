// The device-pixel face of the self-draw geometry: pixel and floating calls reaching the DIB, the slide recorder
// writing down what is drawn while the window is drawn as usual, and Gouraud-shaded shells as one gradient fill.
#include "output/base/KvGiSlideOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelfDrawFixture.h"
#include "kvbase/gi/KvGiPrimitiveData.h"

namespace {

using namespace outputtest;

// Writes each sink call as a line of text.
class TextSink : public KvGsSlideSink {
 public:
  void setColor(const KvCmEntityColor& color) override {
    calls.push_back("color " + std::to_string(color.colorIndex()));
  }
  void polyline(std::span<const KvddPoint> points, bool closed) override {
    calls.push_back("polyline " + describe(points) + (closed ? " closed" : ""));
  }
  void polygon(std::span<const KvddPoint> points, bool filled) override {
    calls.push_back("polygon " + describe(points) + (filled ? " filled" : ""));
  }
  std::vector<std::string> calls;

 private:
  static std::string describe(std::span<const KvddPoint> points) {
    std::string text;
    // The separator is empty only while the text is, so two points give "2,2 10,2" with no leading
    // blank. Tests compare these lines whole, format included.
    for (const KvddPoint& point : points)
      text += (text.empty() ? "" : " ") + std::to_string(point.x) + "," + std::to_string(point.y);
    return text;
  }
};

class Players : public SelfDrawWindow {
 protected:
  void SetUp() override {
    SelfDrawWindow::SetUp();
    TestView& view = addView(KvGsDCRect(0, kWidth, kHeight, 0));
    beginPass();
    geometry.beginViewport(&view, true, false);
  }
  void TearDown() override {
    // The pass ends first, because the base class then deletes the window's context and the memory
    // device context under it.
    geometry.endView();
    SelfDrawWindow::TearDown();
  }
};

TEST_F(Players, TheSlideRecorderWritesDownWhatIsDrawnWhileTheWindowIsDrawnAsUsual) {
  TextSink sink;
  KvGiSlideOutput& slide = slideOutput();
  ASSERT_TRUE(slide.begin(geometry, sink));
  KvGiGeometryPixelOutput* output = geometry.currentPixelOutput();
  ASSERT_EQ(output, &slide);

  // Index 1 is red in the fixture's palette: the slide records the index, while the window's
  // pixels show the resolved colour.
  output->setColor(KvCmEntityColor::fromIndex(1));
  slide.setFill(false);
  const KvddPoint square[4] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
  output->polygon(std::span<const KvddPoint>(square));
  // Each pair of points is one separate line. The last pair has fractional ends: 20.4 and 29.6
  // round to 20 and 30, so the slide gets 20,6 30,6.
  const KvddPointD segments[6] = {{20, 2}, {30, 2}, {20, 4}, {30, 4}, {20.4, 6}, {29.6, 6}};
  output->segments(std::span<const KvddPointD>(segments));
  // An empty polygon must leave no trace: the expected list ends with the third segment.
  output->polygon(std::span<const KvddPointD>());
  slide.end();

  EXPECT_EQ(geometry.currentPixelOutput(), geometry.ownPixelOutput()) << "the geometry's own face is back";
  EXPECT_EQ(sink.calls, (std::vector<std::string>{
                            "color 1",
                            "polygon 2,2 10,2 10,10 2,10",  // the geometry's fill is off: unfilled in the slide
                            "polyline 20,2 30,2",
                            "polyline 20,4 30,4",
                            "polyline 20,6 30,6",
                        }));
  // The window follows the geometry's own face, which always fills polygons.
  EXPECT_EQ(at(6, 6), kIndexRed);
  EXPECT_EQ(at(25, 4), kIndexRed);
  EXPECT_EQ(at(30, 6), kIndexRed);
}

TEST_F(Players, GlyphOutlinesReachTheSlideAsClosedOutlinesAndTextAsOutlinesOnly) {
  TextSink sink;
  KvGiSlideOutput& slide = slideOutput();
  ASSERT_TRUE(slide.begin(geometry, sink));
  EXPECT_FALSE(slide.drawsDeviceText());
  const KvddPoint glyph[7] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {5, 5}, {9, 5}, {9, 9}};
  // The counts split the seven points into runs: the first 4 are the square, the next 3, under the
  // negative count, the triangle. Only the square's run appears in the slide.
  const int32_t counts[2] = {4, -3};
  slide.textPolyPolygon(glyph, counts);
  slide.end();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"polyline 2,2 12,2 12,12 2,12 closed"}));
  // Pixel 3,3 lies inside the square but off its outline, and outside the triangle, so it takes a
  // filled square to colour it.
  EXPECT_EQ(at(3, 3), kForeground) << "the window gets the filled glyph";
}

TEST_F(Players, AShadedShellIsOneGradientFillBetweenItsVertexColours) {
  const KvGePoint3d corners[4] = {{0, 0, 0}, {39, 0, 0}, {39, 29, 0}, {0, 29, 0}};
  KvCmEntityColor colors[4];
  for (auto& c : colors)
    c.setColorMethod(KvCmColorMethod::kByColor);
  colors[0].setRGB(255, 0, 0);
  colors[1].setRGB(255, 0, 0);
  colors[2].setRGB(0, 0, 255);
  colors[3].setRGB(0, 0, 255);
  KvGiVertexData vertexData;
  vertexData.setTrueColors(colors);
  // A face is its vertex count followed by that many vertex indices, so one quadrilateral takes 5
  // entries.
  const int32_t faces[5] = {4, 0, 1, 2, 3};
  geometry.setFill(true);
  geometry.forceFill(true);
  geometry.shellProc(4, corners, 5, faces, nullptr, nullptr, &vertexData);
  geometry.unforceFill();
  GdiFlush();
  // The blend runs over rows 0 to 29. Rows 1 and 28 keep about 246 of their end's channel, above
  // 0xE0 (224). Row 15 is about halfway, near 123 red and 132 blue, so both pass 0x40 (64), where
  // plain red or blue would fail.
  const KvddColor top = at(20, 1);
  const KvddColor middle = at(20, 15);
  const KvddColor bottom = at(20, 28);
  // Red at the top, blue at the bottom, and a blend of both between.
  EXPECT_GT(top & 0xFF, 0xE0u);
  EXPECT_GT((bottom >> 16) & 0xFF, 0xE0u);
  EXPECT_GT(middle & 0xFF, 0x40u);
  EXPECT_GT((middle >> 16) & 0xFF, 0x40u);
}

}  // namespace
