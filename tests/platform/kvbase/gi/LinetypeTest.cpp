// Lines drawn in their linetype: the vectorizer resolves the linetype (its own, the layer's, the block's) and lays
// the pattern out along lines and curves in world units, scaled by the entity's scale, the drawing's LTSCALE and
// the block reference's geometry; what is too short, too fine or not a line stays as it is.
#include <gmock/gmock.h>

#include <cmath>
#include <list>
#include <numbers>

#include "VectorizerFixture.h"
#include "kvbase/gi/text/KvGiTextStyle.h"

namespace {

enum : uintptr_t { kByLayerType = 20, kByBlockType, kDashed, kDashDot, kContinuous, kGridLayer = 30 };

struct Linetypes : Fixture {
  Linetypes() {
    using Kind = KvGiLinetypeTaker::Kind;
    context.drawables[fakeId(kByLayerType)] = linetype(Kind::kByLayer);
    context.drawables[fakeId(kByBlockType)] = linetype(Kind::kByBlock);
    context.drawables[fakeId(kDashed)] = linetype(Kind::kPattern, {12, -6});
    context.drawables[fakeId(kDashDot)] = linetype(Kind::kPattern, {10, -4, 0, -4});
    context.drawables[fakeId(kContinuous)] = linetype(Kind::kPattern, {});
    context.drawables[fakeId(kGridLayer)] = layer(1, 0, fakeId(kDashed));
  }

  // A drawable on a layer with a linetype and its scale, drawing what draw does.
  Drawable& entity(uintptr_t linetypeId, double scale, std::function<bool(KvGiWorldDraw*)> draw,
                   uintptr_t layerId = 0) {
    Drawable& part = parts.emplace_back();
    part.attributes = [linetypeId, scale, layerId](KvGiSubEntityTraits* traits) {
      traits->setLayer(fakeId(layerId));
      traits->setLineType(fakeId(linetypeId));
      traits->setLineTypeScale(scale);
      return 0u;
    };
    part.world = std::move(draw);
    return part;
  }
  Drawable& line(uintptr_t linetypeId, double scale, double length, uintptr_t layerId = 0) {
    return entity(
        linetypeId, scale,
        [length](KvGiWorldDraw* draw) {
          const KvGePoint3d points[2] = {{0, 0, 0}, {length, 0, 0}};
          return !draw->geometry().polyline(2, points);
        },
        layerId);
  }

  // The recorded pieces along the x axis as (start, end) pairs.
  std::vector<std::pair<double, double>> pieces() const {
    std::vector<std::pair<double, double>> result;
    for (const KvGiRecord& record : geometry.records)
      result.emplace_back(record.points.front().x, record.points.back().x);
    return result;
  }
  // The pieces a line from 0 to length shows with dashes of the given length every period; an end in a gap shows
  // as a dot.
  static std::vector<std::pair<double, double>> expectedDashes(double dash, double period, double length) {
    std::vector<std::pair<double, double>> result;
    double start = 0.0;
    for (; start < length; start += period)
      result.emplace_back(start, std::min(start + dash, length));
    if (start - period + dash < length)
      result.emplace_back(length, length);
    return result;
  }

