// Wide lines: the outline pieces of polylines, dots and capsules, and their pixels through the software render.
#include <gmock/gmock.h>

#include "RasterCanvas.h"
#include "pixels/raster/KvddSelfDrawRenderLine.h"
#include "pixels/raster/KvddWideLineOutline.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

template <class Point>
struct Pieces final : KvddPieceSink<Point> {
  void piece(std::span<const Point> points) override { all.emplace_back(points.begin(), points.end()); }
  std::vector<std::vector<Point>> all;
};

std::vector<size_t> sizes(const Pieces<KvddPoint>& pieces) {
  std::vector<size_t> result;
  for (const auto& piece : pieces.all)
    result.push_back(piece.size());
  return result;
}

MATCHER_P2(At, x, y, "") { return arg.x == x && arg.y == y; }

TEST(WideLine, PenRadiusPicksTheCircleSteps) {
  EXPECT_DOUBLE_EQ(kvddPenRadius(2), 0.99);
  EXPECT_DOUBLE_EQ(kvddPenRadius(3), 1.49);
  const std::pair<double, int32_t> cases[] = {{0.99, 2},   {2.1, 2},    {2.49, 4},   {4.99, 5},
                                              {24.99, 12}, {300.1, 60}, {300.2, 90}, {1e6, 90}};
  for (auto [radius, steps] : cases)
    EXPECT_EQ(kvddCircleSteps(radius), steps) << radius;
}

TEST(WideLine, TwoPixelDotHasFourPoints) {
  KvddPoint out[kKvddMaxPiecePoints];
  const int32_t n = kvddDot(KvddPoint{10, 20}, kvddPenRadius(2), out);
  EXPECT_THAT(std::vector<KvddPoint>(out, out + n), ElementsAre(At(11, 20), At(10, 21), At(9, 20), At(10, 19)));
}

TEST(WideLine, OutlinePiecesFollowThePolyline) {
  struct Case {
    const char* name;
    std::vector<KvddPoint> points;
    int32_t weight;
    std::vector<size_t> pieceSizes;
  };
  const Case cases[] = {
      // r = 2.49, four steps a half circle: 2 x 4 + 2 points.
      {"segment", {{0, 0}, {10, 0}}, 5, {10}},
      {"all points equal", {{3, 3}, {3, 3}, {3, 3}}, 5, {8}},
      // Four joins (the vertex and its arc) at the corners and four quadrilaterals; no caps.
      {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 4, {4, 4, 4, 4, 4, 4, 4, 4}},
      // r = 1.99, two steps a half circle: caps of four points, a join of zero angle (the vertex and two equal arc
      // points), two quadrilaterals.
      {"straight through a vertex", {{0, 0}, {5, 0}, {10, 0}}, 4, {4, 3, 4, 4, 4}},
      // Repeated ends are trimmed for the caps but still give their zero-length quadrilaterals.
      {"repeated ends", {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}}, 4, {4, 4, 4, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    Pieces<KvddPoint> pieces;
    kvddWidePolylineOutline(c.points, kvddPenRadius(c.weight), pieces);
    EXPECT_THAT(sizes(pieces), ElementsAreArray(c.pieceSizes)) << c.name;
  }

  // The closed square's first piece is the join at its starting corner.
  Pieces<KvddPoint> square;
  const KvddPoint corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  kvddWidePolylineOutline(corners, kvddPenRadius(4), square);
  EXPECT_THAT(square.all[0].front(), At(0, 0));
  EXPECT_THAT(square.all[1].front(), At(10, 0));
  // Quadrilaterals: each segment offset by the pen radius to either side.
  EXPECT_THAT(square.all[4], ElementsAre(At(0, -2), At(0, 2), At(10, 2), At(10, -2)));
}

struct WideCanvas {
  explicit WideCanvas(int32_t w, int32_t h) : canvas(w, h), line(canvas.render) {
    line.beginDraw(nullptr);
    line.setColor(kWhite, kWhite);
  }
  RasterCanvas canvas;
  KvddSelfDrawRenderLine line;
};

// r = 3.49: octagons whose rows follow the fill's edge stepping (the bottom row is left to the next piece).
TEST(WideLine, DotAndCapsuleAreRound) {
  WideCanvas dot(9, 9);
  dot.line.setLineWeight(7);
  dot.line.drawPoint(4, 4);
  EXPECT_EQ(dot.canvas.picture(), rows({".........", "...##....", "..######.", ".#######.", ".######..", "..#####..",
                                        "..#####..", ".........", "........."}));

  WideCanvas capsule(12, 7);
  capsule.line.setLineWeight(7);
  capsule.line.drawLine(3, 3, 8, 3);
  EXPECT_EQ(capsule.canvas.picture(), rows({"..#######...", ".###########", "############", "###########.",
                                            ".##########.", ".##########.", "............"}));
  // The floating form with ends closer than the point tolerance draws the dot.
  WideCanvas floating(9, 9);
  floating.line.setLineWeight(7);
  floating.line.drawLine(4.0, 4.0, 4.0 + 1e-12, 4.0);
  EXPECT_EQ(floating.canvas.picture(), dot.canvas.picture());
}

TEST(WideLine, ThinLinesPassStraightThrough) {
  WideCanvas wide(10, 10);
  RasterCanvas direct(10, 10);
  direct.render.setColor(kWhite, kWhite);
  const KvddPoint path[] = {{0, 0}, {9, 3}, {2, 9}};
  wide.line.setLineWeight(1);
  wide.line.drawPolyline(std::span<const KvddPoint>(path));
  direct.render.drawPolyline(std::span<const KvddPoint>(path));
  EXPECT_EQ(wide.canvas.picture(), direct.picture());
  EXPECT_EQ(wide.line.lineWeight(), 1);
  EXPECT_EQ(direct.render.lineWeight(), 0);
  EXPECT_EQ(wide.canvas.render.lineWeight(), 1);  // passed on to the target
  // A new drawing pass starts thin again.
  wide.line.beginDraw(nullptr);
  EXPECT_EQ(wide.line.lineWeight(), 0);
}

TEST(WideLine, PolylineOutlineIsFilledPieceByPiece) {
  WideCanvas canvas(16, 16);
  canvas.line.setLineWeight(4);
  const KvddPointD path[] = {{2, 2}, {13, 2}, {13, 13}};
  EXPECT_TRUE(canvas.line.drawPolyline(std::span<const KvddPointD>(path)));
  // The band covers the segments and their round corner; nothing spills beyond the pen.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = x < 2 ? 2 - x : x > 13 ? x - 13 : 0;
      const double alongTop = std::hypot(dx, y - 2.0);
      const double dy = y < 2 ? 2 - y : y > 13 ? y - 13 : 0;
      const double alongRight = std::hypot(x - 13.0, dy);
      const double distance = std::min(y <= 2 || x <= 13 ? alongTop : 99.0, alongRight);
      if (distance <= 1.0) {
        EXPECT_NE(canvas.canvas.at(x, y), 0u) << x << "," << y;
      }
      if (distance > 2.5) {
        EXPECT_EQ(canvas.canvas.at(x, y), 0u) << x << "," << y;
      }
    }
}

}  // namespace
