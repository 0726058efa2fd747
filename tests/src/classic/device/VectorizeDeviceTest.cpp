// The classic device's update: the multithreading decision seen through "MaxRegenThreads", the update bracket
// (not re-entrant, closed when an exception passes), the drag bracket, progress steps and the abort test, and the
// smallest client area.
//
// Sections: the VectorizeDevice fixture: the multithreading decision, brackets, progress and the abort test; a
// device with a drawing (WithDrawing); the smallest client area; the window device's name and support; the
// DeviceViews fixture; the display status; real-time pan (RealTimePan); paper space.
#include <gmock/gmock.h>
#include <windows.h>

#include <functional>
#include <thread>

#include "output/base/KvGsDeviceGeometry.h"
#include "module/creators/KvGsInnerCreator.h"
#include "devices/wrapup/KvGsInnerWrapupDevice.h"
#include "views/KvGsScreenBackup.h"
#include "views/KvGsTraditionalViewOps.h"
#include "devices/classic/KvGsVectorizeDevice.h"
#include "devices/properties/KvGsWin32Device.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxOverrule.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "support/gi/KvGiEmptyDrawable.h"
#include "support/ScopeExit.h"
#include "support/gs/KvGsClassicRegen.h"

namespace {

// An output device that counts what the drawing device asks of it.
class CountingOutput : public KvGsWin32Device {
 public:
  // Accepts every request for drag mode, so the number of begins and ends depends on the device
  // alone.
  bool beginDragMode(bool) override {
    ++dragBegins;
    return true;
  }
  void endDragMode() override { ++dragEnds; }
  // Copies nothing. It keeps the target and the size, which is why a test can pass a made-up
  // handle.
  bool copyPicture(intptr_t target, int32_t x, int32_t y, int32_t width, int32_t height) override {
    copiedTo = target;
    copiedSize = {width, height};
    return true;
  }
  intptr_t copiedTo = 0;
  KvGsDCPoint copiedSize;
  void setOutputRect(const KvGsDCRect& rect) override {
    ++outputRects;
    lastRect = rect;
  }
  int dragBegins = 0;
  int dragEnds = 0;
  int presents = 0;
  int outputRects = 0;
  KvGsDCRect lastRect;

 protected:
  // No context is created or released, so the tests need no window.
  void createOutputContext(const KvGsDevice*) override {}
  void releaseOutputContext() override {}
  void defaultPresent() override { ++presents; }
};

// Counts the passes and their ends separately, so that a pass left open shows as a difference
// between the two.
class CountingGeometry : public KvGsDeviceGeometry {
 public:
  void setupForPass(KvGsBaseDevice*, KvGiOutputDevice*) override { ++passes; }
  void endPass() override { ++ends; }
  void setDeviceRect(const KvGsDCRect&) override {}
  void setDevicePalette(std::span<const uint32_t>) override {}
  int passes = 0;
  int ends = 0;
};

class TestDevice : public KvGsVectorizeDevice {
 public:
  // A clock that moves on by tickStep milliseconds at every reading.
  uint64_t tickMilliseconds() const override { return tick += tickStep; }
  // Mutable because reading the clock is const and yet moves it. With tickStep at 150, two
  // readings are at least 150 ms apart; with 0, time stands still.
  mutable uint64_t tick = 0;
  uint64_t tickStep = 0;
  KvGsDeviceKind kind() const override { return KvGsDeviceKind::kWindow; }
  // The window device and the current output device are the same object here, so one set of
  // counters sees all output.
  KvGsWin32Device* outputWindowDevice() const override { return &output; }
  KvGsWin32Device* currentOutputDevice() const override { return &output; }
  KvGsDeviceGeometry* primaryGeometry() const override { return &geometry; }
  // Mutable because the const accessors above hand out non-const pointers to these members.
  mutable CountingOutput output;
  mutable CountingGeometry geometry;
};

// A classic view whose drawables are counted as they are drawn. Its geometry update draws every root as a
// top-level drawable and tells the device, as the classic views do while they regenerate.
class CountingView : public KvGsBaseVectorizeView, public KvGsTraditionalViewOps {
 public:
  bool vectorizeDrawable(const KvGiDrawable*) override {
    // Counted before the callback runs, so a callback that tests drawn == 5 acts during the fifth
    // drawable.
    ++drawn;
    if (onDraw)
      onDraw();
    return true;
  }
  // Passes the question on to the device's user context. Without a device or a context the answer
  // is false and the regeneration runs to its end.
  bool regenAbort() const override {
    const KvGsDevice* owner = device();
    return owner && owner->userGiContext() && owner->userGiContext()->regenAbort();
  }
  void updateGeometry() override {
    auto* classic = static_cast<KvGsBaseTraditionalDevice*>(device());
    // The worker branch never asks for an abort and leaves regenerated alone; it exists to call
    // the device from several threads at once.
    if (workers > 1) {
      // Every worker draws every drawable once, as clones of a view do for their shares.
      std::vector<std::thread> threads;
      for (int w = 0; w < workers; ++w)
        threads.emplace_back([this, classic] {
          for (size_t i = 0; i < rootDrawables().size(); ++i)
            classic->onTopLevelDrawableDrawn();
        });
      // The threads use this view and the device, so they must have ended before the function
      // returns. Destroying a joinable std::thread would end the program.
      for (std::thread& thread : threads)
        thread.join();
      return;
    }
    for (size_t i = 0; i < rootDrawables().size(); ++i) {
      // Asked before each drawable, so a limit of 10 stops the loop with exactly ten regenerated
      // and the eleventh untouched.
      if (regenAbort())
        return;
      ++regenerated;
      classic->onTopLevelDrawableDrawn();
    }
  }
  int workers = 1;

