// The vectorizer seen by drawables: traits resolve ByLayer through the layer's drawable and ByBlock through the
// drawable that nests them, descriptors chain parent to child, model transforms and clip boundaries shape what
// reaches the output, highlighting and markers travel, and the context's abort is polled every few drawables.
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <numbers>

#include "GiTestSupport.h"
#include "kvbase/gi/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiTextStyle.h"
#include "kvbase/gi/KvGiXform.h"
#include "kvbase/rx/KvSmartPtr.h"

namespace {

// A drawable whose attributes and world draw are the test's functions.
class Drawable : public KvGiDrawable {
 public:
  std::function<uint32_t(KvGiSubEntityTraits*)> attributes = [](KvGiSubEntityTraits*) { return 0u; };
  std::function<bool(KvGiWorldDraw*)> world = [](KvGiWorldDraw*) { return true; };
  KvGiObjectId identity = nullptr;

  bool isPersistent() const override { return identity != nullptr; }
  KvGiObjectId id() const override { return identity; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override { return attributes(traits); }
  bool subWorldDraw(KvGiWorldDraw* draw) const override { return world(draw); }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

KvGiObjectId fakeId(uintptr_t n) { return reinterpret_cast<KvGiObjectId>(n); }

// A drawing whose layers are drawables by id, and whose abort answer the test sets.
class Context : public KvGiDefaultContext {
 public:
  std::map<KvGiObjectId, KvSmartPtr<KvGiDrawable>> drawables;
  mutable int abortPolls = 0;
  bool abort = false;

  KvGiDrawable* openDrawable(KvGiObjectId id) const override {
    auto found = drawables.find(id);
    if (found == drawables.end())
      return nullptr;
    kvrxAddRef(found->second.get());
    return found->second.get();
  }
  bool regenAbort() const override {
    ++abortPolls;
    return abort;
  }
};

KvSmartPtr<KvGiDrawable> layer(uint16_t color, uint32_t flags = 0) {
  auto drawable = KvRxObjectImpl<Drawable>::createObject();
  drawable->attributes = [color, flags](KvGiSubEntityTraits* traits) {
    traits->setColor(color);
    if (auto* taker = dynamic_cast<KvGiLayerTraitsTaker*>(traits))
      taker->setLayerFlags(flags);
    return 0u;
  };
  return KvSmartPtr<KvGiDrawable>(drawable.get());
}

struct Fixture : ::testing::Test {
  KvStaticRxObject<Context> context;
  KvStaticRxObject<KvGiBaseVectorizer> vectorizer;
  KvGiRecordingGeometry geometry;

  Fixture() {
    vectorizer.setContext(&context);
    vectorizer.output().setDestinationGeometry(geometry);
    geometry.setDrawContext(&vectorizer);
    const double deviations[5] = {0.01, 0.01, 0.01, 0.01, 0.01};
    vectorizer.setDeviations(deviations);
    geometry.setDeviation(deviations);
    vectorizer.beginViewVectorization();
  }
};

const KvGePoint3d kSegment[2] = {{0, 0, 0}, {1, 0, 0}};

using Vectorizer = Fixture;

TEST_F(Vectorizer, ByLayerTakesTheLayersColourAndOffLayersDrawNothing) {
  context.drawables[fakeId(1)] = layer(1);
  context.drawables[fakeId(2)] = layer(3, KvGiLayerTraitsTaker::kOff);
  for (uintptr_t id : {1, 2}) {
    Drawable line;
    line.attributes = [id](KvGiSubEntityTraits* traits) {
      traits->setLayer(fakeId(id));
      return 0u;
    };
    line.world = [](KvGiWorldDraw* draw) { return !draw->geometry().polyline(2, kSegment); };
    vectorizer.draw(&line);
  }
  ASSERT_EQ(geometry.records.size(), 1u);
  EXPECT_EQ(geometry.records[0].color, KvCmEntityColor::fromIndex(1));
  EXPECT_EQ(geometry.records[0].layer, fakeId(1));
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

TEST_F(Vectorizer, TextGoesDownWithItsStyleBasis) {
  KvGiRecordingGeometry primitives(KvGiRecordingGeometry::Mode::kPrimitives);
  vectorizer.output().setDestinationGeometry(primitives);
  Drawable label;
  label.world = [](KvGiWorldDraw* draw) {
    KvGiTextStyle style;
    style.setTextSize(2.5);
    EXPECT_FALSE(draw->geometry().text(KvGePoint3d(), KvGeVector3d::kZAxis, KvGeVector3d(1, 0, 0), L"", 0, false,
                                       style));
    return !draw->geometry().text(KvGePoint3d(1, 2, 0), KvGeVector3d::kZAxis, KvGeVector3d(1, 0, 0), L"Hi", -1,
                                  false, style);
  };
  vectorizer.draw(&label);
  ASSERT_EQ(primitives.records.size(), 1u);
  EXPECT_EQ(primitives.records[0].name, "text");
  EXPECT_TRUE(primitives.records[0].points[0].isEqualTo(KvGePoint3d(1, 2, 0)));
}

}  // namespace
