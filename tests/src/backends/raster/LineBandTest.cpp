// Lines kept back and drawn out a band of rows at a time must leave the very frame that drawing each line at once
// leaves, and everything else that touches the pixels between lines must find the lines drawn before it.
#include <gmock/gmock.h>

#include <cstdint>
#include <random>
#include <vector>

#include "RasterCanvas.h"
#include "pixels/raster/KvddLineBand.h"
#include "pixels/raster/KvddRasterLines.h"

namespace {

constexpr int32_t kWidth = 197;
constexpr int32_t kHeight = 301;  // several bands of rows, the last one partial

// One random primitive of thin lines: a segment in integers or doubles, or a polyline, its ends reaching up to a
// surface beyond every edge so that clipping is part of it, in one of a few colours so that overlaps tell.
struct Stroke {
  int kind;
  KvddColor color;
  std::vector<KvddPointD> points;
};

std::vector<Stroke> randomStrokes(uint32_t seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> x(-kWidth * 0.5, kWidth * 1.5), y(-kHeight * 0.5, kHeight * 1.5);
  std::uniform_real_distribution<double> nudge(-3, 3);
  const KvddColor colors[] = {kvddRgb(255, 0, 0), kvddRgb(0, 255, 0), kvddRgb(0, 0, 255), kvddRgb(255, 255, 0),
                              kvddRgb(1, 2, 3)};
  std::vector<Stroke> strokes;
  for (int i = 0; i < count; ++i) {
    Stroke stroke{int(random() % 4), colors[random() % 5], {}};
    const int n = stroke.kind == 3 ? 2 + int(random() % 5) : 2;
    KvddPointD p{x(random), y(random)};
    for (int k = 0; k < n; ++k) {
      stroke.points.push_back(p);
      // Short pieces, level, upright and diagonal ones as well as long slanted ones.
      switch (random() % 5) {
        case 0:
          p = {p.x + nudge(random), p.y + nudge(random)};
          break;
        case 1:
          p = {x(random), p.y};
          break;
        case 2:
          p = {p.x, y(random)};
          break;
        case 3: {
          const double d = nudge(random) * 30;
          p = {p.x + d, p.y + d};
          break;
        }
        default:
          p = {x(random), y(random)};
          break;
      }
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

void draw(KvddSurfaceRender& render, const Stroke& stroke) {
  render.setColor(stroke.color, stroke.color);
  const KvddPointD a = stroke.points[0], b = stroke.points[1];
  switch (stroke.kind) {
    case 0:
      render.drawLine(a.x, a.y, b.x, b.y);
      break;
    case 1:
      render.drawLine(kvddRound(a.x), kvddRound(a.y), kvddRound(b.x), kvddRound(b.y));
      break;
    case 2: {
      std::vector<KvddPoint> rounded;
      for (const KvddPointD& p : stroke.points)
        rounded.push_back({kvddRound(p.x), kvddRound(p.y)});
      render.drawPolyline(std::span<const KvddPoint>(rounded));
      break;
    }
    default:
      render.drawPolyline(std::span<const KvddPointD>(stroke.points));
      break;
  }
}

}  // namespace

// The render outside beginDraw draws every line at once through the surface's own line writer: the plain order.
TEST(LineBand, BandedLinesGiveTheFrameOfLinesDrawnInOrder) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const std::vector<Stroke> strokes = randomStrokes(seed, 500);
    RasterCanvas inOrder(kWidth, kHeight), banded(kWidth, kHeight);
    const KvddRect clip{3, 5, kWidth - 9, kHeight - 2};
    for (RasterCanvas* canvas : {&inOrder, &banded})
      canvas->render.pushClipRect(clip.left, clip.top, clip.right, clip.bottom);
    banded.render.beginDraw(nullptr);
    for (const Stroke& stroke : strokes) {
      draw(inOrder.render, stroke);
      draw(banded.render, stroke);
    }
    ASSERT_TRUE(banded.render.hasPendingLines()) << "seed " << seed;
    banded.render.endDraw();
    EXPECT_FALSE(banded.render.hasPendingLines());
    ASSERT_EQ(banded.snapshot(), inOrder.snapshot()) << "seed " << seed;
    ASSERT_TRUE(banded.guardIntact()) << "seed " << seed;
  }
}

// Every segment, also the ones the walk steps with a division, in every direction and length up to the surface.
TEST(LineBand, EachSegmentAloneCoversThePixelsOfTheLineWriter) {
  std::mt19937 random(7);
  RasterCanvas plain(kWidth, kHeight), banded(kWidth, kHeight);
  KvddLineBand band;
  for (int i = 0; i < 3000; ++i) {
    const int32_t x0 = int32_t(random() % kWidth), y0 = int32_t(random() % kHeight);
    const int32_t x1 = int32_t(random() % kWidth), y1 = int32_t(random() % kHeight);
    const uint32_t color = uint32_t(i + 1);
    kvddLineCopy(plain.surface, x0, y0, x1, y1, color);
    band.add(banded.surface, x0, y0, x1, y1, color);
    band.flush(banded.surface);
    ASSERT_EQ(banded.snapshot(), plain.snapshot()) << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
}

// Whatever comes between lines and reads or writes the pixels (a fill, a point, a change to exclusive-or, blending
// or anti-aliasing, a polygon clip that saves and restores pixels) sees every line drawn before it.
TEST(LineBand, EverythingElseOnThePixelsComesAfterTheLinesBeforeIt) {
  const KvddColor red = kvddRgb(255, 0, 0), green = kvddRgb(0, 255, 0);
  auto scene = [&](KvddSelfDrawRender& render) {
    render.setColor(red, red);
    render.drawLine(0, 0, 40, 100);
    render.setColor(green, green);
    render.fillRect(10, 10, 20, 60);  // over part of the red line
    render.setColor(red, red);
    render.drawLine(0, 100, 40, 0);  // over the fill
    render.drawPoint(20, 50);
    render.setRop2(KvddRasterMode::kXor);
    render.setColor(kWhite, kWhite);
    render.drawLine(0, 50, 40, 50);  // flips what lies there
    render.setRop2(KvddRasterMode::kCopy);
    render.drawLine(5, 0, 5, 100);
    render.setTransparency(128);
    render.drawLine(0, 30, 40, 70);  // blends with what lies there
    render.setTransparency(-1);
    render.setColor(green, green);
    render.drawLine(35, 0, 35, 100);
    const KvddPoint triangle[] = {{0, 0}, {40, 0}, {0, 100}};
    render.pushClipPolygons(std::span<const KvddPoint>(triangle), std::vector<int32_t>{3});
    render.setColor(red, red);
    render.drawLine(0, 20, 40, 20);
    render.popClip();  // restores the pixels saved at the push outside the triangle
    render.setColor(kWhite, kWhite);
    render.drawLine(0, 90, 40, 95);
  };
  RasterCanvas inOrder(41, 101), banded(41, 101);
  scene(inOrder.render);
  banded.render.beginDraw(nullptr);
  scene(banded.render);
  banded.render.endDraw();
  EXPECT_EQ(banded.snapshot(), inOrder.snapshot());

  // A line left pending is drawn out when the render is asked to.
  RasterCanvas asked(8, 8);
  asked.render.beginDraw(nullptr);
  asked.render.setColor(kWhite, kWhite);
  asked.render.drawLine(0, 0, 7, 7);
  EXPECT_EQ(*asked.surface.at(3, 3), 0u);
  asked.render.flushPending();
  EXPECT_EQ(*asked.surface.at(3, 3), 0xFFFFFFu);
}

// A band that fills up draws out what it has and goes on: no line is lost and the order holds across the refill.
TEST(LineBand, AFullBandDrawsOutAndKeepsGoing) {
  RasterCanvas inOrder(64, 200), banded(64, 200);
  banded.render.beginDraw(nullptr);
  for (size_t i = 0; i < KvddLineBand::kCapacity + 100; ++i) {
    const KvddColor color = kvddRgb(uint8_t(i), uint8_t(i >> 8), 1);
    const int32_t x = int32_t(i % 64), y = int32_t((i * 7) % 200);
    for (RasterCanvas* canvas : {&inOrder, &banded}) {
      canvas->render.setColor(color, color);
      canvas->render.drawLine(x, 0, 63 - x, y);
    }
  }
  banded.render.endDraw();
  EXPECT_EQ(banded.snapshot(), inOrder.snapshot());
}
