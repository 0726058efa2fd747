// The preview view: runs of drawables that shrink to one pixel draw their last member, small simple entities draw
// as one segment across their extents, drawables beyond the viewport are skipped, and blocks of five entities or
// more go through the same steps entity by entity. The view draws straight into a geometry that keeps its
// polylines.
#include <gmock/gmock.h>

#include <vector>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "registration/KvGsClassRegistration.h"
#include "views/KvGsPreviewView.h"

namespace {

class Polylines : public KvGiGeometrySimplifier {
 public:
  std::vector<std::vector<KvGePoint3d>> drawn;
  void polylineOut(uint32_t count, const KvGePoint3d* points) override { drawn.emplace_back(points, points + count); }
};

class RecordingPreview : public KvGsPreviewView {
 public:
  mutable Polylines output;

 protected:
  KvGiConveyorGeometry* directOutputGeometry() const override { return &output; }
};

class TestDevice : public KvGsBaseTraditionalDevice {
 public:
  void update(KvGsDCRect* rect) override {
    beginUpdate(kUpdateScreen);
    KvGsBaseTraditionalDevice::update(rect);
    endUpdate();
  }
};

// Circles of radius 0.1 in a 200 x 100 field on a 200 x 100 pixel device: each shrinks to a fifth of a pixel.
KvSmartPtr<KvDbCircle> dot(double x, double y, double radius = 0.1) {
  auto circle = KvRxObjectImpl<KvDbCircle>::createObject();
  circle->setCenter({x, y, 0});
  circle->setRadius(radius);
  return circle;
}

class PreviewView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kvgsRegisterClasses(kvgsClassicClasses()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(kvgsClassicClasses()); }
  void SetUp() override {
    CJnSystem::instance()->installHostServices();
    device->onSize(KvGsDCRect(0, 200, 100, 0));
    device->add(view.get());
    view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
  }
  const std::vector<std::vector<KvGePoint3d>>& draw() {
    view->output.drawn.clear();
    view->invalidate();
    device->update(nullptr);
    return view->output.drawn;
  }
  // The segment that an entity of these extents draws, in device pixels.
  std::vector<KvGePoint3d> segment(const KvGeExtents3d& extents) const {
    const KvGeMatrix3d toDevice = view->worldToDeviceMatrix();
    return {toDevice * extents.minPoint(), toDevice * extents.maxPoint()};
  }
  static void expectSame(const std::vector<KvGePoint3d>& actual, const std::vector<KvGePoint3d>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << i;
      EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << i;
    }
  }

  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  KvSmartPtr<RecordingPreview> view = KvRxObjectImpl<RecordingPreview>::createObject();
};

TEST_F(PreviewView, TenCirclesInOnePixelDrawOneSegmentAndALineEndsTheRun) {
  std::vector<KvSmartPtr<KvDbCircle>> circles;
  for (int i = 0; i < 10; ++i) {
    circles.push_back(dot(10 + 0.02 * i, 20));
    ASSERT_TRUE(view->add(circles.back().get(), nullptr));
  }
  const auto& drawn = draw();
  ASSERT_EQ(drawn.size(), 1u);
  KvGeExtents3d last;
  ASSERT_TRUE(circles.back()->bounds(last));
  expectSame(drawn[0], segment(last));

  // A line across many pixels among them draws as it is and ends the run: the circles before it draw their last
  // member.
  view->eraseAll();
  auto line = KvRxObjectImpl<KvDbLine>::createObject();
  line->setStartPoint({10, 20, 0});
  line->setEndPoint({40, 20, 0});
  for (int i = 0; i < 10; ++i) {
    view->add(circles[size_t(i)].get(), nullptr);
    if (i == 4)
      view->add(line.get(), nullptr);
  }
  const auto& split = draw();
  ASSERT_EQ(split.size(), 3u);
  KvGeExtents3d fifth;
  circles[4]->bounds(fifth);
  expectSame(split[0], segment(fifth));
  expectSame(split[2], segment(last));
}

TEST_F(PreviewView, ACircleOfSeveralPixelsDrawsWhole) {
  auto circle = dot(0, 0, 10);
  view->add(circle.get(), nullptr);
  const auto& drawn = draw();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_GT(drawn[0].size(), 8u) << "the circle's polyline, not a segment";
}

