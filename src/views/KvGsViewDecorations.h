// What a classic view keeps for its decorations: the navigation cube, UCS icon and grid drawables (created by
// class name, so that the view needs none of their code) and the grid record that the grid computation fills for
// the view and the grid drawable draws. The grid computation lives with the decorations; it installs itself here
// (kvgsSetViewGridUpdater) when the first grid drawable is made, and a view's updateGridGeomData runs it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGsView;

// A colour word is red in bits 0-7, green 8-15, blue 16-23 and alpha in 24-31 (255 opaque).
struct KvGsGridLineSet {
  uint32_t colorWord = 0;
  // Segments in pairs: points 0-1, 2-3, ...
  std::vector<KvGePoint3d> points;
};

// The grid of one view. All points lie in UCS plane coordinates and are drawn through transform.
struct KvGsGridGeomData {
  enum Mode : uint32_t { kDotted = 0, kLines = 1 };
  // The builder that ran last, also when it stopped early.
  uint32_t mode = kDotted;
  KvGeMatrix3d transform;
  // At least one dot or one point of a line set.
  bool valid = false;
  uint32_t dotColor = 0;
  std::vector<KvGePoint3d> dots;
  KvGsGridLineSet majorLinesX;  // with the negative half of the X axis
  KvGsGridLineSet majorLinesY;  // with the negative half of the Y axis
  KvGsGridLineSet minorLinesX;
  KvGsGridLineSet minorLinesY;
  KvGsGridLineSet axisLineX;  // the positive half of the X axis
  KvGsGridLineSet axisLineY;
  KvGsGridLineSet limitEdgesX;
  KvGsGridLineSet limitEdgesY;

  // Empties every list (their storage stays) and clears valid.
  void clear() {
    valid = false;
    dots.clear();
    for (KvGsGridLineSet* set : lineSets())
      set->points.clear();
  }
  // The eight line sets in the order the grid drawable draws them.
  // In drawing order; an array, so that a redraw allocates nothing.
  std::array<KvGsGridLineSet*, 8> lineSets() {
    return {&limitEdgesY, &limitEdgesX, &majorLinesY, &minorLinesY, &majorLinesX, &minorLinesX, &axisLineX, &axisLineY};
  }
};

struct KvGsViewDecorations {
  KvSmartPtr<KvGiDrawable> naviCube;
  KvSmartPtr<KvGiDrawable> ucsIcon;
  KvSmartPtr<KvGiDrawable> grid;
  KvGsGridGeomData gridData;
};

// A new drawable of the named runtime class, or null when the class is not registered or makes no drawable.
KvSmartPtr<KvGiDrawable> kvgsNewDrawable(const wchar_t* className);

// The computation that fills a view's grid record; null until the decorations install it.
using KvGsViewGridUpdater = void (*)(KvGsView* view);
void kvgsSetViewGridUpdater(KvGsViewGridUpdater updater);
KvGsViewGridUpdater kvgsViewGridUpdater();

// What the drawing surface and the classic device ask of the surface's cursor shape (runtime class
// "KvGsCursorShape"), which lives with the decorations.
class KvGsCursorControl {
 public:
  virtual ~KvGsCursorControl() = default;
  // False while the cursor type says nothing is to be drawn at all.
  virtual bool isDrawn() const = 0;
  virtual void setCursorType(int32_t type) = 0;
  virtual int32_t cursorType() const = 0;
  // The points in eye coordinates of the view the cursor is drawn in.
  virtual void setCursorState(const KvGePoint3d& anchor, const KvGePoint3d& cursor, const KvGePoint3d& rubberStart,
                              uint32_t badgeFlags, int32_t suppressLevel) = 0;
};

// What the classic views and the drawing surface ask of a navigation cube (runtime class "KvGsNaviCubeAssembly",
// which lives with the decorations). Points in the cube plane are the view's eye coordinates x and y; screen
// points are the window's device pixels.
class KvGsNaviCubeControl {
 public:
  virtual ~KvGsNaviCubeControl() = default;
  // 1: the cube must not act while the database's current viewport is locked; 0 (the default) lets it.
  virtual uint32_t stateWord() const = 0;
  // When the navigation cube shows in the view: KvDb::NavCubeDisplay as an integer (3, always, when the view's
  // viewport cannot say).
  virtual int32_t navCubeDisplayMode(KvGsView* view) const = 0;
  // Lays the parts out again when the view shows another viewport than the one the cube was last laid out for.
  virtual void relayoutForView(KvGsView* view) = 0;
  // Whether the cube-plane point lies in the cube's area (and the cube turns opaque while it does).
  virtual bool testCubeArea(double x, double y) = 0;
  // The part under the screen pixel: 0 outside the view or the cube's area, 1 over the area but no part, else
  // (hit id << 8) | 1; the hit id is kept for a click, and in the part itself when storeInParts is set.
  virtual uint32_t trackCursor(KvGsView* view, int32_t x, int32_t y, bool storeInParts) = 0;
  // Acts on the part that the last tracking found; answers its hit id (0: none, or no viewport to act on).
  virtual uint32_t click(KvGsView* view) = 0;
  // 0 the home view, 1 to 6 top, bottom, front, back, left, right; any other index does nothing.
  virtual void setStandardView(KvGsView* view, int32_t which) = 0;
  virtual void setHomeView(KvGsView* view) = 0;
};

class IKvixDrawingSurface;

// The screen lens of a drawing surface (runtime class "KvGsScreenLens", which lives with the decorations): a
// window-sized overlay of a frozen, dimmed picture with a square or round live region, drawn by the classic
// device in place of presenting its back buffer. All positions are client pixels from the top left.
class KvGsScreenLensControl {
 public:
  virtual ~KvGsScreenLensControl() = default;
  // Sets the lens up over the surface's active view (opacity in percent, clamped to 0..90); a view with a render
  // mode above 0, or none, leaves the lens as it was apart from the values given.
  virtual void setup(IKvixDrawingSurface& surface, int32_t x, int32_t y, int32_t radius, bool round,
                     bool backBufferSource, int32_t opacityPercent) = 0;
  virtual bool isActive() const = 0;
  virtual void setActive(bool active) = 0;
  virtual bool isCursorConfined() const = 0;
  virtual void setCursorConfined(bool confined) = 0;
  // Gives the view the camera it had at setup when it is the lens's view; the lens forgets its view either way.
  virtual bool end(KvGsView* view) = 0;
  // Keeps the point (client pixels) inside the lens, and the mouse there when the lens confines it.
  virtual void confineCursor(IKvixDrawingSurface& surface, int32_t& x, int32_t& y) = 0;
  // The border-drag test: the lens offers no border dragging (false, no offset).
  virtual bool hitBorder(int32_t x, int32_t y, int32_t& dx, int32_t& dy) const = 0;
  // Draws the lens over the window instead of presenting; false (nothing drawn) unless active over a view of a
  // render mode 0 or below with both contexts given.
  virtual bool draw(KvGsView* activeView, intptr_t offscreenDC, intptr_t windowDC) = 0;
};

// What the classic device asks of its drawing surface for the lens; the surface answers its own lens.
class KvGsScreenLensOwner {
 public:
  virtual ~KvGsScreenLensOwner() = default;
  virtual KvGsScreenLensControl* screenLens() const = 0;
};
