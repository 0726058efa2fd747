// Layouts: what the layout manager's reactors hear when layouts are created, removed and switched, and how a
// switch moves tile mode, the paper-space block and the current space.
#include <gmock/gmock.h>

#include "KvDbTestSupport.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"

using namespace kvdbtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Cuts every wchar_t down to a char, which keeps plain ASCII names such as "Layout1" intact; use
// no others in these tests.
std::string narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

// Records "notification name" and checks, at each switch, what the database already says.
class LayoutLog : public KvDbLayoutManagerReactor {
 public:
  explicit LayoutLog(KvDbDatabase* db) : m_db(db) {}
  void layoutCreated(const wchar_t* name, const KvDbObjectId& id) override { add("created", name, id); }
  void layoutToBeRemoved(const wchar_t* name, const KvDbObjectId& id) override {
    add("toBeRemoved", name, id);
    // Has to be read inside the callback: once deleteLayout() returns, the id is erased and the
    // moment can't be checked any more.
    removedIdWasLive = !id.isErased();
  }
  void layoutRemoved(const wchar_t* name, const KvDbObjectId& id) override { add("removed", name, id); }
  void layoutSwitched(const wchar_t* name, const KvDbObjectId& id) override {
    add("switched", name, id);
    auto layout = kvdbOpenObjectAs<KvDbLayout>(id);
    // For the model layout tile mode must already be on. For a paper layout it must be off, and
    // the database's paper space must already be that layout's block. Every switch overwrites the
    // flag, so it tells of the latest one.
    paperBlockMatchedAtSwitch = layout->isModelLayout()
                                    ? m_db->tilemode()
                                    : !m_db->tilemode() && m_db->paperSpaceId() == layout->getBlockTableRecordId();
    layout->close();
  }
  std::vector<std::string> log;
  std::vector<KvDbObjectId> ids;
  bool removedIdWasLive = false;
  bool paperBlockMatchedAtSwitch = false;

 private:
  void add(const char* what, const wchar_t* name, const KvDbObjectId& id) {
    log.push_back(std::string(what) + " " + narrow(name));
    ids.push_back(id);
  }
  // Not owned. The fixture declares its database before the reactor, so the reactor is destroyed
  // first.
  KvDbDatabase* m_db;
};

class Layouts : public ::testing::Test {
 protected:
  // The reactor joins after the database has been built, so the layouts a new drawing starts with
  // are not in the log.
  void SetUp() override { manager()->addReactor(reactor.get()); }
  KvDbLayoutManager* manager() { return db->layoutManager(); }
  // Gives the names in the order of layoutIds(), which the tests compare as well. Each layout is
  // opened for read and closed again before the next.
  std::vector<std::wstring> names() {
    std::vector<std::wstring> result;
    for (const KvDbObjectId& id : manager()->layoutIds()) {
      auto layout = kvdbOpenObjectAs<KvDbLayout>(id);
      result.push_back(layout->layoutName());
      layout->close();
    }
    return result;
  }

  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSmartPtr<LayoutLog> reactor = KvRxObjectImpl<LayoutLog>::createObject(db.get());
};

TEST_F(Layouts, ANewDrawingHasTheModelAndOnePaperLayout) {
  EXPECT_THAT(names(), ElementsAre(L"Model", L"Layout1"));
  EXPECT_EQ(manager()->getActiveLayoutName(), L"Model");
  EXPECT_TRUE(db->tilemode());
  EXPECT_EQ(db->currentSpaceId(), db->modelSpaceId());
  EXPECT_EQ(manager()->findLayoutNamed(L"layout1"), manager()->findLayoutNamed(L"LAYOUT1")) << "ignoring case";

  auto layout = kvdbOpenObjectAs<KvDbLayout>(manager()->findLayoutNamed(L"Layout1"));
  EXPECT_EQ(layout->getBlockTableRecordId(), db->paperSpaceId());
  // A fresh paper layout already holds one viewport, the sheet itself with number 1; floating
  // viewports come after it.
  const KvDbObjectIdArray viewports = layout->getViewportArray();
  ASSERT_EQ(viewports.size(), 1u) << "the sheet viewport";
  auto sheet = kvdbOpenObjectAs<KvDbViewport>(viewports[0]);
  EXPECT_EQ(sheet->number(), 1);
  EXPECT_DOUBLE_EQ(sheet->width(), 297.0) << "the default A4 landscape sheet, in millimetres";
  EXPECT_DOUBLE_EQ(sheet->height(), 210.0);
}

