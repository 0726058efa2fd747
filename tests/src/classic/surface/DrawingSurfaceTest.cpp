// A drawing surface on a real window, with the module loaded in-process: its first layout's device sized from the
// window, the drawing extents written back after an update, and drawables that call back into the surface or throw
// while they draw.
//
// Sections, all on the DrawingSurface fixture: the device sized from the window and the drawing's extents; drawables
// that call back or throw; layouts, drag brackets and optimized updates; transients and their reactor; the regen-abort
// latch; tiled viewports and slides; device switches, fading and the active viewport; vectors of classic and shader
// windows; zoom limits, system variables, safe zoom and pan, the view stack and saved view states; the pen-pattern
// scale; a layout's device and its plot styles.
#include <gmock/gmock.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "surface/KvGsDrawingSurface.h"
#include "util/KvGsPenPatternScale.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvEditor.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/KvPsPlotStyleTable.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "support/gdi/WindowPixels.h"
#include "kvgs/KvgsExports.h"
#include "views/KvGsVectorizeView.h"
#include "views/KvGsVisualView.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "model/contexts/KvGiGraphicContext.h"
#include "layouts/KvGsLayout.h"
#include "layouts/KvGsModelSpaceLayout.h"
#include "output/base/KvGiBaseGeometry.h"
#include "output/base/KvGiSlideOutput.h"
#include "output/base/KvGsDeviceGeometry.h"
#include "devices/classic/KvGsVectorizeDevice.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "views/KvGsBaseTraditionalView.h"
#include "support/gi/KvGiEmptyDrawable.h"
#include "support/ScopeExit.h"
#include "support/gs/KvGsSurfaceFixture.h"
#include "pixels/gdi/KvddGDIRenderExtend.h"
#include "gdi/DibCanvas.h"

namespace {

// A segment from (x, 0) to (x + 1, 0) that counts its draws; while drawing it calls back into the surface, and it
// throws when asked to.
class CallbackEntity : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(CallbackEntity);
  static inline IKvixDrawingSurface* surface = nullptr;
  static inline int draws = 0;
  static inline bool throwOnDraw = false;
  static inline bool enabledWhileDrawing = true;
  // Added as a transient while drawing, when set.
  static inline KvGiDrawable* transientToAdd = nullptr;
  static inline bool addedWhileDrawing = false;
  // Runs at every draw, when set.
  static inline std::function<void()> onDraw;
  double x = 0;

  // The segment's box, which the views keep as the entity's extents when they record it.
  bool bounds(KvGeExtents3d& extents) const override {
    extents = KvGeExtents3d(KvGePoint3d(x, 0, 0), KvGePoint3d(x + 1.0, 2.0, 0));
    return true;
  }

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override {
    ++draws;
    if (onDraw)
      onDraw();
    if (surface) {
      enabledWhileDrawing = surface->isEnabled();
      if (transientToAdd)
        addedWhileDrawing = surface->addTransient(transientToAdd, 22, 0);
      surface->updateImmediately();
      surface->regenAll(false);
    }
    if (throwOnDraw)
      throw std::runtime_error("draw failed");
    const KvGePoint3d segment[2] = {{x, 0, 0}, {x + 1.0, 2.0, 0}};
    worldDraw->geometry().polyline(2, segment);
    return true;
  }
};

KVRX_DEFINE_MEMBERS(CallbackEntity, KvDbEntity, nullptr)

class DrawingSurface : public KvGsSurfaceFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(openSurface(L"surface", kWidth, kHeight));
    if (surface->device()->numViews() == 0) {
      ASSERT_NO_FATAL_FAILURE(addTiledView(KvGePoint3d(5, 1, 0)));
    }
    CallbackEntity::surface = surface;
    CallbackEntity::draws = 0;
    CallbackEntity::throwOnDraw = false;
    CallbackEntity::onDraw = nullptr;
  }
  void TearDown() override {
    CallbackEntity::surface = nullptr;
    KvGsSurfaceFixture::TearDown();
  }

  void addSegment(double x) {
    KvDbDatabase* db = document->database();
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
    auto entity = KvRxObjectImpl<CallbackEntity>::createObject();
    entity->x = x;
    KvDbObjectId id;
    space->appendKvDbEntity(id, entity.get());
    space->close();
  }

  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;
};

TEST_F(DrawingSurface, TheFirstDeviceIsSizedFromTheClientRectangle) {
  RECT client{};
  GetClientRect(window, &client);
  const KvGsDCRect expected(client.left, client.right, client.bottom, client.top);
  EXPECT_EQ(surface->getClientRect().m_min, expected.m_min);
  EXPECT_EQ(surface->getClientRect().m_max, expected.m_max);
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(surface->device());
  ASSERT_TRUE(device);
  // The device keeps its output rectangle with the corners ordered.
  EXPECT_EQ(device->deviceOutputRect().m_min, (KvGsDCPoint{0, 0}));
  EXPECT_EQ(device->deviceOutputRect().m_max, (KvGsDCPoint{client.right, client.bottom}));
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  EXPECT_EQ(surface->windowHandle(), window);
  EXPECT_TRUE(surface->windowDC());
}

// The host's bottom-up client rectangle (null by the type's own test) is normalised once by the surface: the device
// and the view's screen rectangle see the normalised form whichever way the host gave it, the host gets its own form
// back, and only the view's projection keeps the corners bottom-up.
TEST_F(DrawingSurface, TheClientRectangleIsNormalisedWhereTheHostGivesIt) {
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(surface->device());
  auto* view = kvrxCast<KvGsViewImpl>(surface->activeView());
  ASSERT_TRUE(device);
  ASSERT_TRUE(view);
  const KvGsDCRect bottomUp(0, 120, 90, 0);
  ASSERT_TRUE(bottomUp.isNull());
  for (const KvGsDCRect& given : {bottomUp, KvGsDCRect(0, 120, 0, 90)}) {
    surface->setClientRect(given);
    EXPECT_EQ(surface->getClientRect().m_min, bottomUp.m_min);
    EXPECT_EQ(surface->getClientRect().m_max, bottomUp.m_max);
    EXPECT_EQ(device->deviceOutputRect().m_min, (KvGsDCPoint{0, 0}));
    EXPECT_EQ(device->deviceOutputRect().m_max, (KvGsDCPoint{120, 90}));
    EXPECT_EQ(view->screenRect().m_min, (KvGsDCPoint{0, 0}));
    EXPECT_EQ(view->screenRect().m_max, (KvGsDCPoint{120, 90}));
    EXPECT_EQ(view->viewportOnDevice().m_min, (KvGsDCPoint{0, 90})) << "the lower-left corner lands on the bottom row";
    EXPECT_EQ(view->viewportOnDevice().m_max, (KvGsDCPoint{120, 0}));
  }
}