  void display(bool update) override {
    ++displays;
    // Runs before the base class draws, so a test's painting stands for the view's picture, and
    // the device's state can be read while the view is displayed.
    if (paint)
      paint();
    KvGsBaseVectorizeView::display(update);
  }
  KvGsPanReference* panReference() override { return &pan; }

  KvGsBaseVectorizeView* vectorizeView() override { return this; }
  bool isPaperSpaceView() const override { return paper; }
  bool isActiveView() const override { return active; }
  // Counts only the call that comes before the geometry, so one viewport bracket adds one.
  void drawViewDecorations(bool before) override { decorations += before ? 1 : 0; }
  bool adoptCompatibleViewState(KvGsTraditionalViewOps&) override { return false; }
  void cacheViewportParams() override { ++paramsCached; }
  // Follows the counter, so the view reports a cached state as soon as the device has asked it
  // once to cache its parameters.
  bool hasCachedViewState() const override { return paramsCached > 0; }
  void invalidateCachedViewportGeometry() override { ++cacheDrops; }

  int paramsCached = 0;
  int cacheDrops = 0;
  int drawn = 0;
  int regenerated = 0;
  int displays = 0;
  int decorations = 0;
  bool paper = false;
  bool active = false;
  // onDraw runs once per drawable, paint once per display of the view. Either may be empty.
  std::function<void()> onDraw;
  std::function<void()> paint;
  KvGsPanReference pan;
};

// Stops the regeneration once the view has drawn a given number of drawables.
class AbortingContext : public KvGiContextForDbDatabase {
 public:
  // Drawn and regenerated drawables count together towards the limit. A negative limit, the
  // initial value, or a missing view never aborts.
  bool regenAbort() const override { return view && abortAfter >= 0 && view->drawn + view->regenerated >= abortAfter; }
  const CountingView* view = nullptr;
  int abortAfter = -1;
};

using Progress = kvtest::CountingProgress;

class Entity : public KvDbEntity {};

class VectorizeDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kvgsRegisterClasses(kvgsClassicClasses()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(kvgsClassicClasses()); }
  void SetUp() override {
    device = KvRxObjectImpl<TestDevice>::createObject();
    // Sized before the view is added, so the 200 x 100 area is known by the first update. Tests
    // that copy the picture expect this size.
    device->onSize(200, 100);
    view = KvRxObjectImpl<CountingView>::createObject();
    // Forty drawables make two full groups of sixteen and eight left over, which the progress
    // tests rely on.
    for (int i = 0; i < 40; ++i)
      view->add(KvRxObjectImpl<KvGiEmptyDrawable>::createObject().get(), nullptr);
    ASSERT_TRUE(device->add(view.get()));
  }
  // The settings belong to the process-wide system object, so they are put back for the tests that
  // follow.
  void TearDown() override { CJnSystem::instance()->resetSettings(); }
  CJnSettings& settings() { return *CJnSystem::instance()->settings(); }
  KvVariant property(const wchar_t* key) {
    KvRxObjectPtr value = device->properties()->getAt(KvString(key));
    // A key without a value gives an empty variant, which compares unequal to an expected count
    // instead of crashing the test.
    return value ? kvrxVariantOf(value.get()) : KvVariant();
  }

  KvSmartPtr<TestDevice> device;
  KvSmartPtr<CountingView> view;
};

TEST_F(VectorizeDevice, PropertiesAreTheOutputDevicesAndAnUpdateDrawsEveryDrawableOnce) {
  EXPECT_EQ(device->properties().get(), &device->output);
  EXPECT_TRUE(device->supportPartialUpdate());
  device->update();
  EXPECT_EQ(view->drawn, 40);
  EXPECT_TRUE(device->isValid());
  EXPECT_EQ(device->output.presents, 1) << "the update ends by presenting";
  EXPECT_EQ(device->geometry.passes, 1);
  EXPECT_EQ(device->geometry.ends, 1);
  EXPECT_EQ(device->updateStatus(), KvGsBaseTraditionalDevice::kNotUpdating);
  // Nothing was invalidated since the first update, so the count of 40 must not grow.
  device->update();
  EXPECT_EQ(view->drawn, 40) << "a valid device draws nothing";
}

using kvtest::DrawableOverrule;

TEST_F(VectorizeDevice, MultithreadingDecisionShowsInMaxRegenThreads) {
  DrawableOverrule overrule;
  for (const auto& c : kvtest::kRegenThreadCases) {
    SCOPED_TRACE(testing::Message() << c.enableMultithread << c.hostFlag << c.overrule << c.optimized);
    // The settings say 6 threads and the output device says 3, so the number read while drawing
    // tells which of the two is in force.
    settings().setRegenThreadCount(6);
    settings().setRegenFlags(c.hostFlag ? uint32_t{kCJnRegenMultithreaded} : 0u);
    device->output.setMaxRegenThreadsValue(3);
    device->output.setEnableMultithread(c.enableMultithread);
    KvVariant during;
    // Read from inside the drawing, because the device's own value of 3 is back by the time update
    // returns.
    view->onDraw = [&] { during = property(L"MaxRegenThreads"); };
    {
      // The overrule is this loop's: an update that throws must not leave it attached for the next test.
      const ScopeExit detach([&overrule] { KvRxOverrule::removeOverrule(KvGiDrawable::desc(), &overrule); });
      if (c.overrule)
        KvRxOverrule::addOverrule(KvGiDrawable::desc(), &overrule);
      device->setUpdateOptimized(c.optimized);
      // A valid device draws nothing, so without this the callback would not run in the later
      // cases and during would stay empty.
      device->invalidate();
      device->update();
    }
    EXPECT_EQ(during, KvVariant(c.threadsDuring));
    EXPECT_EQ(property(L"MaxRegenThreads"), KvVariant(uint16_t{3})) << "the host's own value comes back";
    EXPECT_EQ(device->getUpdateOptimized(), 0u);
    // Were the bits left set, they would carry this case's decision into the next one.
    EXPECT_EQ(device->flags(), 0u) << "the multithreading bits live for one update";
  }
}

