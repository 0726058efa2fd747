// Glyph contours with quadratic control points as polylines: what outputs that cannot draw curves (and caches that
// keep only polylines) make of the contours of the TrueType poly-draw form.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"

// The points of one contour as a polyline within the tolerance (the points' units). types marks each point as an
// on-curve point (KvGiGlyphOutline::kOnCurve) or a quadratic control point; null means all are on the curve.
// Closed contours come back without their closing point.
std::vector<KvGePoint3d> kvgiFlattenGlyphContour(const KvGePoint3d* points, const uint8_t* types, uint32_t count,
                                                 bool closed, double tolerance);
// The same polyline appended to out; returns the number of points appended.
size_t kvgiAppendFlatGlyphContour(const KvGePoint3d* points, const uint8_t* types, uint32_t count, bool closed,
                                  double tolerance, std::vector<KvGePoint3d>& out);
