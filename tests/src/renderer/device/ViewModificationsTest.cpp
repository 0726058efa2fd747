// The pending view and overlay changes of a renderer device and their compaction before a flush.
#include <gtest/gtest.h>

#include <vector>

#include "renderer/device/KvTrVecViewModHandler.h"

namespace {

using M = ViewModification;

std::vector<std::pair<int, uint32_t>> kinds(const KvTrVecViewModHandler& handler) {
  std::vector<std::pair<int, uint32_t>> out;
  for (const ViewModification& record : handler.records())
    out.emplace_back(record.kind, record.isOverlayKind() ? uint32_t(record.overlay) : record.position);
  return out;
}

KvGsView* fakeView(int n) { return reinterpret_cast<KvGsView*>(uintptr_t(0x1000 * n)); }

TEST(ViewModifications, CompactionDropsWhatCancelsAndResetsWhatComesBack) {
  struct Case {
    const char* name;
    std::vector<ViewModification> records;
    std::vector<std::pair<int, uint32_t>> expected;
  };
  auto view = [](M::Kind kind, int n, uint32_t position) {
    M record;
    record.kind = kind;
    record.view = fakeView(n);
    record.position = position;
    return record;
  };
  auto overlay = [](M::Kind kind, int32_t index) {
    M record;
    record.kind = kind;
    record.overlay = index;
    return record;
  };
  const Case cases[] = {
      {"three views added",
       {view(M::kViewAdded, 1, 0), view(M::kViewAdded, 2, 1), view(M::kViewAdded, 3, 2)},
       {{0, 0}, {0, 1}, {0, 2}}},
      {"added then removed",
       {view(M::kViewAdded, 1, 0), view(M::kViewAdded, 2, 1), view(M::kViewRemoved, 1, 0)},
       {{0, 1}}},
      {"removed then added back", {view(M::kViewRemoved, 1, 0), view(M::kViewAdded, 1, 0)}, {{5, 0}}},
      {"removed, added elsewhere", {view(M::kViewRemoved, 1, 0), view(M::kViewInserted, 1, 2)}, {{1, 0}, {2, 2}}},
      {"overlay off and on", {overlay(M::kOverlayDeactivated, 5), overlay(M::kOverlayActivated, 5)}, {{6, 5}}},
      {"overlay on and off", {overlay(M::kOverlayActivated, 5), overlay(M::kOverlayDeactivated, 5)}, {}},
      {"other overlays stay", {overlay(M::kOverlayActivated, 4), overlay(M::kOverlayDeactivated, 5)}, {{3, 4}, {4, 5}}},
  };
  for (const Case& c : cases) {
    KvTrVecViewModHandler handler;
    for (const ViewModification& record : c.records) {
      if (record.isOverlayKind())
        handler.recordOverlay(record.kind, record.overlay);
      else
        handler.recordView(record.kind, record.view, record.position);
    }
    handler.compact();
    EXPECT_EQ(kinds(handler), c.expected) << c.name;
  }
}

}  // namespace
