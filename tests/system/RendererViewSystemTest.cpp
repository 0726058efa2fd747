// The renderer views of a shader window of the loaded kvgs.dll, as a rendition installed through "Rendition" sees
// them: the records each view sends after an update and only when they changed, pending view changes folded before
// they go out, GPU picking asked only where it may serve, and the zoom guard.
#include <gmock/gmock.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvgs/CGsService.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "lib/KvHostModules.h"
#include "module/service/KvixGraphicsManager.h"
#include "renderer/rendition/KvTrVisCamera.h"
#include "support/renderer/RecordingRendition.h"

using ::testing::IsEmpty;

namespace {

// Answers GPU picking as handled, so that a handled pick shows as no geometric selection.
class PickingRendition : public RecordingRendition {
 public:
  // The mode is kept besides the recorded call, because count() tells how often picking was asked
  // for but not with which mode.
  bool gpuSelect(std::span<const KvGsDCPoint> points, int32_t mode) override {
    RecordingRendition::gpuSelect(points, mode);
    gpuModes.push_back(mode);
    return false;
  }
  // Remembers the receiving viewport, so that the records of one view can be counted apart from
  // those of the others.
  void setViewportViewParams(KvTrVisId viewport, const KvTrVisViewParams& params) override {
    RecordingRendition::setViewportViewParams(viewport, params);
    paramsSentTo.push_back(viewport);
  }
  // Neither list is emptied by the inherited clear(). A test that wants a fresh start clears them
  // itself.
  std::vector<int32_t> gpuModes;
  std::vector<KvTrVisId> paramsSentTo;
};

class CountingReactor : public KvGsSelectionReactor {
 public:
  uint32_t selectedDrawable(const KvGiDrawableDesc&) override {
    ++hits;
    return 0;
  }
  int hits = 0;
};

// Hosts a graphics manager on a real 160 x 100 window and puts the recording rendition behind its
// device. The tests drive the device or a view directly, call update() and read the recorded
// calls.
class RendererViews : public ::testing::Test {
 protected:
  void SetUp() override {
    module = kvhostLoadModule(L"kvgs.dll");
    ASSERT_TRUE(module);
    // Set before the manager is created, since the manager makes the device that the tests look
    // at.
    CJnSystem::instance()->settings()->setShaderRenderer(1);
    // STATIC is a window class that Windows itself registers, so the test needs no class or window
    // procedure of its own.
    window = CreateWindowExW(0, L"STATIC", L"views", WS_POPUP | WS_VISIBLE, 0, 0, 160, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(window);
    manager = KvixGraphicsManager::of(CJnSystem::instance()->graphicsService()->createGsManager(&hostView, window));
    ASSERT_TRUE(manager);
    device = manager->currentDevice();
    ASSERT_TRUE(device);
    properties = device->properties();
    put(L"Rendition", int64_t(reinterpret_cast<intptr_t>(static_cast<KvTrVisRendition*>(&rendition))));
    // The tests take viewAt(0) without a check of their own and rely on this one.
    ASSERT_GT(device->numViews(), 0);
  }
  // Runs after a failed SetUp too, hence the checks. The rendition is taken out first, then the
  // properties are let go, then the manager and its device, then the window they draw in, and the
  // module goes last because the others run its code.
  void TearDown() override {
    if (properties)
      put(L"Rendition", int64_t(0));
    properties.release();
    if (manager)
      CJnSystem::instance()->graphicsService()->releaseGsManager(manager);
    CJnSystem::instance()->settings()->setShaderRenderer(0);
    DestroyWindow(window);
    if (module)
      module->unload();
  }

  void put(const wchar_t* name, const KvVariant& v) { properties->putAt(KvString(name), makeRxVariant(v).get()); }
  void update() {
    device->invalidate();
    manager->drawingSurface()->update(nullptr, false);
  }
  // Filters the recorded calls, keeping their order and their repeats. The order of the names
  // passed in has no influence.
  std::vector<std::string> among(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const std::string& call : rendition.calls())
      if (std::find(names.begin(), names.end(), call) != names.end())
        out.push_back(call);
    return out;
  }

