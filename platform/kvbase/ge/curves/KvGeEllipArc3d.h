// An elliptical arc in space as drawables hand it to the geometry: centre, the two unit axes with their radii, and
// the parameter range. The point at parameter t is center + major * majorRadius * cos t + minor * minorRadius * sin t,
// so the arc runs counter-clockwise about major x minor from startAng to endAng.
#pragma once

#include <cmath>
#include <numbers>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvGeEllipArc3d {
 public:
  KvGeEllipArc3d() = default;
  KvGeEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis, const KvGeVector3d& minorAxis,
                 double majorRadius, double minorRadius, double startAng = 0.0, double endAng = 2.0 * std::numbers::pi)
      : m_center(center),
        m_major(majorAxis.normal()),
        m_minor(minorAxis.normal()),
        m_majorRadius(majorRadius),
        m_minorRadius(minorRadius),
        m_start(startAng),
        m_end(endAng) {}

  const KvGePoint3d& center() const { return m_center; }
  const KvGeVector3d& majorAxis() const { return m_major; }
  const KvGeVector3d& minorAxis() const { return m_minor; }
  double majorRadius() const { return m_majorRadius; }
  double minorRadius() const { return m_minorRadius; }
  double startAng() const { return m_start; }
  double endAng() const { return m_end; }
  KvGeVector3d normal() const { return m_major.crossProduct(m_minor).normal(); }
  bool isClosed() const { return m_end - m_start >= 2.0 * std::numbers::pi - 1e-10; }

  KvGePoint3d evalPoint(double t) const {
    return m_center + m_major * (m_majorRadius * std::cos(t)) + m_minor * (m_minorRadius * std::sin(t));
  }
  KvGePoint3d startPoint() const { return evalPoint(m_start); }
  KvGePoint3d endPoint() const { return evalPoint(m_end); }

 private:
  KvGePoint3d m_center;
  KvGeVector3d m_major{1.0, 0.0, 0.0};
  KvGeVector3d m_minor{0.0, 1.0, 0.0};
  double m_majorRadius = 1.0;
  double m_minorRadius = 1.0;
  double m_start = 0.0;
  double m_end = 2.0 * std::numbers::pi;
};
