// The vectorizer seen by drawables: traits resolve ByLayer through the layer's drawable and ByBlock through the
// drawable that nests them, descriptors chain parent to child, model transforms and clip boundaries shape what
// reaches the output, highlighting and markers travel, and the context's abort is polled every few drawables.
#include <gmock/gmock.h>

#include <list>
#include <numbers>

#include "VectorizerFixture.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gi/KvGiXform.h"

namespace {

const KvGePoint3d kSegment[2] = {{0, 0, 0}, {1, 0, 0}};

// A segment on the layer of the given fake id.
Drawable segmentOnLayer(uintptr_t id) {
  Drawable line;
  line.attributes = [id](KvGiSubEntityTraits* traits) {
    traits->setLayer(fakeId(id));
    return 0u;
  };
  line.world = [](KvGiWorldDraw* draw) { return !draw->geometry().polyline(2, kSegment); };
  return line;
}

// Draws a segment on each of the layers in turn and answers the colours of what reached the geometry.
template <class Vectorizer>
std::vector<uint16_t> colorsDrawnOn(Vectorizer& vectorizer, KvGiRecordingGeometry& geometry,
                                    std::initializer_list<uintptr_t> layers) {
  geometry.clear();
  for (uintptr_t id : layers) {
    Drawable line = segmentOnLayer(id);
    vectorizer.draw(&line);
  }
  std::vector<uint16_t> colors;
  for (const KvGiRecord& record : geometry.records)
    colors.push_back(record.color.colorIndex());
  return colors;
}

using Vectorizer = Fixture;

TEST_F(Vectorizer, ByLayerTakesTheLayersColourAndOffLayersDrawNothing) {
  context.drawables[fakeId(1)] = layer(1);
  context.drawables[fakeId(2)] = layer(3, KvGiLayerTraitsTaker::kOff);
  for (uintptr_t id : {1, 2}) {
    Drawable line = segmentOnLayer(id);
    vectorizer.draw(&line);
  }
  ASSERT_EQ(geometry.records.size(), 1u);
  EXPECT_EQ(geometry.records[0].color, KvCmEntityColor::fromIndex(1));
  EXPECT_EQ(geometry.records[0].layer, fakeId(1));
}

// The layers read during one vectorization are kept, the last one met apart from the others: drawables that go
// back and forth between layers take each one's colour, and a layer changed between two vectorizations is read anew.
TEST_F(Vectorizer, LayerTraitsFollowEachDrawablesLayerAndAreReadAgainInTheNextVectorization) {
  context.drawables[fakeId(1)] = layer(1);
  context.drawables[fakeId(2)] = layer(2);
  const auto drawOn = [&](std::initializer_list<uintptr_t> layers) {
    return colorsDrawnOn(vectorizer, geometry, layers);
  };
  EXPECT_THAT(drawOn({1, 1, 2, 2, 1, 2}), ::testing::ElementsAre(1, 1, 2, 2, 1, 2));

  context.drawables[fakeId(1)] = layer(5);
  EXPECT_THAT(drawOn({1}), ::testing::ElementsAre(1)) << "within one vectorization the layer was read once";
  vectorizer.endViewVectorization();
  vectorizer.beginViewVectorization();
  EXPECT_THAT(drawOn({1, 2, 1}), ::testing::ElementsAre(5, 2, 5));
}

TEST_F(Vectorizer, ByBlockTakesTheNestingDrawablesColourAndForegroundAtTheTop) {
  Drawable inner;
  inner.attributes = [](KvGiSubEntityTraits* traits) {
    traits->setColor(0);  // ByBlock
    return 0u;
  };
  inner.world = [](KvGiWorldDraw* draw) { return !draw->geometry().polyline(2, kSegment); };
  Drawable block;
  block.attributes = [](KvGiSubEntityTraits* traits) {
    traits->setColor(5);
    return 0u;
  };
  block.world = [&inner](KvGiWorldDraw* draw) { return draw->geometry().draw(&inner); };

  vectorizer.draw(&block);
  vectorizer.draw(&inner);
  ASSERT_EQ(geometry.records.size(), 2u);
  EXPECT_EQ(geometry.records[0].color, KvCmEntityColor::fromIndex(5));
  EXPECT_EQ(geometry.records[1].color, KvCmEntityColor::fromIndex(kKvCmIndexForeground));
}

// A door block drawn through references on several layers: what it holds on layer "0" takes the layer of the
// reference that draws it, also through a nested reference (the handle, itself on layer "0"), so ByLayer resolves
// to that layer's colour and its being off hides it; ByBlock takes the colour of the reference that nests it; what
// lies on another layer keeps it and shows under an off reference layer; a frozen reference layer hides it all.
TEST_F(Vectorizer, LayerZeroInsideBlocksTakesTheLayerOfTheReference) {
  enum : uintptr_t { kZero = 1, kDoors, kWalls, kOff, kFrozen };
  context.drawables[fakeId(kZero)] = layer(7, KvGiLayerTraitsTaker::kZero);
  context.drawables[fakeId(kDoors)] = layer(3);
  context.drawables[fakeId(kWalls)] = layer(1);
  context.drawables[fakeId(kOff)] = layer(5, KvGiLayerTraitsTaker::kOff);
  context.drawables[fakeId(kFrozen)] = layer(6, KvGiLayerTraitsTaker::kFrozen);
  constexpr uint16_t kByLayer = 256, kByBlock = 0;

  std::list<Drawable> parts;
  auto entity = [&](uintptr_t onLayer, uint16_t color, bool compound) -> Drawable& {
    Drawable& part = parts.emplace_back();
    part.attributes = [onLayer, color, compound](KvGiSubEntityTraits* traits) {
      traits->setLayer(fakeId(onLayer));
      traits->setColor(color);
      return compound ? static_cast<uint32_t>(KvGiDrawableFlag::kIsCompoundObject) : 0u;
    };
    return part;
  };
  // A segment whose marker tells the records apart.
  auto segment = [&](uintptr_t onLayer, uint16_t color, KvGsMarker marker) {
    Drawable& part = entity(onLayer, color, false);
    part.world = [marker](KvGiWorldDraw* draw) { return !draw->geometry().polyline(2, kSegment, nullptr, marker); };
    return &part;
  };
  auto reference = [&](uintptr_t onLayer, uint16_t color, std::vector<Drawable*> block) -> Drawable& {
    Drawable& part = entity(onLayer, color, true);
    part.world = [block](KvGiWorldDraw* draw) {
      for (Drawable* inner : block)
        draw->geometry().draw(inner);
      return true;
    };
    return part;
  };
  Drawable& handle = reference(kZero, kByBlock, {segment(kZero, kByLayer, 4), segment(kZero, kByBlock, 5)});
  const std::vector<Drawable*> door = {segment(kZero, kByLayer, 1), segment(kZero, kByBlock, 2),
                                       segment(kWalls, kByLayer, 3), &handle};

  struct Case {
    const char* name;
    uintptr_t layer;
    uint16_t color;
    std::map<KvGsMarker, uint16_t> shown;  // marker -> colour index
  };
  const Case cases[] = {
      {"on Doors, by layer", kDoors, kByLayer, {{1, 3}, {2, 3}, {3, 1}, {4, 3}, {5, 3}}},
      {"on Doors, colour 2", kDoors, 2, {{1, 3}, {2, 2}, {3, 1}, {4, 3}, {5, 2}}},
      {"on layer 0 itself", kZero, kByLayer, {{1, 7}, {2, 7}, {3, 1}, {4, 7}, {5, 7}}},
      {"on an off layer", kOff, kByLayer, {{3, 1}}},
      {"on a frozen layer", kFrozen, kByLayer, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    geometry.clear();
    vectorizer.draw(&reference(c.layer, c.color, door));
    std::map<KvGsMarker, uint16_t> shown;
    for (const KvGiRecord& record : geometry.records) {
      shown[record.marker] = record.color.colorIndex();
      EXPECT_EQ(record.layer, fakeId(record.marker == 3 ? kWalls : c.layer)) << "marker " << record.marker;
    }
    EXPECT_EQ(shown, c.shown);
  }

  geometry.clear();
  vectorizer.draw(segment(kZero, kByLayer, 1));
  ASSERT_EQ(geometry.records.size(), 1u);
  EXPECT_EQ(geometry.records[0].color, KvCmEntityColor::fromIndex(7)) << "at the top layer 0 is itself";
}

TEST_F(Vectorizer, DescriptorsChainFromNestedToOuterAndComeOffAfterwards) {
  std::vector<const KvGiDrawableDesc*> seen;
  Drawable inner;
  inner.identity = fakeId(42);
  inner.world = [&](KvGiWorldDraw*) {
    seen.push_back(vectorizer.currentDrawableDesc());
    return true;
  };
  Drawable outer;
  outer.world = [&](KvGiWorldDraw* draw) {
    seen.push_back(vectorizer.currentDrawableDesc());
    return draw->geometry().draw(&inner);
  };
  vectorizer.draw(&outer);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1]->parent, seen[0]);
  EXPECT_EQ(seen[1]->persistId, fakeId(42));
  EXPECT_EQ(seen[0]->transientDrawable, &outer);
  EXPECT_EQ(vectorizer.currentDrawableDesc(), nullptr);
}

