#include "kvdb/entities/KvDbMarkerEntities.h"

#include <cmath>

KVRX_DEFINE_MEMBERS(KvDbBlockBegin, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbBlockEnd, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbCamera, KvDbEntity, nullptr)
KVRX_DEFINE_MEMBERS(KvDbLight, KvDbEntity, nullptr)

namespace {

bool isFinitePoint(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

Kvix::ErrorStatus KvDbCamera::setView(const KvGePoint3d& position, const KvGePoint3d& target) {
  assertWriteEnabled();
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
