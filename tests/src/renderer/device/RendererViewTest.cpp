// The renderer views: property changes reported once per effective change and turned into synchronisation bits,
// the pool of vectorizers, the depth factor, the view-helper extents and the spatial selection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

#include "DrawOrderFixture.h"
#include "kvbase/gi/traits/KvGiVisualStyle.h"
#include "kvbase/gs/KvRxThreadPoolService.h"
#include "renderer/device/KvDrawOrderBaseMetafile.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"

namespace {

// Notes the kind before passing it to the base class, so a report raised from inside the base
// handling would be listed after the one that caused it. The base call has to stay, or the view
// would no longer act on its changes.
class ChangeRecordingView : public RecordingView {
 public:
  void propertyChanged(ViewPropChange kind) override {
    kinds.push_back(static_cast<uint32_t>(kind));
    RecordingView::propertyChanged(kind);
  }
  std::vector<uint32_t> kinds;
};

// Puts the recording view on the device and marks it valid before each test. Neither step may
// leave a kind behind, as the first take() of a test expects only the changes that test made.
struct PropertyChanges : DrawOrderFixture {
  PropertyChanges() {
    device->add(view.get());
    view->setValid(true);
  }
  // Returns the kinds gathered so far and leaves an empty list, so each check covers just the
  // setters called since the previous take().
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

  // Three setters, one report: the clear colour is set to what it already is, and the two border
  // colours differ in the top byte alone (0x11 against 0x55).
  view->setClearColor(view->clearColor());
  view->setViewportBorderProperties(0x11223344, 1);
  view->setViewportBorderProperties(0x55223344, 1);
  EXPECT_THAT(take(), ElementsAre(2u)) << "only the colour's red, green and blue count";

  // A new view is already visible, so show() is silent, the first hide() reports 7 and the second
  // is silent again.
  view->show();
  view->hide();
  view->hide();
  EXPECT_THAT(take(), ElementsAre(7u));

  // Setting the current mode again is the silent call here; the four after it give 10, 3, 4 and 6
  // in that order.
  view->setMode(view->mode());
  view->setMode(KvGsView::kGouraudShaded);
  view->zoom(2.0);
  view->setLensLength(35.0);
  view->setBackClip(3.0);
  EXPECT_THAT(take(), ElementsAre(10u, 3u, 4u, 6u)) << "a setter that does not invalidate reports nothing";