// A flag word marked to be kept carries its own decision into the update, for that update only.
TEST_F(VectorizeDevice, AKeptFlagWordKeepsItsMultithreadingDecision) {
  settings().setRegenThreadCount(6);
  device->output.setMaxRegenThreadsValue(3);
  KvVariant during;
  view->onDraw = [&] { during = property(L"MaxRegenThreads"); };
  // Both cases set the kept word against the host's flags. The first has kMtRegen with the host
  // flag off and runs with 6 threads, the second lacks it with the host flag on and stays at 3.
  const struct {
    uint32_t flags;
    uint32_t hostFlags;
    uint16_t threadsDuring;
  } cases[] = {
      {KvGsBaseVectorizeDevice::kKeepFlags | KvGsBaseVectorizeDevice::kMtRegen, 0u, 6},
      {KvGsBaseVectorizeDevice::kKeepFlags, uint32_t{kCJnRegenMultithreaded}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    settings().setRegenFlags(c.hostFlags);
    // Set again for each case, since the update clears the flag word even when it is marked to be
    // kept.
    device->setFlags(c.flags);
    device->invalidate();
    device->update();
    EXPECT_EQ(during, KvVariant(c.threadsDuring));
    EXPECT_EQ(device->flags(), 0u);
    EXPECT_EQ(property(L"MaxRegenThreads"), KvVariant(uint16_t{3}));
  }
}

TEST_F(VectorizeDevice, UpdatingOneViewWithoutAChangeRecordUpdatesTheDevice) {
  // No change was recorded for the view, so the call must have the effect of a full update:
  // everything drawn, the device valid and the picture presented once.
  device->updateView(view.get());
  EXPECT_EQ(view->drawn, 40);
  EXPECT_TRUE(device->isValid());
  EXPECT_EQ(device->output.presents, 1);
  EXPECT_EQ(device->updateStatus(), KvGsBaseTraditionalDevice::kNotUpdating);
}

TEST_F(VectorizeDevice, PictureOfTheViewsGoesToTheGivenDCOutsideUpdates) {
  // Any nonzero number will do, because CountingOutput only stores the target.
  const intptr_t target = 0x1234;
  device->drawViewsToImage(0, false);
  EXPECT_EQ(view->drawn, 0) << "no DC, no picture";
  device->drawViewsToImage(target, false);
  EXPECT_EQ(view->drawn, 40);
  EXPECT_EQ(device->output.copiedTo, target);
  EXPECT_EQ(device->output.copiedSize, (KvGsDCPoint{200, 100}));
  EXPECT_EQ(device->output.presents, 0) << "the window is left alone";
  EXPECT_EQ(device->geometry.passes, 1);
  EXPECT_EQ(device->geometry.ends, 1);
  EXPECT_EQ(device->updateStatus(), KvGsBaseTraditionalDevice::kNotUpdating);
}

TEST_F(VectorizeDevice, AnUpdateFromInsideAnUpdateReturnsAtOnce) {
  int inner = 0;
  view->onDraw = [&] {
    // Only the first drawable makes the nested calls. Had one of them got through, the view would
    // have drawn more than 40 drawables or the geometry would have had a second pass.
    if (inner++ == 0) {
      device->update();
      device->updateView(view.get());
      device->drawViewsToImage(0x1234, false);
      // The refused calls must not have changed the status of the update that is still running.
      EXPECT_EQ(device->updateStatus(), KvGsBaseTraditionalDevice::kUpdateScreen);
    }
  };
  device->update();
  EXPECT_EQ(view->drawn, 40);
  EXPECT_EQ(device->geometry.passes, 1);
}

TEST_F(VectorizeDevice, AnExceptionInsideAnUpdateClosesItAndTheNextUpdateDraws) {
  bool lockGroupWhileDrawing = false;
  view->onDraw = [&] {
    // Sampled on every drawable up to the throw, so the value tested below comes from inside the
    // update.
    lockGroupWhileDrawing = device->isLockGroupActive();
    if (view->drawn == 5)
      throw KvError(Kvix::eInvalidInput, "drawable failed");
  };
  // Turns on the multithreaded update, whose lock group and flag bits must also be undone when an
  // exception passes through.
  device->output.setEnableMultithread(true);
  EXPECT_THROW(device->update(), KvError);
  EXPECT_EQ(device->updateStatus(), KvGsBaseTraditionalDevice::kNotUpdating);
  EXPECT_TRUE(lockGroupWhileDrawing) << "a multithreaded update";
  EXPECT_FALSE(device->isLockGroupActive()) << "no workers run after the update";
  EXPECT_EQ(device->flags(), 0u);
  // An interrupted update must not count as done, or the next one would skip the drawables that
  // are still missing.
  EXPECT_FALSE(device->isValid());
  // The callback is removed before the count is reset; otherwise the fifth drawable of the next
  // update would throw again.
  view->onDraw = nullptr;
  view->drawn = 0;
  device->update();
  EXPECT_EQ(view->drawn, 40);
  EXPECT_TRUE(device->isValid());
}

TEST_F(VectorizeDevice, DragBracketNestsAndEndsWithTheOutermostEnd) {
  device->beginDragDraw();
  device->beginDragDraw();
  // The two begins only raise the depth. The drag itself is entered through an update of this
  // kind, and dragBegins stays at 1 although the bracket is two deep.
  device->beginUpdate(KvGsBaseTraditionalDevice::kUpdateDragBegin);
  device->endUpdate();
  EXPECT_TRUE(device->isDragMode());
  EXPECT_EQ(device->output.dragBegins, 1);
  device->endDragDraw();
  EXPECT_TRUE(device->isDragMode());
  EXPECT_EQ(device->output.dragEnds, 0);
  // Taken after the inner end, so the difference below belongs to the outermost end alone.
  const int presents = device->output.presents;
  device->endDragDraw();
  EXPECT_FALSE(device->isDragMode());
  EXPECT_EQ(device->output.dragEnds, 1);
  EXPECT_EQ(device->output.presents, presents + 1) << "the drag's picture is presented";
  // The depth is already zero here and must not go negative, or a later begin would not open a
  // bracket.
  device->endDragDraw();
  EXPECT_EQ(device->dragDepth(), 0) << "an unmatched end changes nothing";

  device->beginDragDraw();
  device->beginUpdate(KvGsBaseTraditionalDevice::kUpdateDragBegin);
  device->endUpdate();
  // A normal update in the middle of a drag leaves drag mode but not the bracket. The depth stays
  // at 1 for the endDragDraw that is still to come.
  device->update();
  EXPECT_FALSE(device->isDragMode()) << "an update leaves the drag surface";
  EXPECT_EQ(device->dragDepth(), 1) << "and keeps the bracket's depth";
}

class WithDrawing : public VectorizeDevice {
 protected:
  void SetUp() override {
    // The base fixture has to run first, because the context below needs the view it creates.
    VectorizeDevice::SetUp();
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database->modelSpaceId(), KvDb::OpenMode::kForWrite);
    // The database gets as many entities as the view has drawables, so the expected progress range
    // of 40 / 16 fits the drawables that are counted.
    for (int i = 0; i < 40; ++i)
      space->appendKvDbEntity(KvRxObjectImpl<Entity>::createObject().get());
    space->close();
    context->setDatabase(database.get());
    context->view = view.get();
    device->setUserGiContext(context.get());
    // The settings point at a member of this fixture. TearDown resets them before the members are
    // destroyed.
    settings().setRegenProgress(&progress);
  }

  KvDbDatabasePtr database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<AbortingContext> context = KvRxObjectImpl<AbortingContext>::createObject();
  Progress progress;
};

