// The resolved plot style of a drawable: the colour, line type and weight and the pen settings that plotting and
// plot-style previews draw with. Negative or "object" values leave the drawable's own trait in force.
#pragma once

#include <cstdint>

#include "kvbase/cm/KvCmEntityColor.h"

class KvPsPlotStyleData {
 public:
  enum Flag : uint32_t {
    kDither = 0x1,
    kGrayscale = 0x2,
    kOwnColor = 0x4,  // the style's colour replaces the drawable's
  };
  static constexpr int16_t kObjectLinetype = -1;
  static constexpr double kObjectLineweight = -1.0;
  enum class EndStyle : int16_t { kButt = 0, kSquare = 1, kRound = 2, kDiamond = 3, kObject = 4 };
  enum class JoinStyle : int16_t { kMiter = 0, kBevel = 1, kRound = 2, kDiamond = 3, kObject = 5 };
  enum class FillStyle : int16_t { kSolid = 64, kCheckerboard = 65, kCrosshatch = 66, kObject = 73 };

  // The style that changes nothing: object colour, line type and weight, full screening.
  static const KvPsPlotStyleData kDefault;

  KvCmEntityColor color{KvCmColorMethod::kByLayer};
  uint32_t flags = 0;
  int16_t linetype = kObjectLinetype;
  int16_t screening = 100;  // percent of full intensity
  int16_t physicalPen = 0;  // 0: automatic
  int64_t virtualPen = 0;
  int16_t linePattern = 0;
  uint8_t adaptiveLinetype = 1;
  double lineweight = kObjectLineweight;  // millimetres
  EndStyle endStyle = EndStyle::kObject;
  JoinStyle joinStyle = JoinStyle::kObject;
  FillStyle fillStyle = FillStyle::kObject;

  bool operator==(const KvPsPlotStyleData&) const = default;
};
