// The layout paper as the database draws it: the printable area's dashes, the sheet's shadow by rotation and
// background, and the host's display options switching each piece off.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvcore/CJnLayoutDisplayOptions.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/layouts/KvDbPlotSettings.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "layouts/KvGsLayoutPaper.h"
#include "support/gi/KvGiRecordingGeometry.h"

namespace {

// A drawable whose world draw is one call of the paper object.
class PaperPiece : public KvGiDrawable {
 public:
  std::function<bool(KvGiWorldDraw*)> draw;
  bool answer = false;
  bool isPersistent() const override { return false; }
  KvGiObjectId id() const override { return nullptr; }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override { return 0; }
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override {
    // The draw method is const, so the cast is what lets it keep the paper's answer for run() to
    // return.
    const_cast<PaperPiece*>(this)->answer = draw(worldDraw);
    // True tells the vectorizer that the world draw was complete, whatever the paper answered; the
    // paper's own result travels through answer instead.
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}
};

struct LayoutPaper : ::testing::Test {
  KvStaticRxObject<KvGiDefaultContextEx> context;
  KvStaticRxObject<KvGiBaseVectorizer> vectorizer;
  KvGiRecordingGeometry geometry;
  KvStaticRxObject<PaperPiece> piece;
  KvGsLayoutPaper paper;
  CJnLayoutDisplayOptions options;
  CJnLayoutDisplayOptions* hostOptions = nullptr;

  // The display options hang on the process-wide system object, so the host's pointer is kept
  // before the test's options replace it, and the destructor puts it back for the tests that
  // follow.
  LayoutPaper() {
    hostOptions = CJnSystem::instance()->layoutDisplayOptions();
    CJnSystem::instance()->setLayoutDisplayOptions(&options);
    vectorizer.setContext(&context);
    vectorizer.output().setDestinationGeometry(geometry);
    geometry.setDrawContext(&vectorizer);
    vectorizer.beginViewVectorization();
  }
  ~LayoutPaper() override { CJnSystem::instance()->setLayoutDisplayOptions(hostOptions); }

  // Draws one paper call through the vectorizer into the recording geometry. The records are
  // cleared first, so counts after a run belong to that run alone, and the result is what the
  // paper method returned.
  bool run(std::function<bool(KvGiWorldDraw*)> call) {
    geometry.clear();
    piece.draw = std::move(call);
    vectorizer.draw(&piece);
    return piece.answer;
  }
  // First to last point, which for a two-point dash is the dash itself.
  static double length(const KvGiRecord& r) { return r.points.back().distanceTo(r.points.front()); }
};

TEST_F(LayoutPaper, PrintableAreaIsDashedWithOddPiecesOnEachSide) {
  const KvGePoint3d area[4] = {{0, 0, 0}, {310, 0, 0}, {310, 100, 0}, {0, 100, 0}};
  ASSERT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPrintableArea(nullptr, d, area); }));
  int longDashes = 0, shortDashes = 0;
  for (const KvGiRecord& r : geometry.records) {
    ASSERT_EQ(r.points.size(), 2u);
    // Dashes and gaps are equally long and a side both starts and ends with a dash, so its number
    // of pieces is odd. The side of 310 has 31 pieces of 10, that is 16 dashes and 15 gaps; the
    // side of 100 has 9 pieces of 100/9, that is 5 dashes and 4 gaps.
    if (std::abs(length(r) - 10.0) < 1e-9)
      ++longDashes;
    else if (std::abs(length(r) - 100.0 / 9.0) < 1e-9)
      ++shortDashes;
  }
  EXPECT_EQ(longDashes, 32) << "16 dashes on each long side";
  EXPECT_EQ(shortDashes, 10) << "5 dashes on each short side";
  EXPECT_EQ(geometry.records.size(), 42u);

  // A sliver of paper a billion times longer than wide: its long sides are bounded, not counted out dash by dash.
  const KvGePoint3d sliver[4] = {{0, 0, 0}, {0, 1e-3, 0}, {1e6, 1e-3, 0}, {1e6, 0, 0}};
  // The two short sides still take 16 dashes each, while each long side stops at 1024. Pieces of
  // 1e-3 / 31 would otherwise split a side of 1e6 into about 31 billion.
  ASSERT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPrintableArea(nullptr, d, sliver); }));
  EXPECT_EQ(geometry.records.size(), 32u + 2 * 1024u);

  // The first two corners coincide, so the first side has no length to dash. The call still
  // answers true and simply draws nothing.
  const KvGePoint3d degenerate[4] = {{0, 0, 0}, {0, 0, 0}, {310, 100, 0}, {0, 100, 0}};
  EXPECT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPrintableArea(nullptr, d, degenerate); }));
  EXPECT_TRUE(geometry.records.empty());
}

