// The classic views: which render mode and regeneration type a mode asked of each view becomes on each kind of
// device, which metafile a vectorization records, how many regeneration threads the device's decision allows,
// the worker clones, and an update asked from outside the device's loop.
//
// Sections: which metafile a mode records (MetafileChoice); the ClassicViews fixture; render modes and outputs;
// regeneration threads and clones; updates from outside the loop; the cached record (reset, adoption at another
// scale); zoom limits and the view stack; direct output in device pixels; deviations and the circle zoom;
// construction lines and rays cut to the screen; the precision step; large coordinates on the OpenGL output; styles
// and the view creator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "module/creators/KvGsInnerCreator.h"
#include "views/KvGsMetafileChoice.h"
#include "views/KvGiContextualColorsEx.h"
#include "views/KvGsVisualView.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiContextualColors.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvdb/KvDbAnnotationPE.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/annotations/KvDbTable.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "support/gi/KvGiSegmentDrawable.h"

namespace {

using Mode = KvGsView::RenderMode;
using Regen = KvGiRegenType;

// A classic device whose capabilities, properties and outputs a test sets.
class TestDevice : public KvGsBaseTraditionalDevice {
 public:
  bool has3d = false;
  bool hasOpt2d = false;
  KvSmartPtr<KvRxDictionary> dictionary;
  // Counts the calls to setOpenGLOutput, including one that repeats the value already set. A test
  // that writes openGLOutput directly leaves the count alone, so a rise in it comes from the view
  // or device code under test.
  int openGLSwitches = 0;
  bool openGLOutput = false;
  int viewUpdates = 0;

  bool is3dSupported() const override { return has3d; }
  bool isOptimized2dSupported() const override { return hasOpt2d; }
  bool isOpenGLOutput() const override { return openGLOutput; }
  void setOpenGLOutput(bool on) override {
    ++openGLSwitches;
    openGLOutput = on;
  }
  KvSmartPtr<KvRxDictionary> properties() override { return dictionary; }
  // As the drawing devices do, the update is bracketed, so that the views know they are inside it.
  void update(KvGsDCRect* rect) override {
    beginUpdate(kUpdateScreen);
    KvGsBaseTraditionalDevice::update(rect);
    endUpdate();
  }
  // Counts the request and then lets the base class do the work, so the view is still updated. The
  // count is how a test tells an update routed through the device from one the view carried out
  // itself.
  void updateView(KvGsView* view) override {
    ++viewUpdates;
    KvGsBaseTraditionalDevice::updateView(view);
  }
};

struct DeviceKind {
  const char* name;
  bool has3d;
  bool hasOpt2d;
};
// The plain vectorize device, and the window device that offers both the optimized 2D mode and 3D.
constexpr DeviceKind kPlain{"plain", false, false};
constexpr DeviceKind kWindow{"window", true, true};

// The classic classes are registered, so that the views and devices know their runtime classes.
class ClassicViews : public ::testing::Test {
 protected:
  // Registration runs once for the whole suite, before its first test, and the matching teardown
  // runs after its last. The plain TEST cases in this file are outside this suite and do without
  // it.
  static void SetUpTestSuite() { kvgsRegisterClasses(kvgsClassicClasses()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(kvgsClassicClasses()); }
};

// Sets up one view on one device, with the camera 10 units above the world XY plane, looking
// straight down with Y up. The device is 200 by 100 pixels and the field 200 by 100 units, so one
// world unit is one pixel until a test zooms or resizes. Many of the expected numbers below rest
// on that ratio.
template <class View>
struct Fixture {
  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  KvSmartPtr<View> view = KvRxObjectImpl<View>::createObject();

