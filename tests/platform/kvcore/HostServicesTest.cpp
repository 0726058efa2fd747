// The host's document side and runtime services: documents and frames, system variables through the application
// service with the editor's notifications, new viewports through service 4 and the pick box through service 12.
#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>

#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnApplication.h"
#include "kvcore/CJnCoordinates.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvcore/CJnViewportNumbering.h"
#include "kvcore/KvPsPlotStyleTable.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/KvEditor.h"
#include "support/ScopeExit.h"

using ::testing::ElementsAre;

namespace {

// Checks the host through its one process-wide CJnSystem, so whatever a test opens, installs or
// sets there could still be in place for the next one. The fixture's tests share the host and its
// document manager and are cleaned up by TearDown; the later tests that change the singleton
// without the fixture restore it with a ScopeExit guard. Databases for the variable, viewport and
// coordinate checks are obtained by opening a document. The plot-style checks go from parsing text
// in memory, through refused input, to a table on disk that the host finds and loads through its
// settings.
class Host : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended a test early. The frame test depends on this clean start:
  // it begins by expecting no current document.
  void TearDown() override { CJnSystem::instance()->resetHostParts(); }
  CJnSystem* host = CJnSystem::instance();
  // GoogleTest builds a new fixture for each test, so this pointer is fetched again after the
  // previous test's reset.
  CJnDocumentManager* documents = host->documentManager();
};

// Puts both notifications into one list, so a test can check their order as well as their number.
class SysVarLog : public KvEditorReactor {
 public:
  void onSystemVariableWillChange(const wchar_t* name) override { log.push_back(L"will " + std::wstring(name)); }
  // A failed change arrives here too, with success false, and is logged as refused. The
  // parentheses are needed because + binds tighter than ?:.
  void onSystemVariableChanged(const wchar_t* name, bool success) override {
    log.push_back((success ? L"changed " : L"refused ") + std::wstring(name));
  }
  std::vector<std::wstring> log;
};

TEST_F(Host, ServicesAreInstalledWithTheSingleton) {
  ASSERT_NE(CJnHostAppService::get(), nullptr);
  EXPECT_EQ(kvrxGetService(3), CJnHostAppService::get());
  EXPECT_NE(CJnNewViewportService::get(), nullptr);
  EXPECT_NE(CJnPickBoxService::get(), nullptr);
  EXPECT_NE(KvEditor::registered(), nullptr);
  ASSERT_NE(kvdbHostApplicationServices(), nullptr);
  EXPECT_EQ(kvdbHostApplicationServices()->gripColor(), 251);

  // EXPECT records a failure and carries on, so the reinstall below is reached even if the checks
  // in between fail. Without it, later tests would find no registered editor and an empty slot 3.
  host->removeHostServices();
  EXPECT_EQ(kvrxGetService(3), nullptr);
  EXPECT_EQ(KvEditor::registered(), nullptr);
  host->installHostServices();
  EXPECT_EQ(kvrxGetService(3), CJnHostAppService::get());
}

TEST_F(Host, SystemVariablesThroughTheServiceTellTheEditor) {
  CJnDocument* document = documents->openDocument();
  KvDbDatabase* db = document->database();
  // The smart pointer keeps the reactor alive while the editor knows it by raw pointer; it must be
  // removed again before this scope ends.
  auto reactor = KvRxObjectImpl<SysVarLog>::createObject();
  KvEditor::registered()->addReactor(reactor.get());
  CJnHostAppService* service = CJnHostAppService::get();

  EXPECT_EQ(service->setSysVar(db, L"GRIDMODE", KvResBuf::newInt16(1).get()), Kvix::eOk);
  // The refused value is announced like the accepted one and then reported with success false. The
  // variable keeps the 1 set before, and the log gets two entries for each attempt, four in all.
  EXPECT_EQ(service->setSysVar(db, L"GRIDMODE", KvResBuf::newInt16(9).get()), Kvix::eInvalidInput);
  EXPECT_EQ(service->getSysVar(db, L"GRIDMODE")->getInt16(), 1);
  EXPECT_EQ(service->getSysVar(nullptr, L"GRIDMODE"), nullptr);
  EXPECT_THAT(reactor->log, ElementsAre(L"will GRIDMODE", L"changed GRIDMODE", L"will GRIDMODE", L"refused GRIDMODE"));
  KvEditor::registered()->removeReactor(reactor.get());
}

