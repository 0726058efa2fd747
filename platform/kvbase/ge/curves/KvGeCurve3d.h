// Parametric curves in space, and the arcs that drawing and picking break into points: the circular arc (angles
// about its normal from a reference vector) and the elliptical arc (parametric angles).
#pragma once

#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeTol.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvGeCurve3d {
 public:
  virtual ~KvGeCurve3d() = default;
  virtual double startParam() const = 0;
  virtual double endParam() const = 0;
  virtual KvGePoint3d evalPoint(double param) const = 0;
  KvGePoint3d startPoint() const { return evalPoint(startParam()); }
  KvGePoint3d endPoint() const { return evalPoint(endParam()); }
  // The ends coincide within tol.equalPoint().
  virtual bool isClosed(const KvGeTol& tol = KvGeContext::gTol) const;
  // count points at even parameter steps, both ends included (count >= 2).
  void getSamplePoints(int count, std::vector<KvGePoint3d>& points) const;
  // Points at even parameter steps such that no chord strays further than the deviation from the curve, both ends
  // included. A deviation that is not positive gives the two ends.
  virtual void getSamplePoints(double deviation, std::vector<KvGePoint3d>& points) const = 0;
  // The extents of the curve itself (not of its control points).
  virtual KvGeExtents3d geomExtents() const = 0;
};

class KvGeCircArc3d : public KvGeCurve3d {
 public:
  KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, double radius);
  // The arc runs counter-clockwise about the normal from startAngle to endAngle, angles from refVector.
  KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal, const KvGeVector3d& refVector, double radius,
                double startAngle, double endAngle);
  // The arc from start through a point to end; collinear points give a degenerate arc of radius 0 at start.
  KvGeCircArc3d(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end);

  const KvGePoint3d& center() const { return m_center; }
  const KvGeVector3d& normal() const { return m_normal; }
  const KvGeVector3d& refVec() const { return m_refVector; }
  double radius() const { return m_radius; }
  double startAng() const { return m_start; }
  double endAng() const { return m_end; }
  // Sets the angular range (a sweep above 2 pi is cut to a full circle).
  void setInterval(double startAngle, double endAngle);

  double startParam() const override { return m_start; }
  double endParam() const override { return m_end; }
  KvGePoint3d evalPoint(double angle) const override;
  using KvGeCurve3d::getSamplePoints;
  void getSamplePoints(double deviation, std::vector<KvGePoint3d>& points) const override;
  KvGeExtents3d geomExtents() const override;
  // Whether the point, projected along the normal onto the arc's plane, lies in the full circle's disc.
  bool isInside(const KvGePoint3d& point, const KvGeTol& tol = KvGeContext::gTol) const;
  bool isOn(const KvGePoint3d& point, const KvGeTol& tol = KvGeContext::gTol) const;

 private:
  KvGePoint3d m_center;
  KvGeVector3d m_normal;     // unit
  KvGeVector3d m_refVector;  // unit, perpendicular to the normal
  double m_radius;
  double m_start = 0.0;
  double m_end = 0.0;
};

// Elliptical arcs, given by centre, the two unit axes with their radii and the parameter range (the point at t is
// center + major * majorRadius * cos t + minor * minorRadius * sin t). The drawables' elliptical-arc class hands its
// values to these.
struct KvGeEllipArcData {
  KvGePoint3d center;
  KvGeVector3d majorAxis{1.0, 0.0, 0.0};
  KvGeVector3d minorAxis{0.0, 1.0, 0.0};
  double majorRadius = 1.0;
  double minorRadius = 1.0;
  double startAngle = 0.0;
  double endAngle = 6.283185307179586476925286766559;
};
// Points at even parameter steps, both ends included, no chord straying further than the deviation from the arc.
void kvgeEllipArcSamplePoints(const KvGeEllipArcData& arc, double deviation, std::vector<KvGePoint3d>& points);
// count points at even parameter steps, both ends included.
void kvgeEllipArcSamplePoints(const KvGeEllipArcData& arc, int count, std::vector<KvGePoint3d>& points);
// The box of the arc itself.
KvGeExtents3d kvgeEllipArcExtents(const KvGeEllipArcData& arc);
// Whether the point, projected along the normal onto the ellipse's plane, lies inside the full ellipse.
bool kvgeEllipseContains(const KvGeEllipArcData& arc, const KvGePoint3d& point, const KvGeTol& tol = KvGeContext::gTol);