// The layout writes the union of the extents that the active view recorded for model space's entities back into the
// database, and again when they change.
TEST_F(DrawingSurface, AnUpdateWritesTheDrawingExtentsBack) {
  addSegment(3.0);
  addSegment(10.0);
  surface->updateImmediately();
  const KvDbDatabase* db = document->database();
  EXPECT_NEAR(db->extmin().x, 3.0, 1e-9);
  EXPECT_NEAR(db->extmin().y, 0.0, 1e-9);
  EXPECT_NEAR(db->extmax().x, 11.0, 1e-9);
  EXPECT_NEAR(db->extmax().y, 2.0, 1e-9);

  addSegment(-4.0);
  surface->updateOptimized();
  EXPECT_NEAR(db->extmin().x, -4.0, 1e-9);
  EXPECT_NEAR(db->extmax().x, 11.0, 1e-9);

  KvGeExtents3d block;
  ASSERT_TRUE(surface->layoutBlockNodeQuery(block)) << "the layout's block as the active view recorded it";
  EXPECT_TRUE(block.isEqualTo(KvGeExtents3d(db->extmin(), db->extmax())));
  EXPECT_FALSE(surface->openLayoutBlockRecord(KvDbObjectId()));
  EXPECT_THROW(surface->openLayoutBlockRecord(db->modelSpaceId()), KvError) << "a block is no layout";
}

// Filling the screen shows the device's background colour everywhere in the window; once invalidated, displaying it
// again brings the drawing back.
TEST_F(DrawingSurface, FillScreenShowsTheBackgroundAndDisplayScreenTheDrawingAgain) {
  for (double x : {0.0, 4.0, 8.0})
    addSegment(x);
  ASSERT_TRUE(surface->device()->setBackgroundColor(0x00336699u));  // 0x00BBGGRR
  surface->updateImmediately();
  const uint32_t background = 0x00996633u;  // as the window's pixels read, 0x00RRGGBB
  auto read = [&] {
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels = kvtestWindowPixels(dc, kWidth, kHeight);
    ReleaseDC(window, dc);
    return pixels;
  };
  auto others = [&](const std::vector<uint32_t>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != background; });
  };
  const std::vector<uint32_t> drawn = read();
  ASSERT_GT(others(drawn), 0) << "the segments show";
  surface->fillScreen();
  EXPECT_EQ(others(read()), 0);
  surface->invalidateRect(nullptr);
  surface->displayScreen(nullptr);
  EXPECT_EQ(read(), drawn);
}

// A database line records its extents as the views draw it.
TEST_F(DrawingSurface, ALineAloneGivesTheDrawingItsExtents) {
  KvDbDatabase* db = document->database();
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
  auto line = KvRxObjectImpl<KvDbLine>::createObject();
  line->setStartPoint(KvGePoint3d(1, 1, 0));
  line->setEndPoint(KvGePoint3d(5, 3, 0));
  KvDbObjectId id;
  space->appendKvDbEntity(id, line.get());
  space->close();
  surface->updateImmediately();
  EXPECT_NEAR(db->extmin().x, 1.0, 1e-9);
  EXPECT_NEAR(db->extmin().y, 1.0, 1e-9);
  EXPECT_NEAR(db->extmax().x, 5.0, 1e-9);
  EXPECT_NEAR(db->extmax().y, 3.0, 1e-9);
}

TEST_F(DrawingSurface, ADrawableThatCallsBackIsDrawnOncePerUpdate) {
  addSegment(0.0);
  surface->updateImmediately();
  EXPECT_EQ(CallbackEntity::draws, 1);
  EXPECT_FALSE(CallbackEntity::enabledWhileDrawing);
  EXPECT_TRUE(surface->isEnabled());
  surface->regenAll(false);
  surface->updateImmediately();
  EXPECT_EQ(CallbackEntity::draws, 2);
}

TEST_F(DrawingSurface, AThrowingDrawableLeavesTheSurfaceEnabled) {
  addSegment(0.0);
  CallbackEntity::throwOnDraw = true;
  EXPECT_ANY_THROW(surface->updateImmediately());
  EXPECT_TRUE(surface->isEnabled());
  CallbackEntity::throwOnDraw = false;
  const int before = CallbackEntity::draws;
  surface->regenAll(false);
  surface->updateImmediately();
  EXPECT_EQ(CallbackEntity::draws, before + 1);
}

}  // namespace

namespace {

TEST_F(DrawingSurface, TheModelSpaceLayoutIsNeverRemoved) {
  KvGsLayout* model = surface->currentLayout();
  const KvDbObjectId id = surface->currentLayoutId();
  ASSERT_TRUE(id.isValid());
  EXPECT_FALSE(surface->removeLayout(L"mODEL", KvDbObjectId()));
  // Given by its id, the model-space layout stays too.
  EXPECT_FALSE(surface->removeLayout(L"", id));
  EXPECT_EQ(surface->currentLayout(), model);
  EXPECT_EQ(surface->numLayouts(), 1);
  EXPECT_TRUE(surface->isCurrentLayoutNamed(L"model"));
}

TEST_F(DrawingSurface, DragBracketsNestAndClassicWindowsPostNoRedraw) {
  surface->beginDrag();
  surface->beginDrag();
  EXPECT_TRUE(surface->currentLayout()->isDragDrawing());
  surface->endDrag();
  EXPECT_TRUE(surface->isDragging());
  EXPECT_TRUE(surface->currentLayout()->isDragDrawing());
  surface->endDrag();
  EXPECT_FALSE(surface->isDragging());
  EXPECT_FALSE(surface->currentLayout()->isDragDrawing());
  surface->endDrag();
  EXPECT_FALSE(surface->isDragging());

  EXPECT_TRUE(surface->postRedraw(nullptr, 3, true));
  EXPECT_EQ(surface->postedRedraws(), 0);
  EXPECT_EQ(surface->pendingRedrawLevel(), 0);
}

TEST_F(DrawingSurface, AnUpdateOptimizedWithoutChangesDoesNothing) {
  addSegment(0.0);
  surface->updateImmediately();
  const int drawn = CallbackEntity::draws;
  surface->beginDrag();
  EXPECT_FALSE(surface->updateOptimized());
  EXPECT_TRUE(surface->isDragging()) << "an empty change record leaves the drag bracket open";
  surface->endDrag();
  EXPECT_EQ(CallbackEntity::draws, drawn);
}

}  // namespace

