#include "renderer/device/KvTrVecViewModHandler.h"

#include <iterator>

namespace {

using Kind = ViewModification::Kind;

bool isViewAddition(Kind kind) {
  return kind == ViewModification::kViewAdded || kind == ViewModification::kViewInserted;
}

bool sameSubject(const ViewModification& a, const ViewModification& b) {
  if (a.isOverlayKind() != b.isOverlayKind())
    return false;
  return a.isOverlayKind() ? a.overlay == b.overlay : a.view == b.view;
}

}  // namespace

void KvTrVecViewModHandler::recordView(ViewModification::Kind kind, KvGsView* view, uint32_t position) {
  ViewModification record;
  record.kind = kind;
  record.view = view;
  record.position = position;
  m_records.push_back(record);
}

void KvTrVecViewModHandler::recordOverlay(ViewModification::Kind kind, int32_t overlay) {
  ViewModification record;
  record.kind = kind;
  record.overlay = overlay;
  m_records.push_back(record);
}

void KvTrVecViewModHandler::compact() {
  for (auto record = m_records.begin(); record != m_records.end();) {
    // The next record of the same subject decides; records of other subjects in between stay as they are.
    auto later = std::next(record);
    while (later != m_records.end() && !sameSubject(*record, *later))
      ++later;
    if (later == m_records.end() || later->position != record->position) {
      ++record;
      continue;
    }
    const Kind first = record->kind;
    const Kind second = later->kind;
    if ((isViewAddition(first) && second == ViewModification::kViewRemoved) ||
        (first == ViewModification::kOverlayActivated && second == ViewModification::kOverlayDeactivated)) {
      // Added and gone again before the rendition heard of it.
      m_records.erase(later);
      record = m_records.erase(record);
      continue;
    }
    if ((first == ViewModification::kViewRemoved && isViewAddition(second)) ||
        (first == ViewModification::kOverlayDeactivated && second == ViewModification::kOverlayActivated)) {
      record->kind = record->isOverlayKind() ? ViewModification::kOverlayReset : ViewModification::kViewReset;
      m_records.erase(later);
      continue;  // the reset may meet a further record of its subject
    }
    ++record;
  }
}
