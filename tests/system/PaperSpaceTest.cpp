// Paper space through the loaded kvgs.dll: the floor plan's sheet drawn through a real window's drawing surface, the
// layout switches that reach the surface through the database's layout manager, and the viewport and layout
// reactors that keep the views in step with the viewports the database adds, changes, erases and brings back.
// Regenerations are counted with a model-space line that counts how often it is asked for its geometry.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "commands/KvHostDrawing.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnLayoutDisplayOptions.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "layouts/KvGsLayout.h"
#include "support/process/BuiltinSceneFixture.h"

namespace {

constexpr int kWidth = 840;
constexpr int kHeight = 594;

// A line of model space that counts the times a view asks it for its geometry: once per view that records it.
class CountingLine : public KvDbLine {
 public:
  static std::atomic<int> draws;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override {
    ++draws;
    return KvDbLine::subWorldDraw(worldDraw);
  }
};
std::atomic<int> CountingLine::draws{0};

// What the window shows, 0x00BBGGRR per pixel, top row first.
std::vector<uint32_t> windowPixels(const KvHostWindow& window) {
  KvHostWindow::pumpMessages();
  GdiFlush();
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels.push_back(GetPixel(window.dc(), x, y));
  return pixels;
}

class PaperSpace : public BuiltinSceneFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(load("plan"));
    CountingLine::draws = 0;
    auto line = KvRxObjectImpl<CountingLine>::createObject();
    line->setStartPoint(KvGePoint3d(1000, 600, 0));
    line->setEndPoint(KvGePoint3d(1400, 800, 0));
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db().modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(line.get());
    space->close();
  }

  KvDbDatabase& db() { return *scene.database; }
  KvDbLayoutManager& layouts() { return *db().layoutManager(); }
  KvDbObjectId sheetId() { return layouts().findLayoutNamed(L"Sheet"); }
  // The viewport entities of the sheet, its own sheet viewport first.
  KvDbObjectIdArray sheetViewports() {
    auto layout = kvdbOpenObjectAs<KvDbLayout>(sheetId());
    KvDbObjectIdArray ids = layout->getViewportArray();
    layout->close();
    return ids;
  }
  void draw(IKvixDrawingSurface& surface) {
    surface.regenAll(false);
    surface.updateImmediately();
  }
};