namespace {

bool keptByDevice(const IKvixDrawingSurface& surface, const KvGiDrawable* drawable) {
  auto* device = kvrxCast<KvGsBaseTraditionalDevice>(surface.device());
  for (const auto* list : {&device->beforeList(), &device->afterList()})
    for (const KvGsTransientRecord& record : *list)
      if (record.drawable == drawable)
        return true;
  return false;
}

TEST_F(DrawingSurface, TransientModesAreDrawnAtOnceKeptByTheDeviceOrRefused) {
  KvGiEmptyDrawable transient;
  for (int32_t mode : {18, 19, 20, 21})
    EXPECT_FALSE(surface->addTransient(&transient, mode, 0)) << "classic windows refuse mode " << mode;
  for (int32_t mode : {45, 13, 1}) {
    EXPECT_TRUE(surface->addTransient(&transient, mode, 0)) << mode;
    EXPECT_FALSE(keptByDevice(*surface, &transient)) << "mode " << mode << " is drawn at once";
  }
  EXPECT_FALSE(surface->directTransientDrawn());
  EXPECT_TRUE(surface->addTransient(&transient, 15, 0));
  EXPECT_TRUE(surface->directTransientDrawn()) << "drawn at once in the active view";
  surface->updateImmediately();
  EXPECT_FALSE(surface->directTransientDrawn()) << "an update draws everything again";
  EXPECT_FALSE(surface->transientReactor()->holds(&transient)) << "nothing drawn at once is a system transient";
  EXPECT_EQ(surface->transientReactor()->size(), 3u) << "the surface's own cursor, UCS icon and navigation cube";
  EXPECT_EQ(surface->transientReactor()->modeOf(surface->cursorDrawable()), 18);
  EXPECT_EQ(surface->transientReactor()->modeOf(surface->ucsIconDrawable()), 19);

  ASSERT_TRUE(surface->addTransient(&transient, 22, 0));
  EXPECT_TRUE(keptByDevice(*surface, &transient));
  EXPECT_EQ(surface->transientReactor()->modeOf(&transient), 22) << "kept drawables are system transients";
  EXPECT_TRUE(surface->eraseTransient(&transient, 0));
  EXPECT_FALSE(keptByDevice(*surface, &transient));
  EXPECT_FALSE(surface->transientReactor()->holds(&transient));

  ASSERT_TRUE(surface->addTransient(&transient, 22, 0x100));
  EXPECT_FALSE(surface->transientReactor()->holds(&transient)) << "flag 0x100: already registered elsewhere";
  EXPECT_TRUE(surface->eraseTransient(&transient, 0x100));
  EXPECT_FALSE(keptByDevice(*surface, &transient));
}

TEST_F(DrawingSurface, ATransientAddedWhileTheSurfaceDrawsIsRefused) {
  KvGiEmptyDrawable transient;
  addSegment(0.0);
  CallbackEntity::transientToAdd = &transient;
  surface->updateImmediately();
  CallbackEntity::transientToAdd = nullptr;
  EXPECT_EQ(CallbackEntity::draws, 1);
  EXPECT_FALSE(CallbackEntity::addedWhileDrawing);
  EXPECT_FALSE(keptByDevice(*surface, &transient));
  EXPECT_FALSE(surface->transientReactor()->holds(&transient));
}

TEST_F(DrawingSurface, SystemTransientsAreAddedAgainToANewDevice) {
  KvGiEmptyDrawable transient;
  ASSERT_TRUE(surface->addTransient(&transient, 22, 0));
  ASSERT_TRUE(keptByDevice(*surface, &transient));
  // Held, so that the new device cannot take the old one's address.
  const KvSmartPtr<KvGsDevice> before(surface->device());
  surface->recreateDevice(false);
  ASSERT_TRUE(surface->hasLayout());
  EXPECT_NE(surface->device(), before.get());
  EXPECT_TRUE(keptByDevice(*surface, &transient)) << "the new device draws it too";
  EXPECT_TRUE(surface->transientReactor()->holds(&transient));
  EXPECT_EQ(surface->transientReactor()->flagsOf(&transient), 0u) << "registered with the flags it came with";
  surface->eraseTransient(&transient, 0);
}

TEST_F(DrawingSurface, TheEditorHoldsTheTransientReactorOnlyWhileTheSurfaceLives) {
  KvEditor* editor = KvEditor::registered();
  ASSERT_TRUE(editor);
  const size_t withSurface = editor->numReactors();
  auto* second = new KvGsDrawingSurface(nullptr, false);
  EXPECT_EQ(editor->numReactors(), withSurface + 1);
  second->release();
  EXPECT_EQ(editor->numReactors(), withSurface);
  surface->detach();
  surface->release();
  surface = nullptr;
  EXPECT_EQ(editor->numReactors(), withSurface - 1);
  // A change of a system variable reaches no reactor of a surface that is gone.
  editor->fireSystemVariableChanged(L"GRIDMODE", true);
}

}  // namespace

namespace {

class StopAtOnce : public KvGiRegenAbortCallback {
 public:
  int32_t shouldAbort() override { return ++asked, 1; }
  int asked = 0;
};

TEST_F(DrawingSurface, TheRegenAbortLatchLastsUntilTheNextUpdateEnds) {
  KvGiGraphicContext* context = surface->currentLayout()->context();
  ASSERT_TRUE(context);
  surface->abortRegen();
  EXPECT_TRUE(context->regenAbort());
  surface->clearRegenAbort();
  EXPECT_FALSE(context->regenAbort());

  StopAtOnce callback;
  surface->abortRegenAndMark();
  surface->setRegenAbortCallback(&callback);
  EXPECT_EQ(context->abortCallback(), &callback);
  EXPECT_TRUE(context->regenAbort()) << "installing the callback cleared the latch, and the callback asks to stop";
  EXPECT_EQ(callback.asked, 1);
  surface->updateImmediately();
  EXPECT_EQ(context->abortCallback(), nullptr) << "an update ends with the callback gone";
  EXPECT_FALSE(context->regenAbort());
}

}  // namespace

