// The module's graphics contexts: host flags and notifiers, plot styles from a host-loaded table, and the
// regeneration-abort latch.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kvbase/gi/KvGiSelectionStyle.h"
#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvcore/KvPsPlotStyleTable.h"
#include "model/contexts/KvGiGraphicContext.h"

namespace {

using Flag = KvPsPlotStyleData::Flag;

// Counts its notifications and keeps the last direction and length. The mode is fixed at
// construction, because the context reads it to decide about its host flags.
class RecordingNotify : public KvGiTextProcNotify {
 public:
  explicit RecordingNotify(int32_t mode) : m_mode(mode) {}
  int32_t mode() const override { return m_mode; }
  void onText(const KvGePoint3d&, const KvGeVector3d& direction, const KvGeVector3d&, const wchar_t*,
              int32_t length) override {
    ++calls;
    lastDirection = direction;
    lastLength = length;
  }
  int calls = 0;
  KvGeVector3d lastDirection;
  int32_t lastLength = 0;

 private:
  int32_t m_mode;
};

TEST(DefaultContextEx, StartsWithPolyDrawAndKeepsHostFlagsBitByBit) {
  KvSmartPtr<KvGiDefaultContextEx> context(new KvRxObjectImpl<KvGiDefaultContextEx>(), kKvRxObjAttach);
  EXPECT_TRUE(context->ttfPolyDrawMode());
  EXPECT_EQ(context->textProcNotify(), nullptr);
  EXPECT_TRUE(context->isConstructed());
  context->setHostFlag(KvGiDefaultContextEx::kHostOwn20, true);
  context->setHostFlag(KvGiDefaultContextEx::kSharePaperSpace, true);
  // The two flags are 0x20 and 0x2, which gives 0x22. Setting 0x200 later and clearing 0x20 leaves
  // 0x202, so each call touches its own bit alone.
  EXPECT_EQ(context->hostFlags(), 0x22u);
  context->setHostFlag(static_cast<KvGiDefaultContextEx::HostFlag>(0x8), true);
  EXPECT_EQ(context->hostFlags(), 0x22u) << "a bit the host does not use";
  context->setHostFlag(KvGiDefaultContextEx::kHostOwn200, true);
  EXPECT_TRUE(context->hasHostOwn200());
  context->setHostFlag(KvGiDefaultContextEx::kHostOwn20, false);
  EXPECT_EQ(context->hostFlags(), 0x202u);
  context->clearHostFlags();
  EXPECT_EQ(context->hostFlags(), 0u);
}

TEST(DefaultContextEx, EmptyTextIsNotDrawnNorNotified) {
  KvSmartPtr<KvGiDefaultContextEx> context(new KvRxObjectImpl<KvGiDefaultContextEx>(), kKvRxObjAttach);
  RecordingNotify notify(0);
  context->setTextProcNotify(nullptr, &notify);
  KvGiConveyorGeometry geometry;
  KvGiTextStyle style;
  // The cast gives the list one element type. Both forms of empty text are tried with length -1,
  // so the context has to find the emptiness itself, and it must do so without reading through the
  // null pointer.
  for (const wchar_t* text : {static_cast<const wchar_t*>(nullptr), L""})
    context->drawText(geometry, KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), text, -1, false, style);
  EXPECT_EQ(notify.calls, 0);
  // The direct call proves that the notifier was attached all along, so the zero count above came
  // from the empty text. The direction (1, 0, 0) times the scale 2.5 arrives as (2.5, 0, 0).
  context->initTextProc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), L"ab", 2, 2.5);
  EXPECT_EQ(notify.calls, 1);
  EXPECT_EQ(notify.lastDirection, KvGeVector3d(2.5, 0, 0)) << "the vectors come scaled";
}

TEST(GraphicContext, ANotifierOfTextModeRaisesItsHostFlag) {
  KvSmartPtr<KvGiGraphicContext> context(new KvRxObjectImpl<KvGiGraphicContext>(), kKvRxObjAttach);
  RecordingNotify text(2);
  RecordingNotify other(1);
  // Mode 2 raises the flag. Replacing the notifier by one of mode 1, or clearing it, has to lower
  // the flag again, so it follows the current notifier and does not pile up.
  context->setTextProcNotify(&text, &text);
  EXPECT_EQ(context->hostFlags(), uint32_t{KvGiDefaultContextEx::kNotifiedText});
  context->setTextProcNotify(&other, &other);
  EXPECT_EQ(context->hostFlags(), 0u);
  context->setTextProcNotify(&text, &text);
  context->clearTextProcNotify();
  EXPECT_EQ(context->hostFlags(), 0u);
  EXPECT_EQ(context->textProcNotify(), nullptr);
  EXPECT_EQ(context->defaultLineWeight(), KvGiLineWeight::kByDefault);
}

