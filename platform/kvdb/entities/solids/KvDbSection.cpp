/*
 * Keeps a section's line, its live flag and the flag's value before the latest change. Both
 * setters require write access and copy the live flag into the remembered one before they assign,
 * so a reader told of a change can compare the two states. Bounds and drawing use the stored
 * vertices alone.
 */
#include "kvdb/entities/solids/KvDbSection.h"

#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvdb/entities/KvDbEntityGeometry.h"

KVRX_DEFINE_MEMBERS(KvDbSection, KvDbEntity, nullptr)

Kvix::ErrorStatus KvDbSection::setVertices(std::vector<KvGePoint3d> vertices) {
  assertWriteEnabled();
  if (vertices.size() < 2)
    return Kvix::eInvalidInput;
  for (const KvGePoint3d& p : vertices) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return Kvix::eInvalidInput;
  }
  // Rejected input returns before this step, so it leaves the remembered state alone. Moving the
  // line of a live section makes both flags true.
  rememberLiveState();
  m_vertices = std::move(vertices);
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbSection::enableLiveSection(bool enable) {
  assertWriteEnabled();
  rememberLiveState();
  m_live = enable;
  return Kvix::eOk;
}

bool KvDbSection::bounds(KvGeExtents3d& extents) const {
  if (m_vertices.empty())
    return false;
  extents = KvGeExtents3d();
  KvDbGeometry::addPoints(extents, m_vertices);
  return true;
}

bool KvDbSection::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  if (m_vertices.size() >= 2)
    worldDraw->geometry().polyline(static_cast<uint32_t>(m_vertices.size()), m_vertices.data());
  return true;
}

bool kvdbSectionIsLiveSectionEnabledLast(const KvDbSection* section) {
  return section && section->wasLiveSectionEnabled();
}
