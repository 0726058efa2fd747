// The user lights of a shaded view as the vectorizer hands them to an output: a point light at a position, a spot
// light aimed at a target with its cone, a distant light along a direction, and a web light (a point light with a
// photometric web, drawn as its point light by outputs that cannot show the web).
#pragma once

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"

// How a light weakens with distance.
enum class KvGiLightAttenuation : int32_t {
  kNone = 0,
  kInverseLinear = 1,
  kInverseSquare = 2,
};

// Where the attenuation of a light starts and ends, when it is limited.
struct KvGiLightAttenuationLimits {
  bool useLimits = false;
  double start = 0.0;
  double end = 1.0;
};

class KvGiLightTraitsData {
 public:
  // Bits of the flag word.
  enum Flag : uint32_t {
    kHasTransform = 0x2,  // transform applies
    kHasTarget = 0x4,     // with kTargetSet: a point light aimed at its target
    kTargetSet = 0x8,
    kViewRelative = 0x80000000u,  // a distant light given in the view's own frame
  };
  KvCmEntityColor color{255, 255, 255};
  double intensity = 1.0;
  bool isOn = true;
  uint32_t flags = 0;
  // The light's own placement, while kHasTransform is set.
  KvGeMatrix3d transform = KvGeMatrix3d::kIdentity;
};

class KvGiPointLightTraitsData : public KvGiLightTraitsData {
 public:
  KvGePoint3d position;
  KvGePoint3d target;
  KvGiLightAttenuation attenuation = KvGiLightAttenuation::kNone;
  KvGiLightAttenuationLimits limits;
};

class KvGiSpotLightTraitsData : public KvGiPointLightTraitsData {
 public:
  // The cone angles in radians: full brightness inside the hotspot, none outside the falloff.
  double hotspot = 0.0;
  double falloff = 0.0;
};

class KvGiDistantLightTraitsData : public KvGiLightTraitsData {
 public:
  // The direction the light travels in.
  KvGeVector3d direction{0.0, 0.0, -1.0};
};

class KvGiWebLightTraitsData : public KvGiPointLightTraitsData {
 public:
  // The photometric file, the data read from it (when the caller has it) and the web's rotation about x, y and z
  // in degrees.
  KvString webFile;
  KvRxObjectPtr webData;
  KvGeVector3d webRotation;
};

// The default lighting of a viewport: whether its default lights are on, which of them (0 the key light, 1 the key
// and a second light, 2 two lights without the key light, 3 one light along direction), their intensity and
// colour, and the ambient colour.
struct KvGiViewportLighting {
  bool defaultLightsOn = true;
  int32_t type = 0;
  KvGeVector3d direction{0.0, 0.0, -1.0};
  double intensity = 0.5;
  KvCmEntityColor color{255, 255, 255};
  KvCmEntityColor ambient{0, 0, 0};
};

class KvGiCommonDraw;

// What a light drawable hands its light to while it draws. Vectorizers that light what they draw implement it; a
// light drawn into any other draw context draws nothing.
class KvGiLightTraits {
 public:
  virtual ~KvGiLightTraits();

  virtual void addPointLight(const KvGiPointLightTraitsData& light) = 0;
  virtual void addSpotLight(const KvGiSpotLightTraitsData& light) = 0;
  virtual void addDistantLight(const KvGiDistantLightTraitsData& light) = 0;
  virtual void addWebLight(const KvGiWebLightTraitsData& light) = 0;

  // The light traits of a draw context, or null when it takes no lights.
  static KvGiLightTraits* of(KvGiCommonDraw* draw);
};