TEST_F(WithDrawing, FortyTopLevelDrawablesGiveTwoProgressSteps) {
  device->update();
  EXPECT_EQ(view->regenerated, 40);
  // Integer division gives 2. The steps come at the 16th and the 32nd drawable, and the remaining
  // 8 give none.
  EXPECT_EQ(progress.range, 40 / 16);
  EXPECT_EQ(progress.starts, 1);
  EXPECT_EQ(progress.steps, 2);
}

TEST_F(WithDrawing, DrawablesCountedFromWorkerThreadsStepTheProgressOncePerSixteen) {
  // Four threads report 40 drawables each, 160 in all, for 10 steps. A lost or doubled count
  // between the threads would change that number.
  view->workers = 4;
  device->update();
  EXPECT_EQ(progress.steps, 4 * 40 / 16);
}

TEST_F(WithDrawing, AnAbortLeavesTheDeviceInvalidAndTheNextUpdateDrawsEverything) {
  // The regeneration stops after ten drawables, and the drawing that would follow it does not
  // start, so drawn stays at 0.
  context->abortAfter = 10;
  device->update();
  EXPECT_EQ(view->regenerated, 10);
  EXPECT_EQ(view->drawn, 0);
  EXPECT_FALSE(device->isValid());
  EXPECT_FALSE(view->isValid());

  context->abortAfter = -1;
  // Reset so that the 40 below counts the second update alone, without the ten from the aborted
  // one.
  view->regenerated = 0;
  device->update();
  EXPECT_EQ(view->regenerated, 40);
  EXPECT_EQ(view->drawn, 40);
  EXPECT_TRUE(device->isValid());
}

TEST(VectorizeDeviceSize, AOnePixelWideClientAreaNeverUpdates) {
  kvgsRegisterClasses(kvgsClassicClasses());
  const ScopeExit unregister([] { kvgsDeleteClasses(kvgsClassicClasses()); });
  {
    auto device = KvRxObjectImpl<TestDevice>::createObject();
    auto view = KvRxObjectImpl<CountingView>::createObject();
    view->add(KvRxObjectImpl<KvGiEmptyDrawable>::createObject().get(), nullptr);
    device->add(view.get());
    // One pixel is too narrow even though the height is 100, so both updates below leave the view
    // undrawn and the device invalid.
    device->onSize(1, 100);
    EXPECT_EQ(device->output.outputRects, 1) << "the output device still hears of the size";
    device->update();
    device->update();
    EXPECT_EQ(view->drawn, 0);
    EXPECT_FALSE(device->isValid());

    // Two pixels are enough. The drawable left over from the refused updates is drawn now.
    device->onSize(2, 100);
    device->update();
    EXPECT_EQ(view->drawn, 1);
    // Closing the window: the device goes first, its views stay with their holders.
  }
}

}  // namespace