  std::list<Drawable> parts;
};

MATCHER_P(PiecesNear, expected, "") {
  if (arg.size() != expected.size())
    return false;
  for (size_t i = 0; i < arg.size(); ++i)
    if (std::fabs(arg[i].first - expected[i].first) > 1e-9 || std::fabs(arg[i].second - expected[i].second) > 1e-9)
      return false;
  return true;
}

TEST_F(Linetypes, DashesAreThePatternTimesTheEntityScaleAndTheDrawingScale) {
  struct Case {
    double entityScale, drawingScale;
    double dash, period;
  };
  const Case cases[] = {{1.0, 1.0, 12, 18}, {0.5, 2.0, 12, 18}, {2.0, 1.5, 36, 54}, {0.25, 1.0, 3, 4.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "entity " << c.entityScale << ", LTSCALE " << c.drawingScale);
    geometry.clear();
    context.linetypeScale = c.drawingScale;
    vectorizer.beginViewVectorization();
    vectorizer.draw(&line(kDashed, c.entityScale, 100));
    EXPECT_THAT(pieces(), PiecesNear(expectedDashes(c.dash, c.period, 100)));
  }
}

// ByLayer takes the layer's linetype; ByBlock the reference's, with the reference's scale; a reference that scales
// its block by 2 doubles the dashes in the world; a continuous linetype and a line shorter than one pattern stay
// whole.
TEST_F(Linetypes, TheLinetypeComesFromTheEntityTheLayerOrTheBlock) {
  vectorizer.draw(&line(kByLayerType, 1.0, 40, kGridLayer));
  EXPECT_THAT(pieces(), PiecesNear(expectedDashes(12, 18, 40))) << "the layer's linetype";

  geometry.clear();
  Drawable& inner = line(kByBlockType, 1.0, 40);
  Drawable& reference = entity(kDashed, 0.5, [&inner](KvGiWorldDraw* draw) {
    KvGeMatrix3d doubled;
    doubled.setToScaling(2.0);
    draw->geometry().pushModelTransform(doubled);
    draw->geometry().draw(&inner);
    return !draw->geometry().popModelTransform();
  });
  vectorizer.draw(&reference);
  EXPECT_THAT(pieces(), PiecesNear(expectedDashes(12, 18, 80))) << "6 units by the reference's scale, doubled";

  geometry.clear();
  vectorizer.draw(&line(kByBlockType, 1.0, 40));
  vectorizer.draw(&line(kContinuous, 1.0, 40));
  vectorizer.draw(&line(kDashed, 1.0, 17));
  EXPECT_THAT(pieces(), PiecesNear(std::vector<std::pair<double, double>>{{0, 40}, {0, 40}, {0, 17}}))
      << "ByBlock at the top, continuous, shorter than a pattern";
}

// Dots are single points; a circle keeps its dashes on the circle and two thirds of its length; filled areas and
// text pass unchanged; a pattern finer than two pixels (here one pixel is 20 units) draws the line continuous.
TEST_F(Linetypes, DotsCurvesAreasAndTooFinePatterns) {
  vectorizer.draw(&line(kDashDot, 1.0, 40));
  ASSERT_EQ(geometry.records.size(), 5u);
  const double dots[2] = {14, 32};
  for (int i = 0; i < 2; ++i) {
    const KvGiRecord& dot = geometry.records[size_t(2 * i + 1)];
    ASSERT_EQ(dot.points.size(), 1u);
    EXPECT_NEAR(dot.points[0].x, dots[i], 1e-9);
  }

  geometry.clear();
  vectorizer.draw(&entity(kDashed, 1.0, [](KvGiWorldDraw* draw) {
    return !draw->geometry().circle(KvGePoint3d(5, 5, 0), 10.0, KvGeVector3d::kZAxis);
  }));
  const double circumference = 2 * std::numbers::pi * 10.0;
  EXPECT_EQ(geometry.records.size(), size_t(std::ceil(circumference / 18)));
  EXPECT_NEAR(geometry.lineLength(), 12.0 * 3 + std::min(12.0, circumference - 54), 0.05);
  // Dashes end on the chords, within the deviation of the circle.
  for (const KvGiRecord& record : geometry.records)
    for (const KvGePoint3d& p : record.points)
      EXPECT_NEAR(p.distanceTo(KvGePoint3d(5, 5, 0)), 10.0, 0.0101);

  geometry.clear();
  KvGiRecordingGeometry primitives(KvGiRecordingGeometry::Mode::kPrimitives);
  vectorizer.output().setDestinationGeometry(primitives);
  vectorizer.draw(&entity(kDashed, 1.0, [](KvGiWorldDraw* draw) {
    draw->subEntityTraits().setFillType(KvGiFillType::kFillAlways);
    const KvGePoint3d square[4] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}};
    draw->geometry().polygon(4, square);
    KvGiTextStyle style;
    style.setTextSize(20);
    return !draw->geometry().text(KvGePoint3d(), KvGeVector3d::kZAxis, KvGeVector3d::kXAxis, L"Ab", -1, false, style);
  }));
  ASSERT_EQ(primitives.records.size(), 2u);
  EXPECT_EQ(primitives.records[0].name, "polygon");
  EXPECT_EQ(primitives.records[0].points.size(), 4u);
  EXPECT_EQ(primitives.records[1].name, "text");
  vectorizer.output().setDestinationGeometry(geometry);

  const double coarse[5] = {10, 10, 10, 10, 10};
  vectorizer.setDeviations(coarse);
  vectorizer.draw(&line(kDashed, 1.0, 100));
  EXPECT_THAT(pieces(), PiecesNear(std::vector<std::pair<double, double>>{{0, 100}}));
}

}  // namespace

namespace {

// Continuous is what draws without dashes: no linetype, one without a pattern, one that defers to a layer or block
// it is not resolved through; a dashed one, also reached through the layer, is not.
TEST_F(Linetypes, TheEffectiveLinetypeIsContinuousWhenItDrawsNoDashes) {
  struct Case {
    uintptr_t linetype;
    uintptr_t layer;
    bool continuous;
  };
  const Case cases[] = {
      {0, 0, true},
      {kContinuous, 0, true},
      {kByBlockType, 0, true},
      {kDashed, 0, false},
      {kByLayerType, kGridLayer, false},
  };
  for (const Case& c : cases) {
    bool continuous = !c.continuous;
    vectorizer.draw(&entity(
        c.linetype, 1.0,
        [&](KvGiWorldDraw*) {
          continuous = vectorizer.isEffectiveLinetypeContinuous();
          return true;
        },
        c.layer));
    EXPECT_EQ(continuous, c.continuous) << "linetype " << c.linetype << " on layer " << c.layer;
  }
}

}  // namespace
