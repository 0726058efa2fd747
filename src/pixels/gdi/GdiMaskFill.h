// Polygon fills through a one-bit mask, for polygon sets whose edges crowd the rows: the software scan line finds the
// inside, and BitBlt paints the device context's selected brush over it with the raster operation that a polygon
// fill of that context would use. GDI's own fill sorts the edges of each row by insertion, so its work grows
// with the square of the edges that cross a row; the scan line's grows with the edges and their crossings.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "pixels/render/KvddSurfaceRender.h"

// Draws the polygon set (logical pixels of an unscaled context, one polygon after the other, counts[i] points each)
// as PolyPolygon would with the rule as the context's fill mode: the selected brush over the inside, with the
// context's raster operation (R2_COPYPEN or R2_XORPEN), brush origin and clip, then the outline with the selected
// pen. The inside is the software scan line's, which takes in the pixels of each edge's run: it may differ from GDI's
// own next to the edges, where the outline covers it. The brush must be one whose colours are its own (solid or a
// colour pattern), since the mask is laid through the text and background colours. A set without area paints no
// inside, as GDI's fill does. False, drawing nothing, where GDI must draw the set: another raster operation, a
// metafile, a part of fewer than two points, the exclusive-or outline of a geometric pen, or no memory for the mask.
bool gdiPolyPolygonThroughMask(HDC dc, std::span<const KvddPoint> points, std::span<const int32_t> counts,
                               KvddFillRule rule);
