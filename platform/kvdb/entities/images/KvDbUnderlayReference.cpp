/*
 * Places a sheet's flat polylines in the drawing. Bounds and drawing both run the points through
 * underlayTransform(), so they agree on where the sheet lies, and the sheet itself stays in its
 * own units when the placement changes.
 */
#include "kvdb/entities/images/KvDbUnderlayReference.h"

#include <cmath>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"

KVRX_DEFINE_MEMBERS(KvDbUnderlayReference, KvDbEntity, nullptr)

namespace {

bool isFinite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

Kvix::ErrorStatus KvDbUnderlayReference::setPlacement(const KvGePoint3d& position, double scale, double rotation) {
  assertWriteEnabled();
  if (!isFinite(position) || !std::isfinite(scale) || !(scale > 0.0) || !std::isfinite(rotation))
    return Kvix::eInvalidInput;
  m_position = position;
  m_scale = scale;
  m_rotation = rotation;
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbUnderlayReference::setSheet(std::vector<Polyline> polylines) {
  assertWriteEnabled();
  // The whole sheet is checked before it is moved in, so one bad polyline leaves the old sheet
  // intact.
  for (const Polyline& polyline : polylines) {
    if (polyline.size() < 2)
      return Kvix::eInvalidInput;
    for (const KvGePoint2d& p : polyline)
      if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return Kvix::eInvalidInput;
  }
  m_sheet = std::move(polylines);
  return Kvix::eOk;
}

KvGeMatrix3d KvDbUnderlayReference::underlayTransform() const {
  KvGeMatrix3d scale, turn, move;
  scale.setToScaling(m_scale);
  turn.setToRotation(m_rotation, KvGeVector3d::kZAxis);
  move.setToTranslation(m_position - KvGePoint3d::kOrigin);
  // The rightmost factor acts first. With scale 2, a quarter turn and position (10, 0), the sheet
  // point (1, 0) goes to (2, 0), then (0, 2), then (10, 2). Moving first would scale and turn the
  // position as well.
  return move * turn * scale;
}

bool KvDbUnderlayReference::bounds(KvGeExtents3d& extents) const {
  const KvGeMatrix3d toWorld = underlayTransform();
  KvGeExtents3d box;
  for (const Polyline& polyline : m_sheet)
    for (const KvGePoint2d& p : polyline)
      box.addPoint(toWorld * KvGePoint3d(p.x, p.y, 0.0));
  // A sheet without polylines has no box; the caller's extents stay untouched.
  if (!box.isValidExtents())
    return false;
  extents = box;
  return true;
}

bool KvDbUnderlayReference::subWorldDraw(KvGiWorldDraw* worldDraw) const {
  const KvGeMatrix3d toWorld = underlayTransform();
  std::vector<KvGePoint3d> points;
  for (const Polyline& polyline : m_sheet) {
    // One buffer serves all polylines, and clearing it keeps its capacity.
    points.clear();
    for (const KvGePoint2d& p : polyline)
      points.push_back(toWorld * KvGePoint3d(p.x, p.y, 0.0));
    worldDraw->geometry().polyline(static_cast<uint32_t>(points.size()), points.data());
  }
  return true;
}
