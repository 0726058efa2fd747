// Scale factors along the three axes.
#pragma once

class KvGeMatrix3d;

class KvGeScale3d {
 public:
  constexpr KvGeScale3d() = default;
  constexpr explicit KvGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
  constexpr KvGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
  static const KvGeScale3d kIdentity;

  KvGeScale3d operator*(const KvGeScale3d& s) const { return {sx * s.sx, sy * s.sy, sz * s.sz}; }
  KvGeScale3d operator*(double f) const { return {sx * f, sy * f, sz * f}; }
  bool operator==(const KvGeScale3d& s) const { return sx == s.sx && sy == s.sy && sz == s.sz; }
  // The reciprocal factors; a factor of 0 stays 0.
  KvGeScale3d inverse() const;
  bool isProportional(double tol = 1e-10) const;
  // The scaling matrix about the origin.
  KvGeMatrix3d matrix() const;

  double sx = 1.0;
  double sy = 1.0;
  double sz = 1.0;
};
