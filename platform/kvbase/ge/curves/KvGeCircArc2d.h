// A circular arc in the plane: centre, radius, and the angles of its ends measured counter-clockwise from the
// reference vector (start < end, end - start <= 2 pi; a full circle spans 2 pi).
#pragma once

#include "kvbase/ge/curves/KvGeLinearEnt2d.h"

class KvGeCircArc2d : public KvGeCurve2d {
 public:
  // A full circle.
  KvGeCircArc2d(const KvGePoint2d& center, double radius);
  KvGeCircArc2d(const KvGePoint2d& center, double radius, double startAngle, double endAngle,
                const KvGeVector2d& refVector = {1.0, 0.0}, bool clockwise = false);
  // The arc from start through a point to end; the three points must not be collinear (else a degenerate arc of
  // radius 0 at start).
  KvGeCircArc2d(const KvGePoint2d& start, const KvGePoint2d& point, const KvGePoint2d& end);

  const KvGePoint2d& center() const { return m_center; }
  double radius() const { return m_radius; }
  double startAngle() const { return m_start; }
  double endAngle() const { return m_end; }
  bool isClockWise() const { return m_clockwise; }
  bool isClosed() const;
  KvGePoint2d evalPoint(double angle) const;
  KvGePoint2d startPoint() const { return evalPoint(m_start); }
  KvGePoint2d endPoint() const { return evalPoint(m_end); }
  double length() const { return m_radius * (m_end - m_start); }

  bool isOn(const KvGePoint2d& point, const KvGeTol& tol = KvGeContext::gTol) const override;
  void getSamplePoints(int count, std::vector<KvGePoint2d>& points) const override;
  // Whether the point lies in the full circle's disc (the boundary counts).
  bool isInside(const KvGePoint2d& point, const KvGeTol& tol = KvGeContext::gTol) const;
  // The points where a straight entity meets the arc (0, 1 or 2), in order along the straight entity.
  int intersectWith(const KvGeLinearEnt2d& line, KvGePoint2d& first, KvGePoint2d& second,
                    const KvGeTol& tol = KvGeContext::gTol) const;

 private:
  // Whether a direction from the centre lies within the arc's angular range.
  bool containsAngleOf(const KvGeVector2d& fromCenter, double angularTol) const;

  KvGePoint2d m_center;
  double m_radius;
  double m_start;
  double m_end;
  KvGeVector2d m_refVector;  // unit
  bool m_clockwise;
};