namespace {

int borderWidth(const KvGsView* view) {
  uint32_t color = 0;
  int width = 0;
  view->getViewportBorderProperties(color, width);
  return width;
}

TEST_F(DrawingSurface, ANewTiledViewportGetsAnInactiveViewOfModelSpace) {
  auto* layout = kvrxCast<KvGsModelSpaceLayout>(surface->currentLayout());
  ASSERT_TRUE(layout);
  KvGsView* active = surface->activeView();
  ASSERT_TRUE(active);
  const int before = layout->helper()->numViews();

  KvDbDatabase* db = document->database();
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(db->viewportTableId(), KvDb::OpenMode::kForWrite);
  auto record = KvRxObjectImpl<KvDbViewportTableRecord>::createObject();
  record->setName(L"*Active");
  record->setCorners(KvGePoint2d(0.5, 0), KvGePoint2d(1, 1));
  KvDbObjectId id;
  ASSERT_EQ(table->add(id, record.get()), Kvix::eOk);
  // The table's change reaches the layout through its reactor, which gives the new record its view.
  table->close();

  KvGsView* view = surface->viewForViewport(id);
  ASSERT_TRUE(view);
  EXPECT_EQ(layout->helper()->numViews(), before + 1);
  EXPECT_EQ(surface->activeView(), active) << "the new view does not take over";
  EXPECT_EQ(borderWidth(active), KvGsModelSpaceLayout::kActiveBorderWeight);
  EXPECT_EQ(borderWidth(view), KvGsModelSpaceLayout::kInactiveBorderWeight);
  EXPECT_TRUE(kvrxCast<KvGsBaseTraditionalView>(active)->isActive());
  EXPECT_FALSE(kvrxCast<KvGsBaseTraditionalView>(view)->isActive());

  // Anything but a viewport table record gets no view.
  auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
  EXPECT_EQ(layout->addViewForViewport(layer.get()), nullptr);
  EXPECT_EQ(layout->addViewForViewport(nullptr), nullptr);
  EXPECT_EQ(layout->helper()->numViews(), before + 1);

  // The new view draws model space with the others.
  addSegment(0.0);
  surface->updateImmediately();
  EXPECT_EQ(CallbackEntity::draws, before + 1);
}

}  // namespace

namespace {

class CountingSlide : public KvGsSlideSink {
 public:
  void setColor(const KvCmEntityColor&) override {}
  void polyline(std::span<const KvddPoint>, bool) override { ++shapes; }
  void polygon(std::span<const KvddPoint>, bool) override { ++shapes; }
  int shapes = 0;
};

TEST_F(DrawingSurface, ASlideIsRecordedWhileTheLayoutRedrawsAndTheGeometryGetsItsPlayerBack) {
  auto* device = kvrxCast<KvGsVectorizeDevice>(surface->device());
  ASSERT_TRUE(device);
  auto* geometry = dynamic_cast<KvGiBaseGeometry*>(device->primaryGeometry());
  ASSERT_TRUE(geometry);
  KvGiGeometryPixelOutput* own = geometry->currentPixelOutput();
  ASSERT_TRUE(own);
  addSegment(0.0);
  bool recording = false;
  CallbackEntity::onDraw = [&] { recording = geometry->currentPixelOutput() == &slideOutput(); };
  CountingSlide slide;
  EXPECT_FALSE(surface->showSlide(nullptr, nullptr));
  surface->regenAll(false);
  EXPECT_TRUE(surface->showSlide(&slide, nullptr));
  EXPECT_EQ(CallbackEntity::draws, 1);
  EXPECT_TRUE(recording) << "the slide player stands in while the layout draws";
  EXPECT_EQ(geometry->currentPixelOutput(), own);

  CallbackEntity::throwOnDraw = true;
  surface->regenAll(false);
  EXPECT_ANY_THROW(surface->showSlide(&slide, nullptr));
  EXPECT_EQ(geometry->currentPixelOutput(), own) << "also when the drawing throws";
  EXPECT_TRUE(surface->isEnabled());
}

}  // namespace

