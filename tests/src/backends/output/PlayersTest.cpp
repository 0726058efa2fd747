// The 2D players over the self-draw geometry: pixel and floating calls reaching the DIB, the slide player recording
// what is drawn while the window is drawn as usual, and Gouraud-shaded shells as one gradient fill.
#include "output/base/KvGsSlideGeometryPlayer2d.h"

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
  void polyline(int32_t count, const KvddPoint* points, bool closed) override {
    calls.push_back("polyline " + describe(count, points) + (closed ? " closed" : ""));
  }
  void polygon(int32_t count, const KvddPoint* points, bool filled) override {
    calls.push_back("polygon " + describe(count, points) + (filled ? " filled" : ""));
  }
  std::vector<std::string> calls;

 private:
  static std::string describe(int32_t count, const KvddPoint* points) {
    std::string text;
    for (int32_t i = 0; i < count; ++i)
      text += (i ? " " : "") + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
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
    geometry.endView();
    SelfDrawWindow::TearDown();
  }
};

TEST_F(Players, TheSlidePlayerRecordsWhatIsDrawnWhileTheWindowIsDrawnAsUsual) {
  TextSink sink;
  KvGsSlideGeometryPlayer2d& slide = slideGeometryPlayer();
  ASSERT_TRUE(slide.begin(geometry, sink));
  KvGsGeometryPlayer2d* player = geometry.currentPlayer();
  ASSERT_EQ(player, &slide);

  player->setColor(KvCmEntityColor::fromIndex(1));
  player->setFill(false);
  const KvddPoint square[4] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
  player->drawPolygon(4, square, true);
  const KvddPointD segments[6] = {{20, 2}, {30, 2}, {20, 4}, {30, 4}, {20.4, 6}, {29.6, 6}};
  player->drawSegments(3, segments);
  player->drawPolygon(0, static_cast<const KvddPointD*>(nullptr), true);
  slide.end();

  EXPECT_EQ(geometry.currentPlayer(), geometry.geometryPlayer()) << "the geometry's own player is back";
  EXPECT_EQ(sink.calls, (std::vector<std::string>{
                            "color 1",
                            "polygon 2,2 10,2 10,10 2,10",  // the geometry's fill is off: unfilled in the slide
                            "polyline 20,2 30,2",
                            "polyline 20,4 30,4",
                            "polyline 20,6 30,6",
                        }));
  // The window follows the geometry's own player, which always fills polygons.
  EXPECT_EQ(at(6, 6), kIndexRed);
  EXPECT_EQ(at(25, 4), kIndexRed);
  EXPECT_EQ(at(30, 6), kIndexRed);
}

TEST_F(Players, GlyphOutlinesReachTheSlideAsClosedOutlinesAndTextAsOutlinesOnly) {
  TextSink sink;
  KvGsSlideGeometryPlayer2d& slide = slideGeometryPlayer();
  ASSERT_TRUE(slide.begin(geometry, sink));
  EXPECT_FALSE(slide.drawsTrueTypeText());
  const KvddPoint glyph[7] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {5, 5}, {9, 5}, {9, 9}};
  const int32_t counts[2] = {4, -3};
  slide.fillTextPolygons(glyph, counts, 2);
  slide.end();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"polyline 2,2 12,2 12,12 2,12 closed"}));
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
  const int32_t faces[5] = {4, 0, 1, 2, 3};
  geometry.setFill(true);
  geometry.forceFill(true);
  geometry.shellProc(4, corners, 5, faces, nullptr, nullptr, &vertexData);
  geometry.unforceFill();
  GdiFlush();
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
