/*
 * Checks and stores the values of cameras and lights, and turns a light's state into the traits
 * record for a draw context. Setters that can refuse a value test it before storing anything, so a
 * refused call leaves the entity as it was. A light keeps the values of its kinds side by side,
 * and m_kind alone decides which record subWorldDraw builds and which type drawableType answers.
 * kvdbForEachLightOn reaches the lights through the database instead, with no draw context.
 */
#include "kvdb/entities/KvDbMarkerEntities.h"

#include <cmath>
#include <numbers>

#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"

KVRX_DEFINE_MEMBERS(KvDbBlockBegin, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbBlockEnd, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbCamera, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbLight, KvDbEntity, nullptr)

namespace {

bool isFinitePoint(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

Kvix::ErrorStatus KvDbCamera::setView(const KvGePoint3d& position, const KvGePoint3d& target) {
  assertWriteEnabled();
  // Equal points are refused because they would leave the camera without a direction to look in.
  if (!isFinitePoint(position) || !isFinitePoint(target) || position == target)
    return Kvix::eInvalidInput;
  m_position = position;
  m_target = target;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLight::set(Kind kind, const KvGePoint3d& position) {
  assertWriteEnabled();
  if (!isFinitePoint(position))
    return Kvix::eInvalidInput;
  m_kind = kind;
  m_position = position;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLight::setSpot(const KvGePoint3d& target, double hotspot, double falloff) {
  assertWriteEnabled();
  // The negated comparisons also catch NaN, for which every ordered comparison is false. Together
  // with hotspot <= falloff they keep both angles within 0 to pi: 0.7 and 0.8 pass, 0.8 and 0.7 do
  // not.
  if (!isFinitePoint(target) || !(hotspot >= 0.0) || !(falloff <= std::numbers::pi) || hotspot > falloff)
    return Kvix::eInvalidInput;
  m_target = target;
  m_hotspot = hotspot;
  m_falloff = falloff;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLight::setDirection(const KvGeVector3d& direction) {
  assertWriteEnabled();
  if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
      direction.isZeroLength())
    return Kvix::eInvalidInput;
  // Stored as given, not scaled to unit length.
  m_direction = direction;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLight::setLightColor(const KvCmEntityColor& color) {
  assertWriteEnabled();
  m_lightColor = color;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLight::setIntensity(double intensity) {
  assertWriteEnabled();
  if (!std::isfinite(intensity) || intensity < 0.0)
    return Kvix::eInvalidInput;
  m_intensity = intensity;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLight::setAttenuation(KvGiLightAttenuation attenuation) {
  assertWriteEnabled();
  m_attenuation = attenuation;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbLight::setOn(bool on) {
  assertWriteEnabled();
  m_on = on;
  return Kvix::eOk;
}

KvGiPointLightTraitsData KvDbLight::pointTraits() const {
  KvGiPointLightTraitsData traits;
  traits.color = m_lightColor;
  traits.intensity = m_intensity;
  traits.isOn = m_on;
  traits.position = m_position;
  traits.attenuation = m_attenuation;
  return traits;
}

KvGiSpotLightTraitsData KvDbLight::spotTraits() const {
  KvGiSpotLightTraitsData traits;
  // Assigns just the base part of the record, so whatever pointTraits fills reaches spot lights
  // too.
  static_cast<KvGiPointLightTraitsData&>(traits) = pointTraits();
  traits.target = m_target;
  traits.hotspot = m_hotspot;
  traits.falloff = m_falloff;
  return traits;
}

KvGiDistantLightTraitsData KvDbLight::distantTraits() const {
  KvGiDistantLightTraitsData traits;
  traits.color = m_lightColor;
  traits.intensity = m_intensity;
  traits.isOn = m_on;
  traits.direction = m_direction;
  return traits;
}

bool KvDbLight::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  KvGiLightTraits* lights = KvGiLightTraits::of(worldDraw);
  // A context that takes no lights is no error: the light counts as drawn. A light that is off is
  // still handed over below, with isOn false in its record.
  if (!lights)
    return true;
  switch (m_kind) {
    case Kind::kPoint:
      lights->addPointLight(pointTraits());
      break;
    case Kind::kSpot:
      lights->addSpotLight(spotTraits());
      break;
    case Kind::kDistant:
      lights->addDistantLight(distantTraits());
      break;
  }
  return true;
}

KvGiDrawableType KvDbLight::drawableType() const {
  switch (m_kind) {
    case Kind::kSpot:
      return KvGiDrawableType::kSpotLight;
    case Kind::kDistant:
      return KvGiDrawableType::kDistantLight;
    case Kind::kPoint:
      break;
  }
  return KvGiDrawableType::kPointLight;
}

void kvdbForEachLightOn(const KvDbDatabase& database, const std::function<void(const KvDbLight&)>& visit) {
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(database.modelSpaceId());
  if (!space)
    return;
  for (const KvDbObjectId& id : space->entityIds()) {
    // The class is tested on the id, so entities that are not lights are never opened here. The
    // order matters: objectClass is asked for after the id has proved valid and not erased.
    if (!id.isValid() || id.isErased() || !id.objectClass()->isDerivedFrom(KvDbLight::desc()))
      continue;
    // The pointer lives for one turn of the loop, so visit should not keep the reference it is
    // given.
    auto light = KvSmartPtr<KvDbLight>::cast(KvDbObjectIdImpl::safeOpenObject(id).get());
    if (light && !light->isErased() && light->isOn() && light->visibility())
      visit(*light);
  }
}