TEST_F(PaperSpace, ASheetShowsItsPaperAndEveryViewportOnOpening) {
  ASSERT_EQ(layouts().setCurrentLayout(L"Sheet"), Kvix::eOk);
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(&db(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  ASSERT_TRUE(surface.currentLayout());
  EXPECT_TRUE(surface.currentLayout()->isPaperSpace());
  EXPECT_EQ(surface.currentLayoutName(), L"Sheet");
  KvGsView* overall = surface.overallView();
  ASSERT_TRUE(overall);
  EXPECT_EQ(surface.activeView(), overall) << "the user starts in paper space";
  const KvDbObjectIdArray viewports = sheetViewports();
  ASSERT_EQ(viewports.size(), 3u);
  for (size_t i = 1; i < viewports.size(); ++i) {
    KvGsView* view = surface.viewForViewport(viewports[i]);
    ASSERT_TRUE(view) << "viewport " << i;
    EXPECT_TRUE(view->isVisible());
    EXPECT_NE(view, overall);
  }
  // A second counting line on "Dims", which the kitchen viewport freezes: only the other viewport records it.
  {
    auto line = KvRxObjectImpl<CountingLine>::createObject();
    line->setStartPoint(KvGePoint3d(1000, 600, 0));
    line->setEndPoint(KvGePoint3d(1400, 600, 0));
    line->setLayer(kvdbPeekObject<KvDbLayerTable>(db().layerTableId())->getAt(L"Dims"));
    auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db().modelSpaceId(), KvDb::OpenMode::kForWrite);
    space->appendKvDbEntity(line.get());
    space->close();
  }
  db().setPextmin(KvGePoint3d(-1e5, -1e5, 0));
  db().setPextmax(KvGePoint3d(1e5, 1e5, 0));
  draw(surface);
  // Each viewport's view records the first line once, the line on the frozen layer only the first viewport.
  EXPECT_EQ(CountingLine::draws.load(), 3);
  // The paper (-5..415 on the 420 mm sheet whose printable area starts 5 mm in, with its shadow 2.6 mm off) bounds
  // the paper extents; the sheet viewport, the view of paper space, is no part of them.
  EXPECT_NEAR(db().pextmin().x, -5.0, 1.0);
  EXPECT_NEAR(db().pextmin().y, -5.0 - 2.6, 1.0);
  EXPECT_NEAR(db().pextmax().x, 415.0 + 2.6, 1.0);
  EXPECT_NEAR(db().pextmax().y, 292.0, 1.0);

  // The paper is drawn: the sheet shows the host's sheet colour, not the background, at the sheet's middle edge.
  const std::vector<uint32_t> pixels = windowPixels(window);
  size_t nonBackground = 0;
  for (uint32_t p : pixels)
    nonBackground += p != 0;
  EXPECT_GT(nonBackground, pixels.size() / 2) << "the sheet covers the window";
}

TEST_F(PaperSpace, SwitchingLayoutsActivatesTheCachedOnesWithoutRegenerating) {
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(&db(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  ASSERT_FALSE(surface.currentLayout()->isPaperSpace());
  draw(surface);
  const int modelDraws = CountingLine::draws.load();
  EXPECT_EQ(modelDraws, 1);
  const std::vector<uint32_t> modelPicture = windowPixels(window);

  ASSERT_EQ(layouts().setCurrentLayout(L"Sheet"), Kvix::eOk);
  EXPECT_EQ(surface.currentLayoutName(), L"Sheet");
  ASSERT_TRUE(surface.overallView());
  const int sheetDraws = CountingLine::draws.load();
  EXPECT_EQ(sheetDraws, modelDraws + 2) << "the sheet's own model records the line once in each viewport";

  ASSERT_EQ(layouts().setCurrentLayout(L"Model"), Kvix::eOk);
  EXPECT_EQ(surface.currentLayoutName(), L"Model");
  EXPECT_FALSE(surface.overallView());
  EXPECT_EQ(CountingLine::draws.load(), sheetDraws) << "the cached model space is shown again as it was";
  EXPECT_EQ(windowPixels(window), modelPicture);

  ASSERT_EQ(layouts().setCurrentLayout(L"Sheet"), Kvix::eOk);
  EXPECT_EQ(CountingLine::draws.load(), sheetDraws) << "so is the cached sheet";

  // Switching to the layout that is current already changes nothing.
  IKvixGsModifiedMarker* marker = surface.markerInterface();
  marker->clearFlags();
  ASSERT_EQ(layouts().setCurrentLayoutId(sheetId()), Kvix::eOk);
  EXPECT_EQ(marker->flags(), 0u);
}

TEST_F(PaperSpace, ViewportEditsKeepTheirViewsInStep) {
  ASSERT_EQ(layouts().setCurrentLayout(L"Sheet"), Kvix::eOk);
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(&db(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  draw(surface);
  const KvDbObjectId second = sheetViewports()[2];
  KvGsView* view = surface.viewForViewport(second);
  ASSERT_TRUE(view);

  // Off hides its view, on shows it again.
  for (bool on : {false, true}) {
    auto viewport = kvdbOpenObjectAs<KvDbViewport>(second, KvDb::OpenMode::kForWrite);
    viewport->setOn(on);
    viewport->close();
    EXPECT_EQ(view->isVisible(), on);
  }

  // Erased, the view leaves the layout; unerased, the same view comes back.
  {
    auto viewport = kvdbOpenObjectAs<KvDbViewport>(second, KvDb::OpenMode::kForWrite);
    ASSERT_EQ(viewport->erase(true), Kvix::eOk);
    viewport->close();
  }
  EXPECT_EQ(surface.viewForViewport(second), nullptr);
  EXPECT_EQ(surface.activeView(), surface.overallView()) << "the active view stays";
  {
    auto viewport = kvdbOpenObjectAs<KvDbViewport>(second, KvDb::OpenMode::kForWrite, true);
    ASSERT_EQ(viewport->erase(false), Kvix::eOk);
    viewport->close();
  }
  EXPECT_EQ(surface.viewForViewport(second), view);

  // An undone change puts the view's visibility back to the viewport's; the sheet's view is never hidden.
  view->hide();
  {
    auto viewport = kvdbOpenObjectAs<KvDbViewport>(second);
    ASSERT_EQ(viewport->modificationUndone(), Kvix::eOk);
    viewport->close();
  }
  EXPECT_TRUE(view->isVisible());
  {
    auto sheet = kvdbOpenObjectAs<KvDbViewport>(sheetViewports()[0], KvDb::OpenMode::kForWrite);
    sheet->setOn(false);
    sheet->close();
    sheet = kvdbOpenObjectAs<KvDbViewport>(sheetViewports()[0]);
    sheet->modificationUndone();
    sheet->close();
  }
  EXPECT_TRUE(surface.overallView()->isVisible());
}

TEST_F(PaperSpace, CircleZoomRegeneratesTheActiveViewportOnly) {
  ASSERT_EQ(layouts().setCurrentLayout(L"Sheet"), Kvix::eOk);
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(&db(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  draw(surface);
  const KvDbObjectIdArray viewports = sheetViewports();
  auto setSides = [](const KvDbObjectId& id, uint16_t sides) {
    auto viewport = kvdbOpenObjectAs<KvDbViewport>(id, KvDb::OpenMode::kForWrite);
    viewport->setCircleSides(sides);
    viewport->close();
  };
  auto drawsAfter = [&](auto change) {
    const int before = CountingLine::draws.load();
    change();
    surface.updateImmediately();
    return CountingLine::draws.load() - before;
  };
  // The first viewport shows the line; while it is not active its circle zoom changes nothing that is drawn.
  EXPECT_EQ(drawsAfter([&] { setSides(viewports[1], 500); }), 0);
  ASSERT_TRUE(surface.activateViewportById(viewports[1]));
  EXPECT_GT(drawsAfter([&] { setSides(viewports[1], 900); }), 0);
  EXPECT_EQ(drawsAfter([&] { setSides(viewports[1], 900); }), 0) << "an unchanged zoom regenerates nothing";
}

TEST_F(PaperSpace, ANewViewportAndANewLayoutGetTheirViews) {
  KvHostWindow window(kWidth, kHeight);
  KvHostDrawing drawing(&db(), window);
  IKvixDrawingSurface& surface = drawing.surface();
  draw(surface);

  // A layout the host creates is not shown until the host switches to it; then it has its default viewport.
  KvDbObjectId layoutId, blockId;
  ASSERT_EQ(layouts().createLayout(L"Sheet2", layoutId, blockId), Kvix::eOk);
  EXPECT_EQ(surface.currentLayoutName(), L"Model");
  ASSERT_EQ(layouts().setCurrentLayout(L"Sheet2"), Kvix::eOk);
  EXPECT_EQ(surface.currentLayoutName(), L"Sheet2");
  auto viewportsOf = [&] {
    auto layout = kvdbOpenObjectAs<KvDbLayout>(layoutId);
    KvDbObjectIdArray ids = layout->getViewportArray();
    layout->close();
    return ids;
  };
  KvDbObjectIdArray ids = viewportsOf();
  ASSERT_EQ(ids.size(), 2u) << "the sheet and one default viewport";
  EXPECT_TRUE(surface.viewForViewport(ids[1]));
  {
    auto sheet = kvdbOpenObjectAs<KvDbViewport>(ids[0]);
    auto inner = kvdbOpenObjectAs<KvDbViewport>(ids[1]);
    // Metric: 26.67 mm inside the sheet on every side.
    EXPECT_NEAR(inner->width(), sheet->width() - 53.34, 1e-9);
    EXPECT_NEAR(inner->height(), sheet->height() - 53.34, 1e-9);
    inner->close();
    sheet->close();
  }
  ASSERT_EQ(layouts().setCurrentLayout(L"Model"), Kvix::eOk);
  ASSERT_EQ(surface.dropCachedLayouts(), 1);
  ASSERT_EQ(layouts().setCurrentLayout(L"Sheet2"), Kvix::eOk);
  EXPECT_EQ(viewportsOf().size(), 2u) << "the default viewport comes once";

  // Two viewports added to the current layout get their views.
  for (double x : {100.0, 250.0}) {
    auto viewport = KvRxObjectImpl<KvDbViewport>::createObject();
    viewport->setCenterPoint(KvGePoint3d(x, 100, 0));
    viewport->setWidth(80);
    viewport->setHeight(60);
    auto block = kvdbOpenObjectAs<KvDbBlockTableRecord>(blockId, KvDb::OpenMode::kForWrite);
    KvDbObjectId added;
    ASSERT_EQ(CJnNewViewportService::get()->appendViewport(block.get(), viewport.get(), added), Kvix::eOk);
    block->close();
    EXPECT_TRUE(surface.viewForViewport(added)) << x;
  }

  // Model space gets a view for a tiled viewport the database adds.
  ASSERT_EQ(layouts().setCurrentLayout(L"Model"), Kvix::eOk);
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(db().viewportTableId(), KvDb::OpenMode::kForWrite);
  auto record = KvRxObjectImpl<KvDbViewportTableRecord>::createObject();
  record->setName(viewportActiveNameStr());
  KvDbObjectId recordId;
  ASSERT_EQ(table->add(recordId, record.get()), Kvix::eOk);
  table->close();
  EXPECT_TRUE(surface.viewForViewport(recordId));

  // A layout about to be removed leaves the surface with every cached layout.
  ASSERT_EQ(layouts().deleteLayout(L"Sheet2"), Kvix::eOk);
  EXPECT_EQ(surface.dropCachedLayouts(), 0);
}

}  // namespace
