// The renderer views: property changes reported once per effective change and turned into synchronisation bits,
// the pool of vectorizers, the depth factor, the view-helper extents and the spatial selection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawOrderFixture.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"

namespace {

class ChangeRecordingView : public RecordingView {
 public:
  void propertyChanged(ViewPropChange kind) override {
    kinds.push_back(static_cast<uint32_t>(kind));
    RecordingView::propertyChanged(kind);
  }
  std::vector<uint32_t> kinds;
};

struct PropertyChanges : DrawOrderFixture {
  PropertyChanges() {
    device->add(view.get());
    view->setValid(true);
  }
  std::vector<uint32_t> take() { return std::exchange(view->kinds, {}); }

  KvSmartPtr<ChangeRecordingView> view = makeObject<ChangeRecordingView>();
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(PropertyChanges, EachEffectiveChangeIsReportedWithItsKind) {
  const KvGiObjectId layer = reinterpret_cast<KvGiObjectId>(5);
  view->freezeLayer(layer);
  view->freezeLayer(layer);
  EXPECT_THAT(take(), ElementsAre(12u)) << "freezing a frozen layer changes nothing";

  view->setClearColor(view->clearColor());
  view->setViewportBorderProperties(0x11223344, 1);
  view->setViewportBorderProperties(0x55223344, 1);
  EXPECT_THAT(take(), ElementsAre(2u)) << "only the colour's red, green and blue count";

  view->show();
  view->hide();
  view->hide();
  EXPECT_THAT(take(), ElementsAre(7u));

  view->setMode(view->mode());
  view->setMode(KvGsView::kGouraudShaded);
  view->zoom(2.0);
  view->setLensLength(35.0);
  view->setBackClip(3.0);
  EXPECT_THAT(take(), ElementsAre(10u, 3u, 4u, 6u)) << "a setter that does not invalidate reports nothing";
}

TEST_F(PropertyChanges, TheRendererViewKeepsTheChangesAsSynchronisationBits) {
  // kind -> flags raised; 12 (frozen layers) flags the device instead.
  const std::pair<uint32_t, uint32_t> table[] = {
      {0, 0x1},  {1, 0x2},    {2, 0x4},   {3, 0x8},    {4, 0x8}, {5, 0x8},      {6, 0x8},
      {7, 0x80}, {8, 0x100},  {9, 0x200}, {10, 0x400}, {11, 0},  {12, 0},       {13, 0},
      {14, 0},   {15, 0x400}, {16, 0},    {17, 0},     {18, 0},  {19, 0x80000}, {20, 0x100000}};
  for (const auto& [kind, flags] : table) {
    device->setFlags(0);
    view->clearSyncFlags();
    view->onViewPropertyChanged(static_cast<ViewPropChange>(kind));
    EXPECT_EQ(view->syncFlags(), flags) << "kind " << kind;
    EXPECT_EQ((device->flags() & kKvTrDeviceLayersChanged) != 0, kind == 12) << "kind " << kind;
  }
  // Through the setters: lens length and a clipping plane share the camera's flag.
  view->clearSyncFlags();
  view->setLensLength(35.0);
  view->setFrontClip(1.0);
  view->setViewport(KvGePoint2d(0.0, 0.0), KvGePoint2d(0.5, 0.5));
  EXPECT_EQ(view->syncFlags(), KvTrVisSyncFlags::kViewTransform | KvTrVisSyncFlags::kViewportRect);
}

struct RendererView : DrawOrderFixture {
  KvSmartPtr<RecordingView> view = addView();
};

TEST_F(RendererView, ThePoolHandsBackTheVectorizerItWasGiven) {
  KvDrawOrderBaseVectorizer* first = view->acquireVectorizer(0);
  EXPECT_EQ(view->numVectorizersInUse(), 1u);
  view->releaseVectorizer(first);
  view->releaseVectorizer(first);
  EXPECT_EQ(view->numFreeVectorizers(), 1u) << "a vectorizer the pool does not hold in use changes nothing";
  EXPECT_EQ(view->acquireVectorizer(0), first);
  KvDrawOrderBaseVectorizer* second = view->acquireVectorizer(0);
  EXPECT_NE(second, first);
  EXPECT_EQ(view->numVectorizersInUse(), 2u);
}

TEST_F(RendererView, OneVectorizerUnlessTheDeviceVectorizesOnWorkers) {
  KvSmartPtr<RecordingView> alone = makeObject<RecordingView>();
  EXPECT_EQ(alone->maxVectorizers(), 1u);
  EXPECT_EQ(view->maxVectorizers(), 1u);
  device->setFlags(device->flags() | KvGsBaseVectorizeDevice::kMtRegen);
  EXPECT_EQ(view->maxVectorizers(), KvBaseTrVecView::kDefaultRegenThreads);
}

TEST(DepthScale, MapsTheLargestDepthIntoTheTenthAboveOneTenthUpToOne) {
  struct Case {
    double depth;
    double scale;
  };
  for (const Case& c : {Case{250.0, 0.001}, Case{100.0, 0.01}, Case{0.5, 1.0}, Case{0.05, 10.0}, Case{1e-11, 0.0}})
    EXPECT_DOUBLE_EQ(KvBaseTrVecView::depthScaleFor(c.depth), c.scale) << c.depth;
}

TEST_F(RendererView, WithoutAViewportRecordThereIsNoWorkingPlaneAndNoDepthScale) {
  EXPECT_FALSE(view->workingPlaneExtents().isValidExtents());
  EXPECT_EQ(view->depthScale(false), 0.0);
  EXPECT_EQ(view->depthScale(true), 0.0);
}

TEST_F(RendererView, ATwoDimensionalViewWithBothOrNoClipsHasNoDepthRange) {
  double front = 1.0;
  double back = -1.0;
  EXPECT_FALSE(view->sceneDept(front, back, 0));
  EXPECT_EQ(front, 1.0);
  EXPECT_EQ(back, -1.0);
}

TEST_F(RendererView, HugeExtentsAreNoExtents) {
  KvSmartPtr<TestShape> shape = makeObject<TestShape>();
  view->add(shape.get(), model.get());
  KvGsEntityNode* node = model->entityNode(shape.get(), true);
  const uint32_t localId = view->localViewportId(model.get());
  node->reserveSlots(localId + 1);
  node->setMetafile(localId, nullptr, KvGeExtents3d({-1e201, -1e201, -1e201}, {1e201, 1e201, 1e201}));
  KvGeExtents3d extents;
  view->modelsExtents(extents);
  EXPECT_FALSE(extents.isValidExtents());
  EXPECT_TRUE(KvGsBaseTrView::testOutOfHugeExtent(KvGeExtents3d({-1e200, -1e200, -1e200}, {1e200, 1e200, 1e200})));
  EXPECT_FALSE(KvGsBaseTrView::testOutOfHugeExtent(KvGeExtents3d({-1e200, -1e200, 0.0}, {1e200, 1e200, 1e200})));
  view->viewHelperExtents(extents);
  EXPECT_FALSE(extents.isValidExtents()) << "without a database the invalid extents stay";
}

TEST_F(RendererView, ASelectionWithoutPointsButACountTakesNoVectorizer) {
  std::vector<const KvGiDrawable*> found;
  EXPECT_FALSE(view->spatialSelect(nullptr, 3, found, KvGsView::kCrossing));
  EXPECT_EQ(view->numFreeVectorizers() + view->numVectorizersInUse(), 0u);
}

TEST_F(RendererView, TheWholeFieldSelectsTheRecordedEntitiesOfAContainer) {
  KvSmartPtr<TestShape> root = addContainer(*view, *model);
  KvGsEntityNode* child = model->entityNode(children[0].get(), false);
  child->setMetafile(view->localViewportId(model.get()), nullptr, KvGeExtents3d({0.1, 0.1, 0.0}, {0.2, 0.2, 0.0}));
  std::vector<const KvGiDrawable*> found;
  EXPECT_TRUE(view->spatialSelect(nullptr, 0, found, KvGsView::kCrossing));
  EXPECT_THAT(found, ElementsAre(children[0].get()));
  EXPECT_EQ(view->numFreeVectorizers(), 1u) << "the selection gave its vectorizer back";
  KvDrawOrderBaseVectorizer* vectorizer = view->acquireVectorizer(0);
  EXPECT_EQ(vectorizer->modeWord(), 0u) << "the selection mode was put back";
}

}  // namespace