namespace {

TEST_F(DrawingSurface, DeviceSwitchesAndTheContextValueReachTheCurrentLayout) {
  KvGiGraphicContext* context = surface->currentLayout()->context();
  surface->setRtDisplay(true);
  EXPECT_TRUE(surface->isRtDisplay());
  EXPECT_TRUE(context->hostFlags() & KvGiDefaultContextEx::kRealTimeDisplay)
      << "the context draws for real-time display";
  surface->setRtDisplay(false);
  EXPECT_FALSE(surface->isRtDisplay());
  EXPECT_FALSE(context->hostFlags() & KvGiDefaultContextEx::kRealTimeDisplay);

  surface->setDeviceFlag(true);
  EXPECT_TRUE(surface->deviceFlag());
  EXPECT_TRUE(kvrxCast<KvGsBaseTraditionalDevice>(surface->device())->deviceFlag());
  surface->setContextValue(0x1234);
  EXPECT_EQ(surface->contextValue(), 0x1234u);
  EXPECT_EQ(context->reactorValue(), 0x1234u);

  surface->detach();
  EXPECT_FALSE(surface->isRtDisplay());
  EXPECT_FALSE(surface->deviceFlag());
  EXPECT_EQ(surface->contextValue(), 0u) << "without a layout";
  surface->setRtDisplay(true);
  surface->setContextValue(7);
}

// Real-time pan and jig by points reach the current device: a pan centre starts a pan and the unset marker ends it,
// the target changes no state; the jig is active while its centre is not its marker, and switching the jig off puts
// the centre at the origin. Without a device nothing answers true.
TEST_F(DrawingSurface, RealTimePanAndJigPointsReachTheDevice) {
  auto* device = KvGsBaseDevice::cast(surface->device());
  ASSERT_TRUE(device);
  EXPECT_EQ(device->rtpanState(), KvGsBaseDevice::kRtpanIdle);
  surface->setRtPanCenter({40, 30});
  EXPECT_EQ(device->rtpanState(), KvGsBaseDevice::kRtpanStarted);
  EXPECT_EQ(device->rtpanCenter(), (KvGsDCPoint{40, 30}));
  surface->setRtPanTo({55, 20});
  EXPECT_EQ(device->rtpanTo(), (KvGsDCPoint{55, 20}));
  EXPECT_EQ(device->rtpanState(), KvGsBaseDevice::kRtpanStarted) << "the target starts and ends nothing";
  surface->setRtPanCenter(KvGsBaseDevice::kRtpanUnset);
  EXPECT_EQ(device->rtpanState(), KvGsBaseDevice::kRtpanEnded);
  EXPECT_EQ(device->rtpanCenter(), KvGsBaseDevice::kRtpanUnset);

  EXPECT_FALSE(device->isRtJigActive());
  surface->setRtJig(true);
  EXPECT_TRUE(surface->isRtJig());
  surface->setRtJigCenter({1, 2, 3});
  surface->setRtJigTo({4, 5, 6});
  EXPECT_TRUE(device->isRtJigActive());
  EXPECT_EQ(device->rtJigCenter(), KvGePoint3d(1, 2, 3));
  EXPECT_EQ(device->rtJigTo(), KvGePoint3d(4, 5, 6));
  surface->setRtJigCenter(KvGsBaseDevice::kRtJigUnset);
  EXPECT_FALSE(device->isRtJigActive());
  surface->setRtJig(false);
  EXPECT_FALSE(surface->isRtJig());
  EXPECT_EQ(device->rtJigCenter(), KvGePoint3d::kOrigin) << "switching the jig off puts its centre at the origin";
  EXPECT_EQ(device->rtJigTo(), KvGePoint3d(4, 5, 6));

  surface->detach();
  EXPECT_FALSE(surface->isRtJig());
  surface->setRtPanCenter({1, 1});
  surface->setRtJig(true);
  surface->setRtJigTo({0, 0, 0});
  EXPECT_FALSE(surface->isRtJig()) << "without a layout";
}

// The layout deletes its helper, which only wraps the device, and then the device, each once.
TEST_F(DrawingSurface, TheActiveViewportNumberIsTheTiledRecordsInModelSpace) {
  const KvDbObjectId id = surface->activeViewportId();
  ASSERT_TRUE(id.isValid());
  const auto* record = kvdbPeekObject<KvDbViewportTableRecord>(id);
  ASSERT_TRUE(record);
  EXPECT_EQ(surface->activeViewportNumber(), record->number());
  EXPECT_GE(surface->activeViewportNumber(), 2);
  surface->detach();
  EXPECT_EQ(surface->activeViewportNumber(), -1);
}

TEST_F(DrawingSurface, TheLayoutNameIsComparedIgnoringCase) {
  for (const wchar_t* name : {L"Model", L"MODEL", L"model"})
    EXPECT_TRUE(surface->isCurrentLayoutNamedChecked(name)) << name;
  EXPECT_FALSE(surface->isCurrentLayoutNamedChecked(L"Layout1"));
  surface->detach();
  EXPECT_FALSE(surface->isCurrentLayoutNamedChecked(L"Model")) << "without a layout";
}

TEST_F(DrawingSurface, FadingIsSetOnTheDeviceAndTheActiveViewIsRegenerated) {
  addSegment(0.0);
  surface->updateImmediately();
  ASSERT_EQ(CallbackEntity::draws, 1);
  CallbackEntity::surface = nullptr;
  surface->invalidateRect(nullptr);
  surface->updateImmediately();
  ASSERT_EQ(CallbackEntity::draws, 1) << "a redraw plays what the view recorded";
  surface->setFadingAndRegen(true);
  EXPECT_TRUE(kvrxCast<KvGsBaseVectorizeDevice>(surface->device())->getFadingEntity());
  surface->updateImmediately();
  EXPECT_EQ(CallbackEntity::draws, 2) << "the active view was drawn again from the database";
  surface->setFadingAndRegen(false);
  EXPECT_FALSE(kvrxCast<KvGsBaseVectorizeDevice>(surface->device())->getFadingEntity());
}

// While the device fades the drawing's entities, each of their pixels moves the host's intensity of the way towards
// the background, channel by channel; an intensity of 0 leaves them, and switching fading off gives the picture back.
TEST_F(DrawingSurface, FadedEntitiesDrawTheHostsIntensityTowardsTheBackground) {
  for (double x : {0.0, 4.0, 8.0})
    addSegment(x);
  const uint32_t background = 0x00336699u;  // 0x00RRGGBB, as the window's pixels read
  ASSERT_TRUE(surface->device()->setBackgroundColor(0x00996633u));
  KvDbHostApplicationServices* services = kvdbHostApplicationServices();
  ASSERT_TRUE(services);
  const int16_t intensityBefore = services->entityFadingIntensity();
  const ScopeExit restore([&] { services->setEntityFadingIntensity(intensityBefore); });
  auto read = [&] {
    surface->invalidateRect(nullptr);
    surface->updateImmediately();
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels = kvtestWindowPixels(dc, kWidth, kHeight);
    ReleaseDC(window, dc);
    return pixels;
  };
  auto fade = [&](uint32_t color, int percent) {
    const double weight = (100 - percent) / 100.0;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const double target = (background >> shift) & 0xFF, channel = (color >> shift) & 0xFF;
      out |= (uint32_t(std::trunc(target * (1.0 - weight) + channel * weight)) & 0xFF) << shift;
    }
    return out;
  };
  const std::vector<uint32_t> plain = read();
  ASSERT_GT(std::count_if(plain.begin(), plain.end(), [&](uint32_t p) { return p != background; }), 0);
  for (int percent : {70, 25, 0}) {
    services->setEntityFadingIntensity(int16_t(percent));
    surface->setFadingAndRegen(true);
    const std::vector<uint32_t> faded = read();
    ASSERT_EQ(faded.size(), plain.size());
    int wrong = 0;
    for (size_t i = 0; i < plain.size(); ++i)
      wrong += faded[i] != (plain[i] == background ? background : fade(plain[i], percent));
    EXPECT_EQ(wrong, 0) << "intensity " << percent;
    surface->setFadingAndRegen(false);
    EXPECT_EQ(read(), plain) << "fading off after intensity " << percent;
  }
}

// Extents that no view can place on the device leave all of it to be redrawn, not none of it.
TEST_F(DrawingSurface, ExtentsInvalidatedWithoutAnActiveViewInvalidateTheWholeDevice) {
  surface->updateImmediately();
  ASSERT_TRUE(surface->device()->isValid());
  const KvGeExtents3d extents({0, 0, 0}, {1, 1, 0});
  surface->invalidateExtents(extents);
  EXPECT_FALSE(surface->device()->isValid()) << "with the active view the extents' pixels are invalid";
  surface->updateImmediately();
  ASSERT_TRUE(surface->device()->isValid());
  surface->currentLayout()->helper()->eraseAll();
  ASSERT_EQ(surface->activeView(), nullptr);
  surface->invalidateExtents(extents);
  EXPECT_FALSE(surface->device()->isValid());
}