namespace {

TEST(WindowDevice, NameKindAndWhatItSupports) {
  kvgsRegisterClasses(kvgsClassicClasses());
  const ScopeExit unregister([] { kvgsDeleteClasses(kvgsClassicClasses()); });
  {
    // Goes through the module's creator instead of constructing a device, so the test also shows
    // which class the creator delivers.
    KvSmartPtr<KvGsBaseDevice> made(kvgsInnerCreator()->device(), kKvRxObjAttach);
    auto* device = dynamic_cast<KvGsInnerWrapupDevice*>(made.get());
    ASSERT_TRUE(device);
    EXPECT_STREQ(device->deviceName(), L"Default(OPT2d+OGL3d)");
    EXPECT_EQ(device->kind(), KvGsDeviceKind::kWindow);
    EXPECT_TRUE(device->isXORDrawSupported());
    EXPECT_TRUE(device->isOptimized2dSupported());
    EXPECT_TRUE(device->is3dSupported());
    EXPECT_FALSE(device->isOpenGLOutput());
    EXPECT_EQ(device->properties().get(), device->outputWindowDevice());
    // Until something else is chosen, output goes to the window device.
    EXPECT_EQ(device->currentOutputDevice(), device->outputWindowDevice());
    EXPECT_TRUE(device->isKindOf(KvGsBaseTraditionalDevice::desc()));
  }
}

}  // namespace

namespace {

// A device that updates view by view (no partial update), as off-screen devices do.
class WholeViewDevice : public TestDevice {
 public:
  // Switches partial update off, so that a view is either updated as a whole or left alone.
  WholeViewDevice() { setPartialUpdate(false); }
};

class DeviceViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kvgsRegisterClasses(kvgsClassicClasses()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(kvgsClassicClasses()); }

  template <class Device>
  KvSmartPtr<CountingView> addView(Device& device, double fromX, double toX, KvGsView::RenderMode mode,
                                   double toY = 1.0) {
    auto view = KvRxObjectImpl<CountingView>::createObject();
    view->add(KvRxObjectImpl<KvGiEmptyDrawable>::createObject().get(), nullptr);
    // Viewport coordinates are fractions of the window with y growing upwards, so toY = 0.5 leaves
    // the view the lower half.
    view->setViewport(KvGePoint2d(fromX, 0.0), KvGePoint2d(toX, toY));
    view->setMode(mode);
    EXPECT_TRUE(device.add(view.get()));
    return view;
  }
};

TEST_F(DeviceViews, OnlyViewsThatTouchTheNormalizedRectangleAreUpdated) {
  // In the 200 x 100 window the left view covers columns 0 to 80 and the right one columns 120 to
  // 200. Columns 150 to 160 therefore reach the right view only, and column 80 still counts as
  // touching the left one.
  const struct {
    const char* name;
    bool withRect;
    KvGsDCRect rect;
    int leftDrawn;
    int rightDrawn;
  } kCases[] = {
      {"no rectangle", false, {}, 1, 1},
      {"inside the right view, given bottom-up", true, KvGsDCRect(150, 160, 90, 10), 0, 1},
      {"on the left view's right edge", true, KvGsDCRect(80, 80, 10, 20), 1, 0},
      {"left beyond right: everything", true, KvGsDCRect(160, 150, 10, 20), 1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new device and new views for each case, so the counters start at zero and everything is
    // still invalid.
    auto device = KvRxObjectImpl<WholeViewDevice>::createObject();
    device->onSize(200, 100);
    auto left = addView(*device, 0.0, 0.4, KvGsView::k2DOptimized);
    // The lower half of the window: rows 50 to 100.
    auto right = addView(*device, 0.6, 1.0, KvGsView::k2DOptimized, 0.5);
    // A local copy, since the table is const and update gets the address of a rectangle it could
    // write to.
    KvGsDCRect rect = c.rect;
    device->update(c.withRect ? &rect : nullptr);
    EXPECT_EQ(left->drawn, c.leftDrawn);
    EXPECT_EQ(right->drawn, c.rightDrawn);
  }
}

TEST_F(DeviceViews, ShadedViewsShareTheFirstOnesCacheAndAnErasedPrimaryHandsItOn) {
  auto device = KvRxObjectImpl<TestDevice>::createObject();
  device->onSize(300, 100);
  auto first = addView(*device, 0.0, 0.3, KvGsView::kWireframe);
  auto second = addView(*device, 0.35, 0.65, KvGsView::kWireframe);
  auto third = addView(*device, 0.7, 1.0, KvGsView::kWireframe);
  // The sharing is worked out during the update, so it can only be asked for afterwards.
  device->update();
  // A null answer means that the view uses no other view's cache, which is also the answer for the
  // primary itself.
  EXPECT_EQ(device->compatibleCachePrimary(first.get()), nullptr);
  EXPECT_EQ(device->compatibleCachePrimary(second.get()), first.get());
  EXPECT_EQ(device->compatibleCachePrimary(third.get()), first.get());

  // The erased view owned the cache that the others drew from. They have to drop what they took
  // from it and choose a new primary among themselves.
  ASSERT_TRUE(device->erase(first.get()));
  EXPECT_EQ(device->compatibleCachePrimary(second.get()), nullptr) << "the first member is the new primary";
  EXPECT_EQ(device->compatibleCachePrimary(third.get()), second.get());
  EXPECT_EQ(second->cacheDrops, 1) << "it played the erased view's cache";
  EXPECT_EQ(third->cacheDrops, 1);
  EXPECT_FALSE(third->isValid());
}

TEST_F(DeviceViews, AMemberLeftAloneByItsPrimaryRebuildsItsOwnCache) {
  auto device = KvRxObjectImpl<TestDevice>::createObject();
  device->onSize(200, 100);
  auto primary = addView(*device, 0.0, 0.4, KvGsView::kWireframe);
  auto member = addView(*device, 0.6, 1.0, KvGsView::kWireframe);
  // Drawn in another mode, the flat view does not join the wireframe group even though it lies
  // between its members.
  auto flat = addView(*device, 0.45, 0.55, KvGsView::k2DOptimized);
  device->update();
  ASSERT_EQ(device->compatibleCachePrimary(member.get()), primary.get());
  EXPECT_EQ(device->compatibleCachePrimary(flat.get()), nullptr) << "no earlier flat view to agree with";
  EXPECT_EQ(flat->paramsCached, 1) << "a flat primary keeps its view state";
  EXPECT_TRUE(member->isValid());

  ASSERT_TRUE(device->erase(primary.get()));
  // With the primary gone the group has one member left, which shares with nobody.
  EXPECT_EQ(device->compatibleCachePrimary(member.get()), nullptr);
  EXPECT_EQ(member->cacheDrops, 1);
  EXPECT_FALSE(member->isValid());
  // Zeroed so that the next update shows a fresh drawing, as the invalid view must be drawn again.
  member->drawn = 0;
  device->update();
  EXPECT_EQ(member->drawn, 1);
}

TEST_F(DeviceViews, OutputRectanglesBeyondThe32BitRangeStopAtItsEnds) {
  auto device = KvRxObjectImpl<TestDevice>::createObject();
  // 1e12 and 3e10 lie beyond the largest 32-bit value, 2147483647. Converting such a double
  // directly to an int is undefined in C++, so the value has to be limited first.
  device->onSize(KvGsDCRectDouble{0.0, 1e12, 3e10, -5.0});
  const KvGsDCRect& rect = device->deviceOutputRect();
  EXPECT_EQ(rect.m_min.y, -5);
  EXPECT_EQ(rect.m_max.x, 2147483647);
  EXPECT_EQ(rect.m_max.y, 2147483647);
  KvGsDCRect invalid;
  // With the device marked valid there is no invalid area to report, which is the case tested
  // next.
  device->setValid(true);
  device->getInvalidRect(invalid);
  EXPECT_EQ(invalid.m_min.x, 2147483647) << "nothing invalid answers the empty rectangle";
  // Written as a subtraction because 2147483648 does not fit an int. In the empty rectangle the
  // minimum lies above the maximum.
  EXPECT_EQ(invalid.m_max.y, -2147483647 - 1);
}

}  // namespace

