// The pending view and overlay changes of a renderer device: their compaction before a flush, what the flush sends,
// and how the per-viewport overlay data blocks are withdrawn.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "renderer/device/KvTrVecViewModHandler.h"
#include "support/renderer/RecordingRendition.h"

namespace {

using M = ViewModification;

// Reduces each record to its kind and the one number that matters for it: the overlay index for
// overlay kinds, the position for view kinds. In the expected lists 0 and 1 are a view added and
// removed, 3 and 4 an overlay activated and deactivated, 5 and 6 a view and an overlay to be
// reset.
std::vector<std::pair<int, uint32_t>> kinds(const KvTrVecViewModHandler& handler) {
  std::vector<std::pair<int, uint32_t>> out;
  for (const ViewModification& record : handler.records())
    out.emplace_back(record.kind, record.isOverlayKind() ? uint32_t(record.overlay) : record.position);
  return out;
}

// These pointers lead to no object and must never be dereferenced. They serve as distinct keys:
// view 1 is 0x1000, view 2 is 0x2000.
KvGsView* fakeView(int n) { return reinterpret_cast<KvGsView*>(uintptr_t(0x1000 * n)); }

M view(M::Kind kind, int n, uint32_t value) {
  M record;
  record.kind = kind;
  record.view = fakeView(n);
  record.position = value;
  return record;
}

M overlay(M::Kind kind, int32_t index) {
  M record;
  record.kind = kind;
  record.overlay = index;
  return record;
}

// Feeds the records in one at a time and in order, because compaction depends on which change came
// first. Overlay kinds pass on just the index, view kinds the view and its position.
void push(KvTrVecViewModHandler& handler, const std::vector<M>& records) {
  for (const M& record : records) {
    if (record.isOverlayKind())
      handler.recordOverlay(record.kind, record.overlay);
    else
      handler.recordView(record.kind, record.view, record.position);
  }
}

TEST(ViewModifications, CompactionDropsWhatCancelsAndResetsWhatComesBack) {
  struct Case {
    const char* name;
    std::vector<M> records;
    std::vector<std::pair<int, uint32_t>> expected;
  };
  // Add then remove leaves nothing, as the rendition never saw the item. Remove then add leaves a
  // reset, as it still holds the old one. For views the reset needs equal positions: removed at 1
  // and added at 3 stays as two records.
  const Case cases[] = {
      {"empty", {}, {}},
      {"one entry", {view(M::kViewAdded, 1, 0)}, {{0, 0}}},
      {"three views added",
       {view(M::kViewAdded, 1, 0), view(M::kViewAdded, 2, 1), view(M::kViewAdded, 3, 2)},
       {{0, 0}, {0, 1}, {0, 2}}},
      {"added then erased", {view(M::kViewAdded, 1, 2), view(M::kViewRemoved, 1, 2)}, {}},
      {"others stay", {view(M::kViewAdded, 1, 0), view(M::kViewAdded, 2, 1), view(M::kViewRemoved, 1, 0)}, {{0, 1}}},
      {"erased then added back", {view(M::kViewRemoved, 1, 1), view(M::kViewAdded, 1, 1)}, {{5, 1}}},
      {"values differ", {view(M::kViewRemoved, 1, 1), view(M::kViewAdded, 1, 3)}, {{1, 1}, {0, 3}}},
      {"overlay activated twice", {overlay(M::kOverlayActivated, 4), overlay(M::kOverlayActivated, 4)}, {{3, 4}}},
      {"overlay off and on", {overlay(M::kOverlayDeactivated, 6), overlay(M::kOverlayActivated, 6)}, {{6, 6}}},
      {"overlay on and off", {overlay(M::kOverlayActivated, 5), overlay(M::kOverlayDeactivated, 5)}, {}},
      {"other overlays stay", {overlay(M::kOverlayActivated, 4), overlay(M::kOverlayDeactivated, 5)}, {{3, 4}, {4, 5}}},
      // The last matching entry decides: added, erased and added again is one addition.
      {"the last entry decides",
       {view(M::kViewAdded, 1, 0), view(M::kViewRemoved, 1, 0), view(M::kViewAdded, 1, 0)},
       {{0, 0}}},
  };
  for (const Case& c : cases) {
    KvTrVecViewModHandler handler;
    push(handler, c.records);
    // Called by hand so that the compacted records can be read; a flush would use them up.
    handler.compact();
    EXPECT_EQ(kinds(handler), c.expected) << c.name;
  }
}

// Writes down the arguments of the calls the flush makes.
class FlushRecorder : public RecordingRendition {
 public:
  // Each row is call name, viewport id, overlay id and a number: the entry count when a list is
  // set, the removed count when one is edited, otherwise 0. Viewport 0 marks calls that concern an
  // overlay as a whole.
  std::vector<std::tuple<std::string, KvTrVisId, KvTrVisId, int64_t>> args;
  std::vector<std::pair<KvTrVisId, KvTrVisOverlayDef>> overlays;

