// How near an eye window (KvSiEyeWindow) a line must pass for a query to find an entity that is that line and
// nothing else (KvSiEntity::extentsAndLine): within a margin, in eye units, that its caller works out from the hit
// tests that may follow for the line, and that may grow with the line's length as their tolerances do; or with an
// end within a further reach of the window, for tests that take an end near a corner of the window as touching it.
// Both grow the window on every side, along each axis. A query given no reach finds every entity whose box touches
// the window, as a query whose lines draw wider than their centre (a redraw) must.
#pragma once

#include <algorithm>
#include <cmath>

#include "kvbase/si/KvSiEyeWindow.h"

struct KvSiLineReach {
  // The margin is fixed + perRootLength * sqrt(length) + perLength * length, for a line of that length in eye units.
  double fixed = 0.0;
  double perRootLength = 0.0;
  double perLength = 0.0;
  // An end within this distance of the window along each axis finds the line too.
  double endReach = 0.0;

  double margin(double length) const { return fixed + perRootLength * std::sqrt(length) + perLength * length; }

  // Whether the segment from a to b (eye coordinates), with the window grown by `grow` on every side, comes within
  // the reach: the segment meets the window grown by the margin as well, or an end lies in it grown by endReach as
  // well. The margin is taken at the sum of the segment's extents along the axes, at least its length. The segment
  // meets a rectangle unless one of the rectangle's axes or the segment's normal separates them; the normal
  // separates them when the rectangle's centre lies farther from the segment's line than the rectangle's half
  // extent along that normal. Every condition is worked out and combined without branches: lines on either side
  // of a pick come in no order that a branch could learn.
  bool meets(const KvSiEyeWindow& window, double grow, const double (&a)[2], const double (&b)[2]) const {
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double extent = std::fabs(dx) + std::fabs(dy);
    const double reach = grow + margin(extent);
    const double low[2] = {window.low[0] - reach, window.low[1] - reach};
    const double high[2] = {window.high[0] + reach, window.high[1] + reach};
    const int overlaps = int(std::max(a[0], b[0]) >= low[0]) & int(std::min(a[0], b[0]) <= high[0]) &
                         int(std::max(a[1], b[1]) >= low[1]) & int(std::min(a[1], b[1]) <= high[1]);
    const double centre[2] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2};
    const double half[2] = {(high[0] - low[0]) / 2, (high[1] - low[1]) / 2};
    const double across = dx * (centre[1] - a[1]) - dy * (centre[0] - a[0]);
    const int crosses = int(std::fabs(across) <= std::fabs(dy) * half[0] + std::fabs(dx) * half[1]);
    const double endGrow = grow + endReach;
    return ((overlaps & crosses) | endWithin(window, endGrow, a) | endWithin(window, endGrow, b)) != 0;
  }

  // 1 when the point lies in the window grown by `reach`, else 0.
  static int endWithin(const KvSiEyeWindow& window, double reach, const double (&p)[2]) {
    return int(p[0] >= window.low[0] - reach) & int(p[0] <= window.high[0] + reach) &
           int(p[1] >= window.low[1] - reach) & int(p[1] <= window.high[1] + reach);
  }
};