TEST_F(Layouts, CreateRemoveAndSwitchReachTheReactorsInOrder) {
  KvDbObjectId sheetId, blockId;
  ASSERT_EQ(manager()->createLayout(L"Sheet", sheetId, blockId), Kvix::eOk);
  // Creating a layout does not make it current, so no "switched" entry follows.
  EXPECT_THAT(reactor->log, ElementsAre("created Sheet"));
  EXPECT_EQ(reactor->ids.back(), sheetId);
  EXPECT_NE(blockId, db->paperSpaceId()) << "a new layout's block is not the current paper space";

  // The name is found whatever its case, but reactors hear it as stored: "Sheet", not "sheet".
  ASSERT_EQ(manager()->setCurrentLayout(L"sheet"), Kvix::eOk);
  EXPECT_THAT(reactor->log, ElementsAre("created Sheet", "switched Sheet"));
  EXPECT_TRUE(reactor->paperBlockMatchedAtSwitch) << "reactors see the new paper-space block";
  EXPECT_FALSE(db->tilemode());
  EXPECT_EQ(db->currentSpaceId(), blockId);

  reactor->log.clear();
  EXPECT_EQ(manager()->setCurrentLayout(L"Sheet"), Kvix::eOk);
  EXPECT_THAT(reactor->log, IsEmpty()) << "switching to the current layout says nothing";

  // Removing the current layout leaves it for the layout before it first.
  ASSERT_EQ(manager()->deleteLayout(L"SHEET"), Kvix::eOk);
  // The switch comes first, so that the current layout is never one about to go. Then one notice
  // comes while the layout still exists and another once it has been removed.
  EXPECT_THAT(reactor->log, ElementsAre("switched Layout1", "toBeRemoved Sheet", "removed Sheet"));
  EXPECT_TRUE(reactor->removedIdWasLive) << "about to be removed: the layout is still there";
  EXPECT_TRUE(sheetId.isErased());
  EXPECT_TRUE(blockId.isErased());
  // The database's paper space has moved back to Layout1's block; the removed layout's block is
  // erased and must not remain current.
  EXPECT_EQ(db->paperSpaceId(),
            kvdbOpenObjectAs<KvDbLayout>(manager()->findLayoutNamed(L"Layout1"))->getBlockTableRecordId());
  EXPECT_THAT(names(), ElementsAre(L"Model", L"Layout1"));

  reactor->log.clear();
  // Setting tile mode is another way to switch layouts and must reach the reactors just as
  // setCurrentLayout() does.
  ASSERT_EQ(db->setTilemode(true), Kvix::eOk);
  EXPECT_THAT(reactor->log, ElementsAre("switched Model"));
  EXPECT_TRUE(reactor->paperBlockMatchedAtSwitch);
}

TEST_F(Layouts, RefusedOperationsChangeNothing) {
  KvDbObjectId id, block;
  // The calls run while the array is being initialised, from top to bottom, so all six are over
  // before the first status is compared. None may depend on an earlier one having succeeded.
  const struct {
    const char* what;
    Kvix::ErrorStatus status;
    Kvix::ErrorStatus expected;
  } cases[] = {
      {"create without a name", manager()->createLayout(L"", id, block), Kvix::eInvalidInput},
      {"create a taken name", manager()->createLayout(L"layout1", id, block), Kvix::eDuplicateKey},
      {"remove the model", manager()->deleteLayout(L"Model"), Kvix::eNotApplicable},
      {"remove the last paper layout", manager()->deleteLayout(L"Layout1"), Kvix::eNotApplicable},
      {"remove an unknown layout", manager()->deleteLayout(L"Nope"), Kvix::eKeyNotFound},
      {"switch to an unknown layout", manager()->setCurrentLayout(L"Nope"), Kvix::eKeyNotFound},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.status, c.expected) << c.what;
  // Refusals are silent too: no reactor hears of an attempt, not even a "toBeRemoved".
  EXPECT_THAT(reactor->log, IsEmpty());
  EXPECT_THAT(names(), ElementsAre(L"Model", L"Layout1"));
  EXPECT_TRUE(db->tilemode());
}

