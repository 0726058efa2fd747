// Fills of filled geometry beyond a solid colour: hatch patterns (families of parallel dash lines) and gradients.
// Fills are reference counted and cloned when traits are copied.
#pragma once

#include <vector>

#include "kvbase/rx/KvRxClass.h"

class KvGiFill : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiFill);
  // The chord error allowed when the fill's boundary curves are broken, in drawing units (0: the view's).
  double deviation() const { return m_deviation; }
  void setDeviation(double deviation) { m_deviation = deviation; }
  void copyFrom(const KvRxObject* other) override;

 private:
  double m_deviation = 0.0;
};

// One family of a hatch: lines at an angle through a base point, repeated at an offset, drawn with a dash pattern
// (positive lengths are dashes, negative ones gaps, 0 a dot). Lengths and points are in the hatch plane's units.
struct KvGiHatchPatternLine {
  double angle = 0.0;
  double baseX = 0.0;
  double baseY = 0.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
  std::vector<double> dashes;
};

class KvGiHatchPattern : public KvGiFill {
 public:
  KVRX_DECLARE_MEMBERS(KvGiHatchPattern);
  const std::vector<KvGiHatchPatternLine>& patternLines() const { return m_lines; }
  void setPatternLines(std::vector<KvGiHatchPatternLine> lines) { m_lines = std::move(lines); }
  // A pattern without lines fills solid.
  bool isSolid() const { return m_lines.empty(); }
  KvRxObject* clone() const override;
  void copyFrom(const KvRxObject* other) override;

 private:
  std::vector<KvGiHatchPatternLine> m_lines;
};

class KvGiGradientFill : public KvGiFill {
 public:
  KVRX_DECLARE_MEMBERS(KvGiGradientFill);
  enum class Kind : int32_t {
    kLinear = 0,
    kCylinder,
    kInvCylinder,
    kSpherical,
    kInvSpherical,
    kHemispherical,
    kInvHemispherical,
    kCurved,
    kInvCurved
  };
  Kind kind = Kind::kLinear;
  double angle = 0.0;
  double shift = 0.0;
  double tint = 0.0;
  bool oneColor = false;
  // Gradient colours as 0x00BBGGRR words, in order, with their positions 0..1.
  std::vector<uint32_t> colors;
  std::vector<double> positions;
  KvRxObject* clone() const override;
  void copyFrom(const KvRxObject* other) override;
};