// Classic windows draw temporary vectors into the picture at once and keep nothing to erase.
TEST_F(DrawingSurface, ClassicWindowsDrawPairsOfPointsAtOnceAndKeepNoVectors) {
  const KvGePoint3d points[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  for (size_t count : {0u, 1u, 3u, 5u})
    EXPECT_FALSE(surface->drawVectors(std::span(points, count), 1, 0)) << count << " points make no segments";
  surface->updateImmediately();
  EXPECT_FALSE(surface->directTransientDrawn());
  EXPECT_TRUE(surface->drawVectors(std::span(points, 4), 1, 0));
  EXPECT_TRUE(surface->directTransientDrawn()) << "drawn at once in the active view";
  EXPECT_TRUE(surface->hasNoVectors());
  EXPECT_EQ(surface->vectorFor(std::span(points, 4), 1, 0), nullptr);
  EXPECT_FALSE(surface->eraseVectors(std::span(points, 4), 1, 0));
}

// The limits are the maximum view extents of the last regeneration: five times the window's part of the scene.
TEST_F(DrawingSurface, TwoDimensionalViewsAnswerTheirZoomLimitsOnceRegenerated) {
  KvGsView* view = surface->activeView();
  ASSERT_EQ(view->mode(), KvGsView::k2DOptimized);
  KvGeExtents2d limits;
  KvGeMatrix3d matrix;
  addSegment(0.0);
  surface->updateImmediately();
  ASSERT_TRUE(surface->view2dLimits(limits, matrix, nullptr));
  const auto* vectorize = kvrxCast<KvGsVectorizeView>(view);
  EXPECT_TRUE(limits.isEqualTo(vectorize->maxViewExtents()));
  EXPECT_TRUE(matrix.isEqualTo(vectorize->cachedState().worldToEye));
  const KvGePoint3d target = matrix * view->target();
  EXPECT_TRUE(limits.contains(KvGePoint2d(target.x, target.y))) << "the view looks at a point inside its limits";

  view->setMode(KvGsView::kWireframe);
  EXPECT_FALSE(surface->view2dLimits(limits, matrix, view)) << "only two-dimensional views";
  surface->detach();
  EXPECT_FALSE(surface->view2dLimits(limits, matrix, nullptr)) << "without a layout";
}

// The window's system variables: the active view's size in pixels, in tiled model space scaled by the active tiled
// viewport's share of the window, and the corners of its virtual screen.
TEST_F(DrawingSurface, TheSurfaceAnswersItsScreenSizesAndVirtualScreenCorners) {
  auto* view = kvrxCast<KvGsVectorizeView>(surface->activeView());
  ASSERT_TRUE(view);
  {
    auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(surface->activeViewportId(), KvDb::OpenMode::kForWrite);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->setCorners({0.0, 0.0}, {0.5, 0.4}), Kvix::eOk);
    record->close();
  }
  KvGsDCRect rect;
  view->getViewport(rect);
  rect.normalize();
  const KvGePoint2d pixels(rect.m_max.x - rect.m_min.x, rect.m_max.y - rect.m_min.y);
  ASSERT_GT(pixels.x, 0.0);
  KvResBufPtr full = surface->getSysVar(L"FULLSCREENSIZE");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->type(), KvResBuf::Type::kPoint2d);
  EXPECT_TRUE(full->getPoint2d().isEqualTo(pixels));
  for (const wchar_t* name : {L"SCREENSIZE", L"screensize", L"ScreenSize"}) {
    KvResBufPtr size = surface->getSysVar(name);
    ASSERT_TRUE(size) << "name in any case";
    EXPECT_TRUE(size->getPoint2d().isEqualTo(KvGePoint2d(std::trunc(pixels.x * 0.5), std::trunc(pixels.y * 0.4))));
  }
  for (const wchar_t* name : {L"SCREENSIZES", L"VSMID", L""})
    EXPECT_FALSE(surface->getSysVar(name)) << "unknown name";

  // Before a regeneration the virtual screen spans ten fields around the target, after it the maximum view extents.
  if (!view->hasCachedViewState()) {
    const KvGePoint3d target = view->target();
    const KvGePoint3d lower = surface->getSysVar(L"VSMIN")->getPoint3d();
    const KvGePoint3d upper = surface->getSysVar(L"VSMAX")->getPoint3d();
    EXPECT_NEAR(lower.x, target.x - 5 * view->fieldWidth(), 1e-9);
    EXPECT_NEAR(upper.y, target.y + 5 * view->fieldHeight(), 1e-9);
  }
  addSegment(0.0);
  surface->updateImmediately();
  ASSERT_TRUE(view->hasCachedViewState());
  KvResBufPtr lower = surface->getSysVar(L"vsmin"), upper = surface->getSysVar(L"VSMAX");
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(upper->type(), KvResBuf::Type::kPoint3d);
  const KvGeExtents2d& limits = view->maxViewExtents();
  EXPECT_NEAR(upper->getPoint3d().x - lower->getPoint3d().x, limits.maxPoint().x - limits.minPoint().x, 1e-6);
  EXPECT_NEAR(upper->getPoint3d().y - lower->getPoint3d().y, limits.maxPoint().y - limits.minPoint().y, 1e-6);
  EXPECT_LT(lower->getPoint3d().x, view->target().x);
  EXPECT_GT(upper->getPoint3d().y, view->target().y);

  ASSERT_EQ(document->database()->setTilemode(false), Kvix::eOk);
  KvResBufPtr paperSize = surface->getSysVar(L"SCREENSIZE"), paperFull = surface->getSysVar(L"FULLSCREENSIZE");
  ASSERT_TRUE(paperSize && paperFull);
  EXPECT_TRUE(paperSize->getPoint2d().isEqualTo(paperFull->getPoint2d())) << "outside tiled model space";

  surface->detach();
  EXPECT_FALSE(surface->getSysVar(L"FULLSCREENSIZE")) << "without a layout";
}

