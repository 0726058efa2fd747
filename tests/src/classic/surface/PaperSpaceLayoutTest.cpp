// The paper-space layout's own rules, in-process on a real window: the sheet geometry of plot settings, the border of
// the active viewport by its lock state, the views that transients go to, the background kept in step, the layout
// reactor that follows the current viewport, and the layout-manager reactor's field evaluation around a switch.
#include <gtest/gtest.h>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnLayoutDisplayOptions.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "layouts/KvGsLayoutReactor.h"
#include "layouts/KvGsPaperSpaceLayout.h"
#include "layouts/KvGsViewportReactor.h"
#include "support/gi/KvGiEmptyDrawable.h"
#include "support/gs/KvGsSurfaceFixture.h"

namespace {

// The index one border case passes in; the expected colour there is read from palette[1], so this
// value and that subscript must change together.
constexpr uint32_t kBorderPalette = 0x01;

// A floating viewport on the block of a layout, its centre and size in paper units.
KvDbObjectId addViewport(const KvDbObjectId& block, const KvGePoint3d& centre, double width, double height) {
  // Sets the geometry before the append, so the viewport already has its size when it enters the
  // block. The id is an output of the append and stays null until then. The block record is opened
  // for write because it gains an entity, and is closed again before the caller goes on to add
  // another viewport to the same block.
  auto viewport = KvRxObjectImpl<KvDbViewport>::createObject();
  viewport->setCenterPoint(centre);
  viewport->setWidth(width);
  viewport->setHeight(height);
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(block, KvDb::OpenMode::kForWrite);
  KvDbObjectId id;
  CJnNewViewportService::get()->appendViewport(space.get(), viewport.get(), id);
  space->close();
  return id;
}

// Gives each test a window that already shows Layout1 with two floating viewports, and pointers
// into that live surface. Tests that switch layouts change what the surface shows, so they must
// read surface->currentLayout() again and not rely on the layout found here.
class PaperSpaceLayout : public KvGsSurfaceFixture {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only returns from that helper; the wrapper makes SetUp stop
    // as well, so the lines below never run without a document.
    ASSERT_NO_FATAL_FAILURE(openSurface(L"paper", 420, 297));
    db = document->database();
    sheetLayout = db->layoutManager()->findLayoutNamed(L"Layout1");
    ASSERT_TRUE(sheetLayout.isValid());
    // The sheet's view shows 420 x 297 paper units from the origin in the 420 x 297 pixel window: a unit a pixel.
    auto layout = kvdbOpenObjectAs<KvDbLayout>(sheetLayout);
    block = layout->getBlockTableRecordId();
    const KvDbObjectId sheet = layout->getViewportArray().front();
    layout->close();
    auto sheetViewport = kvdbOpenObjectAs<KvDbViewport>(sheet, KvDb::OpenMode::kForWrite);
    // The centre is half of each side: 210 - 420 / 2 = 0 and 148.5 - 297 / 2 = 0, which puts the
    // lower left corner of the view at the origin.
    sheetViewport->setCenterPoint(KvGePoint3d(210, 148.5, 0));
    sheetViewport->setWidth(420);
    sheetViewport->setHeight(297);
    sheetViewport->close();
    // Two floating viewports beside the sheet's own, then the switch that makes the surface show the sheet.
    for (double x : {100.0, 250.0})
      floating.push_back(addViewport(block, KvGePoint3d(x, 120, 0), 120, 100));
    ASSERT_EQ(db->layoutManager()->setCurrentLayout(L"Layout1"), Kvix::eOk);
    // Read only after the switch, since before it the surface need not be showing a paper-space
    // layout. The cast gives null for any other kind of layout, which the assertion below catches.
    paper = kvrxCast<KvGsPaperSpaceLayout>(surface->currentLayout());
    ASSERT_TRUE(paper);
  }

  KvGsView* viewOf(const KvDbObjectId& viewport) { return paper->viewForViewport(viewport); }
  // The view reports colour and width through one call with two output arguments; this keeps the
  // colour and ignores the width.
  static uint32_t borderColor(KvGsView* view) {
    uint32_t color = 0;
    int width = 0;
    view->getViewportBorderProperties(color, width);
    return color;
  }
  static int borderWidth(KvGsView* view) {
    uint32_t color = 0;
    int width = 0;
    view->getViewportBorderProperties(color, width);
    return width;
  }