TEST_F(Vectorizer, InvisibleDrawablesAndRefusedOnesDrawNothing) {
  Drawable hidden;
  hidden.attributes = [](KvGiSubEntityTraits*) { return static_cast<uint32_t>(KvGiDrawableFlag::kIsInvisible); };
  hidden.world = [](KvGiWorldDraw* draw) { return !draw->geometry().polyline(2, kSegment); };
  EXPECT_FALSE(vectorizer.draw(&hidden));
  EXPECT_FALSE(vectorizer.draw(nullptr));
  EXPECT_TRUE(geometry.records.empty());
}

TEST_F(Vectorizer, ModelTransformsNestAndPopBack) {
  Drawable line;
  line.world = [](KvGiWorldDraw* draw) {
    KvGeMatrix3d shift;
    shift.setToTranslation(KvGeVector3d(10, 0, 0));
    KvGeMatrix3d scale;
    scale.setToScaling(2.0);
    draw->geometry().pushModelTransform(shift);
    draw->geometry().pushModelTransform(scale);
    draw->geometry().polyline(2, kSegment);
    draw->geometry().popModelTransform();
    draw->geometry().polyline(2, kSegment);
    draw->geometry().popModelTransform();
    return !draw->geometry().polyline(2, kSegment);
  };
  vectorizer.draw(&line);
  ASSERT_EQ(geometry.records.size(), 3u);
  EXPECT_TRUE(geometry.records[0].points[1].isEqualTo(KvGePoint3d(12, 0, 0)));
  EXPECT_TRUE(geometry.records[1].points[1].isEqualTo(KvGePoint3d(11, 0, 0)));
  EXPECT_TRUE(geometry.records[2].points[1].isEqualTo(KvGePoint3d(1, 0, 0)));
}

