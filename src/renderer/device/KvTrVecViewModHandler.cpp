/*
 * Keeps two separate stores: an ordered list of pending changes, and a table of overlay item
 * counts keyed by view and then by overlay. The record calls append to the list, and compact()
 * reduces it in place by pairing each entry with the last later one about the same subject. The
 * table is filled by recordOverlayData() and forgotten through dropOverlays(), which sends
 * nothing. resetOverlayData() and dropMissingOverlays() read the count first and pass it to
 * withdraw(), since the rendition must be told how many items go.
 */
#include "renderer/device/KvTrVecViewModHandler.h"

#include <iterator>
#include <vector>

#include "renderer/rendition/KvTrVisRendition.h"

namespace {

// Two entries match when they are of one group (views or overlays) and have the same key; resets match nothing.
bool matches(const ViewModification& a, const ViewModification& b) {
  // The group test is needed because the unused key keeps its default: a record for overlay 0
  // would otherwise equal a view record, whose overlay is 0 too.
  if (a.isReset() || b.isReset() || a.isOverlayKind() != b.isOverlayKind())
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
  auto entry = m_records.begin();
  while (m_records.size() >= 2 && entry != m_records.end() && std::next(entry) != m_records.end()) {
    if (entry->isReset()) {
      ++entry;
      continue;
    }
    // The last match decides, as it holds the subject's final state; the changes between are
    // overtaken by it.
    auto last = m_records.end();
    for (auto later = std::next(entry); later != m_records.end(); ++later)
      if (matches(*entry, *later))
        last = later;
    // A view added at position 2 and erased from position 2 pairs up; erased from position 1 it
    // does not, and both records stay for the replay.
    if (last == m_records.end() || last->position != entry->position) {
      ++entry;
      continue;
    }
    // Erasing from a std::list leaves the other iterators valid, so entry survives the removal of
    // the elements behind it.
    auto eraseLaterMatches = [&] {
      for (auto later = std::next(entry); later != m_records.end();)
        later = matches(*entry, *later) ? m_records.erase(later) : std::next(later);
    };
    // Add, erase and add again at one position ends as it began, so the first record stands for
    // all three.
    if (entry->isAddition() == last->isAddition()) {
      eraseLaterMatches();
      ++entry;
    } else if (entry->isAddition()) {
      // Added and gone again before the rendition heard of it.
      eraseLaterMatches();
      entry = m_records.erase(entry);
    } else {
      // Erased and back again: the rendition keeps its record, the view's or overlay's data is withdrawn.
      eraseLaterMatches();
      // The entry is not stepped over here; the next pass does that, because it is now a reset.
      entry->kind = entry->isOverlayKind() ? ViewModification::kOverlayReset : ViewModification::kViewReset;
    }
  }
}

bool KvTrVecViewModHandler::hasPendingAbout(const KvGsView* view, int32_t overlay) const {
  for (const ViewModification& record : m_records) {
    if (record.isOverlayKind() ? record.overlay == overlay : record.view == view)
      return true;
  }
  return false;
}

void KvTrVecViewModHandler::recordOverlayData(const KvGsView* view, int32_t overlay, int32_t value) {
  m_overlayData[view][overlay] = value;
}

int32_t KvTrVecViewModHandler::overlayDataValue(const KvGsView* view, int32_t overlay) const {
  // Looked up with find, as operator[] would add an empty row. A missing entry and a stored zero
  // both read as 0.
  const auto found = m_overlayData.find(view);
  if (found == m_overlayData.end())
    return 0;
  const auto value = found->second.find(overlay);
  return value == found->second.end() ? 0 : value->second;
}

void KvTrVecViewModHandler::dropOverlays(const KvGsView* view, int32_t overlay) {
  if (!view) {
    if (overlay == kAllOverlays) {
      m_overlayData.clear();
      return;
    }
    for (auto it = m_overlayData.begin(); it != m_overlayData.end();) {
      it->second.erase(overlay);
      it = it->second.empty() ? m_overlayData.erase(it) : std::next(it);
    }
    return;
  }
  const auto found = m_overlayData.find(view);
  if (found == m_overlayData.end())
    return;
  if (overlay != kAllOverlays)
    found->second.erase(overlay);
  if (overlay == kAllOverlays || found->second.empty())
    m_overlayData.erase(found);
}

void KvTrVecViewModHandler::withdraw(KvTrVisRendition& rendition, const KvGsView* view, int32_t overlay,
                                     int32_t value) {
  const auto viewport = reinterpret_cast<KvTrVisId>(view);
  const KvTrVisId id = kvTrVisOverlayId(overlay);
  // The list is emptied first; the edit then reports value items removed from index 0 and none
  // inserted.
  rendition.setViewportOverlayList(viewport, id, {});
  rendition.editViewportOverlayList(viewport, id, 0, value, {});
}

void KvTrVecViewModHandler::resetOverlayData(KvTrVisRendition& rendition, const KvGsView* view, int32_t overlay) {
  const auto found = m_overlayData.find(view);
  if (found == m_overlayData.end())
    return;
  const auto value = found->second.find(overlay);
  if (value == found->second.end() || value->second == 0)
    return;
  const int32_t old = value->second;
  // The entry stays with a zero, so a second reset sends nothing.
  value->second = 0;
  withdraw(rendition, view, overlay, old);
}

void KvTrVecViewModHandler::dropMissingOverlays(KvTrVisRendition& rendition, const KvGsView* view,
                                                uint32_t overlayMask) {
  const auto found = m_overlayData.find(view);
  if (found == m_overlayData.end())
    return;
  std::vector<int32_t> missing;
  for (auto& [overlay, value] : found->second) {
    // The range test keeps the shift defined for a 32-bit mask. With mask 0x5 and entries 0, 1 and
    // 2, overlay 1 is the missing one.
    if (overlay >= 0 && overlay < 32 && (overlayMask & (1u << overlay)))
      continue;
    if (value != 0) {
      const int32_t old = value;
      value = 0;
      withdraw(rendition, view, overlay, old);
    }
    missing.push_back(overlay);
  }
  // Done after the walk, because dropOverlays erases from the map being walked and removes the
  // view's row once it is empty.
  for (int32_t overlay : missing)
    dropOverlays(view, overlay);
}