  KvDbDatabase* db = nullptr;
  KvDbObjectId sheetLayout;
  KvDbObjectId block;
  // In order of creation, which the expected view lists rely on. The first spans x 40 to 160, the
  // second 190 to 310, both y 70 to 170, so they do not overlap and the area right of 310 stays
  // free for viewports that a test adds.
  KvDbObjectIdArray floating;
  // A plain pointer that holds no reference. A test that uses the layout after switching away
  // should take a smart pointer first.
  KvGsPaperSpaceLayout* paper = nullptr;
};

TEST_F(PaperSpaceLayout, SheetCornersFollowScaleUnitsAndRotation) {
  auto settings = KvRxObjectImpl<KvDbPlotSettings>::createObject();
  settings->setPlotPaperSize(420, 297);
  settings->setPlotPaperMargins(10, 20, 30, 40);
  // At one to one the corners are plain sums. The printable area starts at the origin, so the
  // sheet starts at minus the first two margins and ends at 420 - 10 = 410 and 297 - 20 = 277; the
  // printable end is 410 - 30 = 380 and 277 - 40 = 237.
  settings->setCustomPrintScale(1.0, 1.0);
  KvGsPaperCorners c = KvGsPaperSpaceLayout::paperSheetCorners(*settings, false);
  EXPECT_EQ(c.sheet[0], KvGePoint3d(-10, -20, 0));
  EXPECT_EQ(c.sheet[2], KvGePoint3d(410, 277, 0));
  EXPECT_EQ(c.printable[0], KvGePoint3d(0, 0, 0));
  EXPECT_EQ(c.printable[2], KvGePoint3d(380, 237, 0));

  // A quarter turn swaps the sheet's sides and turns the margins (d, a, b, c).
  settings->setPlotRotation(KvDb::PlotRotation::k90degrees);
  // The sides become 297 x 420 and the margins (40, 10, 20, 30): the sheet starts at (-40, -10)
  // and ends at 297 - 40 = 257 and 420 - 10 = 410.
  c = KvGsPaperSpaceLayout::paperSheetCorners(*settings, false);
  EXPECT_EQ(c.sheet[0], KvGePoint3d(-40, -10, 0));
  EXPECT_EQ(c.sheet[2], KvGePoint3d(257, 410, 0));

  // In inches every length is divided by 25.4.
  settings->setPlotRotation(KvDb::PlotRotation::k0degrees);
  c = KvGsPaperSpaceLayout::paperSheetCorners(*settings, true);
  EXPECT_NEAR(c.sheet[0].x, -10.0 / 25.4, 1e-12);
  EXPECT_NEAR(c.sheet[0].y, -20.0 / 25.4, 1e-12);
  EXPECT_NEAR(c.sheet[2].x, 410.0 / 25.4, 1e-12);
  EXPECT_NEAR(c.sheet[2].y, 277.0 / 25.4, 1e-12);
  EXPECT_NEAR(c.printable[2].x, 380.0 / 25.4, 1e-12);
}