// The surface's zoom and pan go to the active view, or to the given one, and keep it inside its cached limits.
TEST_F(DrawingSurface, SafeZoomAndPanKeepTheViewInsideItsLimits) {
  KvGsView* view = surface->activeView();
  addSegment(0.0);
  surface->updateImmediately();
  const double field = view->fieldWidth();
  EXPECT_TRUE(surface->safeZoom({kWidth / 2, kHeight / 2}, 2.0, nullptr));
  EXPECT_NEAR(view->fieldWidth(), field / 2.0, 1e-9);
  EXPECT_TRUE(surface->safeZoom({kWidth / 2, kHeight / 2}, 0.5, view));
  EXPECT_NEAR(view->fieldWidth(), field, 1e-9);
  const KvGePoint3d target = view->target();
  EXPECT_FALSE(surface->safePan({-100 * kWidth, 0}, nullptr)) << "far beyond the maximum view extents";
  EXPECT_TRUE(view->target().isEqualTo(target)) << "a refused pan leaves the camera as it was";
  EXPECT_TRUE(surface->safePan({-5, 0}, view));
  EXPECT_FALSE(view->target().isEqualTo(target));
  surface->detach();
  EXPECT_FALSE(surface->safeZoom({0, 0}, 2.0, nullptr)) << "without a layout";
  EXPECT_FALSE(surface->safePan({1, 0}, nullptr));
}

TEST_F(DrawingSurface, TheViewStackKeepsTheNewestTenRecords) {
  KvGsViewRecord record;
  EXPECT_FALSE(surface->popViewRecord(record)) << "an empty stack";
  for (int i = 1; i <= 11; ++i) {
    KvGsViewRecord pushed;
    pushed.points[0] = KvGePoint3d(i, 0, 0);
    pushed.values[3] = i;
    EXPECT_TRUE(surface->pushViewRecord(pushed));
  }
  for (int expected = 11; expected >= 2; --expected) {
    ASSERT_TRUE(surface->popViewRecord(record)) << expected;
    EXPECT_EQ(record.points[0].x, expected);
    EXPECT_EQ(record.values[3], expected);
  }
  EXPECT_FALSE(surface->popViewRecord(record)) << "the eleventh push dropped the first record";
}

TEST_F(DrawingSurface, TheSavedViewStateComesBackAsItWasGiven) {
  KvGsSavedViewState state;
  state.key = 42;
  state.flag = 1;
  state.values[1] = -7;
  state.morePoints[2] = KvGePoint3d(1, 2, 3);
  KvGsSavedViewState back;
  back.key = 9;
  surface->restoreViewState(back);
  EXPECT_EQ(back.key, 0) << "nothing saved yet";
  EXPECT_EQ(back.morePoints[2], KvGePoint3d());
  surface->saveViewState(state);
  surface->restoreViewState(back);
  EXPECT_EQ(back.key, 42);
  EXPECT_EQ(back.flag, 1);
  EXPECT_EQ(back.values[1], -7);
  EXPECT_EQ(back.morePoints[2], KvGePoint3d(1, 2, 3));
}

// The lengths of the drawn and the blank runs along row y, from the first drawn pixel on, without the last drawn run,
// which the end of the line cuts.
std::vector<int> dashRuns(const DibCanvas& canvas, int y, COLORREF background) {
  std::vector<int> runs;
  bool drawn = false;
  for (int x = 0; x < canvas.width(); ++x) {
    const bool here = canvas.at(x, y) != background;
    if (runs.empty() && !here)
      continue;
    if (runs.empty() || here != drawn)
      runs.push_back(0);
    drawn = here;
    ++runs.back();
  }
  if (!runs.empty() && !drawn)
    runs.pop_back();
  if (!runs.empty())
    runs.pop_back();
  return runs;
}

// A plot-style dashed line (linetype 2: 12 pixels drawn, 4 blank), drawn by the plot-style GDI render as a device
// draws it, after the host set a pen-pattern scale.
std::vector<int> plotStyleDashRuns() {
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  DibCanvas canvas(120, 20, true, kWhite);
  CanvasDrawDevice device(canvas);
  KvddGDIRenderExtend render;
  render.beginDraw(&device);
  render.setBackgroundColor(kWhite);
  render.setColor(RGB(255, 0, 0), RGB(255, 0, 0));
  render.setLineStyle(2, 0, KvddLineEnd::kRound, KvddLineJoin::kRound);
  const KvddPoint line[2] = {{2, 10}, {110, 10}};
  render.drawPolyline(std::span<const KvddPoint>(line));
  render.endDraw();
  GdiFlush();
  return dashRuns(canvas, 10, kWhite);
}

TEST_F(DrawingSurface, ThePenPatternScaleStretchesPlotStyleDashes) {
  const double unset = kvgsPenPatternScale();
  struct Restore {
    double scale;
    ~Restore() { kvgsSetPenPatternScale(scale); }
  } restore{unset};
  EXPECT_THAT(plotStyleDashRuns(), ::testing::ElementsAre(12, 4, 12, 4, 12, 4, 12, 4, 12, 4, 12, 4))
      << "unset when the module loads: the linetype's own lengths";

  surface->setPenPatternScale(nullptr, false, 2.0);
  const std::vector<int> doubled = {24, 8, 24, 8, 24, 8};
  EXPECT_EQ(plotStyleDashRuns(), doubled);
  for (double ignored : {0.0, -3.0}) {
    surface->setPenPatternScale(nullptr, false, ignored);
    EXPECT_EQ(plotStyleDashRuns(), doubled) << "a scale of " << ignored << " leaves the last one";
  }
}

TEST_F(DrawingSurface, ALayoutReleasesItsDeviceOnce) {
  KvSmartPtr<KvGsDevice> device(surface->device());
  const uint32_t held = kvrxNumRefs(device.get());
  ASSERT_GE(held, 2u);
  surface->detach();
  EXPECT_EQ(kvrxNumRefs(device.get()), held - 1) << "the layout's reference went, and only it";
}

}  // namespace

namespace {

// Shader windows redraw from the host window's message queue: the surface posts the window's redraw message and
// remembers the highest level asked for.
TEST_F(DrawingSurface, ShaderWindowsPostRedrawsThroughTheHostWindow) {
  constexpr UINT kRedrawMessage = WM_APP + 7;
  document->frame().addWindow(window, kRedrawMessage);
  auto* shader = new KvGsDrawingSurface(nullptr, true);
  EXPECT_TRUE(shader->postRedraw(nullptr, 1, false)) << "no immediate update: nothing is posted";
  EXPECT_EQ(shader->postedRedraws(), 0);
  EXPECT_TRUE(shader->postRedraw(nullptr, 3, true));
  EXPECT_TRUE(shader->postRedraw(nullptr, 1, true));
  EXPECT_EQ(shader->postedRedraws(), 2);
  EXPECT_EQ(shader->pendingRedrawLevel(), 3);
  MSG message;
  int posted = 0;
  while (PeekMessageW(&message, window, kRedrawMessage, kRedrawMessage, PM_REMOVE))
    ++posted;
  EXPECT_EQ(posted, 2);
  shader->release();
}

}  // namespace

