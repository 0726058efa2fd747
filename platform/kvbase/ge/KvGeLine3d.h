// An unbounded straight line: a point on it and its direction.
#pragma once

#include "kvbase/ge/KvGePoint3d.h"

// Evaluates points without normalising the direction, so the parameter counts direction lengths:
// throughPoints(a, b) yields a at 0 and b at 1, and equal points give a zero direction.
class KvGeLine3d {
 public:
  KvGeLine3d() = default;
  KvGeLine3d(const KvGePoint3d& point, const KvGeVector3d& direction) : m_point(point), m_direction(direction) {}
  static KvGeLine3d throughPoints(const KvGePoint3d& a, const KvGePoint3d& b) { return {a, b - a}; }

  const KvGePoint3d& pointOnLine() const { return m_point; }
  const KvGeVector3d& direction() const { return m_direction; }
  KvGePoint3d evalPoint(double t) const { return m_point + m_direction * t; }

 private:
  KvGePoint3d m_point;
  KvGeVector3d m_direction{1.0, 0.0, 0.0};
};