  // The base method is called as well, in this and the other overrides, so that count() goes on
  // working beside the rows.
  void addOverlay(KvTrVisId id, const KvTrVisOverlayDef& def) override {
    RecordingRendition::addOverlay(id, def);
    overlays.emplace_back(id, def);
    args.emplace_back("addOverlay", 0, id, 0);
  }
  void removeOverlay(KvTrVisId id) override {
    RecordingRendition::removeOverlay(id);
    args.emplace_back("removeOverlay", 0, id, 0);
  }
  void setViewportOverlayList(KvTrVisId viewport, KvTrVisId id, std::span<const uint64_t> entries) override {
    RecordingRendition::setViewportOverlayList(viewport, id, entries);
    args.emplace_back("setViewportOverlayList", viewport, id, static_cast<int64_t>(entries.size()));
  }
  void editViewportOverlayList(KvTrVisId viewport, KvTrVisId id, uint32_t first, int32_t removed,
                               std::span<const uint64_t> inserted) override {
    RecordingRendition::editViewportOverlayList(viewport, id, first, removed, inserted);
    args.emplace_back("editViewportOverlayList", viewport, id, removed);
  }
};

// The flush uses the address of a view as its viewport id, so expected rows can be built from the
// same number.
KvTrVisId idOf(int n) { return reinterpret_cast<KvTrVisId>(fakeView(n)); }

TEST(ViewModifications, AViewPutBackWithdrawsItsOverlayDataAndNothingElse) {
  KvTrVecViewModHandler handler;
  // The arguments are view, overlay index and the amount recorded for it. These amounts, 4 and 2,
  // come back below as the removed counts.
  handler.recordOverlayData(fakeView(1), 0, 4);
  handler.recordOverlayData(fakeView(1), 3, 2);
  push(handler, {view(M::kViewRemoved, 1, 1), view(M::kViewAdded, 1, 1)});
  handler.compact();
  FlushRecorder rendition;
  handler.flush(rendition);
  using Row = std::tuple<std::string, KvTrVisId, KvTrVisId, int64_t>;
  // Each overlay with data gets an empty list and then an edit that removes the recorded amount.
  // Overlay 0 keeps id 0, the others have their index plus 65535, so overlay 3 is 65538.
  EXPECT_EQ(rendition.args, (std::vector<Row>{{"setViewportOverlayList", idOf(1), 0, 0},
                                              {"editViewportOverlayList", idOf(1), 0, 4},
                                              {"setViewportOverlayList", idOf(1), 65538, 0},
                                              {"editViewportOverlayList", idOf(1), 65538, 2}}));
  // The view goes and comes back at the same position, so the viewport itself stays and just its
  // overlay data is withdrawn.
  EXPECT_EQ(rendition.count("removeViewport") + rendition.count("addViewport"), 0u);
  EXPECT_TRUE(handler.overlayDataTable().empty());
  EXPECT_TRUE(handler.empty());
}

TEST(ViewModifications, ADeactivatedOverlayGoesOnceForAllViews) {
  KvTrVecViewModHandler handler;
  handler.recordOverlayData(fakeView(1), 6, 3);
  handler.recordOverlayData(fakeView(2), 6, 5);
  handler.recordOverlayData(fakeView(2), 0, 1);
  handler.recordOverlay(M::kOverlayDeactivated, 6);
  FlushRecorder rendition;
  handler.flush(rendition);
  using Row = std::tuple<std::string, KvTrVisId, KvTrVisId, int64_t>;
  // Removing overlay 6 (6 + 65535 = 65541) needs one call whatever the number of views, so no
  // viewport list is touched even though two views held data for it.
  EXPECT_EQ(rendition.args, (std::vector<Row>{{"removeOverlay", 0, 65541, 0}}));
  // An amount that is not in the table reads as 0, the same as one recorded as 0; the table itself
  // has to be asked to tell the two apart.
  EXPECT_EQ(handler.overlayDataValue(fakeView(1), 6), 0);
  EXPECT_EQ(handler.overlayDataTable().count(fakeView(1)), 0u) << "a view left without overlays goes";
  EXPECT_EQ(handler.overlayDataValue(fakeView(2), 0), 1);
}

TEST(ViewModifications, AnOverlayBackAgainIsResetInEveryViewHoldingData) {
  KvTrVecViewModHandler handler;
  handler.recordOverlayData(fakeView(1), 6, 3);
  // An amount of 0 means there is nothing to withdraw: view 2 gets no calls below, yet its entry
  // leaves the table along with that of view 1.
  handler.recordOverlayData(fakeView(2), 6, 0);
  push(handler, {overlay(M::kOverlayDeactivated, 6), overlay(M::kOverlayActivated, 6)});
  handler.compact();
  FlushRecorder rendition;
  handler.flush(rendition);
  using Row = std::tuple<std::string, KvTrVisId, KvTrVisId, int64_t>;
  EXPECT_EQ(rendition.args, (std::vector<Row>{{"setViewportOverlayList", idOf(1), 65541, 0},
                                              {"editViewportOverlayList", idOf(1), 65541, 3}}));
  EXPECT_TRUE(handler.overlayDataTable().empty());
}

TEST(ViewModifications, OverlayRecordsFollowTheOverlayTraits) {
  KvTrVecViewModHandler handler;
  // Activating all 13 in ascending order lets the loop below match each definition to its index,
  // since the flush keeps that order.
  for (int32_t index = 0; index < 13; ++index)
    handler.recordOverlay(M::kOverlayActivated, index);
  FlushRecorder rendition;
  handler.flush(rendition);
  // Each pair is flags and render order, placed by overlay index. The render orders are the 13
  // values from -3 to 9, each used once, and do not follow the index: overlay 3 comes first with
  // -3 and overlay 10 last with 9.
  const std::pair<uint16_t, int16_t> expected[13] = {{0x3C7, 0}, {0x1, 5},   {0x1, 4},   {0x1, -3}, {0x3C7, -1},
                                                     {0x3C7, 2}, {0x19, 6},  {0x3D7, 7}, {0x1, 8},  {0x1C3, 1},
                                                     {0x29, 9},  {0x1C3, 3}, {0x1C3, -2}};
  ASSERT_EQ(rendition.overlays.size(), 13u);
  for (int32_t index = 0; index < 13; ++index) {
    const auto& [id, def] = rendition.overlays[static_cast<size_t>(index)];
    EXPECT_EQ(id, index == 0 ? 0u : KvTrVisId(index + 65535)) << index;
    EXPECT_EQ(def.flags, expected[index].first) << index;
    EXPECT_EQ(def.renderOrder, expected[index].second) << index;
  }
}

TEST(ViewModifications, MissingOverlaysAreWithdrawnAndForgotten) {
  KvTrVecViewModHandler handler;
  handler.recordOverlayData(fakeView(1), 0, 2);
  handler.recordOverlayData(fakeView(1), 4, 7);
  handler.recordOverlayData(fakeView(1), 5, 0);
  FlushRecorder rendition;
  // The last argument is a mask with one bit for each overlay index. 0x1 keeps overlay 0, so 4 and
  // 5 count as missing; the calls go straight to the rendition without a flush.
  handler.dropMissingOverlays(rendition, fakeView(1), 0x1);
  using Row = std::tuple<std::string, KvTrVisId, KvTrVisId, int64_t>;
  EXPECT_EQ(rendition.args, (std::vector<Row>{{"setViewportOverlayList", idOf(1), 65539, 0},
                                              {"editViewportOverlayList", idOf(1), 65539, 7}}));
  // Overlay 5 had an amount of 0, so it caused no call, but it is forgotten like overlay 4. The
  // one entry left is overlay 0.
  EXPECT_EQ(handler.overlayDataTable().at(fakeView(1)).size(), 1u);
}

}  // namespace