TEST_F(PreviewView, DrawablesTwoPixelsBeyondTheViewportAreSkipped) {
  // The field spans x from -100 to 100 world units, one pixel each.
  auto twoOut = dot(102.5, 0, 0.4);
  auto oneOut = dot(-101.0, 0, 0.4);
  view->add(twoOut.get(), nullptr);
  view->add(oneOut.get(), nullptr);
  const auto& drawn = draw();
  ASSERT_EQ(drawn.size(), 1u);
  KvGeExtents3d near;
  oneOut->bounds(near);
  expectSame(drawn[0], segment(near));
}

TEST_F(PreviewView, AddingAndErasingKeepToTheViewsOwnList) {
  EXPECT_FALSE(view->add(nullptr, nullptr));
  auto circle = dot(0, 0);
  KvGiDrawable* two[] = {circle.get(), nullptr};
  EXPECT_FALSE(view->add(two, 0));
  EXPECT_TRUE(view->add(two, 2));
  EXPECT_EQ(view->numPreviewDrawables(), 1);
  EXPECT_TRUE(view->rootDrawables().empty());
  view->eraseAll();
  EXPECT_EQ(view->numPreviewDrawables(), 0);
}

TEST_F(PreviewView, TheDrawTestCachesAnswerOnlyWhatWasStored) {
  uint8_t flag = 9;
  uint32_t value = 9;
  KvGeExtents3d box;
  EXPECT_FALSE(view->cachedFlag(0, flag)) << "no memo before a lookup";
  EXPECT_FALSE(view->cachedValue(0, value)) << "no value before a store";
  EXPECT_FALSE(view->cachedExtents(0, box));
  view->storeFlag(7, 1);
  ASSERT_TRUE(view->cachedFlag(7, flag));
  EXPECT_EQ(flag, 1);
  view->storeFlag(7, 2);
  ASSERT_TRUE(view->cachedFlag(7, flag));
  EXPECT_EQ(flag, 2) << "the memo follows the store";
  view->storeValue(5, 40);
  ASSERT_TRUE(view->cachedValue(5, value));
  EXPECT_EQ(value, 40u);
  EXPECT_FALSE(view->cachedValue(6, value));
}

// Blocks need a database for their records and entities.
class PreviewBlocks : public PreviewView {
 protected:
  KvDbObjectId addBlock(int entities) {
    auto table = kvdbOpenObjectAs<KvDbBlockTable>(db->blockTableId(), KvDb::OpenMode::kForWrite);
    auto record = KvRxObjectImpl<KvDbBlockTableRecord>::createObject();
    record->setName(entities == 4 ? L"Four" : L"Five");
    KvDbObjectId id;
    table->add(id, record.get());
    table->close();
    auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(id, KvDb::OpenMode::kForWrite);
    for (int i = 0; i < entities; ++i)
      block->appendKvDbEntity(dot(30 + 0.02 * i, 30).get());
    block->close();
    return id;
  }
  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
};

TEST_F(PreviewBlocks, FourEntitiesDrawAsTheyAreFiveGoEntityByEntity) {
  const KvDbObjectId four = addBlock(4);
  const KvDbObjectId five = addBlock(5);
  {
    auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(four);
    view->add(block.get(), nullptr);
    block->close();
  }
  const auto& whole = draw();
  ASSERT_EQ(whole.size(), 4u) << "each circle's own polyline";
  for (const auto& polyline : whole)
    EXPECT_GT(polyline.size(), 2u);
  view->eraseAll();
  {
    auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(five);
    view->add(block.get(), nullptr);
    block->close();
  }
  const auto& cheap = draw();
  ASSERT_EQ(cheap.size(), 1u) << "the run of five draws its last member's segment";
  EXPECT_EQ(cheap[0].size(), 2u);

  // A block the host marks as being processed draws nothing at all.
  {
    auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(five);
    CJnHostAppService::get()->setBlockMark(block.get(), true);
    EXPECT_TRUE(draw().empty());
    CJnHostAppService::get()->setBlockMark(block.get(), false);
    block->close();
  }
  EXPECT_EQ(draw().size(), 1u);
}

}  // namespace