// A circle under a non-uniform scale reaches the output as the matching ellipse.
TEST_F(Vectorizer, NonUniformScaleTurnsACircleIntoAnEllipse) {
  Drawable circle;
  circle.world = [](KvGiWorldDraw* draw) {
    KvGeMatrix3d stretch;
    stretch.setToScaling(KvGeScale3d(3.0, 1.0, 1.0));
    draw->geometry().pushModelTransform(stretch);
    draw->geometry().circle(KvGePoint3d(), 1.0, KvGeVector3d::kZAxis);
    return !draw->geometry().popModelTransform();
  };
  vectorizer.draw(&circle);
  ASSERT_EQ(geometry.records.size(), 1u);
  for (const KvGePoint3d& p : geometry.records[0].points)
    EXPECT_NEAR(p.x * p.x / 9.0 + p.y * p.y, 1.0, 1e-9);
}

TEST_F(Vectorizer, ClipBoundaryCutsLinesAtItsEdgesAndAreasToItsInside) {
  const KvGePoint2d square[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  Drawable clipped;
  clipped.world = [&square](KvGiWorldDraw* draw) {
    KvGiClipBoundary boundary;
    boundary.points = square;
    boundary.pointCount = 4;
    draw->geometry().pushClipBoundary(&boundary);
    const KvGePoint3d across[2] = {{-1, 1, 0}, {3, 1, 0}};
    draw->geometry().polyline(2, across);
    draw->subEntityTraits().setFillType(KvGiFillType::kFillAlways);
    const KvGePoint3d big[4] = {{1, 1, 0}, {5, 1, 0}, {5, 5, 0}, {1, 5, 0}};
    draw->geometry().polygon(4, big);
    draw->geometry().popClipBoundary();
    return !draw->geometry().polyline(2, across);
  };
  vectorizer.draw(&clipped);
  ASSERT_GE(geometry.records.size(), 3u);
  EXPECT_TRUE(geometry.records[0].points.front().isEqualTo(KvGePoint3d(0, 1, 0)));
  EXPECT_TRUE(geometry.records[0].points.back().isEqualTo(KvGePoint3d(2, 1, 0)));
  EXPECT_NEAR(geometry.filledArea(), 1.0, 1e-9) << "the overlap of the polygon and the boundary";
  EXPECT_NEAR(geometry.records.back().points.front().x, -1.0, 1e-12) << "after the pop nothing is clipped";
}

TEST_F(Vectorizer, ConcaveClipBoundaryKeepsOnlyTheInside) {
  // An L-shaped boundary: the unit square's corner (1..2, 1..2) is outside it.
  const KvGePoint2d ell[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  Drawable clipped;
  clipped.world = [&ell](KvGiWorldDraw* draw) {
    KvGiClipBoundary boundary;
    boundary.points = ell;
    boundary.pointCount = 6;
    draw->geometry().pushClipBoundary(&boundary);
    draw->subEntityTraits().setFillType(KvGiFillType::kFillAlways);
    const KvGePoint3d cover[4] = {{-1, -1, 0}, {3, -1, 0}, {3, 3, 0}, {-1, 3, 0}};
    draw->geometry().polygon(4, cover);
    const KvGePoint3d diagonal[2] = {{0, 0, 0}, {2, 2, 0}};
    draw->subEntityTraits().setFillType(KvGiFillType::kFillNever);
    draw->geometry().polyline(2, diagonal);
    draw->geometry().popClipBoundary();
    return true;
  };
  vectorizer.draw(&clipped);
  EXPECT_NEAR(geometry.filledArea(), 3.0, 1e-9);
  EXPECT_NEAR(geometry.lineLength(), std::sqrt(2.0), 1e-9);
}

TEST_F(Vectorizer, MarkersAndHighlightReachTheOutput) {
  Drawable marked;
  marked.world = [&](KvGiWorldDraw* draw) {
    draw->subEntityTraits().setSelectionMarker(3);
    draw->geometry().polyline(2, kSegment);
    vectorizer.highlight(true);
    return !draw->geometry().polyline(2, kSegment, nullptr, 8);
  };
  vectorizer.draw(&marked);
  ASSERT_EQ(geometry.records.size(), 2u);
  EXPECT_EQ(geometry.records[0].marker, 3);
  EXPECT_EQ(geometry.records[1].marker, 8);
  EXPECT_TRUE(vectorizer.isHighlighted());
  EXPECT_TRUE(vectorizer.drawContextFlags() & static_cast<uint32_t>(KvGiDrawContextFlag::kHighlighted));
  uint32_t word = 0;
  vectorizer.setHighlightFlags(true, 0x10);
  EXPECT_TRUE(vectorizer.highlightFlags(&word));
  EXPECT_EQ(word, 0x10u);
  EXPECT_EQ(vectorizer.lineType2(), 2);
  vectorizer.setLineType2(1);
  EXPECT_FALSE(vectorizer.isHighlighted());
}

TEST_F(Vectorizer, AbortIsPolledEverySixteenTopLevelDrawablesAndStopsTheRest) {
  Drawable line;
  line.world = [](KvGiWorldDraw* draw) { return !draw->geometry().polyline(2, kSegment); };
  for (int i = 0; i < 15; ++i)
    vectorizer.draw(&line);
  EXPECT_EQ(context.abortPolls, 15) << "every primitive asks once";
  context.abort = true;
  EXPECT_FALSE(vectorizer.draw(&line)) << "the sixteenth polls and stops";
  EXPECT_FALSE(vectorizer.draw(&line));
  EXPECT_EQ(geometry.records.size(), 15u);
  vectorizer.beginViewVectorization();
  context.abort = false;
  EXPECT_TRUE(vectorizer.draw(&line)) << "a new vectorization starts afresh";
}

// A processor that hears nothing: it only puts the vectorizer in select mode.
class SilentSelectProc : public KvGiSelectProc {
 public:
  KvGiConveyorInput& input() override { return m_connector.input(); }
  KvGiConveyorOutput& output() override { return m_connector.output(); }
  void drawableDone(uint32_t) override {}
  void setDeviation(const double[5]) override {}
  void setDeviation(const KvGiDeviation*) override {}
  void setDrawContext(KvGiConveyorContext*) override {}
  void setSelection(const KvGePoint2d*, uint32_t, KvGiSelectMode, KvGsSelectionReactor*) override {}
  KvGiSelectMode selection(std::vector<KvGePoint2d>&) const override { return KvGiSelectMode(0); }
  void reportHit() override {}

 private:
  KvGiConveyorConnector m_connector;
};

// A vectorizer whose device shows off layers when the test says so.
class OffLayersVectorizer : public KvGiBaseVectorizer {
 public:
  bool showOffLayers = false;

 protected:
  bool displayOffLayers() const override { return showOffLayers; }
};

// A pick asks how a layer shows once for the drawables that follow on it: drawables that go back and forth between
// layers still show or hide each by its own layer, and a pick with another processor asks again.
TEST(VectorizerPick, EachDrawableShowsByItsOwnLayerAndTheNextPickAsksAgain) {
  KvStaticRxObject<Context> context;
  KvStaticRxObject<OffLayersVectorizer> vectorizer;
  KvGiRecordingGeometry geometry;
  kvtestStartRecording(vectorizer, &context, geometry, 0.01);
  context.drawables[fakeId(1)] = layer(1);
  context.drawables[fakeId(2)] = layer(2, KvGiLayerTraitsTaker::kOff);
  KvStaticRxObject<SilentSelectProc> first, second;
  const auto drawOn = [&](std::initializer_list<uintptr_t> layers) {
    return colorsDrawnOn(vectorizer, geometry, layers);
  };
  vectorizer.setSelectProc(&first);
  EXPECT_THAT(drawOn({1, 2, 2, 1, 1, 2}), ::testing::ElementsAre(1, 1, 1));
  vectorizer.showOffLayers = true;
  vectorizer.setSelectProc(&second);
  EXPECT_THAT(drawOn({2, 1, 2}), ::testing::ElementsAre(2, 1, 2));
  vectorizer.setSelectProc(nullptr);
  vectorizer.showOffLayers = false;
  EXPECT_THAT(drawOn({2, 1}), ::testing::ElementsAre(1)) << "outside a pick the device is asked each time";
}

TEST_F(Vectorizer, TextGoesDownWithItsStyleBasis) {
  KvGiRecordingGeometry primitives(KvGiRecordingGeometry::Mode::kPrimitives);
  vectorizer.output().setDestinationGeometry(primitives);
  Drawable label;
  label.world = [](KvGiWorldDraw* draw) {
    KvGiTextStyle style;
    style.setTextSize(2.5);
    EXPECT_FALSE(
        draw->geometry().text(KvGePoint3d(), KvGeVector3d::kZAxis, KvGeVector3d(1, 0, 0), L"", 0, false, style));
    return !draw->geometry().text(KvGePoint3d(1, 2, 0), KvGeVector3d::kZAxis, KvGeVector3d(1, 0, 0), L"Hi", -1, false,
                                  style);
  };
  vectorizer.draw(&label);
  ASSERT_EQ(primitives.records.size(), 1u);
  EXPECT_EQ(primitives.records[0].name, "text");
  EXPECT_TRUE(primitives.records[0].points[0].isEqualTo(KvGePoint3d(1, 2, 0)));
}

}  // namespace