namespace {

TEST(DeviceDisplayStatus, SnapshotsFlaggedAndSlowDevices) {
  kvgsRegisterClasses(kvgsClassicClasses());
  const ScopeExit restore([] {
    CJnSystem::instance()->resetSettings();
    kvgsDeleteClasses(kvgsClassicClasses());
  });
  // A snapshot gives 2 with no host option set. A flagged device gives 1, but only together with
  // the host's option for flagged devices; either of them alone gives 0.
  const struct {
    bool snapshot;
    bool flagged;
    uint32_t hostWord;
    int32_t status;
  } kCases[] = {
      {true, false, 0, 2},
      {false, true, 0, 0},
      {false, true, kCJnDisplayOptFlaggedDevices, 1},
      {false, false, kCJnDisplayOptFlaggedDevices, 0},
      {false, false, kCJnDisplayOptSlowUpdates, 0},  // no update has been slow
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.snapshot << c.flagged << c.hostWord);
    CJnSystem::instance()->settings()->setDisplayOptions(c.hostWord);
    // A new device for each case, so it has no slow update behind it and the slow-updates option
    // has nothing to act on.
    auto device = KvRxObjectImpl<TestDevice>::createObject();
    device->setDisplaySnapshot(c.snapshot);
    device->setDeviceFlag(c.flagged);
    EXPECT_EQ(device->getDisplayOptStatus(), c.status);
  }
}

}  // namespace

