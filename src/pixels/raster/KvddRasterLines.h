// Thin lines and polylines on a raster surface: segment clipping against the surface's clip rectangle and the
// drawing entries that hand clipped segments to the surface's line writer.
#pragma once

#include <cstdint>
#include <span>

#include "pixels/raster/KvddRasterSurface.h"

// Results of the segment clippers.
enum class KvddClipResult : int32_t { kOutside = 0, kInside = 1, kClipped = 2 };

// Outcode bits of a point against the clip rectangle.
constexpr uint32_t kOutLeft = 1;
constexpr uint32_t kOutRight = 2;
constexpr uint32_t kOutTop = 4;
constexpr uint32_t kOutBottom = 8;

uint32_t kvddOutcode(const KvddRasterSurface& surface, int32_t x, int32_t y);
uint32_t kvddOutcodeD(const KvddRasterSurface& surface, double x, double y);

// Clips a segment that the caller knows to cross the clip rectangle's border (exact, in 64-bit integers).
KvddClipResult kvddClipSegment(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
// The same in 128-bit arithmetic for every segment: the plain form of what kvddClipSegment computes in 64 bits where
// the products fit.
KvddClipResult kvddClipSegmentWide(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1,
                                   int32_t& y1);
// The same, for any segment: kInside when it lies wholly inside, kOutside when it cannot meet the rectangle.
KvddClipResult kvddClipSegmentCoded(const KvddRasterSurface& surface, int32_t& x0, int32_t& y0, int32_t& x1,
                                    int32_t& y1);
// Clips a double segment against the double clip rectangle.
KvddClipResult kvddClipSegmentD(const KvddRasterSurface& surface, double& x0, double& y0, double& x1, double& y1);

void kvddDrawLine(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
void kvddDrawLineD(KvddRasterSurface& surface, double x0, double y0, double x1, double y1, uint32_t color);
void kvddDrawPolyline(KvddRasterSurface& surface, std::span<const KvddPoint> points, uint32_t color);
void kvddDrawPolylineD(KvddRasterSurface& surface, std::span<const KvddPointD> points, uint32_t color);
