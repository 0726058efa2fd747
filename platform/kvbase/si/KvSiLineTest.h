// Whether lines between given ends (world coordinates) come within a KvSiLineReach of an eye window, with the
// window grown for the rounding of the ends' eye coordinates: one line at a time, and the same arithmetic on two
// lines at once, in a vector of doubles, which gives the same answer for every line (each operation is the
// plain one's, in its order, rounded the same way in both).
#pragma once

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "kvbase/si/KvSiEyeWindow.h"
#include "kvbase/si/KvSiLineReach.h"

class KvSiLineTest {
 public:
  // The share of a line's magnitude in a row (the sum of its terms' magnitudes, at the larger end along each axis)
  // by which the test grows the window for its own rounding: a plan bound rounded outward to single precision lies
  // within 2^-23 of its value's magnitude, so that an end taken from them lies within 2^-23 of that sum of its
  // exact eye coordinate, and the test's double arithmetic errs by far less.
  static constexpr double kLineShare = 0x1.0p-20;

  // The window and its tolerance, the reach, and the magnitude that every line's grows from (at least that of the
  // window's bounds).
  void prepare(const KvSiEyeWindow& window, double tolerance, const KvSiLineReach& reach, double windowSize) {
    m_window = window;
    m_tolerance = tolerance;
    m_reach = reach;
    m_windowSize = windowSize;
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 4; ++k) {
        m_row[r][k] = pair(window.row[r][k]);
        m_rowSize[r][k] = pair(std::fabs(window.row[r][k]));
      }
  }

  // Whether the line between the ends comes within the reach.
  bool meets(const double (&ends)[2][3]) const {
    double eye[2][2];
    double magnitude = m_windowSize;
    for (int r = 0; r < 2; ++r) {
      const double* m = m_window.row[r];
      for (int end = 0; end < 2; ++end)
        eye[end][r] = m[0] * ends[end][0] + m[1] * ends[end][1] + m[2] * ends[end][2] + m[3];
      double terms = std::fabs(m[3]);
      for (int axis = 0; axis < 3; ++axis)
        terms += std::fabs(m[axis]) * std::max(std::fabs(ends[0][axis]), std::fabs(ends[1][axis]));
      magnitude = std::max(magnitude, terms);
    }
    return m_reach.meets(m_window, m_tolerance + kLineShare * magnitude, eye[0], eye[1]);
  }

  // The lines of two lanes, ends[end][axis][lane]: a bit for each lane whose line comes within the reach.
  unsigned meetsTwo(const double (&ends)[2][3][2]) const {
    Pair e[2][3];
    for (int end = 0; end < 2; ++end)
      for (int axis = 0; axis < 3; ++axis)
        e[end][axis] = _mm_loadu_pd(ends[end][axis]);
    return meetsTwo(e);
  }

 private:
  // Two doubles, one a line.
  typedef __m128d Pair;
  static Pair pair(double v) { return _mm_set1_pd(v); }

  // The lines of two lanes, e[end][axis]. The operations of meets and KvSiLineReach::meets one for one: a maximum
  // or minimum of two numbers is that number whichever way it is taken, and the conditions are combined by masks
  // instead of integers.
  unsigned meetsTwo(const Pair (&e)[2][3]) const {
    const Pair sign = pair(-0.0);
    const auto magnitudeOf = [&](Pair v) { return _mm_andnot_pd(sign, v); };
    Pair eye[2][2];
    Pair magnitude = pair(m_windowSize);
    for (int r = 0; r < 2; ++r) {
      const Pair* m = m_row[r];
      for (int end = 0; end < 2; ++end)
        eye[end][r] = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(m[0], e[end][0]), _mm_mul_pd(m[1], e[end][1])),
                                            _mm_mul_pd(m[2], e[end][2])),
                                 m[3]);
      Pair terms = m_rowSize[r][3];
      for (int axis = 0; axis < 3; ++axis)
        terms = _mm_add_pd(
            terms, _mm_mul_pd(m_rowSize[r][axis], _mm_max_pd(magnitudeOf(e[0][axis]), magnitudeOf(e[1][axis]))));
      magnitude = _mm_max_pd(magnitude, terms);
    }
    const Pair grow = _mm_add_pd(pair(m_tolerance), _mm_mul_pd(pair(kLineShare), magnitude));
    const Pair* a = eye[0];
    const Pair* b = eye[1];
    const Pair dx = _mm_sub_pd(b[0], a[0]);
    const Pair dy = _mm_sub_pd(b[1], a[1]);
    const Pair extent = _mm_add_pd(magnitudeOf(dx), magnitudeOf(dy));
    const Pair margin =
        _mm_add_pd(_mm_add_pd(pair(m_reach.fixed), _mm_mul_pd(pair(m_reach.perRootLength), _mm_sqrt_pd(extent))),
                   _mm_mul_pd(pair(m_reach.perLength), extent));
    const Pair reach = _mm_add_pd(grow, margin);
    Pair low[2], high[2];
    for (int r = 0; r < 2; ++r) {
      low[r] = _mm_sub_pd(pair(m_window.low[r]), reach);
      high[r] = _mm_add_pd(pair(m_window.high[r]), reach);
    }
    Pair overlaps = _mm_cmpge_pd(_mm_max_pd(a[0], b[0]), low[0]);
    overlaps = _mm_and_pd(overlaps, _mm_cmple_pd(_mm_min_pd(a[0], b[0]), high[0]));
    overlaps = _mm_and_pd(overlaps, _mm_cmpge_pd(_mm_max_pd(a[1], b[1]), low[1]));
    overlaps = _mm_and_pd(overlaps, _mm_cmple_pd(_mm_min_pd(a[1], b[1]), high[1]));
    // Halving by a product is exact as the quotient is.
    const Pair oneHalf = pair(0.5);
    Pair centre[2], half[2];
    for (int r = 0; r < 2; ++r) {
      centre[r] = _mm_mul_pd(_mm_add_pd(low[r], high[r]), oneHalf);
      half[r] = _mm_mul_pd(_mm_sub_pd(high[r], low[r]), oneHalf);
    }
    const Pair across =
        _mm_sub_pd(_mm_mul_pd(dx, _mm_sub_pd(centre[1], a[1])), _mm_mul_pd(dy, _mm_sub_pd(centre[0], a[0])));
    const Pair crosses = _mm_cmple_pd(
        magnitudeOf(across), _mm_add_pd(_mm_mul_pd(magnitudeOf(dy), half[0]), _mm_mul_pd(magnitudeOf(dx), half[1])));
    const Pair endGrow = _mm_add_pd(grow, pair(m_reach.endReach));
    Pair endLow[2], endHigh[2];
    for (int r = 0; r < 2; ++r) {
      endLow[r] = _mm_sub_pd(pair(m_window.low[r]), endGrow);
      endHigh[r] = _mm_add_pd(pair(m_window.high[r]), endGrow);
    }
    const auto endWithin = [&](const Pair* p) {
      return _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(p[0], endLow[0]), _mm_cmple_pd(p[0], endHigh[0])),
                        _mm_and_pd(_mm_cmpge_pd(p[1], endLow[1]), _mm_cmple_pd(p[1], endHigh[1])));
    };
    const Pair within = _mm_or_pd(_mm_and_pd(overlaps, crosses), _mm_or_pd(endWithin(a), endWithin(b)));
    return static_cast<unsigned>(_mm_movemask_pd(within));
  }

  KvSiEyeWindow m_window;
  double m_tolerance = 0.0;
  KvSiLineReach m_reach;
  double m_windowSize = 0.0;
  // The map's rows, and their terms' magnitudes, in both lanes.
  Pair m_row[2][4];
  Pair m_rowSize[2][4];
};
