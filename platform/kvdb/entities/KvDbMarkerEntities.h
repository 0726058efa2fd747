// Entities that stand in a drawing without geometry of their own in world draw: the begin and end markers of a
// block definition's entity list, and the drawing's cameras and lights (the graphics system shows lights by their
// kind, not by primitives). The graphics system tells them apart by class.
#pragma once

#include <functional>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/traits/KvGiLightTraitsData.h"
#include "kvdb/KvDbEntity.h"

class KvDbBlockBegin : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockBegin);

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
};

class KvDbBlockEnd : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockEnd);

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }
};

// A named view's camera: its position and target.
class KvDbCamera : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbCamera);

  KvGePoint3d position() const { return m_position; }
  KvGePoint3d target() const { return m_target; }
  Kvix::ErrorStatus setView(const KvGePoint3d& position, const KvGePoint3d& target);

 protected:
  bool subWorldDraw(KvGiWorldDraw*) const override { return true; }

 private:
  KvGePoint3d m_position{0.0, 0.0, 1.0};
  KvGePoint3d m_target;
};

// A light of the drawing: point, spot or distant. A point light shines from its position in every direction, a spot
// light from its position towards its target within its cone, a distant light along its direction from afar. The
// graphics system hands the lights that are on to the views that show them.
class KvDbLight : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLight);

  enum class Kind { kPoint, kSpot, kDistant };
  Kind kind() const { return m_kind; }
  KvGePoint3d position() const { return m_position; }
  Kvix::ErrorStatus set(Kind kind, const KvGePoint3d& position);

  // A spot light's aim and its cones (radians, 0 to pi, the hotspot no wider than the falloff).
  KvGePoint3d target() const { return m_target; }
  double hotspot() const { return m_hotspot; }
  double falloff() const { return m_falloff; }
  Kvix::ErrorStatus setSpot(const KvGePoint3d& target, double hotspot, double falloff);
  // A distant light's direction of travel; not zero.
  KvGeVector3d direction() const { return m_direction; }
  Kvix::ErrorStatus setDirection(const KvGeVector3d& direction);
  // The light's colour (a true colour or a colour index), its intensity (not negative) and its fall-off with
  // distance.
  const KvCmEntityColor& lightColor() const { return m_lightColor; }
  Kvix::ErrorStatus setLightColor(const KvCmEntityColor& color);
  double intensity() const { return m_intensity; }
  Kvix::ErrorStatus setIntensity(double intensity);
  KvGiLightAttenuation attenuation() const { return m_attenuation; }
  Kvix::ErrorStatus setAttenuation(KvGiLightAttenuation attenuation);
  bool isOn() const { return m_on; }
  Kvix::ErrorStatus setOn(bool on);

  // The traits record of the light's kind.
  KvGiPointLightTraitsData pointTraits() const;
  KvGiSpotLightTraitsData spotTraits() const;
  KvGiDistantLightTraitsData distantTraits() const;

  KvGiDrawableType drawableType() const override;

 protected:
  // A light draws no geometry: it hands itself to a draw context that takes lights.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  Kind m_kind = Kind::kPoint;
  KvGePoint3d m_position;
  KvGePoint3d m_target;
  double m_hotspot = 0.7;
  double m_falloff = 0.8;
  KvGeVector3d m_direction{0.0, 0.0, -1.0};
  KvCmEntityColor m_lightColor{255, 255, 255};
  double m_intensity = 1.0;
  KvGiLightAttenuation m_attenuation = KvGiLightAttenuation::kNone;
  bool m_on = true;
};

class KvDbDatabase;
// Calls visit for every light of the drawing's model space that is on and visible, in drawing order.
void kvdbForEachLightOn(const KvDbDatabase& database, const std::function<void(const KvDbLight&)>& visit);
