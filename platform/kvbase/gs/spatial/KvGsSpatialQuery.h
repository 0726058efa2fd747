// The query shape of a pick: the selection polygon (a window, a polygon or a fence, in the view's eye coordinates)
// extruded along the view direction. A box in world coordinates is mapped into eye coordinates and its eight
// corners' rectangle is compared with the selection polygon, so the answers are conservative for boxes that the
// view turns: a box reported as touching may still miss, one reported as missing does.
#pragma once

#include <memory>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/si/KvSiEyeWindow.h"
#include "kvbase/si/KvSiShape.h"

class KvGsModel;
class KvGsViewImpl;

class KvGsSpatialQuery : public KvSiShape {
 public:
  // How the points are read: one point, a window by two corners, a closed polygon, an open fence.
  enum class Kind { kPoint, kWindow, kPolygon, kFence };

  // A query over the view: the points in eye coordinates; two points make a window, more a polygon, one a point.
  // The extents of the index being queried bound the shape along the view direction. An empty point list gives no
  // shape (null).
  static std::unique_ptr<KvGsSpatialQuery> build(const KvGsViewImpl& view, const KvGsModel* model,
                                                 const KvGeExtents3d& indexExtents, int count,
                                                 const KvGePoint2d* points);
  // The same with the kind given, for fences.
  KvGsSpatialQuery(Kind kind, const KvGeMatrix3d& worldToEye, std::vector<KvGePoint2d> points);

  bool contains(const KvGeExtents3d& box, bool planar, double tolerance) const override;
  bool intersects(const KvGeExtents3d& box, bool planar, double tolerance) const override;
  // A point or a window in a view whose map is affine is its window.
  bool eyeWindow(KvSiEyeWindow& window) const override;
  Kind kind() const { return m_kind; }

  // The eye-coordinate rectangle of a valid world box: the rectangle of its eight mapped corners. The plain walk over
  // the corners serves every matrix. For an affine matrix (last row 0 0 0 1) each bound of a row comes from the
  // corner whose every term is smallest (largest); rounding is monotonic, so that corner's sum, computed in the same
  // order, is the very value the walk finds, with two corners mapped instead of eight.
  struct EyeRect {
    KvGePoint2d min;
    KvGePoint2d max;
  };
  static EyeRect eyeRectOfCorners(const KvGeMatrix3d& worldToEye, const KvGeExtents3d& box);
  static EyeRect eyeRectOfAffine(const KvGeMatrix3d& worldToEye, const KvGeExtents3d& box);

 private:
  // The map's rows as a window, its bounds still to be set.
  static KvSiEyeWindow windowOf(const KvGeMatrix3d& worldToEye);
  KvSiEyeWindow::Rect eyeRect(const KvGeExtents3d& box) const;

  Kind m_kind;
  bool m_affine = false;
  KvGeMatrix3d m_worldToEye;
  std::vector<KvGePoint2d> m_points;
  KvGePoint2d m_min;
  KvGePoint2d m_max;
  // The rectangle around the points, and the map's rows, for the tests that any kind starts with.
  KvSiEyeWindow m_window;
};