  view->pan(1.0, 2.0);
  view->dolly(0.0, 0.0, 1.0);
  EXPECT_THAT(take(), ElementsAre(3u, 3u)) << "one report for each camera setter, whatever it calls inside";
}

// The display settings: each reports its kind once when it changes and nothing when set to what it is.
TEST_F(PropertyChanges, DisplaySettingsReportTheirKindOnlyWhenTheyChange) {
  using View = ChangeRecordingView;
  const KvGiObjectId style = reinterpret_cast<KvGiObjectId>(0x51);
  const KvSmartPtr<TestShape> clipping = makeObject<TestShape>();
  KvGiVisualStyle styleObject;
  // One trait is set so that the object differs from a default style; the comparison with the held
  // style at the end would otherwise say little.
  styleObject.setTrait(3, KvGiVisualStyleValue::ofInt(2));
  struct Case {
    const char* name;
    uint32_t kind;
    std::function<void(View&)> set;
  };
  const Case cases[] = {
      {"visual style", 15, [&](View& v) { v.setVisualStyle(style); }},
      {"visual-style object", 15, [&](View& v) { v.setVisualStyle(styleObject); }},
      {"background", 14, [&](View& v) { v.setBackground(style); }},
      {"background colour", 20, [](View& v) { v.setBackgroundColor(0x123456); }},
      {"default lighting", 18, [](View& v) { v.enableDefaultLighting(true); }},
      {"anti-aliasing", 19, [](View& v) { v.enableAntiAliasing(true); }},
      {"stereo", 16, [](View& v) { v.enableStereo(true); }},
      {"stereo parameters", 16, [](View& v) { v.setStereoParameters(2.0, 0.5); }},
      {"3D clipping", 11, [&](View& v) { v.setViewport3dClipping(clipping.get()); }},
      {"linetype scale", 13, [](View& v) { v.setLinetypeScaleMultiplier(2.0); }},
      {"alternate linetype scale", 13, [](View& v) { v.setAlternateLinetypeScaleMultiplier(0.5); }},
  };
  // The cases run in order on one view, each starting from the state the earlier ones left. The
  // style object comes after the style id, and the checks below the loop rely on that: the object
  // must not have replaced the id.
  for (const Case& c : cases) {
    c.set(*view);
    EXPECT_THAT(take(), ElementsAre(c.kind)) << c.name;
    c.set(*view);
    EXPECT_THAT(take(), IsEmpty()) << c.name << " set again";
  }
  view->setViewport3dClipping(nullptr);
  EXPECT_THAT(take(), ElementsAre(11u)) << "the clipping object went";
  KvGiVisualStyle held;
  ASSERT_TRUE(view->visualStyle(held));
  EXPECT_TRUE(held == styleObject) << "the view keeps the object's values";
  EXPECT_EQ(view->visualStyle(), style) << "beside the id it was given";
  // NaN compares unequal even to itself, so the second, identical call still looks like a new
  // value and reports 16 again.
  view->setStereoParameters(2.0, std::nan(""));
  view->setStereoParameters(2.0, std::nan(""));
  EXPECT_THAT(take(), ElementsAre(16u, 16u)) << "a NaN parameter is a change every time";
}

TEST_F(PropertyChanges, AViewportInFractionalPixelsAndAZoomWindowReportTheirKinds) {
  view->setViewport(KvGsDCRectDouble{0.0, 0.0, 40.4, 30.6});
  EXPECT_THAT(take(), ElementsAre(0u));
  const KvSmartPtr<ChangeRecordingView> twin = makeObject<ChangeRecordingView>();
  device->add(twin.get());
  // The twin gets the expected whole numbers, 40.4 going down to 40 and 30.6 up to 31. The two
  // rectangle types order their values differently: the fractional one lists both minima and then
  // both maxima, this one goes axis by axis.
  twin->setViewport(KvGsDCRect(0, 40, 0, 31));
  EXPECT_EQ(view->screenRect().m_min, twin->screenRect().m_min) << "rounded to whole pixels";
  EXPECT_EQ(view->screenRect().m_max, twin->screenRect().m_max);

  view->setView(KvGePoint3d(0, 0, 10), KvGePoint3d(0, 0, 0), KvGeVector3d(0, 1, 0), 4.0, 2.0, KvGsView::kParallel);
  // Throws away whatever setView() reported, so the next check sees the zoom alone.
  take();
  view->zoomWindow(KvGePoint2d(0.0, 0.0), KvGePoint2d(1.0, 1.0));
  EXPECT_THAT(take(), ElementsAre(3u));
  // The window is 1 x 1 against a field of 4 x 2. Its width would allow a factor of 1/4, its
  // height only 1/2; the larger one keeps the whole window in sight, so the height becomes 2 * 1/2
  // = 1.
  EXPECT_DOUBLE_EQ(view->fieldHeight(), 1.0) << "the window's height is the tighter fit";
  EXPECT_DOUBLE_EQ(view->target().x, 0.5) << "the window's centre is the new target";
  EXPECT_DOUBLE_EQ(view->target().y, 0.5);
  view->zoomWindow(KvGePoint2d(1.0, 1.0), KvGePoint2d(1.0, 2.0));
  EXPECT_THAT(take(), IsEmpty()) << "a window without width changes nothing";
}

TEST_F(PropertyChanges, TheRendererViewKeepsTheChangesAsSynchronisationBits) {
  // kind -> flags raised; 12 (frozen layers) flags the device instead.
  const std::pair<uint32_t, uint32_t> table[] = {
      {0, 0x1},  {1, 0x2},    {2, 0x4},   {3, 0x8},    {4, 0x8}, {5, 0x8},      {6, 0x8},
      {7, 0x80}, {8, 0x100},  {9, 0x200}, {10, 0x400}, {11, 0},  {12, 0},       {13, 0},
      {14, 0},   {15, 0x400}, {16, 0},    {17, 0},     {18, 0},  {19, 0x80000}, {20, 0x100000}};
  // Both flag words are reset for each kind because bits add up: kinds 3 to 6 share 0x8, and 10
  // and 15 share 0x400, so a leftover bit would hide a kind that raises nothing. The handler is
  // called directly, which reaches kinds that no setter in these tests produces.
  for (const auto& [kind, flags] : table) {
    device->setFlags(0);
    view->clearSyncFlags();
    view->onViewPropertyChanged(static_cast<ViewPropChange>(kind));
    EXPECT_EQ(view->syncFlags(), flags) << "kind " << kind;
    EXPECT_EQ((device->flags() & kKvTrDeviceResyncLayers) != 0, kind == 12) << "kind " << kind;
  }
  // Through the setters: lens length and a clipping plane share the camera's flag.
  view->clearSyncFlags();
  view->setLensLength(35.0);
  view->setFrontClip(1.0);
  view->setViewport(KvGePoint2d(0.0, 0.0), KvGePoint2d(0.5, 0.5));
  // An exact comparison: three setters leave two bits, 0x8 for the lens and the clip together and
  // 0x1 for the viewport, and no others.
  EXPECT_EQ(view->syncFlags(), KvTrVisSyncFlags::kViewTransform | KvTrVisSyncFlags::kViewportRect);
}

struct RendererView : DrawOrderFixture {
  KvSmartPtr<RecordingView> view = addView();
};

// The second release must be ignored. If the same vectorizer entered the free list twice, two
// later calls would both be handed it. With one free entry the next acquire returns that one, and
// the acquire after it finds the pool empty and gets a new vectorizer.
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

// Workers of one multithreaded vectorization share the pool: every one gets a vectorizer of its own, and all of them
// are back in the pool afterwards.
TEST_F(RendererView, WorkersTakingAndReturningVectorizersShareThePoolSafely) {
  // The tasks repeat take, use and return 400 times. The counter is atomic because several workers
  // may raise it at once; checking it after the loop keeps the assertion out of the workers.
  KvRxThreadPoolService pool(3);
  std::atomic<int> shared{0};
  pool.parallelFor(400, 4, [&](unsigned) {
    KvDrawOrderBaseVectorizer* vectorizer = view->acquireVectorizer(0);
    // A vectorizer is used by one thread at a time: its mode word is this thread's while it holds it.
    if (vectorizer->modeWord() != 0)
      shared.fetch_add(1);
    // While the word is 7, a second holder of the same vectorizer would read a non-zero mode and
    // be counted. It has to be 0 again before the release, since the next holder expects that.
    vectorizer->setModeWord(7);
    vectorizer->setModeWord(0);
    view->releaseVectorizer(vectorizer);
  });
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(view->numVectorizersInUse(), 0u);
  EXPECT_GE(view->numFreeVectorizers(), 1u);
  EXPECT_LE(view->numFreeVectorizers(), 4u) << "no more vectorizers than threads ever held one at once";
}

TEST_F(RendererView, PlaysOnlyTheRenderersOwnMetafiles) {
  const KvSmartPtr<KvDrawOrderBaseMetafile> metafile = makeObject<KvDrawOrderBaseMetafile>();
  const KvSmartPtr<TestShape> other = makeObject<TestShape>();
  EXPECT_TRUE(view->hasMetafileData(metafile.get()));
  EXPECT_FALSE(view->hasMetafileData(other.get()));
  EXPECT_FALSE(view->hasMetafileData(nullptr));
}

// A view that is on no device and a view on a device without the flag both get one vectorizer. The
// flag is added to the device's existing ones, not written over them.
TEST_F(RendererView, OneVectorizerUnlessTheDeviceVectorizesOnWorkers) {
  KvSmartPtr<RecordingView> alone = makeObject<RecordingView>();
  EXPECT_EQ(alone->maxVectorizers(), 1u);
  EXPECT_EQ(view->maxVectorizers(), 1u);
  device->setFlags(device->flags() | KvGsBaseVectorizeDevice::kMtRegen);
  EXPECT_EQ(view->maxVectorizers(), KvBaseTrVecView::kDefaultRegenThreads);
}

// The scale is the power of ten that brings the depth above 0.1 and up to 1, with 1 itself
// included: 250 * 0.001 = 0.25, 100 * 0.01 = 1 and 0.05 * 10 = 0.5. A depth as tiny as 1e-11 gives
// 0 instead of a huge factor.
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
  // The start values lie the wrong way round for a range, so the checks below show that a false
  // result leaves both arguments as the caller set them.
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
  // Slots are indexed by the local viewport id, so the node needs one more slot than that id
  // before the extents can be stored.
  node->reserveSlots(localId + 1);
  node->setMetafile(localId, nullptr, KvGeExtents3d({-1e201, -1e201, -1e201}, {1e201, 1e201, 1e201}));
  KvGeExtents3d extents;
  view->modelsExtents(extents);
  EXPECT_FALSE(extents.isValidExtents());
  // The limit of 1e200 itself counts as huge, but only when all six coordinates reach it: with a
  // lower z of 0 the box is accepted as real extents.
  EXPECT_TRUE(KvGsBaseTrView::testOutOfHugeExtent(KvGeExtents3d({-1e200, -1e200, -1e200}, {1e200, 1e200, 1e200})));
  EXPECT_FALSE(KvGsBaseTrView::testOutOfHugeExtent(KvGeExtents3d({-1e200, -1e200, 0.0}, {1e200, 1e200, 1e200})));
  view->viewHelperExtents(extents);
  EXPECT_FALSE(extents.isValidExtents()) << "without a database the invalid extents stay";
}

