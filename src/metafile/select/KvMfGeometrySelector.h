// Pixel-space hit tests. While a view's cached two-dimensional records are replayed for a pick, every geometry record
// reaches one of these selectors with its points in device pixels (doubles), and the selector answers whether the
// polyline, polygon, point list or set of segments satisfies the selection shape: a pick point, an axis-aligned
// window (window or crossing), a selection polygon (window or crossing) or a fence. The Opt2d record selector owns
// the selector for one selection and calls it from its pixel face.
//
// Answers: a non-negative value is a hit (the index of the segment, edge or point that hit, or 0), -1 a miss.
// Two points are on the same pixel when both coordinates, rounded to the nearest integer (ties to even), are equal.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pixels/render/KvddSurfaceRender.h"

class KvMfGeoRecordSelectorOpt2d;

// What an owner offers its selector: the option word of the selection and whether the drawable being picked may be
// selected by its area, and where a fence selector leaves its crossings.
class KvMfGeometrySelectorOwner {
 public:
  virtual ~KvMfGeometrySelectorOwner() = default;
  // The selection's option word (KvGsSelectOption bits), 0 when the selection has none.
  virtual uint32_t selectionOptions() const = 0;
  // Whether the drawable being picked is a top-level entity whose inside picks it (a hatch or an OLE frame).
  virtual bool kvMfIsAreaSelectableEntity() const = 0;
  // A fence crossing of geometry segment `segment` at a pixel.
  virtual void addFenceCrossing(int32_t segment, KvddPoint pixel) = 0;
};

// The bits of the option word that the selectors read.
enum class KvGsSelectOption : uint32_t {
  kPreciseFence = 0x40000,    // fence crossings near a segment end count as that end only within 1e-6 pixels
  kAreaSelection = 0x200000,  // a pick inside a top-level hatch or OLE frame selects it
};

class KvMfGeometrySelector {
 public:
  virtual ~KvMfGeometrySelector() = default;
  virtual int32_t selectPolyline(std::span<const KvddPointD> points) = 0;
  // A closed polygon: the last vertex joins the first. Called with three or more vertices.
  virtual int32_t selectPolygon(std::span<const KvddPointD> points) = 0;
  virtual int32_t selectPoints(std::span<const KvddPointD> points) = 0;
  // Separate segments, two consecutive points each.
  virtual int32_t selectSegments(std::span<const KvddPointD> points) = 0;
  // True when filled geometry may be hit only on its boundary.
  virtual bool boundaryOnly() const { return true; }
  // A filled area that picks by its inside as well as its boundary (the band of a wide polyline); a window
  // answers as for the polygon.
  virtual int32_t selectArea(std::span<const KvddPointD> points) { return selectPolygon(points); }
  // The open polyline of two vertices, answered as selectPolyline answers it: the one segment of a line record,
  // which nearly every entity of a drawing caches. A selector may test it without the polyline's loop.
  virtual int32_t selectSegment(KvddPointD from, KvddPointD to) {
    const KvddPointD points[2] = {from, to};
    return selectPolyline(points);
  }
};

// An axis-aligned box in pixels spanned by two corners, in the order given, with what every test of a segment
// against it reads: its sides and its two diagonals, corner1 to corner2 and (corner1.x, corner2.y) to (corner2.x,
// corner1.y), with their lengths. A selector tests thousands of segments against one box, so these are worked out
// once, when the box is made.
struct KvMfPickRect {
  struct Diagonal {
    KvddPointD from, to;
    double dx, dy;  // to - from
    double length;
  };
  KvddPointD corner1, corner2;
  double minX, maxX, minY, maxY;
  Diagonal diagonals[2];
  // Whether both corners lie within the range where the quick segment tests hold.
  bool cornersInClearRange;
  // The width in pixels of the ellipse that the segment tests' length tolerance accepts around the first diagonal.
  double diagonalEllipseWidth;

