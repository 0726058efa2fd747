// The user lights of a shaded view as the vectorizer hands them to an output: a point light at a position, a spot
// light aimed at a target with its cone, a distant light along a direction, and a web light (a point light with a
// photometric web, drawn as its point light by outputs that cannot show the web).
#pragma once

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

// How a light weakens with distance.
enum class KvGiLightAttenuation : int32_t {
  kNone = 0,
  kInverseLinear = 1,
  kInverseSquare = 2,
};

class KvGiLightTraitsData {
 public:
  KvCmEntityColor color{255, 255, 255};
  double intensity = 1.0;
  bool isOn = true;
};

class KvGiPointLightTraitsData : public KvGiLightTraitsData {
 public:
  KvGePoint3d position;
  KvGiLightAttenuation attenuation = KvGiLightAttenuation::kNone;
};

class KvGiSpotLightTraitsData : public KvGiPointLightTraitsData {
 public:
  KvGePoint3d target;
  // The cone angles in radians: full brightness inside the hotspot, none outside the falloff.
  double hotspot = 0.0;
  double falloff = 0.0;
};

class KvGiDistantLightTraitsData : public KvGiLightTraitsData {
 public:
  // The direction the light travels in.
  KvGeVector3d direction{0.0, 0.0, -1.0};
};

class KvGiWebLightTraitsData : public KvGiPointLightTraitsData {};
