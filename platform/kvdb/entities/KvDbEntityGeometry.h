// Small geometric helpers that several entities share: the x axis of an entity's plane from its normal, points on
// circles in that plane, and growing extents.
#pragma once

#include <span>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

namespace KvDbGeometry {

// The x axis of the plane with the given normal, by the drawing format's arbitrary-axis rule: the world y axis
// crossed with the normal when the normal lies within 1/64 of the world z axis, else the world z axis crossed with
// it. Angles of arcs, texts and polylines are measured from this axis.
KvGeVector3d planeXAxis(const KvGeVector3d& normal);
// The point at the angle (radians, from the plane's x axis, counter-clockwise about the normal).
KvGePoint3d pointOnCircle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal, double angle);
void addPoints(KvGeExtents3d& extents, std::span<const KvGePoint3d> points);
// Answers false for a non-finite or zero-length vector.
bool isUsableDirection(const KvGeVector3d& vector);

}  // namespace KvDbGeometry
