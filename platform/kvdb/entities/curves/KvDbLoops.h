// Closed loops of 2D vertices with bulges, as hatches and regions keep their boundaries, and their breaking into
// points for the shell primitive (arcs become chords no further than the deviation from the arc).
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/entities/curves/KvDbPolylines.h"

using KvDbLoop = std::vector<KvDbPolylineVertex>;

namespace KvDbLoops {

// eInvalidInput for a loop of fewer than 3 vertices (2 when a bulge makes it an area) or a non-finite value.
Kvix::ErrorStatus check(const std::vector<KvDbLoop>& loops);
// The loop's points at the elevation, arcs broken into chords; the loop is not closed by a repeated point.
std::vector<KvGePoint3d> points(const KvDbLoop& loop, double elevation, double deviation);
// The points of one segment, from the vertex to the next point (both included), its arc broken into chords.
std::vector<KvGePoint3d> segment(const KvDbPolylineVertex& from, const KvGePoint2d& to, double elevation,
                                 double deviation);
// A shell's data for the loops: every loop's points in turn, and a face list with the first loop as the face and
// the others as its holes (negative counts).
void shellData(const std::vector<KvDbLoop>& loops, double elevation, double deviation,
               std::vector<KvGePoint3d>& vertices, std::vector<int32_t>& faceList);
void addExtents(KvGeExtents3d& extents, const std::vector<KvDbLoop>& loops, double elevation);

}  // namespace KvDbLoops