TEST_F(Host, TheCurrentFrameIsTheDocumentsOrTheApplications) {
  EXPECT_EQ(currentHostFrame(), &host->application()->frame());
  EXPECT_EQ(documents->curDocumentContext(), nullptr);
  CJnDocument* first = documents->openDocument();
  CJnDocument* second = documents->openDocument();
  EXPECT_EQ(documents->curDocument(), second);
  // The window pointer is an invented value, not a real window, so the checks below stay with the
  // returned object and its message id.
  CJnWindow* window = second->frame().addWindow(reinterpret_cast<void*>(0x1234), 0x8001);
  CJnView* view = second->viewHolder().addView(window);
  EXPECT_EQ(currentHostFrame()->firstWindow(), window);
  EXPECT_EQ(window->messageId(), 0x8001u);
  EXPECT_EQ(view->database(), second->database());
  EXPECT_EQ(CJnHostAppService::get()->workingDatabase(), second->database());

  // Closing goes from the newest document to the oldest to show each fallback: from second to
  // first, then from first to none, when the current frame is the application's again.
  EXPECT_TRUE(documents->closeDocument(second));
  EXPECT_EQ(documents->curDocument(), first) << "the document opened before becomes current";
  EXPECT_FALSE(documents->closeDocument(second));
  EXPECT_TRUE(documents->closeDocument(first));
  EXPECT_EQ(documents->curDocument(), nullptr);
  EXPECT_EQ(currentHostFrame(), &host->application()->frame());
}

TEST_F(Host, NewViewportsGetTheNextNumberOfTheirLayout) {
  KvDbDatabase* db = documents->openDocument()->database();
  db->setTilemode(false);
  auto paper = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->paperSpaceId(), KvDb::OpenMode::kForWrite);
  std::vector<int> numbers;
  for (int i = 0; i < 2; ++i) {
    auto viewport = KvRxObjectImpl<KvDbViewport>::createObject();
    // Size and defaults are set before the append; the number is read from the same object
    // afterwards, because appending is the step that settles it.
    viewport->setWidth(100.0);
    viewport->setHeight(50.0);
    CJnHostAppService::get()->prepareNewViewport(viewport.get(), db);
    KvDbObjectId id;
    ASSERT_EQ(CJnNewViewportService::get()->appendViewport(paper.get(), viewport.get(), id), Kvix::eOk);
    numbers.push_back(viewport->number());
  }
  // The paper-space record stays open for writing through both appends and is closed before the
  // layout is read.
  paper->close();
  EXPECT_THAT(numbers, ElementsAre(2, 3)) << "the sheet is viewport 1";

  auto model = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId(), KvDb::OpenMode::kForWrite);
  KvDbObjectId id;
  // Model space is turned down with a status of its own. The temporary viewport lives until the
  // end of this full expression, so its raw pointer is valid during the call.
  EXPECT_EQ(
      CJnNewViewportService::get()->appendViewport(model.get(), KvRxObjectImpl<KvDbViewport>::createObject().get(), id),
      Kvix::eNotApplicable);
  model->close();

  auto layout = kvdbOpenObjectAs<KvDbLayout>(db->layoutManager()->activeLayoutId());
  const KvDbObjectIdArray viewports = layout->getViewportArray();
  // The sheet plus the two appended viewports make three. ASSERT is used because the lines below
  // index up to 2.
  ASSERT_EQ(viewports.size(), 3u);
  EXPECT_EQ(CJnHostAppService::get()->currentViewport(db), viewports[0]) << "no floating viewport active: the sheet";
  // The candidates are passed in layout order, so the expected one is both the last in the list
  // and the last appended.
  EXPECT_EQ(CJnHostAppService::get()->pickViewport(layout.get(), {viewports[1], viewports[2]}), viewports[2])
      << "the topmost of the candidates";
  layout->close();
}