TEST_F(RendererView, ASelectionWithoutPointsButACountTakesNoVectorizer) {
  std::vector<const KvGiDrawable*> found;
  // A null pointer with a count of 3 is refused, whereas null with a count of 0 means the whole
  // field. Both pool counters staying at 0 shows that the refusal comes before a vectorizer is
  // fetched.
  EXPECT_FALSE(view->spatialSelect(nullptr, 3, found, KvGsView::kCrossing));
  EXPECT_EQ(view->numFreeVectorizers() + view->numVectorizersInUse(), 0u);
}

TEST_F(RendererView, TheWholeFieldSelectsTheRecordedEntitiesOfAContainer) {
  KvSmartPtr<TestShape> root = addContainer(*view, *model);
  KvGsEntityNode* child = model->entityNode(children[0].get(), false);
  // Only this child gets extents in the view's slot, small ones inside the field and without a
  // metafile. That is enough for it to be found, and it is the only entity in the result.
  child->setMetafile(view->localViewportId(model.get()), nullptr, KvGeExtents3d({0.1, 0.1, 0.0}, {0.2, 0.2, 0.0}));
  std::vector<const KvGiDrawable*> found;
  EXPECT_TRUE(view->spatialSelect(nullptr, 0, found, KvGsView::kCrossing));
  EXPECT_THAT(found, ElementsAre(children[0].get()));
  EXPECT_EQ(view->numFreeVectorizers(), 1u) << "the selection gave its vectorizer back";
  // The pool holds one free vectorizer, so this is the one the selection used.
  KvDrawOrderBaseVectorizer* vectorizer = view->acquireVectorizer(0);
  EXPECT_EQ(vectorizer->modeWord(), 0u) << "the selection mode was put back";
}

}  // namespace
