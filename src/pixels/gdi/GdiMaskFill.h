// Polygon fills through a one-bit mask, for polygon sets whose edges crowd the rows: the software scan line finds the
// inside, and one BitBlt paints the device context's selected brush over it with the raster operation that a
// polygon fill of that context would use. GDI's own fill sorts the edges of each row by insertion, so its work grows
// with the square of the edges that cross a row; the scan line's grows with the edges and their crossings.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "pixels/render/KvddSurfaceRender.h"

// How the brush meets the pixels under the mask: as the copy pen or the exclusive-or pen would (R2_COPYPEN,
// R2_XORPEN), the two raster operations the outputs fill with.
enum class GdiMaskPaint { kCopy, kExclusiveOr };

// Paints the selected brush of the context over the inside of the polygon set (logical pixels of an unscaled context,
// one polygon after the other, counts[i] points each) by the rule, within the context's clip, as a PolyPolygon with
// the null pen would. The brush pattern keeps the context's brush origin; the brush must be one whose colours are its
// own (solid or a colour pattern), since the mask is laid through the context's text and background colours. A set
// without area paints nothing, as GDI's fill does. False, painting nothing, when the mask cannot be made; the caller
// then fills with GDI.
bool gdiFillThroughMask(HDC dc, std::span<const KvddPoint> points, std::span<const int32_t> counts, KvddFillRule rule,
                        GdiMaskPaint paint);
