// The view changes that a renderer device has not yet told its rendition: views added, inserted and erased, and
// overlays activated and deactivated, in the order they happened. The next update compacts the list (changes that
// cancel each other go) and flushes it into the rendition as viewport and overlay records. The handler also remembers
// which per-viewport overlay data blocks the views handed to the rendition, so that it can withdraw them when a view
// or an overlay goes away.
#pragma once

#include <cstdint>
#include <list>
#include <map>

class KvGsView;
class KvTrVisRendition;

struct ViewModification {
  enum Kind : uint32_t {
    kViewAdded = 0,
    kViewRemoved = 1,
    kViewInserted = 2,
    kOverlayActivated = 3,
    kOverlayDeactivated = 4,
    // Made by the compaction: a view erased and put back with the same value keeps its viewport and has its overlay
    // data withdrawn; an overlay deactivated and activated again keeps its record and has its data withdrawn.
    kViewReset = 5,
    kOverlayReset = 6,
  };

  Kind kind = kViewAdded;
  bool flag = false;         // always false
  KvGsView* view = nullptr;  // the key of the view kinds
  int32_t overlay = 0;       // the key of the overlay kinds
  // Added: the number of views before the add; erased: the view's position (0 when absent); inserted: the insert
  // position; the overlay kinds: 0.
  uint32_t position = 0;

  bool isOverlayKind() const {
    return kind == kOverlayActivated || kind == kOverlayDeactivated || kind == kOverlayReset;
  }
  bool isReset() const { return kind == kViewReset || kind == kOverlayReset; }
  bool isAddition() const { return kind == kViewAdded || kind == kViewInserted || kind == kOverlayActivated; }
};

class KvTrVecViewModHandler {
 public:
  // The overlay index that stands for every overlay in the removal operations.
  static constexpr int32_t kAllOverlays = 0x1FFF;

  void recordView(ViewModification::Kind kind, KvGsView* view, uint32_t position);
  void recordOverlay(ViewModification::Kind kind, int32_t overlay);
  void pushViewErased(KvGsView* view, uint32_t position) { recordView(ViewModification::kViewRemoved, view, position); }

  const std::list<ViewModification>& records() const { return m_records; }
  bool empty() const { return m_records.empty(); }
  void clear() { m_records.clear(); }

  // Folds the list: what a later change of the same subject and value cancels goes, repeats of one change stay once,
  // and an erase followed by an add of the same value becomes a reset.
  void compact();
  // Replays the list into the rendition, in order, and empties it.
  void flush(KvTrVisRendition& rendition);
  // Whether a pending change concerns the view (its kinds 0, 1, 2, 5) or the overlay (kinds 3, 4, 6).
  bool hasPendingAbout(const KvGsView* view, int32_t overlay) const;

  // The per-viewport overlay data table: a non-zero value means the view handed a data block of that size to the
  // rendition for the overlay.
  void recordOverlayData(const KvGsView* view, int32_t overlay, int32_t value);
  int32_t overlayDataValue(const KvGsView* view, int32_t overlay) const;
  const std::map<const KvGsView*, std::map<int32_t, int32_t>>& overlayDataTable() const { return m_overlayData; }
  // Forgets entries of the table. A null view: kAllOverlays clears the table, another overlay goes from every view
  // (views left empty go too). A view: kAllOverlays forgets the view, another overlay goes from its table (and the
  // view when its table became empty).
  void dropOverlays(const KvGsView* view, int32_t overlay);
  // Withdraws and forgets the view's overlays whose bit is clear in the mask.
  void dropMissingOverlays(KvTrVisRendition& rendition, const KvGsView* view, uint32_t overlayMask);
  // Withdraws the view's data block of the overlay from the rendition when the table holds one, and zeroes the value.
  void resetOverlayData(KvTrVisRendition& rendition, const KvGsView* view, int32_t overlay);

 private:
  // The rendition calls that withdraw one (view, overlay) data block of the given size.
  static void withdraw(KvTrVisRendition& rendition, const KvGsView* view, int32_t overlay, int32_t value);

  std::list<ViewModification> m_records;
  std::map<const KvGsView*, std::map<int32_t, int32_t>> m_overlayData;
};
