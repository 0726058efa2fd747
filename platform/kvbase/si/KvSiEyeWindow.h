// A window in eye coordinates (x and y of an affine world-to-eye map), the form of the query shapes that a view
// makes most often: a click, a dragged window, the viewport of a redraw. A shape that is such a window says so
// (KvSiShape::eyeWindow), and the spatial index then makes these very tests inline on its boxes instead of asking
// the shape for each one. The shapes make their own answers with the same functions, so both agree to the bit.
#pragma once

#include "kvbase/ge/KvGeExtents3d.h"

struct KvSiEyeWindow {
  // The rectangle that the map makes of a box.
  struct Rect {
    double low[2];
    double high[2];
  };

  // The map's first two rows: eye[r] = row[r][0] * x + row[r][1] * y + row[r][2] * z + row[r][3].
  double row[2][4];
  // The window, before the query's tolerance grows it on every side.
  double low[2];
  double high[2];
  // False for a shape that contains no box however small (a click), so that only touching is asked.
  bool holdsBoxes = true;

  // For each row and bound, the corner whose every term is smallest (largest), its terms added in the order the map
  // adds them. Rounding is monotonic in each term, so this is the bound that a walk over the eight mapped corners
  // finds, from two corners instead of eight.
  Rect rectOf(const KvGeExtents3d& box) const {
    const KvGePoint3d& a = box.minPoint();
    const KvGePoint3d& b = box.maxPoint();
    Rect rect;
    for (int r = 0; r < 2; ++r) {
      const double* m = row[r];
      rect.low[r] =
          m[0] * (m[0] >= 0 ? a.x : b.x) + m[1] * (m[1] >= 0 ? a.y : b.y) + m[2] * (m[2] >= 0 ? a.z : b.z) + m[3];
      rect.high[r] =
          m[0] * (m[0] >= 0 ? b.x : a.x) + m[1] * (m[1] >= 0 ? b.y : a.y) + m[2] * (m[2] >= 0 ? b.z : a.z) + m[3];
    }
    return rect;
  }

  // The rectangle meets the window grown by the tolerance (its edges included).
  bool touches(const Rect& rect, double tolerance) const {
    return !(rect.high[0] < low[0] - tolerance || rect.low[0] > high[0] + tolerance ||
             rect.high[1] < low[1] - tolerance || rect.low[1] > high[1] + tolerance);
  }
  // The rectangle lies within the window grown by the tolerance.
  bool holds(const Rect& rect, double tolerance) const {
    return rect.low[0] >= low[0] - tolerance && rect.high[0] <= high[0] + tolerance &&
           rect.low[1] >= low[1] - tolerance && rect.high[1] <= high[1] + tolerance;
  }
};
