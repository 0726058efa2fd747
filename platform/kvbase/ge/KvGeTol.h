// Tolerances of geometric compares and the process-wide default, KvGeContext::gTol. Points are equal within
// equalPoint (a distance in the points' units); vectors within equalVector (a length, used for directions too).
#pragma once

class KvGeVector3d;

class KvGeTol {
 public:
  constexpr explicit KvGeTol(double equalPoint = 1e-10, double equalVector = 1e-10)
      : m_equalPoint(equalPoint), m_equalVector(equalVector) {}

  double equalPoint() const { return m_equalPoint; }
  double equalVector() const { return m_equalVector; }
  void setEqualPoint(double value) { m_equalPoint = value; }
  void setEqualVector(double value) { m_equalVector = value; }

 private:
  double m_equalPoint;
  double m_equalVector;
};

struct KvGeContext {
  // The tolerance that geometric compares use when none is given: 1e-10 for points and vectors.
  static KvGeTol gTol;
  // A unit vector perpendicular to the given non-zero normal: the x axis of the normal's plane by the arbitrary-axis
  // rule (world y × N when N lies within 1/64 of the world z axis in x and y, else world z × N), so that the same
  // normal always gives the same plane axes.
  static KvGeVector3d gOrthoVector(const KvGeVector3d& normal);
};