namespace {

// A 200 x 100 memory DC with a 32-bit DIB section, standing in for the window device's back buffer.
class BackBuffer {
 public:
  BackBuffer() {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, so row y starts at pixels[y *
    // kWidth]. At 32 bits a pixel the rows need no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
    replaced = SelectObject(dc, bitmap);
  }
  ~BackBuffer() {
    // The bitmap must be out of the DC before it is deleted, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(dc, replaced);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // FillRect leaves out the right and bottom edges, so a fill from 10 to 20 colours columns 10 to
  // 19.
  void fill(int left, int top, int right, int bottom, COLORREF color) {
    RECT rect{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  }
  // The columns of row y that are red, as a range [first, last]; {-1, -1} for none.
  std::pair<int, int> redColumns(int y) const {
    // GDI may still hold drawing calls in a batch. They have to be carried out before the pixels
    // are read directly from memory.
    GdiFlush();
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x) {
      // A 32-bit DIB pixel has red in bits 16 to 23, unlike a COLORREF, where red is the lowest
      // byte. The mask drops the unused top byte.
      if ((pixels[y * kWidth + x] & 0x00FFFFFF) == 0x00FF0000) {
        // first keeps the first hit while last moves on with every hit, so a gap between two red
        // areas in the row is not noticed.
        first = first < 0 ? x : first;
        last = x;
      }
    }
    return {first, last};
  }
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 100;
  HDC dc = nullptr;

 private:
  HBITMAP bitmap = nullptr;
  HGDIOBJ replaced = nullptr;
  // Points into the section's memory, so it is valid only as long as the bitmap exists.
  uint32_t* pixels = nullptr;
};

class RealTimePan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kvgsRegisterClasses(kvgsClassicClasses()); }
  static void TearDownTestSuite() { kvgsDeleteClasses(kvgsClassicClasses()); }
  void SetUp() override {
    // The back buffer takes the place of the window's DC before the device gets its size and is
    // updated.
    device->output.setWindowDC(reinterpret_cast<intptr_t>(buffer.dc));
    device->onSize(BackBuffer::kWidth, BackBuffer::kHeight);
    view->add(KvRxObjectImpl<KvGiEmptyDrawable>::createObject().get(), nullptr);
    ASSERT_TRUE(device->add(view.get()));
    // One world unit a pixel.
    view->setView({0, 0, 10}, {0, 0, 0}, KvGeVector3d::kYAxis, BackBuffer::kWidth, BackBuffer::kHeight);
    // The view paints a red square at columns 10 to 19, and black everywhere else.
    view->paint = [this] {
      // Blackens the whole buffer first, so a full redraw leaves no red from an earlier or shifted
      // picture.
      buffer.fill(0, 0, BackBuffer::kWidth, BackBuffer::kHeight, RGB(0, 0, 0));
      buffer.fill(10, 10, 20, 20, RGB(255, 0, 0));
    };
  }
  // Pans the camera dx world units (pixels) to the left, so that the picture moves dx pixels to the right.
  void panRight(double dx) {
    // Moves the target and the camera together, so only the position changes and the scale stays
    // at one unit a pixel.
    const KvGePoint3d target = view->target() - KvGeVector3d(dx, 0, 0);
    view->setView(target + KvGeVector3d(0, 0, 10), target, KvGeVector3d::kYAxis, BackBuffer::kWidth,
                  BackBuffer::kHeight);
  }
  // The first update of the drawing: a slow one, whose picture is kept.
  void slowFirstUpdate() {
    // Every clock reading now adds 150 ms, which makes the update look slow. Only then does the
    // device keep a copy of the screen.
    device->tickStep = 150;
    device->update();
    // Time stands still again, so the updates that follow count as fast.
    device->tickStep = 0;
    ASSERT_TRUE(device->isScreenBackupValid());
    ASSERT_EQ(buffer.redColumns(15), (std::pair{10, 19}));
    // From now on the view paints nothing, so that what the buffer shows is the shifted picture.
    view->paint = nullptr;
    // The first display is taken out of the count, so the tests see only what the pan itself
    // draws.
    view->displays = 0;
    device->setRtpan(true);
  }

  // Declared before the device, so it is destroyed after it and the device's DC stays valid until
  // then.
  BackBuffer buffer;
  KvSmartPtr<TestDevice> device = KvRxObjectImpl<TestDevice>::createObject();
  KvSmartPtr<CountingView> view = KvRxObjectImpl<CountingView>::createObject();
};

TEST_F(RealTimePan, AFastFirstRedrawKeepsNoPicture) {
  // With tickStep at 0 the update takes no time at all, so there is no reason to keep a picture.
  device->update();
  EXPECT_FALSE(device->isScreenBackupValid());
  EXPECT_EQ(view->displays, 1);
}

TEST_F(RealTimePan, AShiftOfTwoPixelsOnlyMovesThePicture) {
  slowFirstUpdate();
  panRight(2);
  device->update();
  // The kept square of columns 10 to 19 moves by two, to 12 to 21.
  EXPECT_EQ(buffer.redColumns(15), (std::pair{12, 21}));
  EXPECT_EQ(view->displays, 0) << "a strip of 2 pixels is not drawn";
  EXPECT_TRUE(device->isValid());
}

TEST_F(RealTimePan, AShiftOfThreePixelsDrawsTheUncoveredStripAtTheLeft) {
  slowFirstUpdate();
  panRight(3);
  device->update();
  // The square moves from 10 to 19 over to 13 to 22. The three columns uncovered at the left are
  // now enough to have the view drawn once.
  EXPECT_EQ(buffer.redColumns(15), (std::pair{13, 22}));
  EXPECT_EQ(view->displays, 1);
  EXPECT_TRUE(device->isScreenBackupValid());

  // A pan of a quarter of the picture (50 pixels) redraws slowly: the picture is taken again afterwards.
  view->paint = [this] { buffer.fill(60, 50, 70, 60, RGB(255, 0, 0)); };
  device->tickStep = 150;
  // Columns 60 to 69 are painted only during this slow redraw, so finding them later proves that
  // the kept picture is the new one.
  panRight(50);
  device->update();
  device->tickStep = 0;
  view->paint = nullptr;
  // Sets the same camera position again, so the following update has no shift to apply.
  panRight(0);
  device->update();
  EXPECT_EQ(buffer.redColumns(55), (std::pair{60, 69})) << "the new picture, not shifted";
}

// The strips lie along the edges of the output rectangle, not of the window.
TEST_F(RealTimePan, TheUncoveredStripStartsAtTheOutputRectanglesCorner) {
  // The output rectangle starts at column 20 of the buffer, so a strip measured from the window's
  // edge would start at 0 and be noticed.
  device->onSize(KvGsDCRect(20, BackBuffer::kWidth, BackBuffer::kHeight, 0));
  slowFirstUpdate();
  KvGsDCRect strip;
  // The strip is read while the view is being displayed, when the overlay's invalid rectangle
  // still describes what is to be drawn.
  view->paint = [&] { strip = device->overlayData(KvGsOverlayId::kMain).invalidRect; };
  panRight(3);
  device->update();
  ASSERT_EQ(view->displays, 1);
  EXPECT_EQ(strip.m_min.x, 20);
  // A pan of three pixels uncovers columns 20 up to 23, which is three wide.
  EXPECT_EQ(strip.m_max.x, 23);
}

TEST_F(RealTimePan, WithoutRealTimePanTheViewIsDrawnAndNothingShifted) {
  slowFirstUpdate();
  device->setRtpan(false);
  panRight(3);
  device->update();
  EXPECT_EQ(view->displays, 1);
  // The view paints nothing by now, so an unmoved square shows that the kept picture was not
  // shifted.
  EXPECT_EQ(buffer.redColumns(15), (std::pair{10, 19}));
}

}  // namespace