TEST_F(PaperSpaceLayout, PaperExtentsCoverTheSheetAndItsPrintableArea) {
  auto layout = kvdbOpenObjectAs<KvDbLayout>(sheetLayout);
  const KvGsPaperCorners c =
      KvGsPaperSpaceLayout::paperSheetCorners(*layout, layout->plotPaperUnits() == KvDb::PlotPaperUnits::kInches);
  layout->close();
  // Starts inside out, with the minimum above the maximum, so the first point added replaces both
  // and nothing but the sheet shapes the result.
  KvGeExtents3d extents(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
  ASSERT_TRUE(KvGsPaperSpaceLayout::layoutPaperExtents(sheetLayout, extents));
  EXPECT_EQ(extents.minPoint(), c.sheet[0]);
  EXPECT_EQ(extents.maxPoint(), c.sheet[2]);
  // Extents that hold more keep it.
  extents.addPoint(KvGePoint3d(-1000, 0, 0));
  ASSERT_TRUE(KvGsPaperSpaceLayout::layoutPaperExtents(sheetLayout, extents));
  EXPECT_EQ(extents.minPoint().x, -1000.0);
  EXPECT_FALSE(KvGsPaperSpaceLayout::layoutPaperExtents(KvDbObjectId(), extents));
}

TEST_F(PaperSpaceLayout, TheActiveViewportsBorderFollowsItsLockState) {
  KvGsView* first = viewOf(floating[0]);
  KvGsView* second = viewOf(floating[1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(paper->activeView(), paper->overallView());
  ASSERT_TRUE(paper->activateViewportById(floating[0]));
  EXPECT_TRUE(first->isViewportBorderVisible());
  EXPECT_FALSE(second->isViewportBorderVisible());
  EXPECT_FALSE(paper->overallView()->isViewportBorderVisible());
  EXPECT_EQ(borderWidth(first), 5) << "the active border weight";
  // Taken while the viewport is unlocked; it is the colour that the fallback cases below must give
  // back.
  const uint32_t own = borderColor(first);

  {
    auto viewport = kvdbOpenObjectAs<KvDbViewport>(floating[0], KvDb::OpenMode::kForWrite);
    viewport->setLocked(true);
    viewport->close();
  }
  // The palette is chosen by the background colour, so it is fetched for this layout's own
  // background. The mask on its entry drops the top byte, leaving the 24 colour bits to compare.
  const uint32_t* palette = kvcmDispPalette(paper->backgroundColor());
  struct Case {
    int32_t index;
    uint32_t color;
  };
  // Index 0 keeps the viewport's colour; so does an index the palette does not hold.
  for (const Case& c : {Case{0, own}, Case{kBorderPalette, palette[1] & 0xFFFFFFu}, Case{256, own}, Case{-3, own}}) {
    // The two weights differ on purpose: the viewport is locked, so 3 must come back, and a 4
    // would show that the lock state was ignored.
    paper->setBorderSettings(4, 3, c.index);
    EXPECT_EQ(borderColor(first), c.color) << c.index;
    EXPECT_EQ(borderWidth(first), 3) << "the locked weight";
  }
}

TEST_F(PaperSpaceLayout, TransientsGoToTheViewsTheFlagsChoose) {
  KvGsView* overall = paper->overallView();
  ASSERT_EQ(paper->activeView(), overall);
  EXPECT_EQ(paper->selectViews(0x01), std::vector<KvGsView*>{overall});
  EXPECT_EQ(paper->selectViews(0x00), std::vector<KvGsView*>{overall});
  // The sheet's overall view and the two floating ones.
  EXPECT_EQ(paper->selectViews(0x80).size(), 3u);
  ASSERT_TRUE(paper->activateViewportById(floating[1]));
  EXPECT_EQ(paper->selectViews(0x20), std::vector<KvGsView*>{viewOf(floating[1])});
  // With no flag the choice depends on the active view: the overall view alone while that is
  // active, as above, but all floating views, not just the active one, once a floating viewport
  // is.
  EXPECT_EQ(paper->selectViews(0x00), (std::vector<KvGsView*>{viewOf(floating[0]), viewOf(floating[1])}));

  // A layout that is no longer current draws nothing at once and says so.
  KvGiEmptyDrawable transient;
  EXPECT_TRUE(paper->drawTransientInDevice(&transient, 0, 0));
  // Keeps the layout alive across the switch, so that the calls after it do not depend on the
  // surface still holding it.
  KvSmartPtr<KvGsLayout> held(paper);
  ASSERT_EQ(db->layoutManager()->setCurrentLayout(L"Model"), Kvix::eOk);
  EXPECT_FALSE(paper->drawTransientInDevice(&transient, 0, 0));
  EXPECT_FALSE(paper->drawTransientInActiveView(&transient, 0, 0));
}

TEST_F(PaperSpaceLayout, TheBackgroundIsKeptInStepWithTheHost) {
  EXPECT_FALSE(paper->syncBackground()) << "nothing changed since it was applied";
  EXPECT_EQ(paper->background(), CJnSystem::instance()->displayColors()->backgroundColor(1));
  CJnSystem::instance()->displayColors()->setColor(1, 1, 0x404040);
  EXPECT_TRUE(paper->syncBackground());
  EXPECT_EQ(paper->helper()->getBackgroundColor(), 0x404040u) << "the surround around the paper";
  EXPECT_FALSE(paper->syncBackground());
  // Hiding the paper also counts: the device then shows the background all over.
  CJnLayoutDisplayOptions options;
  options.setPaperShown(false);
  CJnSystem::instance()->setLayoutDisplayOptions(&options);
  EXPECT_TRUE(paper->syncBackground());
  EXPECT_EQ(paper->helper()->getBackgroundColor(), paper->background());
  // The host was given the address of a local object, so it must be cleared before that object
  // goes out of scope. The checks in between are EXPECTs, which do not return early and skip this.
  CJnSystem::instance()->setLayoutDisplayOptions(nullptr);
}

TEST_F(PaperSpaceLayout, TheLayoutReactorActivatesTheCurrentViewport) {
  KvGsLayoutReactor* reactor = paper->layoutReactor();
  ASSERT_TRUE(reactor);
  EXPECT_EQ(reactor->target(), sheetLayout);
  auto layout = kvdbOpenObjectAs<KvDbLayout>(sheetLayout, KvDb::OpenMode::kForWrite);
  // The test never calls activateViewportById here: the change is made on the database object
  // alone, so the new active view below can only come from the reactor following it.
  layout->setActiveViewportId(floating[1]);
  layout->close();
  EXPECT_EQ(paper->activeView(), viewOf(floating[1]));
  EXPECT_EQ(reactor->lastActiveViewport(), floating[1]);

  // An erased layout object is left by its reactor.
  ASSERT_EQ(db->layoutManager()->setCurrentLayout(L"Model"), Kvix::eOk);
  layout = kvdbOpenObjectAs<KvDbLayout>(sheetLayout, KvDb::OpenMode::kForWrite);
  ASSERT_EQ(layout->erase(true), Kvix::eOk);
  layout->close();
  EXPECT_TRUE(reactor->target().isNull());
  EXPECT_EQ(reactor->owner(), nullptr);
}

TEST_F(PaperSpaceLayout, TheOldModelHearsAgainAfterTheFieldsOfASwitch) {
  CJnHostAppService* host = CJnHostAppService::get();
  for (const wchar_t* next : {L"Model", L"Layout1"}) {
    ASSERT_EQ(host->setSysVar(db, L"FIELDEVAL", KvResBuf::newInt16(16).get()), Kvix::eOk);
    // Taken before the switch, as it is the layout being left that is checked afterwards. The
    // first pass leaves the sheet and the second leaves model space, so both kinds take this role.
    KvGsLayout* old = surface->currentLayout();
    ASSERT_TRUE(old->isModelNotifyEnabled());
    ASSERT_EQ(db->layoutManager()->setCurrentLayout(next), Kvix::eOk);
    EXPECT_NE(surface->currentLayout(), old);
    EXPECT_TRUE(old->isModelNotifyEnabled()) << next;
  }
}

TEST_F(PaperSpaceLayout, AViewportOfTenPixelsOrLessAcrossIsNotDrawn) {
  // A red line through the middle of every viewport's view.
  auto line = KvRxObjectImpl<KvDbLine>::createObject();
  line->setStartPoint(KvGePoint3d(-1000, -1000, 0));
  line->setEndPoint(KvGePoint3d(1000, 1000, 0));
  line->setColorIndex(1);
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
  space->appendKvDbEntity(line.get());
  space->close();
  // Counts pure red pixels strictly inside the view's edges, so the border's own row and column at
  // the edge are left out. The y values are ordered first because device coordinates may run
  // downwards, making the minimum corner the larger one.
  auto redInside = [&](KvGsView* view) {
    KvGsDCRect rect;
    view->getViewport(rect);
    HDC dc = GetDC(window);
    int red = 0;
    for (int y = std::min(rect.m_min.y, rect.m_max.y) + 1; y < std::max(rect.m_min.y, rect.m_max.y); ++y)
      for (int x = rect.m_min.x + 1; x < rect.m_max.x; ++x)
        red += GetPixel(dc, x, y) == RGB(255, 0, 0);
    ReleaseDC(window, dc);
    return red;
  };

  struct Case {
    double width, height;
    bool drawn;
  };
  for (const Case& c : {Case{10, 50, false}, Case{11, 50, true}, Case{50, 10, false}, Case{50, 11, true}}) {
    const KvDbObjectId id =
        addViewport(block, KvGePoint3d(360.0 + c.width / 2.0, 220.0 + c.height / 2.0, 0), c.width, c.height);
    // The viewport was appended while its layout is current, so its view must exist without
    // another layout switch.
    KvGsView* view = paper->viewForViewport(id);
    ASSERT_TRUE(view);
    KvGsDCRect rect;
    view->getViewport(rect);
    // One paper unit is one pixel here, so the view's size in pixels must equal the case's size;
    // this confirms that the 10 and 11 really reach the device.
    EXPECT_EQ(std::abs(rect.m_max.x - rect.m_min.x), int32_t(c.width));
    EXPECT_EQ(std::abs(rect.m_max.y - rect.m_min.y), int32_t(c.height));
    // The pixels are read from the window itself, so the whole surface is redrawn at once before
    // counting.
    surface->invalidateRect(nullptr);
    surface->updateImmediately();
    EXPECT_EQ(redInside(view) > 0, c.drawn) << c.width << " x " << c.height;
    auto viewport = kvdbOpenObjectAs<KvDbViewport>(id, KvDb::OpenMode::kForWrite);
    // Each case starts at the same corner, (360, 220), so the viewport is removed before the next
    // one is placed over it.
    viewport->erase(true);
    viewport->close();
  }
  // The control for the cases that expect no red: without it they would also pass if the line were
  // never drawn anywhere.
  EXPECT_GT(redInside(viewOf(floating[0])), 0) << "the large viewports show the line";
}

}  // namespace