  std::unique_ptr<KvHostModule> module;
  HWND window = nullptr;
  CJnDocument document;
  // Takes the address of document, so it has to be declared after it: members are built in the
  // order of declaration and destroyed in reverse.
  CJnView hostView{&document, nullptr};
  KvixGraphicsManager* manager = nullptr;
  KvGsDevice* device = nullptr;
  KvSmartPtr<KvRxDictionary> properties;
  KvStaticRxObject<PickingRendition> rendition;
};

const std::initializer_list<const char*> kViewRecords = {"beginUpdate",
                                                         "addViewport",
                                                         "setViewportVisible",
                                                         "setViewportViewParams",
                                                         "setViewportLineweightConfig",
                                                         "setViewportFading",
                                                         "setViewportVisualStyle",
                                                         "setViewportInfo",
                                                         "endUpdate"};

TEST_F(RendererViews, AViewSendsItsRecordsOnceAfterTheVectorizationAndThenOnlyWhatChanged) {
  update();
  const std::vector<std::string> first = among(kViewRecords);
  // The viewports exist before the views send their state, and all of it goes before the frame ends.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), "beginUpdate");
  EXPECT_EQ(first.back(), "endUpdate");
  // Gives the index of the first call of that name, so the comparisons below are about first
  // occurrences. A name that was not recorded gives first.size(), which lies past every real
  // index.
  const auto at = [&](const char* name) { return std::find(first.begin(), first.end(), name) - first.begin(); };
  EXPECT_LT(at("addViewport"), at("setViewportViewParams"));
  EXPECT_LT(at("setViewportViewParams"), at("setViewportLineweightConfig"));
  EXPECT_LT(at("setViewportFading"), at("setViewportVisualStyle"));
  EXPECT_LT(at("setViewportVisualStyle"), at("setViewportInfo"));

  rendition.clear();
  update();
  // The frame is still opened and closed, but no view has anything to say in between.
  EXPECT_EQ(among(kViewRecords), (std::vector<std::string>{"beginUpdate", "endUpdate"}));

  rendition.clear();
  // clear() leaves this list alone, and the entries of the first update would spoil the count
  // below.
  rendition.paramsSentTo.clear();
  KvGsView* zoomed = device->viewAt(0);
  zoomed->zoom(2.0);
  update();
  // A viewport's id is the address of its view, which lets the test pick out the zoomed view's
  // records.
  EXPECT_EQ(
      std::count(rendition.paramsSentTo.begin(), rendition.paramsSentTo.end(), reinterpret_cast<KvTrVisId>(zoomed)), 1)
      << "the zoomed camera goes out once, although the zoom's transient redraw sent it before the view heard of it";
  EXPECT_EQ(rendition.count("setViewportInfo"), static_cast<size_t>(0));
  rendition.clear();
  update();
  EXPECT_EQ(rendition.count("setViewportViewParams"), static_cast<size_t>(0)) << "the new camera went once";
}

TEST_F(RendererViews, AViewAddedAndErasedBeforeAnUpdateNeverReachesTheRendition) {
  update();
  rendition.clear();
  KvGsView* extra = device->createView();
  // The test owns the reference that createView() returned and gives it up at the end, after the
  // update, so the pointer stays valid whatever the device did with its own.
  ASSERT_TRUE(extra);
  device->add(extra);
  device->erase(extra);
  update();
  EXPECT_EQ(rendition.count("addViewport") + rendition.count("removeViewport"), static_cast<size_t>(0));
  kvrxRelease(extra);
}

TEST_F(RendererViews, AViewErasedAndPutBackInItsPlaceKeepsItsViewport) {
  update();
  rendition.clear();
  // The last view is chosen so that adding it again restores the same order of views.
  const int last = device->numViews() - 1;
  KvGsView* view = device->viewAt(last);
  // viewAt() hands out a borrowed pointer. Without this extra reference, erasing the view could
  // destroy it before it is added back.
  kvrxAddRef(view);
  device->erase(view);
  device->add(view);
  update();
  EXPECT_EQ(rendition.count("addViewport") + rendition.count("removeViewport"), static_cast<size_t>(0));
  kvrxRelease(view);
}

TEST_F(RendererViews, GpuPickingServesOnlyPointCrossingAndFenceModesWhenEnabled) {
  update();
  KvGsView* view = device->viewAt(0);
  const KvGsDCPoint points[2] = {{10, 10}, {60, 60}};
  CountingReactor reactor;
  // The rendition claims that it can pick, so the first refusal below is due to the property
  // alone.
  rendition.capabilityWord = kKvTrVisGpuSelection;
  put(L"GPUPickingEnable", false);
  // Nothing is cleared during the test, so the count runs on through the four selections: 0 while
  // disabled, 1 once enabled, then still 1 for mode 2 and still 1 without the capability.
  view->select(points, 1, &reactor, KvGsView::SelectionMode(16));
  EXPECT_EQ(rendition.count("gpuSelect"), static_cast<size_t>(0)) << "not enabled";
  put(L"GPUPickingEnable", true);
  view->select(points, 1, &reactor, KvGsView::SelectionMode(16));
  EXPECT_EQ(rendition.count("gpuSelect"), static_cast<size_t>(1));
  view->select(points, 2, &reactor, KvGsView::SelectionMode(2));
  EXPECT_EQ(rendition.count("gpuSelect"), static_cast<size_t>(1)) << "a fence selection is geometric";
  rendition.capabilityWord = 0;
  view->select(points, 1, &reactor, KvGsView::SelectionMode(16));
  EXPECT_EQ(rendition.count("gpuSelect"), static_cast<size_t>(1)) << "the rendition cannot pick";
  // The list covers the whole test: the one request that came through carried mode 16.
  EXPECT_THAT(rendition.gpuModes, ::testing::ElementsAre(16)) << "devices " << device->numViews();
}

TEST_F(RendererViews, AZoomIsClampedAtTenBillionPixelsPerUnitAndRefusedBeyond) {
  KvGsView* view = device->viewAt(0);
  // Measures the density at the view's target afresh on each call, so it follows each zoom without
  // an update.
  auto pixelsPerUnit = [view] {
    KvGePoint2d density;
    view->getNumPixelsInUnitSquare(view->target(), density, false);
    return density.x;
  };
  view->zoom(1e30);
  // The tolerance is relative: one part in 10^9, here 10 pixels per unit.
  EXPECT_NEAR(pixelsPerUnit(), 1e10, 1e10 * 1e-9);
  // The view already stands at 1e10, above the limit of 9999999990, so a further zoom in changes
  // nothing.
  view->zoom(10.0);
  EXPECT_NEAR(pixelsPerUnit(), 1e10, 1e10 * 1e-9) << "refused beyond 9999999990";
  // Halves the clamped density from 1e10 to 5e9, which also shows that the refused zoom left no
  // trace.
  view->zoom(0.5);
  EXPECT_NEAR(pixelsPerUnit(), 5e9, 5e9 * 1e-9) << "zooming out is allowed";
}

}  // namespace
