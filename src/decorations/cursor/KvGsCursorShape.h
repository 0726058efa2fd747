// The graphics cursor of a view window: a transient drawable that the device draws into the picture at every
// cursor update. Its type selects the crosshair (plain, snap-rotated or isometric, or the axis tripod), the pick
// box and the aperture box, the rubber line, the rubber rectangle, the translucent selection area and up to two
// badges beside the cursor. Everything is drawn in eye coordinates of the viewport and sized in pixels through the
// viewport's pixel density.
#pragma once

#include <cstdint>

#include "views/KvGiTransientDrawable.h"
#include "views/KvGsViewDecorations.h"
#include "kvbase/ge/KvGePoint3d.h"

// What the cursor draws (the host's numbers).
enum class KvGsCursorType : int32_t {
  kNone = -1,
  kCrosshair = 0,
  kRubberBox = 1,
  kRubberLine = 2,
  kHidden = 4,
  kNotDrawn = 7,
  kPickBox = 8,
  kPickBoxToo = 10,
  kCrosshairPickBox = 11,
  kRubberLineToo = 12,
  kSelectionByDirection = 100,
  kSelectionWindow = 101,
  kSelectionCrossing = 102,
};

// The badges beside the cursor.
enum KvGsCursorBadge : uint32_t { kBadgeEye = 0x1, kBadgeThreeBlades = 0x2, kBadgePadlock = 0x4, kBadgeSquares = 0x8 };

class KvGsCursorShape : public KvGiTransientDrawable, public KvGsCursorControl {
 public:
  KVGS_DECLARE_MEMBERS(KvGsCursorShape);
  // Reads the full-screen size once; the points and flags are zero and the type -1.
  KvGsCursorShape();
  static KvRxObject* pseudoConstructor();

  void setCursorType(int32_t type) override { m_cursorType = type; }
  int32_t cursorType() const override { return m_cursorType; }
  void setCursorState(const KvGePoint3d& anchor, const KvGePoint3d& cursor, const KvGePoint3d& rubber, uint32_t badges,
                      int32_t suppress) override {
    anchorPoint = anchor;
    cursorPoint = cursor;
    rubberStart = rubber;
    badgeFlags = badges;
    suppressLevel = suppress;
  }
  bool isDrawn() const override { return m_cursorType != static_cast<int32_t>(KvGsCursorType::kNotDrawn); }

  // Written by the surface before each cursor update, in eye coordinates of the view drawn in.
  KvGePoint3d cursorPoint;
  KvGePoint3d rubberStart;
  KvGePoint3d anchorPoint;
  uint32_t badgeFlags = 0;
  // Above 0 the crosshair, the boxes and the badges are not drawn.
  int32_t suppressLevel = 0;
  int32_t screenWidth() const { return m_screenWidth; }
  int32_t screenHeight() const { return m_screenHeight; }

 protected:
  // What it draws depends on the viewport, so it is drawn again for every view and never cached.
  uint32_t subSetAttributes(KvGiSubEntityTraits*) const override {
    return static_cast<uint32_t>(KvGiDrawableFlag::kViewDependentViewportDraw);
  }
  void subViewportDraw(KvGiViewportDraw* viewportDraw) const override;

 private:
  int32_t m_cursorType = static_cast<int32_t>(KvGsCursorType::kNone);
  int32_t m_screenWidth = 0;
  int32_t m_screenHeight = 0;
};

// The full-screen client size of the display (the size a maximised window's client area gets).
void kvgsFullScreenSize(int32_t& width, int32_t& height);