TEST_F(Host, PickBoxAndViewportNumbering) {
  CJnPickBoxService* pickBox = CJnPickBoxService::get();
  EXPECT_DOUBLE_EQ(pickBox->pickBoxHalfSize(3), 3.0);
  EXPECT_DOUBLE_EQ(pickBox->pickBoxHalfSize(0), 1.0) << "at least one pixel";
  // 3 scaled by 1.5 is 4.5, and the expected half size is the whole number 5. The scale belongs to
  // the shared service, hence the return to 1.0 afterwards.
  pickBox->setDisplayScale(1.5);
  EXPECT_DOUBLE_EQ(pickBox->pickBoxHalfSize(3), 5.0);
  pickBox->setDisplayScale(1.0);

  KvDbDatabase* db = documents->openDocument()->database();
  CJnViewportNumbering* numbering = host->viewportNumbering();
  // No viewports are needed here: two different object ids are enough as keys.
  const KvDbObjectId a = db->viewportTableId();
  const KvDbObjectId b = db->layerTableId();
  // Looking up must come before windowId(a), which hands out a number and keeps it. 0 means no
  // number, both for an id not seen yet and for the null id below.
  EXPECT_EQ(numbering->findWindowId(a), 0);
  const int32_t idA = numbering->windowId(a);
  const int32_t idB = numbering->windowId(b);
  EXPECT_NE(idA, idB);
  EXPECT_EQ(numbering->windowId(a), idA) << "kept";
  EXPECT_EQ(numbering->windowId(KvDbObjectId()), 0);

  uint32_t color = 0;
  EXPECT_FALSE(host->displayColors()->itemColor(static_cast<int32_t>(CJnColorItem::kHighlightFrame), color));
  // The argument picks the model (0) or paper (1) colours. The three expected values have equal
  // channels, so these checks say nothing about channel order.
  EXPECT_EQ(host->displayColors()->backgroundColor(0), 0x000000u);
  EXPECT_EQ(host->displayColors()->backgroundColor(1), 0xFFFFFFu) << "the sheet of a paper-space layout is white";
  EXPECT_EQ(host->displayColors()->color(1, 1), 0x808080u) << "in a grey surround";
}

}  // namespace

namespace {

TEST(PlotStyles, TablesReadFromTextByColourAndName) {
  CJnPlotStyleFiles files;
  std::string text = "# a colour-dependent table\nlineweights 0.25 0.50\n";
  // Builds Color_1 to Color_255, with keys on the first alone. Styles are read back by zero-based
  // index, so Color_1 is styleAt(0) and 254 is the last valid index; 255 yields null.
  for (int i = 1; i <= 255; ++i)
    text +=
        "style Color_" + std::to_string(i) + (i == 1 ? " color=0,0,0 lineweight=2 end=round screening=50" : "") + "\n";
  KvPsPlotStyleTable* table = files.parse(text, L"mono.kvps");
  ASSERT_NE(table, nullptr) << files.lastError();
  EXPECT_TRUE(table->isColorDependent());
  EXPECT_EQ(table->fullName(), L"mono.kvps");
  // This reference points into the table, so release() has to wait until the last check.
  const KvPsPlotStyleData& red = table->styleAt(0)->record();
  EXPECT_EQ(red.color, KvCmEntityColor(0, 0, 0));
  EXPECT_TRUE(red.flags & KvPsPlotStyleData::kOwnColor);
  // The style counts lineweights from 1 while lineweightAt counts from 0: lineweight=2 means index
  // 1, which holds 0.50.
  EXPECT_DOUBLE_EQ(red.lineweight, 2.0) << "1 + the index of 0.50";
  EXPECT_DOUBLE_EQ(table->lineweightAt(1), 0.50);
  EXPECT_EQ(red.endStyle, KvPsPlotStyleData::EndStyle::kRound);
  EXPECT_EQ(red.screening, 50);
  EXPECT_EQ(table->styleAt(1)->record(), KvPsPlotStyleData::kDefault) << "a style without keys changes nothing";
  EXPECT_EQ(table->styleAt(255), nullptr);
  // Names are matched without regard to case: color_2 finds Color_2.
  EXPECT_EQ(table->styleNamed(L"color_2"), table->styleAt(1));
  table->release();
}

TEST(PlotStyles, BadTablesAreRefusedWithTheLine) {
  // Each text holds one fault, and the message counts lines from 1. The duplicate pair differs in
  // case alone, and lineweight=2 fails because one listed weight allows no index above 1. NaN is
  // worth its own case because comparisons such as < and > with it are false, so a check for too
  // small or too large would let it through.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"style A\nstyle a\n", "line 2: the style a is named twice"},
      {"style A colour=1,2,3\n", "line 1: unknown key colour"},
      {"style A color=300,0,0\n", "line 1: a colour is R,G,B with each part 0 to 255, or object"},
      {"style A screening=101\n", "line 1: screening is out of range"},
      {"lineweights 0.25\nstyle A lineweight=2\n", "line 2: the lineweight index lies beyond the lineweights"},
      {"lineweights 0.25 nan\n", "line 1: a lineweight is 0 to 100 millimetres"},
      {"pens 1 2\n", "line 1: unknown statement pens"},
      {"style\n", "line 1: a style needs a name"},
      {"style A end\n", "line 1: expected key=value, found end"},
  };
  CJnPlotStyleFiles files;
  // One reader serves all cases, so each failure must replace the error text of the one before. A
  // refused table is null and leaves nothing to release.
  for (const auto& c : cases) {
    EXPECT_EQ(files.parse(c.text, L"bad"), nullptr) << c.text;
    EXPECT_EQ(files.lastError(), c.error) << c.text;
  }
  EXPECT_EQ(files.loadPlotStyleTable(L"no/such/file.kvps"), nullptr);
  EXPECT_EQ(files.lastError(), "cannot read the file");
}