  static KvMfPickRect between(KvddPointD corner1, KvddPointD corner2);
};

namespace GeoSelect {

// The primitive tests, with the tolerances of one selector: lineTolerance bounds the collinearity and length
// errors of the point-segment tests, pointTolerance the per-axis endpoint distance of the precise test.
class KvMfBaseSelector : public KvMfGeometrySelector {
 public:
  KvMfBaseSelector(KvMfGeometrySelectorOwner* owner, double lineTolerance, double pointTolerance)
      : m_owner(owner), m_lineTolerance(lineTolerance), m_pointTolerance(pointTolerance) {}

  // Answers of kvMfPointSegmentHit.
  enum SegmentHit : int32_t {
    kBetween = 0,  // on the segment between its ends
    kAtStart = 1,
    kAtEnd = 2,
    kBeforeStart = -1,  // on the line, beyond the start
    kAfterEnd = -2,     // on the line, beyond the end
    kOffLine = -3,
  };
  int32_t kvMfPointSegmentHit(KvddPointD p, KvddPointD a, KvddPointD b) const;
  // For computed intersection points; coarse takes ends within 1.4 pixels as the ends.
  int32_t kvMfPointSegmentHitPrecise(KvddPointD p, KvddPointD a, KvddPointD b, bool coarse) const;
  // 1 when the segments meet (x set to the meeting point), else 0 (parallel) or -1.
  int32_t kvMfSegmentsIntersect(KvddPointD p1, KvddPointD p2, KvddPointD q1, KvddPointD q2, KvddPointD& x,
                                bool coarse) const;
  // 0 on the boundary, 1 inside, -1 outside, by counting the crossings of a ray from p.
  int32_t kvMfPointInPolygonByRay(KvddPointD p, std::span<const KvddPointD> polygon, bool boundaryOnly) const;
  // 1 when both ends give >= 0 in kvMfPointInPolygonByRay, 0 when the segment touches or crosses, -1 when apart.
  int32_t kvMfSegmentPolygonHit(KvddPointD a, KvddPointD b, std::span<const KvddPointD> polygon) const;
  bool kvMfIsAreaSelectableEntity() const { return m_owner && m_owner->kvMfIsAreaSelectableEntity(); }

  double lineTolerance() const { return m_lineTolerance; }
  double pointTolerance() const { return m_pointTolerance; }

 protected:
  KvMfGeometrySelectorOwner* m_owner;
  double m_lineTolerance;
  double m_pointTolerance;
};

// A single pick point.
class KvMfPointSelector final : public KvMfBaseSelector {
 public:
  int32_t selectArea(std::span<const KvddPointD> points) override;
  KvMfPointSelector(KvMfGeometrySelectorOwner* owner, KvddPointD point, bool areaSelection);
  int32_t selectPolyline(std::span<const KvddPointD> points) override;
  int32_t selectPolygon(std::span<const KvddPointD> points) override;
  int32_t selectPoints(std::span<const KvddPointD> points) override;
  int32_t selectSegments(std::span<const KvddPointD> points) override;
  bool boundaryOnly() const override;

 private:
  KvddPointD m_point;
  bool m_area;
};

// An axis-aligned window spanned by two corners: a window (everything inside) or a crossing (anything touching).
class KvMfRectSelector final : public KvMfBaseSelector {
 public:
  int32_t selectArea(std::span<const KvddPointD> points) override;
  KvMfRectSelector(KvMfGeometrySelectorOwner* owner, KvddPointD corner1, KvddPointD corner2, bool crossing,
                   bool areaSelection);
  int32_t selectPolyline(std::span<const KvddPointD> points) override;
  int32_t selectPolygon(std::span<const KvddPointD> points) override;
  int32_t selectPoints(std::span<const KvddPointD> points) override;
  int32_t selectSegments(std::span<const KvddPointD> points) override;
  int32_t selectSegment(KvddPointD from, KvddPointD to) override;
  bool boundaryOnly() const override;