TEST_F(LayoutPaper, ShadowLiesOffBySheetDiagonalAndTurnsWithRotation) {
  const KvGePoint3d sheet[4] = {{0, 0, 0}, {120, 0, 0}, {120, 160, 0}, {0, 160, 0}};
  KvStaticRxObject<KvDbPlotSettings> settings;
  // The sheet of 120 by 160 has a diagonal of 200, and the expected offset of 1 is 1/200 of it.
  // Unrotated, the shadow's first corner moves from the origin to (1, -1); at 180 degrees it moves
  // to (-1, 1).
  struct Case {
    KvDb::PlotRotation rotation;
    double dx;
  } cases[] = {{KvDb::PlotRotation::k0degrees, 1.0}, {KvDb::PlotRotation::k180degrees, -1.0}};
  for (const Case& c : cases) {
    settings.setPlotRotation(c.rotation);
    ASSERT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPaper(&settings, d, sheet); }));
    ASSERT_GE(geometry.records.size(), 2u);
    // The shadow is recorded before the sheet, so that the sheet covers all of it but the offset
    // rim.
    const KvGiRecord& shadow = geometry.records.front();
    EXPECT_NEAR(shadow.points[0].x, c.dx, 1e-9);
    EXPECT_NEAR(shadow.points[0].y, -c.dx, 1e-9);
  }
}

TEST_F(LayoutPaper, ShadowIsWhiteOnBlackAndTheSheetTakesTheBackground) {
  const KvGePoint3d sheet[4] = {{0, 0, 0}, {120, 0, 0}, {120, 160, 0}, {0, 160, 0}};
  context.setPaletteBackground(0);
  ASSERT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPaper(nullptr, d, sheet); }));
  ASSERT_GE(geometry.records.size(), 2u);
  EXPECT_EQ(geometry.records.front().color, KvCmEntityColor(255, 255, 255));
  EXPECT_EQ(geometry.records.back().color, KvCmEntityColor(0, 0, 0));

  // The palette colour keeps red in its lowest byte: 0x00302010 gives red 0x10, green 0x20 and
  // blue 0x30. With a background other than black the shadow turns black.
  context.setPaletteBackground(0x00302010);
  ASSERT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPaper(nullptr, d, sheet); }));
  EXPECT_EQ(geometry.records.front().color, KvCmEntityColor(0, 0, 0));
  EXPECT_EQ(geometry.records.back().color, KvCmEntityColor(0x10, 0x20, 0x30));
}

TEST_F(LayoutPaper, DisplayOptionsSwitchEachPieceOff) {
  const KvGePoint3d sheet[4] = {{0, 0, 0}, {120, 0, 0}, {120, 160, 0}, {0, 160, 0}};
  // A piece that is switched off counts as handled, so the calls answer true. That differs from
  // the false given below, when there are no options to ask.
  options.setPaperShown(false);
  options.setPrintableAreaShown(false);
  EXPECT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPaper(nullptr, d, sheet); }));
  EXPECT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPaperArea(nullptr, d, sheet); }));
  EXPECT_TRUE(run([&](KvGiWorldDraw* d) { return paper.drawPrintableArea(nullptr, d, sheet); }));
  EXPECT_TRUE(geometry.records.empty());

  CJnSystem::instance()->setLayoutDisplayOptions(nullptr);
  EXPECT_FALSE(run([&](KvGiWorldDraw* d) { return paper.drawPaper(nullptr, d, sheet); }));
  EXPECT_FALSE(run([&](KvGiWorldDraw* d) { return paper.drawPrintableArea(nullptr, d, sheet); }));
}

// The paper object is found as an extension of the layout class, and the pointer that attaching
// returned is what detaching needs.
TEST(LayoutPaperExtension, AttachedToTheLayoutClassAndDetachedAgain) {
  KvGsLayoutPaper* paper = kvgsAttachLayoutPaper();
  EXPECT_EQ(KvDbLayout::desc()->getX(KvDbLayoutPaperPE::desc()), paper);
  kvgsDetachLayoutPaper(paper);
  EXPECT_EQ(KvDbLayout::desc()->getX(KvDbLayoutPaperPE::desc()), nullptr);
}

}  // namespace
