// The transient drawables that a classic device keeps and draws around every viewport redraw (before and after the
// view's own geometry), the drawing codes that say how a transient is drawn, and the flags with which layouts and
// the drawing surface add them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/KvGiTransientManager.h"

class KvGiDrawable;
class KvGsView;

// How a transient is drawn: the low byte selects the output mode, the second byte the highlight style that the
// highlighting modes use. A view applies the code when it draws the drawable at once (drawInViewport).
namespace KvGsTransientCode {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kDraw = 1;            // plain drawing
inline constexpr uint32_t kDrawBackground = 2;  // in the background colour
inline constexpr uint32_t kXor = 3;             // exclusive-or, erased by drawing it again
inline constexpr uint32_t kHighlight = 4;       // highlighted with the style of the second byte
inline constexpr uint32_t kXorHighlight = 5;    // exclusive-or and highlighted
inline constexpr uint32_t kFillXor = 6;         // fills in exclusive-or, the rest in copy mode
inline constexpr uint32_t kKeepMode = 7;        // drawn in whatever mode the geometry is in
inline constexpr uint32_t kOutputMask = 0xFF;
inline constexpr uint32_t kHighlightStyleShift = 8;
// A record with this bit has no owner: every view draws it whatever the layout's active view is.
inline constexpr uint32_t kWithoutOwner = 1u << 20;

constexpr uint32_t output(uint32_t code) { return code & kOutputMask; }
constexpr uint32_t highlightStyle(uint32_t code) { return (code >> kHighlightStyleShift) & 0xFF; }
constexpr uint32_t highlighted(uint32_t style) { return kHighlight | (style << kHighlightStyleShift); }
}  // namespace KvGsTransientCode

// The flags of KvGsBaseTraditionalDevice::addTransientDrawable.
enum KvGsTransientAddFlag : uint32_t {
  kAddInListedView = 0x1,    // with exactly one view listed (and no kAddInWorkingView), only that view draws it
  kAddBefore = 0x8,          // drawn before the view's geometry
  kAddTopmost = 0x10,        // stays the last record drawn after the geometry
  kAddInWorkingView = 0x20,  // only the owner's working view draws it
  kAddWithoutOwner = 0x40,   // every view draws it
};

// The flags of KvGsBaseTraditionalDevice::drawTransientDrawable and drawTransientDrawableEx.
enum KvGsTransientDrawFlag : uint32_t {
  kDrawMarked = 0x2,  // drawTransientDrawable: the views' vectorizers are marked as drawing a transient at once
  kDrawXor = 0x4,     // drawTransientDrawableEx: drawn in exclusive-or
};

// The kinds that drawTransientDrawableEx draws as highlighted.
inline constexpr int32_t kKvGsTransientKindHighlightedEx = 15;

// How drawInViews draws: as the code says, or with each view's vectorizer marked for the draw (the view decides
// what the mark changes).
enum class KvGsTransientDrawMode : int32_t { kAsCoded = 0, kMarked = 6 };

// The layout that added a transient: which of its views draws a transient that is meant for one of them.
class KvGsTransientOwner {
 public:
  virtual ~KvGsTransientOwner() = default;
  // The view the user works in.
  virtual KvGsView* activeView() const = 0;
  // The paper-space view of a paper-space layout, else null.
  virtual KvGsView* overallView() const = 0;
  // The model-space viewport active inside paper space, else null.
  virtual KvGsView* innerActiveView() const = 0;
};

// Told when a record that names it is added and removed.
class KvGsTransientNotifier {
 public:
  virtual ~KvGsTransientNotifier() = default;
  virtual void transientAdded(KvGiDrawable* drawable, const void* device) = 0;
  virtual void transientRemoved(KvGiDrawable* drawable) = 0;
};

// One transient of a device's lists, copied by value.
struct KvGsTransientRecord {
  enum Flag : uint32_t {
    kInWorkingView = 0x1,         // only the owner's working view draws it
    kInInnerOrOverallView = 0x2,  // only the owner's inner active view (or, without one, its overall view)
    kNotified = 0x4,              // a notifier was told of it
  };

  // Not owned; a record with none is skipped.
  KvGiDrawable* drawable = nullptr;
  // When set, only this view draws it.
  KvGsView* view = nullptr;
  // Null when the code carries KvGsTransientCode::kWithoutOwner.
  KvGsTransientOwner* owner = nullptr;
  uint32_t code = KvGsTransientCode::kDraw;
  uint32_t flags = 0;
  bool before = false;
  bool topmost = false;
  // An extra model transform; kept as a copy, so that the record never points at a matrix that is gone.
  std::optional<KvGeMatrix3d> transform;
};

// The entries of a transient-graphics manager as the device draws them around every viewport redraw. The device
// finds this face on the manager it is given (KvGsBaseVectorizeDevice::setTransientManager).
class KvGsViewportTransientSource {
 public:
  struct Entry {
    KvGiTransientDrawingMode mode = KvGiTransientDrawingMode::kMain;
    // The window ids of the views that draw the entry.
    std::span<const uint32_t> viewportIds;
    const KvGiDrawable* drawable = nullptr;
    // Drawn after the drawable, in order.
    std::span<const KvGiDrawable* const> children;
  };
  virtual ~KvGsViewportTransientSource() = default;
  // Every entry, in the manager's order.
  virtual void visitEntries(const std::function<void(const Entry&)>& visit) const = 0;
};