namespace {

// The hook is a plain function without state of its own, so what it sees goes into these two
// variables.
const KvGsView* hookedView = nullptr;
int hookCalls = 0;
void countingHook(const KvGsView* view) {
  hookedView = view;
  ++hookCalls;
}

TEST_F(VectorizeDevice, TheHostsDrawHooksSeeEachViewOnceItIsDrawn) {
  // The counter outlives a single test, so it starts again from zero here.
  hookCalls = 0;
  ASSERT_TRUE(device->addDrawHook(countingHook));
  device->update();
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(hookedView, view.get());
  device->update();
  EXPECT_EQ(hookCalls, 1) << "a valid view is not drawn again";
  // Unhooked at the end, so that the function is not called for later drawing.
  device->removeDrawHook(countingHook);
}

// A sheet (the paper-space view, covering the window) and a model-space viewport on it, in a 200 x 100 window.
class PaperSpace : public RealTimePan {
 protected:
  void SetUp() override {
    // The layout kind and the paper flag are set before the base SetUp adds the sheet to the
    // device.
    device->setLayoutKind(KvGsBaseTraditionalDevice::LayoutKind::kPaperSpace);
    view->paper = true;
    RealTimePan::SetUp();
    viewport->add(KvRxObjectImpl<KvGiEmptyDrawable>::createObject().get(), nullptr);
    // Added after the sheet, so the viewport comes second in the device's order.
    ASSERT_TRUE(device->add(viewport.get()));
  }
  // The viewport at columns 100 to 150 and rows 20 to 70 (the rows of a view grow upwards from the bottom).
  void placeViewport(double width, double height) {
    // Turns pixels into fractions of the 200 x 100 window. A height of 50 reaches from 0.3 to 0.8,
    // measured from the bottom, which is rows 20 to 70 from the top.
    viewport->setViewport(KvGePoint2d(0.5, 0.3), KvGePoint2d(0.5 + width / 200.0, 0.3 + height / 100.0));
  }
  void redraw() {
    // Makes every view due again, so a display count that does not rise means that the device
    // chose not to draw the view.
    device->invalidate();
    device->update();
  }
  KvSmartPtr<CountingView> viewport = KvRxObjectImpl<CountingView>::createObject();
};

TEST_F(PaperSpace, ViewportsOfTenPixelsOrLessAreNotDrawnAndTheOthersGetTheBracket) {
  view->paint = nullptr;
  // Ten pixels in either direction are too few however long the other side is, while 11 x 11 is
  // drawn.
  const struct {
    double width;
    double height;
    int displays;
  } kCases[] = {{10, 50, 0}, {50, 10, 0}, {11, 11, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    placeViewport(c.width, c.height);
    viewport->displays = 0;
    viewport->decorations = 0;
    redraw();
    EXPECT_EQ(viewport->displays, c.displays);
    EXPECT_EQ(viewport->decorations, c.displays) << "decorations inside the viewport bracket";
    // A viewport that is too small still ends up valid; otherwise it would keep the device asking
    // for another update.
    EXPECT_TRUE(viewport->isValid());
  }
}

TEST_F(PaperSpace, DuringARealTimePanAnInactiveViewportShowsItsOwnPicture) {
  // The sheet covers the whole window, so its painting is switched off to keep it from adding red
  // or black of its own.
  view->paint = nullptr;
  placeViewport(50, 50);
  // The square covers columns 110 to 119 and rows 40 to 49, which lies well inside the viewport.
  viewport->paint = [this] { buffer.fill(110, 40, 120, 50, RGB(255, 0, 0)); };
  redraw();
  device->setRtpan(true);
  EXPECT_EQ(device->rtPanView(), view.get()) << "the sheet is the paper-space view";
  viewport->displays = 0;
  redraw();
  EXPECT_EQ(viewport->displays, 1) << "no picture of its own yet: drawn, and its picture kept";
  ASSERT_TRUE(viewport->pan.backup && viewport->pan.backup->holdsPicture());

  viewport->paint = nullptr;
  // Wipes the buffer, and the viewport no longer paints, so red found afterwards can only come
  // from its kept picture.
  buffer.fill(0, 0, BackBuffer::kWidth, BackBuffer::kHeight, RGB(0, 0, 0));
  redraw();
  EXPECT_EQ(viewport->displays, 1) << "its picture is copied instead";
  EXPECT_EQ(buffer.redColumns(45), (std::pair{110, 119}));

  device->setRtpan(false);
  // The backup object itself stays with the viewport; a width of 0 shows that its picture has been
  // given up.
  EXPECT_EQ(viewport->pan.backup->width(), 0) << "the end of the pan empties the viewports' pictures";
  EXPECT_EQ(device->rtPanView(), nullptr);
}

}  // namespace
