// Straight curves in the plane: the infinite line, the ray and the segment, all a base point and a direction with a
// parameter range (t in [0, 1] along the direction for a segment, t >= 0 for a ray, any t for a line). The pickers
// intersect selection edges with boundaries through them.
#pragma once

#include <limits>
#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeVector2d.h"

class KvGeCurve2d {
 public:
  virtual ~KvGeCurve2d() = default;
  // Whether the point lies on the curve within tol.equalPoint().
  virtual bool isOn(const KvGePoint2d& point, const KvGeTol& tol = KvGeContext::gTol) const = 0;
  // count points evenly spread over the curve's parameter range, both ends included (count >= 2).
  virtual void getSamplePoints(int count, std::vector<KvGePoint2d>& points) const = 0;
};

class KvGeLinearEnt2d : public KvGeCurve2d {
 public:
  const KvGePoint2d& pointOnLine() const { return m_point; }
  // Not normalised: a segment's direction runs from its start to its end.
  const KvGeVector2d& direction() const { return m_direction; }
  double startParam() const { return m_startParam; }
  double endParam() const { return m_endParam; }
  KvGePoint2d evalPoint(double t) const { return m_point + m_direction * t; }
  // The parameter of the foot of the perpendicular from the point onto the carrier line.
  double paramOf(const KvGePoint2d& point) const;
  KvGePoint2d closestPointTo(const KvGePoint2d& point) const;

  // The single crossing point of the two within both parameter ranges (ends included, within tol.equalPoint()).
  // False for parallel entities, collinear overlaps included, and for crossings outside either range.
  bool intersectWith(const KvGeLinearEnt2d& other, KvGePoint2d& point, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isParallelTo(const KvGeLinearEnt2d& other, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isColinearTo(const KvGeLinearEnt2d& other, const KvGeTol& tol = KvGeContext::gTol) const;

  bool isOn(const KvGePoint2d& point, const KvGeTol& tol = KvGeContext::gTol) const override;
  void getSamplePoints(int count, std::vector<KvGePoint2d>& points) const override;

 protected:
  KvGeLinearEnt2d(const KvGePoint2d& point, const KvGeVector2d& direction, double startParam, double endParam)
      : m_point(point), m_direction(direction), m_startParam(startParam), m_endParam(endParam) {}
  // Whether a parameter lies in the range, with a tolerance in parameter units.
  bool inRange(double t, double paramTol) const { return t >= m_startParam - paramTol && t <= m_endParam + paramTol; }

  KvGePoint2d m_point;
  KvGeVector2d m_direction;
  double m_startParam;
  double m_endParam;
};

class KvGeLine2d : public KvGeLinearEnt2d {
 public:
  KvGeLine2d(const KvGePoint2d& point, const KvGeVector2d& direction)
      : KvGeLinearEnt2d(point, direction, -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity()) {}
};

class KvGeRay2d : public KvGeLinearEnt2d {
 public:
  // The ray from the base point through the second point.
  KvGeRay2d(const KvGePoint2d& base, const KvGePoint2d& through)
      : KvGeLinearEnt2d(base, through - base, 0.0, std::numeric_limits<double>::infinity()) {}
};

class KvGeLineSeg2d : public KvGeLinearEnt2d {
 public:
  KvGeLineSeg2d(const KvGePoint2d& start, const KvGePoint2d& end) : KvGeLinearEnt2d(start, end - start, 0.0, 1.0) {}
  KvGePoint2d startPoint() const { return m_point; }
  KvGePoint2d endPoint() const { return m_point + m_direction; }
  double length() const { return m_direction.length(); }
};
