// What a classic view keeps for its decorations: the navigation cube, UCS icon and grid drawables (created by
// class name, so that the view needs none of their code) and the grid record that the grid computation fills for
// the view and the grid drawable draws. The grid computation lives with the decorations; it installs itself here
// (kvgsSetViewGridUpdater) when the first grid drawable is made, and a view's updateGridGeomData runs it.
#pragma once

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
  std::vector<KvGsGridLineSet*> lineSets() {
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