// A plot-style service that hands out one table made from records.
class TableService : public CJnPlotStyleService {
 public:
  // Hands out a new table for one name and null for any other, which is how the tests provoke a
  // failed load. The four styles answer to colour indexes 1 to 4 in the order listed.
  KvPsPlotStyleTable* loadPlotStyleTable(const wchar_t* name) override {
    ++loads;
    if (std::wstring(name) != L"pens.ctb")
      return nullptr;
    KvPsPlotStyleData white;
    white.color = KvCmEntityColor(255, 255, 255);
    // A weight of 0 stands for the object's own weight; the context reports it as -1.
    white.lineweight = 0.0;
    KvPsPlotStyleData grey = white;
    // Grey starts with the own-colour flag set although its colour is pure white, so the test can
    // see that flag being dropped while the other two stay.
    grey.flags = Flag::kGrayscale | Flag::kOwnColor | Flag::kDither;
    KvPsPlotStyleData red;
    red.color = KvCmEntityColor(255, 0, 0);
    // Weights count from one into the table's list: 5 means index 4, which is 0.5.
    red.lineweight = 5.0;
    KvPsPlotStyleData outside = red;
    // Weight 9 would be index 8 in a list of six, so this style cannot be resolved.
    outside.lineweight = 9.0;
    return new KvPsPlotStyleTable(L"C:\\pens.ctb", {0.0, 0.1, 0.2, 0.3, 0.5, 0.7},
                                  {{L"White", white}, {L"Grey", grey}, {L"Red", red}, {L"Outside", outside}});
  }
  int loads = 0;
};

class PlotStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = CJnSystem::instance()->settings();
    ASSERT_TRUE(settings);
    // The settings object is shared by the whole process, so the host's own service is remembered
    // here and put back in TearDown, before the fixture's service is destroyed.
    saved = settings->plotStyleService();
    settings->setPlotStyleService(&service);
  }
  void TearDown() override { settings->setPlotStyleService(saved); }

  // Starts from fresh data on each call, so no value from an earlier lookup can pass for an
  // answer.
  KvPsPlotStyleData styleOf(int32_t index) const {
    KvPsPlotStyleData data;
    context->plotStyle(index, data);
    return data;
  }

  CJnSettings* settings = nullptr;
  CJnPlotStyleService* saved = nullptr;
  TableService service;
  KvSmartPtr<KvGiGraphicContext> context{new KvRxObjectImpl<KvGiGraphicContext>(), kKvRxObjAttach};
};

// Both ways of asking, by colour index and by object id, give the default while no table is
// loaded, and a failed first load leaves the full name empty.
TEST_F(PlotStyles, WithoutATableEverythingIsTheDefaultStyle) {
  EXPECT_EQ(context->plotStyleType(), KvGiPlotStyleType::kNone);
  EXPECT_EQ(styleOf(1), KvPsPlotStyleData::kDefault);
  KvPsPlotStyleData byName;
  context->plotStyle(KvGiObjectId{}, byName);
  EXPECT_EQ(byName, KvPsPlotStyleData::kDefault);
  EXPECT_FALSE(context->loadPlotStyleTable(L"missing.ctb"));
  EXPECT_EQ(context->getPlotStyleFullName(), L"");
}

TEST_F(PlotStyles, TableStylesSettleTheirColourFlagsAndLineWeights) {
  ASSERT_TRUE(context->loadPlotStyleTable(L"pens.ctb"));
  EXPECT_EQ(context->getPlotStyleFullName(), L"C:\\pens.ctb");
  EXPECT_EQ(context->plotStyleType(), KvGiPlotStyleType::kByColor) << "no database";

  const KvPsPlotStyleData white = styleOf(1);
  EXPECT_EQ(white.flags & (Flag::kGrayscale | Flag::kOwnColor), 0u) << "pure white keeps the drawable's colour";
  EXPECT_EQ(white.lineweight, -1.0) << "line weight 0 is the object's";
  const KvPsPlotStyleData grey = styleOf(2);
  EXPECT_EQ(grey.flags, uint32_t{Flag::kGrayscale | Flag::kDither});
  const KvPsPlotStyleData red = styleOf(3);
  // Red is not white, so it keeps the own-colour flag that White and Grey lose.
  EXPECT_EQ(red.flags, uint32_t{Flag::kOwnColor});
  EXPECT_EQ(red.lineweight, 0.5) << "the table's weight at index 4";
  EXPECT_EQ(red.color, KvCmEntityColor(255, 0, 0));

  // Indexes the table cannot answer give the default style instead of reading past it.
  for (int32_t index : {0, -5, 4, 5, 256, 100000})
    EXPECT_EQ(styleOf(index), KvPsPlotStyleData::kDefault) << index;

  EXPECT_FALSE(context->loadPlotStyleTable(L"missing.ctb"));
  EXPECT_EQ(context->getPlotStyleFullName(), L"C:\\pens.ctb") << "a failed load keeps the table";
  // Releasing takes the type back to none, the same state as before the first load.
  context->releasePlotStyleTable();
  EXPECT_EQ(context->plotStyleType(), KvGiPlotStyleType::kNone);
}