  explicit Fixture(const DeviceKind& kind) {
    // The capabilities are set before the view is added and before a mode is asked of it, because
    // the mode a view settles on depends on what its device answers.
    device->has3d = kind.has3d;
    device->hasOpt2d = kind.hasOpt2d;
    // The first two arguments span x and the last two span y, so this is 200 pixels wide and 100
    // high, with the y values given as 100 and then 0.
    device->onSize(KvGsDCRect(0, 200, 100, 0));
    device->add(view.get());
    view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
  }
};

TEST(MetafileChoice, TwoDimensionalOnlyForMode0StandardDisplayAndParallel) {
  struct Row {
    Mode mode;
    Regen regen;
    bool perspective;
    bool twoD;
  };
  // The first row meets all three conditions and the next four each break exactly one of them:
  // perspective, the regeneration type twice, then the mode. The last two rows break mode and
  // regeneration type together.
  const Row rows[] = {
      {KvGsView::k2DOptimized, Regen::kStandardDisplay, false, true},
      {KvGsView::k2DOptimized, Regen::kStandardDisplay, true, false},
      {KvGsView::k2DOptimized, Regen::kRender, false, false},
      {KvGsView::k2DOptimized, Regen::kBoundingBox, false, false},
      {KvGsView::kWireframe, Regen::kStandardDisplay, false, false},
      {KvGsView::kBoundingBox, Regen::kBoundingBox, false, false},
      {KvGsView::kGouraudShaded, Regen::kRender, false, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(kvgsRecordsTwoDMetafiles(row.mode, row.regen, row.perspective), row.twoD)
        << "mode " << row.mode << " regen " << static_cast<int>(row.regen) << " perspective " << row.perspective;
}

TEST(MetafileChoice, VisualViewByDeviceAndRegenType) {
  struct Row {
    bool has3d;
    Regen regen;
    bool twoD;
    KvGsMetafileKind kind;
  };
  // Without 3D support the regeneration type does not matter and the optimized 2D kind comes out.
  // With 3D support the twoD flag counts only for the standard display: the kHideOrShade and
  // kBoundingBox rows set it too and still get a 3D kind.
  const Row rows[] = {
      {false, Regen::kRender, false, KvGsMetafileKind::kOptimized2d},
      {false, Regen::kStandardDisplay, false, KvGsMetafileKind::kOptimized2d},
      {true, Regen::kStandardDisplay, true, KvGsMetafileKind::kOptimized2d},
      {true, Regen::kStandardDisplay, false, KvGsMetafileKind::k3d},
      {true, Regen::kHideOrShade, true, KvGsMetafileKind::k3dHideOrRender},
      {true, Regen::kRender, false, KvGsMetafileKind::k3dHideOrRender},
      {true, Regen::kBoundingBox, true, KvGsMetafileKind::k3d},
  };
  for (const Row& row : rows)
    EXPECT_EQ(kvgsVisualMetafileKind(row.has3d, row.regen, row.twoD), row.kind)
        << "3d " << row.has3d << " regen " << static_cast<int>(row.regen) << " twoD " << row.twoD;
}

// One expectation: on this device, asking for one mode leaves the view in another, possibly
// different mode with the given regeneration type. The vectorize view and the visual view share
// this row type but have different tables.
struct ModeRow {
  DeviceKind device;
  Mode asked;
  Mode mode;
  Regen regen;
};

TEST_F(ClassicViews, ModeVectorizeViewDrawsWireframeForEveryShadedMode) {
  // The optimized 2D mode survives only where the device offers it and otherwise falls back to
  // wireframe. The bounding box is the one mode here that changes the regeneration type; the
  // shaded and hidden line modes end as wireframe with the standard display.
  const ModeRow rows[] = {
      {kPlain, KvGsView::k2DOptimized, KvGsView::kWireframe, Regen::kStandardDisplay},
      {kWindow, KvGsView::k2DOptimized, KvGsView::k2DOptimized, Regen::kStandardDisplay},
      {kWindow, KvGsView::kFlatShaded, KvGsView::kWireframe, Regen::kStandardDisplay},
      {kWindow, KvGsView::kHiddenLine, KvGsView::kWireframe, Regen::kStandardDisplay},
      {kWindow, KvGsView::kBoundingBox, KvGsView::kBoundingBox, Regen::kBoundingBox},
  };
  for (const ModeRow& row : rows) {
    Fixture<KvGsVectorizeView> f(row.device);
    f.view->setMode(row.asked);
    EXPECT_EQ(f.view->mode(), row.mode) << row.device.name << " asked " << row.asked;
    EXPECT_EQ(f.view->regenType(), row.regen) << row.device.name << " asked " << row.asked;
  }
}

TEST_F(ClassicViews, ModeVisualViewKeepsShadedModesOnlyWith3dSupport) {
  // On the plain device the fallback is the optimized 2D mode, even though that device does not
  // report support for it, and a bounding box request ends there as well. With 3D support
  // wireframe regenerates as kRender, unlike in the vectorize view above.
  const ModeRow rows[] = {
      {kPlain, KvGsView::kGouraudShaded, KvGsView::k2DOptimized, Regen::kStandardDisplay},
      {kPlain, KvGsView::kBoundingBox, KvGsView::k2DOptimized, Regen::kStandardDisplay},
      {kWindow, KvGsView::kGouraudShaded, KvGsView::kGouraudShaded, Regen::kRender},
      {kWindow, KvGsView::kWireframe, KvGsView::kWireframe, Regen::kRender},
      {kWindow, KvGsView::kHiddenLine, KvGsView::kHiddenLine, Regen::kRender},
      {kWindow, KvGsView::kBoundingBox, KvGsView::kBoundingBox, Regen::kBoundingBox},
      {kWindow, KvGsView::k2DOptimized, KvGsView::k2DOptimized, Regen::kStandardDisplay},
  };
  for (const ModeRow& row : rows) {
    Fixture<KvGsVisualView> f(row.device);
    f.view->setMode(row.asked);
    EXPECT_EQ(f.view->mode(), row.mode) << row.device.name << " asked " << row.asked;
    EXPECT_EQ(f.view->regenType(), row.regen) << row.device.name << " asked " << row.asked;
    // The mark records that a caller asked, not that the caller got what was asked: it is set even
    // on the plain device, where a Gouraud request ended as the 2D mode. The style test below
    // relies on the same mark.
    EXPECT_TRUE(f.view->isModeSetByCaller());
  }
}

TEST_F(ClassicViews, ModeDrawablesOfAWireframeVisualViewSeeStandardDisplay) {
  Fixture<KvGsVisualView> f(kWindow);
  f.view->setMode(KvGsView::kWireframe);
  EXPECT_EQ(f.view->regenType(), Regen::kRender);
  // The view and its vectorizer may answer differently. In wireframe the view itself regenerates
  // as kRender while the vectorizer, which drawables ask, reports the standard display. In a
  // shaded mode the two agree.
  EXPECT_EQ(f.view->vectorizer().regenType(), Regen::kStandardDisplay);
  f.view->setMode(KvGsView::kGouraudShaded);
  EXPECT_EQ(f.view->vectorizer().regenType(), Regen::kRender);
}

TEST_F(ClassicViews, ModeUnchangedModeNeitherInvalidatesNorSwitchesOutputs) {
  Fixture<KvGsVisualView> f(kWindow);
  f.view->setMode(KvGsView::kFlatShaded);
  EXPECT_TRUE(f.device->openGLOutput);
  EXPECT_FALSE(f.view->was2dOptimized() && f.view->mode() == KvGsView::k2DOptimized);
  // Validity is set by hand so that the later check means something: had the repeated setMode
  // invalidated the view, this flag would have been cleared. The switch count is noted for the
  // same reason.
  f.view->setValid(true);
  const int switches = f.device->openGLSwitches;
  f.view->setMode(KvGsView::kFlatShaded);
  EXPECT_TRUE(f.view->isValid());
  EXPECT_EQ(f.device->openGLSwitches, switches);

  // A real change of mode does both things the repeated call must not do: it invalidates the view
  // and takes the device off the OpenGL output.
  f.view->setMode(KvGsView::k2DOptimized);
  EXPECT_FALSE(f.view->isValid());
  EXPECT_FALSE(f.device->openGLOutput);
}

// The view follows its TrueType texts through a notifier that it installs in its context for one vectorization and
// takes out again, so that a context outliving the view keeps no pointer into it. Only a view looking down on the
// world XY plane may draw TrueType text as a device font: seen from below the text shows mirrored.
TEST_F(ClassicViews, TheTextNotifierIsInstalledForOneVectorizationAndKnowsHowTheViewLooks) {
  // With the eye below the plane and Y still up, the view's x axis is Y cross (0, 0, -1), which is
  // (-1, 0, 0). It runs against world x, hence the angle of pi in the second row.
  const struct {
    KvGePoint3d eye;
    bool alongWorldZ;
    bool xAlongWorldX;
    double angle;
  } rows[] = {
      {{0, 0, 10}, true, true, 0.0},
      {{0, 0, -10}, false, false, std::numbers::pi},
  };
  for (const auto& row : rows) {
    Fixture<KvGsVectorizeView> f(kWindow);
    auto context = KvRxObjectImpl<KvGiDefaultContextEx>::createObject();
    f.view->setUserGiContext(context.get());
    f.view->setView(row.eye, {0, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
    f.view->beginViewVectorization();
    const KvGiTextProcNotify* notifier = &f.view->textNotifier();
    EXPECT_EQ(context->textProcNotify(), notifier);
    EXPECT_EQ(f.view->textNotifier().alongWorldZ, row.alongWorldZ) << row.eye.z;
    EXPECT_EQ(f.view->textNotifier().xAlongWorldX, row.xAlongWorldX) << row.eye.z;
    // The absolute value is compared because a half turn may come out as pi or as minus pi, and
    // both describe the same direction.
    EXPECT_NEAR(std::fabs(f.view->textNotifier().angle), row.angle, 1e-9) << row.eye.z;
    f.view->endViewVectorization();
    EXPECT_EQ(context->textProcNotify(), nullptr);
    // Ending the vectorization also resets what the notifier knew about the view. The first row
    // shows it, since there the flag was true a moment before.
    EXPECT_FALSE(f.view->textNotifier().alongWorldZ);
  }
}

TEST_F(ClassicViews, ModeProjectionStaysParallel) {
  Fixture<KvGsVisualView> f(kWindow);
  // A visual view asked for perspective stays parallel. The up vector is passed with length 3 here
  // and below, so the length of 1 checked afterwards shows that setView normalises it.
  f.view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d(0, 3, 0), 20.0, 10.0, KvGsView::kPerspective);
  EXPECT_FALSE(f.view->isPerspective());
  f.view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d(0, 3, 0), 20.0, 10.0, KvGsView::kParallel);
  EXPECT_DOUBLE_EQ(f.view->upVector().length(), 1.0);
}

TEST_F(ClassicViews, VectorizationRecordsTheMetafileOfTheModeInForce) {
  Fixture<KvGsVisualView> f(kWindow);
  // No mode has been asked for yet, so this shows the state a new visual view starts in on a
  // device with 3D: it records optimized 2D metafiles and leaves the OpenGL output off.
  f.view->beginViewVectorization();
  EXPECT_TRUE(f.view->recordsTwoDMetafiles());
  EXPECT_EQ(f.view->metafileKind(), KvGsMetafileKind::kOptimized2d);
  EXPECT_FALSE(f.device->openGLOutput);
  f.view->endViewVectorization();

  f.view->setMode(KvGsView::kGouraudShaded);
  f.view->beginViewVectorization();
  EXPECT_FALSE(f.view->recordsTwoDMetafiles());
  EXPECT_EQ(f.view->metafileKind(), KvGsMetafileKind::k3dHideOrRender);
  EXPECT_TRUE(f.device->openGLOutput);
  f.view->endViewVectorization();

  Fixture<KvGsVectorizeView> bitmap(kWindow);
  // Wireframe in the vectorize view keeps the standard display but is not the 2D mode, so it lands
  // on the plain 3D kind, as in the fourth row of the VisualViewByDeviceAndRegenType table.
  bitmap.view->setMode(KvGsView::kWireframe);
  bitmap.view->beginViewVectorization();
  EXPECT_EQ(bitmap.view->metafileKind(), KvGsMetafileKind::k3d);
  bitmap.view->endViewVectorization();
}

TEST_F(ClassicViews, ThreadsRegenThreadsFollowTheDeviceDecisionAndProperty) {
  Fixture<KvGsVisualView> f(kWindow);
  // The thread count is read from the device's property dictionary at each call, so the test can
  // replace the entry between calls. Until the device carries the kMtRegen flag the entry has no
  // effect: 4 is stored, yet the answer is 1.
  f.device->dictionary = kvrxCreateRxDictionary();
  f.device->dictionary->putAt(KvString(L"MaxRegenThreads"), makeUInt16Variant(4).get());
  EXPECT_EQ(f.view->maxRegenThreads(), 1u) << "single-threaded update";

  f.device->setFlags(KvGsBaseVectorizeDevice::kMtRegen);
  EXPECT_EQ(f.view->maxRegenThreads(), 4u);
  f.device->dictionary->putAt(KvString(L"MaxRegenThreads"), makeUInt16Variant(0).get());
  EXPECT_EQ(f.view->maxRegenThreads(), 1u) << "a count of 0 still leaves one worker";

  // An entry that holds an object of another class, here a dictionary in place of a number, raises
  // an error and does not fall back to a default. A device with no dictionary at all is the case
  // that gets the default.
  f.device->dictionary->putAt(KvString(L"MaxRegenThreads"), kvrxCreateRxDictionary().get());
  EXPECT_THROW(f.view->maxRegenThreads(), KvError_NotThatKindOfClass);

  f.device->dictionary = nullptr;
  EXPECT_EQ(f.view->maxRegenThreads(), KvGsBaseTraditionalView::kDefaultRegenThreads);
}

TEST_F(ClassicViews, ThreadsClonesDrawForTheirViewAndAreKept) {
  Fixture<KvGsVisualView> f(kWindow);
  f.view->setMode(KvGsView::kFlatShaded);
  // The first caller is handed the view itself, so one worker needs no clone. Clones are made from
  // the second call on, which is why three calls leave numThreadClones at 2.
  EXPECT_EQ(f.view->cloneForThread(), f.view.get());
  EXPECT_EQ(f.view->numThreadClones(), 0);

  KvGsBaseVectorizeView* second = f.view->cloneForThread();
  KvGsBaseVectorizeView* third = f.view->cloneForThread();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(second, third);
  EXPECT_EQ(f.view->numThreadClones(), 2);
  // A clone must be of the main view's own class and carry its mode and regeneration type.
  // Otherwise parts of one picture drawn by different workers would be recorded in different ways.
  for (KvGsBaseVectorizeView* clone : {second, third}) {
    auto* visual = dynamic_cast<KvGsVisualView*>(clone);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->mainView(), f.view.get());
    EXPECT_EQ(visual->mode(), KvGsView::kFlatShaded);
    EXPECT_EQ(visual->regenType(), Regen::kRender);
  }

  // Three releases answer the three calls to cloneForThread, the one that returned the view itself
  // included. Afterwards the handing out starts again from the view, and the clone that comes next
  // is the same object as before, so the count stays at 2.
  for (int i = 0; i < 3; ++i)
    f.view->releaseThreadClone();
  EXPECT_EQ(f.view->cloneForThread(), f.view.get());
  EXPECT_EQ(f.view->cloneForThread(), second);
  EXPECT_EQ(f.view->numThreadClones(), 2);
}

TEST_F(ClassicViews, UpdateAnUpdateFromOutsideTheLoopGoesThroughTheDevice) {
  Fixture<KvGsVectorizeView> f(kWindow);
  EXPECT_FALSE(f.view->isUpdatedOnce());
  // With no update under way the view passes the request to the device, which counts it in
  // updateView and calls back into the view. By the end the view has been updated once.
  f.view->update();
  EXPECT_EQ(f.device->viewUpdates, 1);
  EXPECT_TRUE(f.view->isUpdatedOnce());

  // The bracket is opened by hand to put the device inside its update without running one. A view
  // that still went to the device here would raise the count to 2.
  f.device->beginUpdate(KvGsBaseTraditionalDevice::kUpdateScreen);
  f.view->update();
  f.device->endUpdate();
  EXPECT_EQ(f.device->viewUpdates, 1) << "inside the device's loop the view draws itself";
}

TEST_F(ClassicViews, CacheResetFindsNoChangeWhenTheModelHasNone) {
  Fixture<KvGsVectorizeView> f(kWindow);
  EXPECT_EQ(f.view->changeWord(), KvGsBaseTraditionalView::kNeedsRegen);
  f.view->cacheViewportParams();
  EXPECT_TRUE(f.view->hasCachedViewState());
  // Marked valid first, so that the false checked below can only come from
  // invalidateCachedViewportGeometry. That one call drops the cached state and the validity
  // together.
  f.view->setValid(true);
  f.view->invalidateCachedViewportGeometry();
  EXPECT_FALSE(f.view->hasCachedViewState());
  EXPECT_FALSE(f.view->isValid());
  EXPECT_EQ(f.view->changeWord(), 0u);
}

TEST_F(ClassicViews, CacheAViewLookingTheSameWayAdoptsAPrimarysRecordAtItsOwnScale) {
  Fixture<KvGsVectorizeView> f(kWindow);
  KvSmartPtr<KvGsVectorizeView> other = KvRxObjectImpl<KvGsVectorizeView>::createObject();
  f.device->add(other.get());
  other->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
  // Adoption needs a record on the primary's side. A false answer here is an ordinary result, and
  // the same call succeeds once the primary has run cacheViewportParams.
  EXPECT_FALSE(other->adoptCompatibleViewState(*f.view)) << "the primary has cached nothing yet";
  f.view->cacheViewportParams();
  ASSERT_TRUE(other->adoptCompatibleViewState(*f.view));
  EXPECT_DOUBLE_EQ(other->sceneScale(), 1.0);

  // Zoomed in twice as far, the other view plays the same cache at half its own field.
  other->zoom(2.0);
  ASSERT_TRUE(other->adoptCompatibleViewState(*f.view));
  // The scale is the view's own field over the field of the adopted record: zooming by 2 shrinks
  // 200 to 100, and 100 / 200 is 0.5. The cached state keeps the primary's width of 200, not the
  // view's 100.
  EXPECT_DOUBLE_EQ(other->sceneScale(), 0.5);
  EXPECT_DOUBLE_EQ(other->cachedState().fieldWidth, 200.0);

  other->roll(0.5);
  EXPECT_FALSE(other->adoptCompatibleViewState(*f.view)) << "a turned camera shares nothing";
}

TEST_F(ClassicViews, CacheAViewOfNoWidthAdoptsNothing) {
  Fixture<KvGsVectorizeView> f(kWindow);
  KvSmartPtr<KvGsVectorizeView> other = KvRxObjectImpl<KvGsVectorizeView>::createObject();
  f.device->add(other.get());
  other->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
  // Both corners have x 0.5, so the viewport has height but no width. Adoption must refuse it and
  // leave the view as it was, with no cached state and a scene scale of 1.
  other->setViewport(KvGePoint2d(0.5, 0.0), KvGePoint2d(0.5, 1.0));
  f.view->cacheViewportParams();
  EXPECT_FALSE(other->adoptCompatibleViewState(*f.view));
  EXPECT_FALSE(other->hasCachedViewState());
  EXPECT_DOUBLE_EQ(other->sceneScale(), 1.0);
}

TEST_F(ClassicViews, LimitsAZoomTooFarIntoTheCachedRecordIsUndoneExactly) {
  Fixture<KvGsVectorizeView> f(kWindow);
  f.view->cacheViewportParams();
  // The middle of the 200 by 100 pixel device. The first zoom is made about it and halves the
  // field from 200 to 100 units, well inside the limits.
  const KvGsDCPoint middle{100, 50};
  EXPECT_TRUE(f.view->safeZoom(middle, 2.0));
  EXPECT_DOUBLE_EQ(f.view->fieldWidth(), 100.0);
  EXPECT_TRUE(f.view->isWithinLimits());

  // The target is kept because the refused zoom is asked about the pixel (150, 20), off the
  // middle, where a zoom would also move the camera. With the field already halved, the density
  // would reach 2 times 5e5, a million times that of the cached record.
  const KvGePoint3d target = f.view->target();
  // 196608 times the cached pixel density is the limit; half a million times is beyond it.
  EXPECT_FALSE(f.view->safeZoom({150, 20}, 5e5));
  // Compared with EXPECT_EQ and not with a tolerance: the camera must come back exactly. Undoing
  // the zoom by the inverse factor could leave a rounding error behind.
  EXPECT_EQ(f.view->fieldWidth(), 100.0);
  EXPECT_EQ(f.view->target().x, target.x);
  EXPECT_EQ(f.view->target().y, target.y);
  EXPECT_TRUE(f.view->isWithinLimits()) << "the restored camera is inside the limits again";

  // Panning a hundred view widths away leaves the maximum view extents (five scene rectangles).
  EXPECT_FALSE(f.view->safePan({-20000, 0}));
  // At 100 units over 200 pixels a pixel is half a unit, so the refused pan would have moved 10000
  // units. The limits are five times the 200 unit field, 500 units to either side. The pan by 20
  // pixels moves only 10 units and is accepted.
  EXPECT_EQ(f.view->target().x, target.x);
  EXPECT_TRUE(f.view->safePan({-20, 0}));
}

// An output geometry that keeps the polylines it receives.
class RecordingOutput : public KvGiGeometrySimplifier {
 public:
  std::vector<std::vector<KvGePoint3d>> polylines;
  // Copies the points, so what is recorded does not depend on the caller's array after the call
  // returns.
  void polylineOut(uint32_t count, const KvGePoint3d* points) override {
    polylines.emplace_back(points, points + count);
  }
};

// The diagonal of the fixture's 200 by 100 field, from its lower left corner to its upper right
// one.
class LineDrawable : public KvGiSegmentDrawable {
 public:
  LineDrawable() : KvGiSegmentDrawable({-100, -50, 0}, {100, 50, 0}) {}
};

TEST_F(ClassicViews, LimitsTheMaximumViewExtentsShrinkOnScreensWiderThan2048Pixels) {
  // The factor is 5 up to and including 2048 pixels and then falls in proportion to the width: 5 *
  // 2048 / 4096 is 2.5, so a field of 200 units gets limits 500 units wide in place of 1000.
  const struct {
    int32_t screen;
    double factor;
  } rows[] = {{400, 5.0}, {2048, 5.0}, {4096, 2.5}};
  for (const auto& row : rows) {
    Fixture<KvGsVectorizeView> f(kWindow);
    // Device and viewport are resized together and stay twice as wide as high. The 200 by 100
    // field therefore fits without being widened, and the expected limits can be taken from it
    // directly.
    f.device->onSize(KvGsDCRect(0, row.screen, row.screen / 2, 0));
    f.view->setViewport(KvGsDCRect(0, row.screen, row.screen / 2, 0));
    // The target is away from the world origin on purpose. The limits are nevertheless centred on
    // 0, which shows that they are kept in eye coordinates and not in world coordinates.
    f.view->setView({3, 4, 10}, {3, 4, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
    f.view->cacheViewportParams();
    const KvGeExtents2d& limits = f.view->maxViewExtents();
    // Without a scene the view's own field is the scene rectangle, centred on the target (the eye origin).
    EXPECT_NEAR(limits.maxPoint().x - limits.minPoint().x, 200.0 * row.factor, 1e-9) << row.screen;
    EXPECT_NEAR(limits.maxPoint().y - limits.minPoint().y, 100.0 * row.factor, 1e-9) << row.screen;
    EXPECT_NEAR(limits.center().x, 0.0, 1e-9);
    EXPECT_FALSE(f.view->isSceneBeyondLimits());
    EXPECT_EQ(f.view->regenWindowState(), KvGsVectorizeView::kRegenWindowRecompute);
    f.view->updateRegenWindow();
    EXPECT_EQ(f.view->regenWindowState(), KvGsVectorizeView::kRegenWindowNoPaperSpace) << "model space keeps none";
  }
}

TEST_F(ClassicViews, LimitsTheViewStackKeeps33RecordsAndRestoresTheSavedCamera) {
  Fixture<KvGsVectorizeView> f(kWindow);
  // One push more than the stack holds: 34 pushes leave 33 records, so a full stack accepts a push
  // without growing.
  for (int i = 0; i < 34; ++i) {
    f.view->setView({double(i), 0, 10}, {double(i), 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
    f.view->pushView();
  }
  EXPECT_EQ(f.view->viewStateStackSize(), 33u);

  f.view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
  f.view->cacheViewportParams();
  // The stack is full, so this push leaves it at 33 and the pop below brings it to 32. From there
  // each push and pop pair returns to 32, which is the count checked near the end.
  f.view->pushView();
  f.view->pan(10, 0);
  ASSERT_EQ(f.view->exceededMaxViewExtents(), KvGsVectorizeView::kInsideLimits);
  EXPECT_TRUE(f.view->popView(true)) << "inside the limits the saved camera comes back too";
  EXPECT_EQ(f.view->viewStateStackSize(), 32u);
  EXPECT_DOUBLE_EQ(f.view->target().x, 0.0);

  f.view->pushView();
  // A million units is far beyond the limits, which reach 500 units either side of the cached
  // field's centre. The camera is restored from the saved record just as it was for the small pan.
  f.view->pan(1e6, 0);
  ASSERT_EQ(f.view->exceededMaxViewExtents(), KvGsVectorizeView::kBeyondMaxExtents);
  EXPECT_TRUE(f.view->popView(true));
  EXPECT_DOUBLE_EQ(f.view->target().x, 0.0);
  f.view->pushView();
  f.view->pan(10, 0);
  // The return value tells whether the camera was restored, not whether a record was removed. Here
  // it is false although the stack shrinks, and the target stays where the pan by 10 left it.
  EXPECT_FALSE(f.view->popView(false)) << "without restore the record is only dropped";
  EXPECT_DOUBLE_EQ(f.view->target().x, 10.0);
  EXPECT_EQ(f.view->viewStateStackSize(), 32u);
  EXPECT_FALSE(KvRxObjectImpl<KvGsVectorizeView>::createObject()->popView(true)) << "an empty stack";
}

// A model that is not the database's graphics model, counting what it is told to drop.
class OtherModel : public KvGsBaseModel {
 public:
  std::vector<InvalidationHint> hints;
  // Notes the hint and passes it on, so the model still behaves as its base does. Overriding this
  // overload hides the others of the same name, which the using declaration below brings back.
  void invalidate(InvalidationHint hint) override {
    hints.push_back(hint);
    KvGsBaseModel::invalidate(hint);
  }
  using KvGsBaseModel::invalidate;
};

TEST_F(ClassicViews, ADrawableOfAnotherModelKindDropsThatModelsGraphicsFirst) {
  Fixture<KvGsVectorizeView> f(kWindow);
  KvSmartPtr<OtherModel> other = KvRxObjectImpl<OtherModel>::createObject();
  KvSmartPtr<LineDrawable> line = KvRxObjectImpl<LineDrawable>::createObject();
  // Adding the drawable together with its model makes the view tell that model once to drop
  // everything. The next drawable has no model, and the count of hints must stay at 1.
  EXPECT_TRUE(f.view->add(line.get(), other.get()));
  EXPECT_EQ(other->hints, std::vector<KvGsModel::InvalidationHint>{KvGsModel::kInvalidateAll});
  EXPECT_TRUE(f.view->add(KvRxObjectImpl<LineDrawable>::createObject().get(), nullptr));
  EXPECT_EQ(other->hints.size(), 1u) << "a drawable without a model tells no model";
}

class DirectView : public KvGsVectorizeView {
 public:
  // Mutable because directOutputGeometry is const but has to hand out a pointer through which the
  // geometry is written. The view owns the recorder, so the polylines can be read as long as the
  // view lives.
  mutable RecordingOutput output;

 protected:
  KvGiConveyorGeometry* directOutputGeometry() const override { return &output; }
};

TEST_F(ClassicViews, DirectOutputArrivesInDevicePixels) {
  Fixture<DirectView> f(kWindow);
  f.view->add(KvRxObjectImpl<LineDrawable>::createObject().get(), nullptr);
  f.device->update(nullptr);
  ASSERT_EQ(f.view->output.polylines.size(), 1u);
  const KvGeMatrix3d toDevice = f.view->worldToDeviceMatrix();
  const std::vector<KvGePoint3d>& line = f.view->output.polylines[0];
  ASSERT_EQ(line.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // The matrix is asked of the view itself, so the test does not assume which way device y runs.
    // The two points must also arrive in the order in which the segment was drawn.
    const KvGePoint3d expected = toDevice * KvGePoint3d(i ? 100 : -100, i ? 50 : -50, 0);
    EXPECT_NEAR(line[i].x, expected.x, 1e-9);
    EXPECT_NEAR(line[i].y, expected.y, 1e-9);
  }
  // The whole 200 x 100 field fills the 200 x 100 pixel device: the ends land on its corners.
  EXPECT_NEAR(std::fabs(line[1].x - line[0].x), 200.0, 1e-9);
  EXPECT_NEAR(std::fabs(line[1].y - line[0].y), 100.0, 1e-9);
}

// A context whose viewports all have one circle zoom percentage.
class ZoomContext : public KvGiDefaultContext {
 public:
  int32_t zoom = 1000;
  int32_t circleZoomPercent(KvGiObjectId) const override { return zoom; }
};

TEST_F(ClassicViews, DeviationCirclesFollowTheViewportsCircleZoom) {
  Fixture<KvGsVectorizeView> f(kWindow);
  KvSmartPtr<ZoomContext> context = KvRxObjectImpl<ZoomContext>::createObject();
  f.view->setUserGiContext(context.get());
  const KvGePoint3d at(3, 4, 0);
  // zoom, circle deviation over curve deviation, the geometry's own circle deviation over the view's.
  const struct {
    int32_t zoom;
    // From 100 to 20000 the first ratio is 200 / zoom: 500 gives 0.4 and 20000 gives 0.01. Both 50
    // and 30000, outside that range, give 2.0 like 100. The second ratio is zoom / 1000, at most 1
    // and at least 0.1: 500 gives 0.5, 5000 gives 1, and 50 gives 0.1.
    double circleRatio, ownRatio;
  } rows[] = {{100, 2.0, 0.1},   {1000, 0.2, 1.0},   {500, 0.4, 0.5},  {50, 2.0, 0.1},
              {30000, 2.0, 1.0}, {20000, 0.01, 1.0}, {5000, 0.04, 1.0}};
  for (const auto& row : rows) {
    context->zoom = row.zoom;
    const double curve = f.view->calcDeviation(int(KvGiDeviationType::kMaxDevForCurve), at);
    // The curve deviation is the divisor in the ratio that follows, so the test stops here if it
    // is not positive.
    ASSERT_GT(curve, 0.0);
    EXPECT_NEAR(f.view->calcDeviation(int(KvGiDeviationType::kMaxDevForCircle), at) / curve, row.circleRatio, 1e-12)
        << "zoom " << row.zoom;
    double first[5], second[5];
    // Fills two sets of five deviations. They may differ only in the first entry, the one for
    // circles; the loop checks that the other four are equal.
    f.view->fillDeviations(first, second, false);
    EXPECT_NEAR(second[0] / first[0], row.ownRatio, 1e-12) << "zoom " << row.zoom;
    for (int i = 1; i < 5; ++i)
      EXPECT_EQ(second[i], first[i]);
    // In pixels, a curve strays at most three quarters of a pixel from its chords.
    f.view->fillDeviations(first, second, true);
    EXPECT_NEAR(first[1], 0.75, 1e-9);
  }
  // A screen rectangle without width subdivides nothing.
  f.view->setViewport(KvGsDCRect(50, 50, 0, 100));
  // The huge value stands in for a deviation that cannot be computed from a width of zero. With
  // such a tolerance a curve is not broken into finer chords.
  EXPECT_EQ(f.view->calcDeviation(0, at), 1e100);
}

// A vectorization asks for the five deviations together: they are the ones asked for one by one, to the bit, with and
// without the circle zoom of an extended context, in perspective and for a screen rectangle without width.
TEST_F(ClassicViews, DeviationsTogetherAreTheOnesAskedOneByOne) {
  Fixture<KvGsVectorizeView> f(kWindow);
  KvSmartPtr<ZoomContext> context = KvRxObjectImpl<ZoomContext>::createObject();
  // Captures by reference, so each call sees the context, camera and viewport as they are at that
  // moment. The test changes them between calls and does not build the comparison again.
  const auto compare = [&](const KvGePoint3d& at, const char* what) {
    double together[kKvGiDeviationTypeCount];
    f.view->calcDeviations(at, together);
    for (int type = 0; type < kKvGiDeviationTypeCount; ++type)
      EXPECT_EQ(together[type], f.view->calcDeviation(type, at)) << what << ", type " << type;
  };
  compare({3, 4, 0}, "the plain context");
  f.view->setUserGiContext(context.get());
  // Covers both ends of the range in which the zoom counts, 100 and 20000, one value inside it,
  // and one value beyond each end.
  for (const int32_t zoom : {50, 100, 750, 20000, 30000}) {
    context->zoom = zoom;
    compare({3, 4, 0}, "a circle zoom");
  }
  // The eye is 10 units from the target plane. The point at z 3 is 7 units away from the eye along
  // the view direction and the one at z -40 is 50 away, so the perspective scale is tested on both
  // sides of the target.
  f.view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, 20.0, 10.0, KvGsView::kPerspective);
  compare({1, 2, 3}, "perspective, nearer than the target");
  compare({1, 2, -40}, "perspective, beyond the target");
  f.view->setViewport(KvGsDCRect(50, 50, 0, 100));
  compare({3, 4, 0}, "no width");
}

// What the recorders break a circle by: the deviation the view's vectorizer answers.
TEST_F(ClassicViews, DeviationARecordedCircleHasMoreChordsAtAHigherCircleZoom) {
  Fixture<KvGsVectorizeView> f(kWindow);
  KvSmartPtr<ZoomContext> context = KvRxObjectImpl<ZoomContext>::createObject();
  f.view->setUserGiContext(context.get());
  auto chords = [&](int32_t zoom) {
    context->zoom = zoom;
    // A new recorder for each call, so the points of an earlier zoom are not counted again. It is
    // given the vectorizer as its source of deviations, and the zoom set on the context reaches
    // the circle through that.
    RecordingOutput recorder;
    recorder.setDeviation(static_cast<const KvGiDeviation*>(&f.view->vectorizer()));
    recorder.circleProc({0, 0, 0}, 40.0, KvGeVector3d::kZAxis);
    size_t points = 0;
    for (const auto& line : recorder.polylines)
      points += line.size();
    return points;
  };
  // The distance between a chord and its arc grows with the square of the chord's angle. A tenth
  // of the deviation therefore gives about 3.16 times as many chords, and the bound of 2.5 leaves
  // room for rounding to whole chords.
  const size_t coarse = chords(100), fine = chords(1000);
  EXPECT_GT(coarse, 8u);
  // Ten times finer: about the square root of ten times as many chords.
  EXPECT_GT(double(fine), 2.5 * double(coarse)) << coarse << " against " << fine;
}

// A construction line along the world x axis and a ray from the origin up the y axis.
class InfiniteLinesDrawable : public KvGiSegmentDrawable {
 public:
  InfiniteLinesDrawable() : KvGiSegmentDrawable({}, {}) {}

 protected:
  // Replaces the segment of the base class, whose two end points are left at their defaults, with
  // the two unbounded primitives. The view has to cut them to the screen before they can arrive as
  // polylines.
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    draw->geometry().xline({0, 0, 0}, {1, 0, 0});
    draw->geometry().ray({0, 0, 0}, {0, 1, 0});
    return true;
  }
};

TEST_F(ClassicViews, InfiniteLinesCrossTheWholeScreenAndRaysRunToItsEdge) {
  Fixture<DirectView> f(kWindow);
  f.view->add(KvRxObjectImpl<InfiniteLinesDrawable>::createObject().get(), nullptr);
  f.device->update(nullptr);
  ASSERT_EQ(f.view->output.polylines.size(), 2u);
  const KvGsDCRect screen = f.view->screenRect();
  const KvGePoint3d origin = f.view->worldToDeviceMatrix() * KvGePoint3d(0, 0, 0);
  const auto& xline = f.view->output.polylines[0];
  ASSERT_EQ(xline.size(), 2u);
  // Both ends lie one pixel outside the screen, so the line visibly crosses the edge. The smaller
  // and larger x are compared because the order of the two ends is not part of what is checked.
  EXPECT_NEAR(std::min(xline[0].x, xline[1].x), screen.m_min.x - 1.0, 1e-6);
  EXPECT_NEAR(std::max(xline[0].x, xline[1].x), screen.m_max.x + 1.0, 1e-6);
  EXPECT_NEAR(xline[0].y, origin.y, 1e-6);
  const auto& ray = f.view->output.polylines[1];
  ASSERT_EQ(ray.size(), 2u);
  // Unlike the construction line, the ray has a fixed first point: it starts exactly at its origin
  // and only its far end is cut, one pixel beyond the edge.
  EXPECT_NEAR(ray[0].x, origin.x, 1e-6);
  EXPECT_NEAR(ray[0].y, origin.y, 1e-6);
  // Up the world y axis is towards the top of the screen, whichever way device y runs: the ray ends at that edge.
  const KvGePoint3d up = f.view->worldToDeviceMatrix() * KvGePoint3d(0, 1, 0);
  EXPECT_NEAR(ray[1].y, up.y < origin.y ? screen.m_min.y - 1.0 : screen.m_max.y + 1.0, 1e-6);
}

TEST(PrecisionStep, OnePixelFrom2To23) {
  // The step is the spacing of numbers with 24 significant bits: 8388607 is just below 2^23 and
  // gives 0.5, 2^23 gives 1. Below 1 it stays at 2^-24, zero included, and the sign does not
  // matter. 1e30 lies between 2^99 and 2^100, but its row expects 2^36, so the growth stops at
  // exponent 60.
  const struct {
    double t;
    double step;
  } rows[] = {
      {0.0, 0x1p-24},
      {0.75, 0x1p-24},
      {1.0, 0x1p-23},
      {8388607.0, 0.5},
      {8388608.0, 1.0},
      {-8388608.0, 1.0},
      {1e30, std::ldexp(1.0, 60 - 24)},
  };
  for (const auto& row : rows)
    EXPECT_EQ(precisionStep(row.t), row.step) << row.t;
}

TEST_F(ClassicViews, LargeCoordinatesOnTheOpenGLOutputGetAnOffset) {
  Fixture<DirectView> f(kWindow);
  f.view->setMode(KvGsView::kFlatShaded);
  // At 1e9, between 2^29 and 2^30, neighbouring values with 24 significant bits are 64 units
  // apart, while a pixel here is one unit. Such coordinates need the offset, and at 0 the offset
  // matrix must stay the identity.
  for (const double x : {0.0, 1e9}) {
    f.view->setView({x, 0, 10}, {x, 0, 0}, KvGeVector3d::kYAxis, 200.0, 100.0);
    f.view->beginViewVectorization();
    EXPECT_EQ(f.view->hasLargeCoordinateOffset(), x != 0.0) << x;
    EXPECT_TRUE(f.view->offsetMatrix().isEqualTo(x != 0.0 ? f.view->worldToEyeMatrix() : KvGeMatrix3d::kIdentity));
    f.view->endViewVectorization();
    // The offset belongs to one vectorization and is gone after its end, for the far camera as
    // well.
    EXPECT_FALSE(f.view->hasLargeCoordinateOffset());
  }
}

// Visual styles of a database, added by name and type.
struct Styles {
  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();

  // Opens the database's style dictionary for writing and adds a new style under the given name.
  // The id is filled in by the dictionary's add. A failed add is reported by the expectation, and
  // the id is returned all the same.
  KvDbObjectId add(const wchar_t* name, KvDb::VisualStyleType type) {
    KvDbObjectPtr dictionary =
        KvDbObjectIdImpl::safeOpenObject(database->visualStyleDictionaryId(), KvDb::OpenMode::kForWrite);
    KvDbVisualStylePtr style = KvRxObjectImpl<KvDbVisualStyle>::createObject();
    style->setName(name);
    style->setType(type);
    KvDbObjectId id;
    EXPECT_EQ(static_cast<KvDbVisualStyleDictionary*>(dictionary.get())->add(id, style.get()), Kvix::eOk);
    return id;
  }
};

TEST_F(ClassicViews, StyleSetsTheModeUnlessACallerDid) {
  Styles styles;
  const KvDbObjectId flat = styles.add(L"Flat", KvDb::VisualStyleType::kFlat);
  const KvDbObjectId wire2d = styles.add(L"Plan", KvDb::VisualStyleType::k2DWireframe);
  const KvDbObjectId basic = styles.add(L"Basic", KvDb::VisualStyleType::kBasic);

  Fixture<KvGsVisualView> f(kWindow);
  f.view->setVisualStyle(flat);
  EXPECT_EQ(f.view->mode(), KvGsView::kFlatShaded);
  // A mode that comes from a style does not count as the caller's. That leaves later styles free
  // to change it, as the 2D wireframe style does below.
  EXPECT_FALSE(f.view->isModeSetByCaller());
  f.view->setVisualStyle(basic);
  EXPECT_EQ(f.view->mode(), KvGsView::kFlatShaded) << "a basic style leaves the mode";
  f.view->setVisualStyle(wire2d);
  EXPECT_EQ(f.view->mode(), KvGsView::k2DOptimized);

  // From here on the mode is the caller's. A style of the 2D wireframe type replaces it all the
  // same, and the null id at the end leaves the mode as it stands.
  f.view->setMode(KvGsView::kFlatShaded);
  f.view->setVisualStyle(flat);
  EXPECT_EQ(f.view->mode(), KvGsView::kFlatShaded);
  f.view->setVisualStyle(wire2d);
  EXPECT_EQ(f.view->mode(), KvGsView::k2DOptimized) << "a 2D wireframe style wins over the caller's mode";
  f.view->setVisualStyle(KvDbObjectId());
  EXPECT_EQ(f.view->mode(), KvGsView::k2DOptimized);
}

// The depth range a visual view gives the OpenGL output. A view of a viewport whose UCS lies 500 units below the
// target, at elevation 20, looking straight down: the range reaches from the field's centre (eye z 0) and the UCS
// axes' reach around it (100 units, the smaller side of the field) down to the working plane and the UCS origin's
// neighbourhood (3 pixels below it). A plot keeps the scene alone (the field, at eye z 0); without the OpenGL output,
// or flat in the 2D mode, there is no range.
TEST_F(ClassicViews, TheDepthRangeReachesDownToTheViewportsWorkingPlane) {
  class Context : public KvGiDefaultContext {
   public:
    bool plotting = false;
    bool isPlotGeneration() const override { return plotting; }
  };
  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvDbObjectId viewportId;
  {
    auto table = kvdbOpenObjectAs<KvDbViewportTable>(database->viewportTableId());
    viewportId = table->currentViewportId();
    // The record is opened for writing and closed again inside this block, so the new UCS origin
    // and elevation are in place before the view reads them.
    auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(viewportId, KvDb::OpenMode::kForWrite);
    KvDbViewParams params = record->view();
    params.ucsOrigin = KvGePoint3d(0, 0, -500);
    params.elevation = 20;
    record->setView(params);
    record->close();
  }
  Fixture<KvGsVisualView> f(kWindow);
  KvSmartPtr<Context> context = KvRxObjectImpl<Context>::createObject();
  f.view->setUserGiContext(context.get());
  KvGsClientViewInfo info;
  // The client view info is what ties the view to the viewport record. Through this id it finds
  // the UCS whose plane the depth range has to reach.
  info.viewportObjectId = viewportId.impl();
  f.view->setClientViewInfo(info);

  double front = 0.0, back = 0.0;
  f.view->setMode(KvGsView::k2DOptimized);
  // Written directly after setMode, because setting the 2D mode is what switches the output off.
  // This gives an OpenGL output under a flat view, which must still report no depth use. Null
  // pointers are passed where only the yes or no matters.
  f.device->openGLOutput = true;
  EXPECT_FALSE(f.view->usesDept(nullptr, nullptr)) << "flat: the output hides nothing by depth";
  f.view->setMode(KvGsView::kGouraudShaded);
  ASSERT_TRUE(f.device->isOpenGLOutput());
  double minimum = 0.0, maximum = 0.0;
  ASSERT_TRUE(f.view->usesDept(&minimum, &maximum));
  // usesDept gives only a range wide enough for anything; the range fitted to the drawing comes
  // from sceneDept.
  EXPECT_EQ(minimum, -1e20);
  EXPECT_EQ(maximum, 1e20);

  KvGeExtents3d plane;
  ASSERT_TRUE(f.view->ucsPlaneExtents(plane));
  KvGePoint2d pixels;
  f.view->getNumPixelsInUnitSquare(KvGePoint3d(), pixels, true);
  // At one pixel a unit this is 3 units, so the back of the range is expected at -503. The working
  // plane itself is at -500 + 20 = -480, above the UCS origin, so it is the origin that sets the
  // back. The smaller of the two pixel densities gives the larger distance.
  const double below = 3.0 / std::min(pixels.x, pixels.y);
  ASSERT_TRUE(f.view->sceneDept(front, back));
  EXPECT_NEAR(front, 100.0, 1e-9);
  EXPECT_NEAR(back, -500.0 - below, 1e-9);
  EXPECT_NEAR(plane.minPoint().x, -100.0, 1e-9) << "the field's corners laid on the plane";
  // The field alone would reach only 50 units up from the centre. The axes' reach of 100 is what
  // extends the plane in y, while in x half the field is already 100.
  EXPECT_NEAR(plane.maxPoint().y, 100.0, 1e-9) << "the axes' reach from the centre";

  context->plotting = true;
  ASSERT_TRUE(f.view->sceneDept(front, back));
  EXPECT_NEAR(front, 0.0, 1e-9);
  EXPECT_NEAR(back, 0.0, 1e-9);

  f.device->openGLOutput = false;
  EXPECT_FALSE(f.view->usesDept(nullptr, nullptr));
}

// Annotation extensions that answer what the test sets.
class AnnotativePE : public KvDbAnnotativeObjectPE {
 public:
  bool answer = false;
  bool annotative(const KvDbObject*) const override { return answer; }
};
class PaperPE : public KvDbPaperOrientationPE {
 public:
  bool answer = false;
  bool paperOrientation(const KvDbObject*) const override { return answer; }
};

// The view's answers about drawables: the host's highlighting over fills only in the 2D mode, the device's flag and
// display status, block definitions and tables by their exact class, annotative block references by their
// extensions.
TEST_F(ClassicViews, DrawableFlagsAnswerForTheViewTheDeviceAndTheDrawablesClass) {
  namespace Q = KvGsDrawableQuery;
  Fixture<KvGsVectorizeView> f(kWindow);
  KvDbHostApplicationServices services;
  kvdbSetHostApplicationServices(&services);
  // The host services are a process-wide pointer to a local object. This guard is declared after
  // that object and so runs before it is destroyed, also when a failed assertion ends the test
  // early.
  struct Uninstall {
    ~Uninstall() { kvdbSetHostApplicationServices(nullptr); }
  } uninstall;

  f.view->setMode(KvGsView::k2DOptimized);
  services.setHighlightWhileFilling(0);
  EXPECT_EQ(f.view->testDrawableFlags(nullptr, Q::kHighlightWhileFilling), 0);
  services.setHighlightWhileFilling(-2);
  EXPECT_EQ(f.view->testDrawableFlags(nullptr, Q::kHighlightWhileFilling), -2) << "the host's word, sign-extended";
  f.view->setMode(KvGsView::kWireframe);
  services.setHighlightWhileFilling(0);
  EXPECT_EQ(f.view->testDrawableFlags(nullptr, Q::kHighlightWhileFilling), 1) << "every other mode keeps it";
  kvdbSetHostApplicationServices(nullptr);
  f.view->setMode(KvGsView::k2DOptimized);
  EXPECT_EQ(f.view->testDrawableFlags(nullptr, Q::kHighlightWhileFilling), 1) << "without a host";

  EXPECT_EQ(f.view->testDrawableFlags(nullptr, Q::kDeviceFlag), 0);
  f.device->setDeviceFlag(true);
  EXPECT_EQ(f.view->testDrawableFlags(nullptr, Q::kDeviceFlag), 1);
  EXPECT_EQ(f.view->testDrawableFlags(nullptr, Q::kDisplayOptStatus), f.device->getDisplayOptStatus());
  EXPECT_EQ(f.view->testDrawableFlags(nullptr, 2), 0) << "an unknown question";
  EXPECT_EQ(KvRxObjectImpl<KvGsVectorizeView>::createObject()->testDrawableFlags(nullptr, Q::kDeviceFlag), 0)
      << "a view without a device";

  auto block = KvRxObjectImpl<KvDbBlockTableRecord>::createObject();
  auto table = KvRxObjectImpl<KvDbTable>::createObject();
  auto reference = KvRxObjectImpl<KvDbBlockReference>::createObject();
  auto line = KvRxObjectImpl<KvDbLine>::createObject();
  struct Row {
    const KvGiDrawable* drawable;
    uint32_t query;
    int32_t answer;
  };
  // Query 1 asks about annotation. A table answers kAnnotative by its class alone, while a block
  // reference answers 0 as long as no extension is attached to its class. The other two queries
  // match the class and answer 1 or 16.
  const Row rows[] = {
      {block.get(), Q::kBlockTableRecord, 1},
      {table.get(), Q::kBlockTableRecord, 0},
      {table.get(), Q::kTable, 16},
      {block.get(), Q::kTable, 0},
      {table.get(), 1, Q::kAnnotative},
      {reference.get(), 1, 0},
      {line.get(), 1, 0},
      {line.get(), Q::kBlockTableRecord, 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(f.view->testDrawableFlags(row.drawable, row.query), row.answer)
        << row.drawable->isA()->name() << " asked " << row.query;

  KvStaticRxObject<AnnotativePE> annotative;
  KvStaticRxObject<PaperPE> paper;
  KvDbBlockReference::desc()->addX(KvDbAnnotativeObjectPE::desc(), &annotative);
  KvDbBlockReference::desc()->addX(KvDbPaperOrientationPE::desc(), &paper);
  // The extensions are local objects, but they are attached to the class descriptor, which
  // outlives the test. The guard is declared after them and so detaches them before they are
  // destroyed; otherwise the descriptor would keep dangling pointers.
  struct Detach {
    ~Detach() {
      KvDbBlockReference::desc()->delX(KvDbAnnotativeObjectPE::desc());
      KvDbBlockReference::desc()->delX(KvDbPaperOrientationPE::desc());
    }
  } detach;
  EXPECT_EQ(f.view->testDrawableFlags(reference.get(), 1), 0) << "an extension that says no";
  annotative.answer = true;
  EXPECT_EQ(f.view->testDrawableFlags(reference.get(), 1), Q::kAnnotative);
  // The two extensions contribute separate bits that are combined into one answer. The check that
  // follows shows that they do not leak into the block definition query.
  paper.answer = true;
  EXPECT_EQ(f.view->testDrawableFlags(reference.get(), 1), Q::kAnnotative | Q::kPaperOriented);
  EXPECT_EQ(f.view->testDrawableFlags(reference.get(), Q::kBlockTableRecord), 0);
}

// The module's creation hooks reach the views through the creator: its view is the visual view, its second view the
// vectorize view, each handed over with one reference.
// A drawable that asks the viewport it is drawn in for a contextual colour.
class ContextualColorDrawable : public KvGiSegmentDrawable {
 public:
  ContextualColorDrawable() : KvGiSegmentDrawable({}, {}) {}
  int32_t kind = 0;
  // Mutable because the drawing methods that write the answer are const. The test reads both
  // fields back from the drawable after an update.
  mutable bool answered = false;
  mutable uint32_t color = 0;

 protected:
  // Returning false asks for the viewport-dependent pass. The colour can only be asked there,
  // since that call brings the viewport with it.
  bool subWorldDraw(KvGiWorldDraw*) const override { return false; }
  void subViewportDraw(KvGiViewportDraw* draw) const override {
    const KvGiContextualColors* colors = draw->viewport().contextualColors();
    color = 0;
    // The viewport may have no contextual colours at all, and this counts as no answer, just like
    // a refusal. The colour is reset first, so nothing is left over from an earlier draw.
    answered = colors && colors->contextualColor(color, kind);
  }
};

TEST_F(ClassicViews, ContextualColoursComeFromTheHostForTheKindOfWindowTheViewShows) {
  CJnSystem::instance()->installHostServices();
  CJnDisplayColors* colors = CJnSystem::instance()->displayColors();
  constexpr int32_t kItem = static_cast<int32_t>(CJnColorItem::kContextual);
  // Three different colours under contexts 0, 1 and 4, so the colour that comes back tells which
  // context the view chose.
  colors->setItemColor(0, kItem, 0x000000AA);
  colors->setItemColor(1, kItem, 0x0000BB00);
  colors->setItemColor(4, kItem, 0x00CC0000);
  // The colours live in an object shared by the whole process, so they are taken out again however
  // the test ends. Context 4 is removed here a second time, after the test has removed it itself.
  struct Restore {
    CJnDisplayColors* colors;
    ~Restore() {
      for (int32_t context : {0, 1, 4})
        colors->removeItemColor(context, static_cast<int32_t>(CJnColorItem::kContextual));
    }
  } restore{colors};

  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<KvGiContextForDbDatabase> context = KvRxObjectImpl<KvGiContextForDbDatabase>::createObject();
  context->setDatabase(database.get());
  Fixture<KvGsVectorizeView> f(kWindow);
  f.view->setUserGiContext(context.get());
  auto drawable = KvRxObjectImpl<ContextualColorDrawable>::createObject();
  drawable->kind = KvGiContextualColorsEx::kHostContextColor;
  f.view->add(drawable.get(), nullptr);
  // Draws once and returns the colour the drawable got, or 0xFFFFFFFF if it got none, a value that
  // is not among the colours set above. The view is invalidated first so that the drawable is
  // asked again after each change of state.
  const auto draw = [&] {
    drawable->answered = false;
    f.view->invalidate();
    f.device->update(nullptr);
    return drawable->answered ? drawable->color : 0xFFFFFFFFu;
  };

  EXPECT_EQ(draw(), 0x000000AAu) << "model space";
  ASSERT_EQ(database->setSysVar(L"BLOCKEDITOR", KvResBuf::newInt16(1).get()), Kvix::eOk);
  EXPECT_EQ(draw(), 0x00CC0000u) << "the block editor is open";
  f.view->setOverallView(true);
  // BLOCKEDITOR is still 1 at this point, so the result shows the order of the decision: paper
  // space is looked at before the block editor.
  EXPECT_EQ(draw(), 0x0000BB00u) << "a paper-space view, whatever the block editor";
  f.view->setOverallView(false);
  colors->removeItemColor(4, kItem);
  EXPECT_EQ(draw(), 0xFFFFFFFFu) << "the host has no colour there, nor the base";
  drawable->kind = 2;
  EXPECT_EQ(draw(), 0xFFFFFFFFu) << "another role goes to the base";

  KvGiContextualColorsImpl base;
  base.setContextualColor(2, 0x00123456);
  // An arbitrary starting value. It is overwritten when the role has a colour and must survive
  // when it has none, so a caller can keep a default in the variable.
  uint32_t color = 7;
  EXPECT_TRUE(base.contextualColor(color, 2));
  EXPECT_EQ(color, 0x00123456u);
  color = 7;
  EXPECT_FALSE(base.contextualColor(color, 3));
  EXPECT_EQ(color, 7u) << "untouched without an answer";
}

TEST(ClassicViewCreator, MakesTheVisualAndTheVectorizeView) {
  // The creator hands over a pointer that already carries one reference. Attaching takes that
  // reference over without adding another, which is why the count at the end is 1; a plain
  // assignment would add one and leak the object.
  KvSmartPtr<KvGsBaseVectorizeView> visual(kvgsInnerCreator()->view(), kKvRxObjAttach);
  KvSmartPtr<KvGsBaseVectorizeView> plain(kvgsInnerCreator()->secondView(), kKvRxObjAttach);
  ASSERT_TRUE(visual && plain);
  EXPECT_NE(dynamic_cast<KvGsVisualView*>(visual.get()), nullptr);
  // The second view must be the vectorize view itself and not the visual one, so the failed cast
  // is checked along with the successful one.
  EXPECT_EQ(dynamic_cast<KvGsVisualView*>(plain.get()), nullptr);
  EXPECT_NE(dynamic_cast<KvGsVectorizeView*>(plain.get()), nullptr);
  EXPECT_EQ(kvrxNumRefs(visual.get()), 1u);
}

}  // namespace
