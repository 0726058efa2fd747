// The view changes that a renderer device has not yet told its rendition: views added, inserted and removed, and
// overlays activated and deactivated, in the order they happened. The next update compacts the list (changes that
// cancel each other go) and flushes it into the rendition as viewport and overlay records.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

class KvGsView;
class KvTrVisRendition;

struct ViewModification {
  enum Kind : uint32_t {
    kViewAdded = 0,
    kViewRemoved = 1,
    kViewInserted = 2,
    kOverlayActivated = 3,
    kOverlayDeactivated = 4,
    // Made by the compaction: a view removed and put back at the same place keeps its viewport and has its overlay
    // lists reset; an overlay deactivated and activated again keeps its record and has its lists reset.
    kViewReset = 5,
    kOverlayReset = 6,
  };

  Kind kind = kViewAdded;
  bool flag = false;
  KvGsView* view = nullptr;  // for the view kinds
  int32_t overlay = 0;       // for the overlay kinds
  uint32_t position = 0;

  bool isOverlayKind() const {
    return kind == kOverlayActivated || kind == kOverlayDeactivated || kind == kOverlayReset;
  }
};

class KvTrVecViewModHandler {
 public:
  void recordView(ViewModification::Kind kind, KvGsView* view, uint32_t position);
  void recordOverlay(ViewModification::Kind kind, int32_t overlay);

  const std::list<ViewModification>& records() const { return m_records; }
  bool empty() const { return m_records.empty(); }
  void clear() { m_records.clear(); }

  // Drops what later records cancel: a view added and removed again, an overlay activated and deactivated again;
  // turns a removal followed by an addition at the same place into a reset.
  void compact();
  // Sends the records to the rendition, in order, and empties the list. The views' positions are the device's.
  void flush(KvTrVisRendition& rendition);

 private:
  std::list<ViewModification> m_records;
};