TEST_F(Layouts, AFloatingViewportMakesModelSpaceCurrentInPaperSpace) {
  db->setTilemode(false);
  // Read after leaving tile mode; before that, the active layout would be the model's.
  const KvDbObjectId layoutId = manager()->activeLayoutId();
  KvDbObjectId viewportId;
  {
    auto paper = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->paperSpaceId(), KvDb::OpenMode::kForWrite);
    auto viewport = KvRxObjectImpl<KvDbViewport>::createObject();
    viewport->setWidth(100.0);
    viewport->setHeight(80.0);
    viewport->setNumber(2);
    paper->appendKvDbEntity(viewportId, viewport.get());
    paper->close();
  }
  // Adding a floating viewport does not activate it: paper space stays current until the layout is
  // told which viewport is active.
  EXPECT_EQ(db->currentSpaceId(), db->paperSpaceId());
  auto layout = kvdbOpenObjectAs<KvDbLayout>(layoutId, KvDb::OpenMode::kForWrite);
  // The front of the array is the sheet viewport, which can't be entered to work in model space.
  // The refusal must leave the layout ready for the valid call below.
  EXPECT_EQ(layout->setActiveViewportId(layout->getViewportArray().front()), Kvix::eInvalidInput)
      << "the sheet is no floating viewport";
  ASSERT_EQ(layout->setActiveViewportId(viewportId), Kvix::eOk);
  layout->close();
  EXPECT_EQ(db->currentSpaceId(), db->modelSpaceId());
  // The variable follows the active viewport's number, the 2 given above.
  EXPECT_EQ(db->getSysVar(L"CVPORT")->getInt16(), 2);
}

TEST_F(Layouts, PaperCornersFollowMarginsAndRotation) {
  auto layout = kvdbOpenObjectAs<KvDbLayout>(manager()->findLayoutNamed(L"Layout1"), KvDb::OpenMode::kForWrite);
  ASSERT_EQ(layout->setPlotPaperSize(210.0, 297.0), Kvix::eOk);
  // The order is left, bottom, right, top, the same as in getPlotPaperMargins() below.
  ASSERT_EQ(layout->setPlotPaperMargins(10.0, 20.0, 5.0, 15.0), Kvix::eOk);
  KvGePoint3d sheet[4], printable[4];
  layout->paperCorners(sheet, printable, false);
  // The origin is the printable area's lower left corner, so the sheet starts at minus the left
  // and bottom margins. Its opposite corner is (210 - 10, 297 - 20) = (200, 277).
  EXPECT_DOUBLE_EQ(sheet[0].x, -10.0);
  EXPECT_DOUBLE_EQ(sheet[0].y, -20.0);
  EXPECT_DOUBLE_EQ(sheet[2].x, 200.0);
  EXPECT_DOUBLE_EQ(sheet[2].y, 277.0);
  EXPECT_DOUBLE_EQ(printable[0].x, 0.0) << "the printable area starts at the origin";
  // Both margins of a direction come off: 210 - 10 - 5 = 195 across and 297 - 20 - 15 = 262 up.
  EXPECT_DOUBLE_EQ(printable[2].x, 195.0);
  EXPECT_DOUBLE_EQ(printable[2].y, 262.0);

  // A quarter turn swaps the sides; the left margin becomes the top one's.
  ASSERT_EQ(layout->setPlotRotation(KvDb::PlotRotation::k90degrees), Kvix::eOk);
  layout->paperCorners(sheet, printable, false);
  // The top margin of 15 now lies on the left, and the 210 x 297 sheet measures 297 x 210.
  EXPECT_DOUBLE_EQ(sheet[0].x, -15.0);
  EXPECT_DOUBLE_EQ(sheet[2].x - sheet[0].x, 297.0);
  EXPECT_DOUBLE_EQ(sheet[2].y - sheet[0].y, 210.0);
  // Inches divide by 25.4.
  layout->paperCorners(sheet, printable, true);
  EXPECT_NEAR(sheet[2].x - sheet[0].x, 297.0 / 25.4, 1e-12);

  // Left and right margins together take 220 of the 210 wide sheet.
  EXPECT_EQ(layout->setPlotPaperMargins(100.0, 0.0, 120.0, 0.0), Kvix::eInvalidInput) << "no printable area left";
  // NaN compares false with everything, so a simple test for "too small" would let it through.
  EXPECT_EQ(layout->setPlotPaperSize(std::nan(""), 10.0), Kvix::eInvalidInput);
  double left, bottom, right, top;
  layout->getPlotPaperMargins(left, bottom, right, top);
  // Reads 10 although the rotated sheet starts at -15: the stored margins belong to the unrotated
  // paper, and the turn is applied when corners are worked out.
  EXPECT_DOUBLE_EQ(left, 10.0) << "refused values change nothing";
  layout->close();
}

}  // namespace