class CountingAbort : public KvGiRegenAbortCallback {
 public:
  // fetch_add returns the count before the call, so calls one to three answer 0, the fourth
  // answers 1 and later ones answer 0 again. The counter is atomic because several threads may ask
  // at once.
  int32_t shouldAbort() override { return answers.fetch_add(1) == 3 ? 1 : 0; }
  std::atomic<int> answers{0};
};

TEST(GraphicContext, TheAbortLatchHoldsForEveryThreadUntilCleared) {
  KvSmartPtr<KvGiGraphicContext> context(new KvRxObjectImpl<KvGiGraphicContext>(), kKvRxObjAttach);
  EXPECT_FALSE(context->regenAbort()) << "no callback";
  CountingAbort callback;
  context->setAbortCallback(&callback);
  // These three calls use up the answers of 0, so the next one gets the single request to stop.
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(context->regenAbort());
  EXPECT_TRUE(context->regenAbort()) << "the callback's fourth answer asks to stop";

  std::atomic<int> seen{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      // Four threads with 100 questions each must count 400 aborts. One question that got past the
      // latch would be answered 0 and lower the sum.
      for (int i = 0; i < 100; ++i)
        seen += context->regenAbort() ? 1 : 0;
    });
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(seen.load(), 400) << "the callback answers 0 now, but the latch holds";
  EXPECT_EQ(callback.answers.load(), 4) << "a set latch asks the callback no more";

  context->clearRegenAbort();
  // With the latch cleared the callback is asked a fifth time and answers 0.
  EXPECT_FALSE(context->regenAbort());
}

TEST(GraphicContext, SelectionStylesColourKindOneAndStippleEveryOtherKind) {
  KvSmartPtr<KvGiGraphicContext> context(new KvRxObjectImpl<KvGiGraphicContext>(), kKvRxObjAttach);
  for (const uint32_t kind : {0u, 2u, 7u}) {
    KvGiSelectionStyle style;
    // The style starts out in the opposite state, so leftover colour settings would show if the
    // context did not overwrite them. The masked case below starts from stippling for the same
    // reason.
    style.setForColorMasking();
    EXPECT_EQ(context->selectionStyle(kind, style), 2) << kind;
    for (int entry = 0; entry < KvGiSelectionStyle::kNumEntries; ++entry)
      for (const KvGiSelectionStyle::Slot& slot : style.entry(entry).slots)
        EXPECT_EQ(slot.flags, uint32_t(KvGiSelectionStyle::kStipple)) << "kind " << kind << ", entry " << entry;
  }

  KvGiSelectionStyle masked;
  masked.setForStippling();
  EXPECT_EQ(context->selectionStyle(KvGiGraphicContext::kColorMaskedSelection, masked), 2);
  for (int entry = 0; entry < KvGiSelectionStyle::kNumEntries; ++entry) {
    const KvGiSelectionStyle::Entry& e = masked.entry(entry);
    EXPECT_EQ(e.slots[0].flags, uint32_t(KvGiSelectionStyle::kColorSet)) << entry;
    EXPECT_EQ(e.slots[0].color.getRGBM(), KvCmEntityColor::fromIndex(7).getRGBM()) << "the edges in colour 7";
    // The byte 0x53 is red and 0xFB is blue, with 0x8B between them. The two checks below pin that
    // order, so swapped channels cannot pass.
    EXPECT_EQ(e.slots[1].color.getRGBM(), 0xC2538BFBu) << "the faces in their true colour";
    EXPECT_EQ(e.slots[1].color.red(), 0x53);
    EXPECT_EQ(e.slots[1].color.blue(), 0xFB);
  }
}

}  // namespace