TEST(PlotStyles, TheHostLoadsTablesThroughItsSettings) {
  CJnSettings* settings = CJnSystem::instance()->settings();
  const std::string path = ::testing::TempDir() + "kvcore_plot_styles.kvps";
  // Covers the early returns of the ASSERTs below. The path is captured by reference, which works
  // because it is declared first and so destroyed after the guard.
  const ScopeExit restore([settings, &path] {
    settings->setPlotStyleService(nullptr);
    std::remove(path.c_str());
  });
  CJnSystem::instance()->usePlotStyleFiles();
  ASSERT_EQ(settings->plotStyleService(), CJnSystem::instance()->plotStyleFiles());
  {
    // The inner scope closes the stream, which flushes the text to disk before the table is
    // loaded.
    std::ofstream file(path);
    file << "lineweights 0.35\nstyle Thick lineweight=1\n";
  }
  // Widens the path one char at a time, which suits ASCII paths.
  const std::wstring widePath(path.begin(), path.end());
  const std::wstring found =
      kvdbHostApplicationServices()->findFile(widePath.c_str(), nullptr, KvDb::FindFileHint::kPlotStyleFile);
  EXPECT_EQ(found, widePath);
  KvPsPlotStyleTable* table = settings->plotStyleService()->loadPlotStyleTable(found.c_str());
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->isColorDependent());
  // The record keeps the 1-based index, 1, and not the 0.35 it refers to.
  EXPECT_DOUBLE_EQ(table->styleNamed(L"thick")->record().lineweight, 1.0);
  table->release();
  // Removed here so that the last check can see the search fail; the guard's second remove then
  // just finds nothing.
  std::remove(path.c_str());
  settings->setPlotStyleService(nullptr);
  EXPECT_TRUE(kvdbHostApplicationServices()->findFile(widePath.c_str()).empty()) << "gone";
}

}  // namespace

namespace {

TEST(Coordinates, UcsPointsBecomeWorldPointsOfTheWorkingDrawing) {
  const ScopeExit closeDocuments([] { CJnSystem::instance()->resetHostParts(); });
  KvGePoint3d wcs;
  // On failure the output still receives the input point unchanged.
  EXPECT_FALSE(kvdbUcs2Wcs(KvGePoint3d(1, 2, 3), wcs)) << "no working drawing";
  EXPECT_EQ(wcs, KvGePoint3d(1, 2, 3));

  KvDbDatabase* db = CJnSystem::instance()->documentManager()->openDocument()->database();
  // A UCS at (10, 0, 0) turned a quarter turn about Z: its X axis is the world's Y.
  db->setSysVar(L"UCSORG", KvResBuf::newPoint3d(KvGePoint3d(10, 0, 0)).get());
  // The axes are deliberately neither unit length nor perpendicular. X (0, 2, 0) becomes (0, 1,
  // 0), and Y (-1, 0.5, 0) without its part along X becomes (-1, 0, 0). The point (1, 2, 3) is
  // then (10, 0, 0) + 1·X + 2·Y + 3·Z = (8, 1, 3).
  db->setSysVar(L"UCSXDIR", KvResBuf::newPoint3d(KvGePoint3d(0, 2, 0)).get());
  db->setSysVar(L"UCSYDIR", KvResBuf::newPoint3d(KvGePoint3d(-1, 0.5, 0)).get());
  ASSERT_TRUE(kvdbUcs2Wcs(KvGePoint3d(1, 2, 3), wcs));
  EXPECT_TRUE(wcs.isEqualTo(KvGePoint3d(8, 1, 3))) << wcs.x << " " << wcs.y << " " << wcs.z;
  // With the origin added, the result would be (10, 1, 0).
  ASSERT_TRUE(kvdbUcs2Wcs(KvGePoint3d(1, 0, 0), wcs, true));
  EXPECT_TRUE(wcs.isEqualTo(KvGePoint3d(0, 1, 0))) << "a displacement ignores the origin";

  // Y now runs along X, so nothing is left of it once its part along X is taken away.
  db->setSysVar(L"UCSYDIR", KvResBuf::newPoint3d(KvGePoint3d(0, 5, 0)).get());
  EXPECT_FALSE(kvdbUcs2Wcs(KvGePoint3d(1, 2, 3), wcs)) << "parallel axes span no plane";
  // Without a view the transform is the identity.
  EXPECT_TRUE(jntfWorld2Screen(nullptr).isEqualTo(KvGeMatrix3d()));
}

}  // namespace