 private:
  int32_t crossingEdges(std::span<const KvddPointD> points, bool closed) const;
  KvMfPickRect m_rect;
  bool m_crossing;
  bool m_area;
};

// A selection polygon: window polygon (strictly inside) or crossing polygon.
class KvMfPolygonSelector final : public KvMfBaseSelector {
 public:
  KvMfPolygonSelector(KvMfGeometrySelectorOwner* owner, std::span<const KvddPointD> vertices, bool crossing);
  int32_t selectArea(std::span<const KvddPointD> points) override;
  int32_t selectPolyline(std::span<const KvddPointD> points) override;
  int32_t selectPolygon(std::span<const KvddPointD> points) override;
  int32_t selectPoints(std::span<const KvddPointD> points) override;
  int32_t selectSegments(std::span<const KvddPointD> points) override;

 private:
  bool allInside(std::span<const KvddPointD> points) const;
  // Whether a segment lies wholly inside the polygon: both ends strictly inside and no polygon edge crossed.
  bool segmentInside(KvddPointD a, KvddPointD b) const;
  std::vector<KvddPointD> m_vertices;
  bool m_crossing;
};

// A fence polyline: reports every crossing of a polyline to the owner.
class KvMfPolylineSelector final : public KvMfBaseSelector {
 public:
  KvMfPolylineSelector(KvMfGeometrySelectorOwner* owner, std::span<const KvddPointD> vertices, bool precise);
  int32_t selectPolyline(std::span<const KvddPointD> points) override;
  int32_t selectPolygon(std::span<const KvddPointD> points) override;
  int32_t selectPoints(std::span<const KvddPointD> points) override;
  int32_t selectSegments(std::span<const KvddPointD> points) override;

 private:
  bool meetsFence(KvddPointD a, KvddPointD b) const;
  std::vector<KvddPointD> m_vertices;
  bool m_precise;
};

}  // namespace GeoSelect

// 1 strictly inside the box of the corners shrunk by 1e-10, -1 outside it grown by 1e-10, 0 on the border band.
int32_t kvMfPointInRect(KvddPointD p, KvddPointD c1, KvddPointD c2);
int32_t kvMfPointInRect(KvddPointD p, const KvMfPickRect& rect);
// 1 when both ends are in the box, 0 when one is or the segment crosses it, -1 when apart.
int32_t kvMfSegmentRectHit(const GeoSelect::KvMfBaseSelector& tests, KvddPointD a, KvddPointD b, KvddPointD c1,
                           KvddPointD c2);
int32_t kvMfSegmentRectHit(const GeoSelect::KvMfBaseSelector& tests, KvddPointD a, KvddPointD b,
                           const KvMfPickRect& rect);
// The same; without the quick tests (farSideTest false: the far-side rejection and the clear-crossing acceptance) it
// intersects with both diagonals whenever the segment reaches the grown box, the plain form that the test compares
// with.
int32_t kvMfSegmentRectHitWith(const GeoSelect::KvMfBaseSelector& tests, KvddPointD a, KvddPointD b, KvddPointD c1,
                               KvddPointD c2, bool farSideTest);
// 0 on the boundary, 1 inside, -1 outside, by counting the edges crossed to the right of p on its row.
int32_t kvMfPointInPolygonByScan(KvddPointD p, std::span<const KvddPointD> polygon, double tolerance);

// The selector for a select mode (KvGiSelectMode numbers) over its points in pixels; null for modes without one.
// Windows pass four corners, of which the first and the third span the box.
std::unique_ptr<KvMfGeometrySelector> kvMfCreateGeometrySelector(KvMfGeometrySelectorOwner* owner, uint32_t mode,
                                                                 std::span<const KvddPointD> points);
// selectPolyline over integer pixels.
int32_t kvMfSelectPixelPolyline(KvMfGeometrySelector& selector, std::span<const KvddPoint> points);
