// Rectangles in device pixels, as devices, views and overlays keep their output, screen and invalid areas.
//
// One convention for every KvGsDCRect the system keeps, called normalised: pixel rows grow downwards, m_min is the
// top-left pixel and m_max the bottom-right one, both included. A rectangle whose minimum lies beyond its maximum on
// either axis is null; the null rectangle has its minimum at INT32_MAX and its maximum at INT32_MIN, so that uniting
// with it is a no-op.
//
// Hosts give a window's client area, and devices a view's viewport, bottom-up: m_min is (left, bottom) and m_max
// (right, top), the corner where a view's lower-left lands first. That form is null by isNull and is converted where
// it comes in (normalized); bottomUp gives it back to a host. Only a view's projection reads a viewport's corners in
// their given order, since that order says which way up the view shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

struct KvGsDCPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const KvGsDCPoint&) const = default;
};

struct KvGsDCRect {
  KvGsDCPoint m_min{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  KvGsDCPoint m_max{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};

  KvGsDCRect() = default;
  KvGsDCRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) : m_min{xMin, yMin}, m_max{xMax, yMax} {}
  KvGsDCRect(KvGsDCPoint min, KvGsDCPoint max) : m_min(min), m_max(max) {}

  static KvGsDCRect null() { return {}; }
  void setNull() { *this = KvGsDCRect(); }
  // Null when the minimum lies beyond the maximum on either axis.
  bool isNull() const { return m_min.x > m_max.x || m_min.y > m_max.y; }
  // Swaps the corners where they are given the other way round.
  void normalize() {
    if (m_min.x > m_max.x)
      std::swap(m_min.x, m_max.x);
    if (m_min.y > m_max.y)
      std::swap(m_min.y, m_max.y);
  }
  // A copy with its corners in the convention above.
  KvGsDCRect normalized() const {
    KvGsDCRect rect = *this;
    rect.normalize();
    return rect;
  }
  // The host's form of a normalised rectangle: (left, bottom) to (right, top).
  KvGsDCRect bottomUp() const { return KvGsDCRect(m_min.x, m_max.x, m_max.y, m_min.y); }
  int64_t width() const { return int64_t(m_max.x) - m_min.x; }
  int64_t height() const { return int64_t(m_max.y) - m_min.y; }

  KvGsDCRect& operator|=(const KvGsDCRect& other) {
    if (other.isNull())
      return *this;
    if (isNull())
      return *this = other;
    m_min = {std::min(m_min.x, other.m_min.x), std::min(m_min.y, other.m_min.y)};
    m_max = {std::max(m_max.x, other.m_max.x), std::max(m_max.y, other.m_max.y)};
    return *this;
  }
  // The common part; null when the two do not meet.
  KvGsDCRect& operator&=(const KvGsDCRect& other) {
    m_min = {std::max(m_min.x, other.m_min.x), std::max(m_min.y, other.m_min.y)};
    m_max = {std::min(m_max.x, other.m_max.x), std::min(m_max.y, other.m_max.y)};
    if (isNull())
      setNull();
    return *this;
  }
  // Whether the two share at least one pixel (edges count).
  bool intersects(const KvGsDCRect& other) const {
    return !isNull() && !other.isNull() && m_min.x <= other.m_max.x && other.m_min.x <= m_max.x &&
           m_min.y <= other.m_max.y && other.m_min.y <= m_max.y;
  }
  bool contains(const KvGsDCRect& other) const {
    return !isNull() && !other.isNull() && m_min.x <= other.m_min.x && m_min.y <= other.m_min.y &&
           other.m_max.x <= m_max.x && other.m_max.y <= m_max.y;
  }
  bool operator==(const KvGsDCRect& other) const {
    return (isNull() && other.isNull()) || (m_min == other.m_min && m_max == other.m_max);
  }
};

// The same in fractional pixels, as views keep their viewport before rounding.
struct KvGsDCRectDouble {
  double xMin = 0.0;
  double yMin = 0.0;
  double xMax = 0.0;
  double yMax = 0.0;
};

// The one place where device coordinates in doubles become pixels: rounds half away from zero, saturating at the ends
// of the 32-bit range (a coordinate beyond them stops there); NaN gives 0.
int32_t roundToPixel(double coordinate);
// Each of the four values rounded by roundToPixel; the corners keep their order.
KvGsDCRect roundDCRect(const KvGsDCRectDouble& rect);