namespace {

// Loads a table for any file that exists, as the host's plot-style files do.
class FileTables : public CJnPlotStyleService {
 public:
  KvPsPlotStyleTable* loadPlotStyleTable(const wchar_t* name) override {
    loaded.push_back(name);
    return new KvPsPlotStyleTable(name, {0.25}, {});
  }
  std::vector<std::wstring> loaded;
};

TEST_F(DrawingSurface, TheLayoutShowsThePlotStylesOfItsPlotSettings) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"kvgs-surface-pens.ctb";
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(file);
  std::fclose(file);
  FileTables tables;
  CJnSettings* settings = CJnSystem::instance()->settings();
  // The host must not keep the local tables when an assertion ends the test early.
  const ScopeExit restore([settings, saved = settings->plotStyleService(), &path] {
    settings->setPlotStyleService(saved);
    _wremove(path.c_str());
  });
  settings->setPlotStyleService(&tables);

  KvGiGraphicContext* context = surface->currentLayout()->context();
  auto layout = kvdbOpenObjectAs<KvDbLayout>(surface->currentLayoutId(), KvDb::OpenMode::kForWrite);
  ASSERT_TRUE(layout);
  layout->setCurrentStyleSheet(path.c_str());
  layout->setShowPlotStyles(false);
  layout->close();
  surface->regenAll(false);
  EXPECT_EQ(context->plotStyleTable(), nullptr) << "the layout shows no plot styles";

  layout = kvdbOpenObjectAs<KvDbLayout>(surface->currentLayoutId(), KvDb::OpenMode::kForWrite);
  layout->setShowPlotStyles(true);
  layout->close();
  surface->regenAll(false);
  ASSERT_TRUE(context->plotStyleTable());
  EXPECT_EQ(context->getPlotStyleFullName(), path);

  layout = kvdbOpenObjectAs<KvDbLayout>(surface->currentLayoutId(), KvDb::OpenMode::kForWrite);
  layout->setCurrentStyleSheet(L"kvgs-no-such-pens.ctb");
  layout->close();
  surface->regenView(nullptr);
  EXPECT_EQ(context->plotStyleTable(), nullptr) << "a sheet the host cannot find leaves no table";
  EXPECT_EQ(tables.loaded.size(), 1u);
}

}  // namespace

namespace {

// Shader windows keep each set of temporary vectors under its points, colour and flag until the host erases it.
TEST_F(DrawingSurface, ShaderWindowsKeepOneVectorForEachKey) {
  auto* shader = new KvGsDrawingSurface(nullptr, true);
  const KvGePoint3d points[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}};
  EXPECT_FALSE(shader->drawVectors(std::span(points, 3), 1, 0));
  EXPECT_TRUE(shader->hasNoVectors());
  // Without a layout nothing takes the vectors: the answer says so and nothing is kept.
  EXPECT_FALSE(shader->drawVectors(points, 1, 0));
  EXPECT_TRUE(shader->hasNoVectors());
  shader->attachWindow(window, document->database());
  ASSERT_TRUE(shader->hasLayout());
  ASSERT_TRUE(shader->drawVectors(points, 1, 0));
  const KvGsGrVector* vector = shader->vectorFor(points, 1, 0);
  ASSERT_TRUE(vector);
  ASSERT_EQ(vector->segments().length(), 2);
  EXPECT_EQ(vector->segments()[1].start, KvGePoint3d(10, 0, 0));
  EXPECT_EQ(vector->segments()[1].end, KvGePoint3d(10, 5, 0));
  EXPECT_EQ(vector->colorIndex(), 1);

  // Points within the tolerance find the same key; another colour or flag is another key.
  const KvGePoint3d nearly[] = {{0, 0, 0}, {10 + 1e-12, 0, 0}, {10, 0, 0}, {10, 5, 0}};
  EXPECT_TRUE(shader->drawVectors(nearly, 1, 0));
  EXPECT_EQ(shader->vectorFor(nearly, 1, 0), vector);
  // Keys equal within the tolerance need not sort next to each other: y is x within the tolerance but lies on the
  // other side of n, which is equal to y and not to x.
  const KvGePoint3d n[] = {{0, 0, 0}, {5, 0, 0}};
  const KvGePoint3d x[] = {{1.05e-10, 0, 0}, {3, 0, 0}};
  const KvGePoint3d y[] = {{0.95e-10, 0, 0}, {3, 0, 0}};
  ASSERT_TRUE(shader->drawVectors(n, 2, 0));
  ASSERT_TRUE(shader->drawVectors(x, 2, 0));
  ASSERT_NE(shader->vectorFor(x, 2, 0), shader->vectorFor(n, 2, 0));
  EXPECT_EQ(shader->vectorFor(y, 2, 0), shader->vectorFor(x, 2, 0));
  EXPECT_TRUE(shader->eraseVectors(n, 2, 0));
  EXPECT_TRUE(shader->eraseVectors(y, 2, 0));
  EXPECT_EQ(shader->vectorFor(x, 2, 0), nullptr);
  EXPECT_TRUE(shader->drawVectors(points, 300, 1));
  EXPECT_EQ(shader->vectorFor(points, 300, 1)->colorIndex(), 7) << "not a palette colour: the foreground";
  EXPECT_EQ(shader->vectorFor(points, 1, 1), nullptr);

  // Colour -1 rubs out: a second draw under the same key erases the first and answers false.
  EXPECT_TRUE(shader->drawVectors(points, -1, 0));
  EXPECT_FALSE(shader->drawVectors(points, -1, 0));
  EXPECT_EQ(shader->vectorFor(points, -1, 0), nullptr);

  EXPECT_TRUE(shader->eraseVectors(points, 1, 0));
  EXPECT_FALSE(shader->eraseVectors(points, 1, 0)) << "already erased";
  EXPECT_FALSE(shader->hasNoVectors());
  shader->clearAllTransients();
  EXPECT_TRUE(shader->hasNoVectors());
  shader->detach();
  shader->release();
}

}  // namespace
