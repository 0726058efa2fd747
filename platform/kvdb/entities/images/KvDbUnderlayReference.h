// An underlay: a sheet of another document attached under the drawing, shown by its vector content. The sheet is a
// set of polylines in the sheet's own units, placed in the drawing by a position, a scale and a rotation about the
// position (in the XY plane). The graphics system draws and picks an underlay as a whole; a pick that draws with the
// selection style leaves underlays out when the host's application services do not allow them.
#pragma once

#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"

class KvDbUnderlayReference : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbUnderlayReference);

  using Polyline = std::vector<KvGePoint2d>;

  KvGePoint3d position() const { return m_position; }
  double scale() const { return m_scale; }
  double rotation() const { return m_rotation; }
  // eInvalidInput for a position or rotation that is not finite or a scale that is not positive and finite; nothing
  // changes then.
  Kvix::ErrorStatus setPlacement(const KvGePoint3d& position, double scale, double rotation);

  const std::vector<Polyline>& sheet() const { return m_sheet; }
  // eInvalidInput for a polyline of fewer than two points or a point that is not finite; nothing changes then.
  Kvix::ErrorStatus setSheet(std::vector<Polyline> polylines);

  // Sheet units to world: scale, then rotation, then the move to the position.
  KvGeMatrix3d underlayTransform() const;

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGePoint3d m_position;
  double m_scale = 1.0;
  double m_rotation = 0.0;
  std::vector<Polyline> m_sheet;
};
