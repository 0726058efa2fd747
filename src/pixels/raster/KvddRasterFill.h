// Filled areas on a raster surface: the integer scan-line polygon fill with its two fill rules, the polygon clipper
// for double coordinates, the triangle fills and the rectangle fill. Every pixel goes through the surface's span
// writer, so a fill takes on the current raster mode without knowing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pixels/raster/KvddRasterSurface.h"
#include "pixels/render/KvddSurfaceRender.h"
#include "pixels/raster/KvddScratch.h"

// Outcomes of the scan-line and triangle fills.
enum class KvddFillResult : int32_t {
  kFilled = 0,
  kOnePoint = 1,     // every vertex coincides: one pixel drawn when inside the clip
  kNoArea = 2,       // the vertices span no area: drawn as a line (the triangle fill draws nothing)
  kOutside = -1,     // the polygons lie outside the clip rectangle
  kNoInput = -9,     // no points, no polygon, or fewer than 2 vertices in all
  kNoMemory = -99,   // nothing drawn
  kTooLarge = -999,  // an edge too tall or too wide for the 32-bit edge stepping
};

KvddFillResult kvddFillPolygonScanline(KvddRasterSurface& surface, std::span<const KvddPoint> points,
                                       std::span<const int32_t> counts, uint32_t color, KvddFillRule rule);
// Takes the inside of a polygon set one span at a time: the pixels left..right of row y, both included.
class KvddSpanSink {
 public:
  virtual void span(int32_t left, int32_t right, int32_t y) = 0;

 protected:
  ~KvddSpanSink() = default;
};

// The scan-line fill's inside of a polygon set by the rule, handed to the sink instead of a surface: the same spans,
// cut to the clip rectangle (edges inclusive), rows from the top. A set without area (kOnePoint, kNoArea) and one
// outside the clip hand over nothing.
KvddFillResult kvddScanPolygonSpans(std::span<const KvddPoint> points, std::span<const int32_t> counts,
                                    KvddFillRule rule, const KvddRect& clip, KvddSpanSink& sink);
void kvddFillPolygon(KvddRasterSurface& surface, std::span<const KvddPoint> points, uint32_t color);
void kvddFillPolygonD(KvddRasterSurface& surface, std::span<const KvddPointD> points, uint32_t color);
// Fills a polygon set by the rule (nonzero unless given), each polygon clipped in doubles before it is rounded.
void kvddFillPolyPolygonD(KvddRasterSurface& surface, std::span<const KvddPointD> points,
                          std::span<const int32_t> counts, uint32_t color, KvddFillRule rule = KvddFillRule::kNonZero);
// Fills a polygon set by the nonzero rule; polygons reaching far beyond the clip are clipped in doubles first.
void kvddFillPolyPolygon(KvddRasterSurface& surface, std::span<const KvddPoint> points, std::span<const int32_t> counts,
                         uint32_t color);
// Fills the pixels x..x+width-1 of the rows y..y+height-1.
void kvddFillRect(KvddRasterSurface& surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
// The same in doubles: rounded as the integer form where that is exact, otherwise cut to the clip before rounding.
// Non-finite values draw nothing.
void kvddFillRectD(KvddRasterSurface& surface, double x, double y, double width, double height, uint32_t color);
// Coordinates of at most this magnitude round to integers exactly where the integer fills and lines expect them.
constexpr double kKvddIntegerReach = double(1 << 29);
// Fills the rows strictly between the triangle's top and bottom vertex.
void kvddFillTriangle(KvddRasterSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, uint32_t color);
// The same in doubles: rounded to the integer form where that is exact, otherwise clipped as a polygon before
// rounding. A NaN corner draws nothing.
void kvddFillTriangleD(KvddRasterSurface& surface, double x0, double y0, double x1, double y1, double x2, double y2,
                       uint32_t color);
// Fills a triangle by pixel centres without its bottom row, so that translucent neighbours never blend a shared
// edge twice.
KvddFillResult kvddFillTriangleBlend(KvddRasterSurface& surface, std::span<const KvddPoint, 3> points, uint32_t color);

// The two buffers that the clipper's passes alternate between. They live on the caller's stack and move to the heap
// only when a pass could emit more than 1024 vertices (one pass turns k vertices into at most 3k / 2).
class KvddClipBuffers {
 public:
  KvddScratch<KvddPointD, 1024> first;
  KvddScratch<KvddPointD, 1024> second;
};

// A clip rectangle in double coordinates, all edges inclusive.
struct KvddClipBox {
  double left, top, right, bottom;
};

// Clips a polygon against a rectangle (Sutherland-Hodgman, left, right, top, bottom). The result lives in the
// buffers; it is empty when nothing remains (or no memory could be had).
std::span<const KvddPointD> kvddClipPolygon(const KvddClipBox& clip, std::span<const KvddPointD> points,
                                            KvddClipBuffers& buffers);
// The same against the surface's clip rectangle.
std::span<const KvddPointD> kvddClipPolygon(const KvddRasterSurface& surface, std::span<const KvddPointD> points,
                                            KvddClipBuffers& buffers);

// Brings a set of polygons in doubles within reach of integer device coordinates: each polygon is clipped to the box
// and rounded, and the counts of those that keep a vertex are written out. The inside of every point in the box is
// kept, by either fill rule.
void kvddClipPolygonsToBox(const KvddClipBox& box, std::span<const KvddPointD> points, std::span<const int32_t> counts,
                           std::vector<KvddPoint>& clipped, std::vector<int32_t>& clippedCounts);
// Clips a segment to the box (both ends inclusive); false when nothing of it lies inside or a coordinate is NaN.
bool kvddClipSegmentToBox(const KvddClipBox& box, double& x0, double& y0, double& x1, double& y1);
// True when every coordinate is finite and of at most the given magnitude.
bool kvddWithinReach(std::span<const KvddPointD> points, double reach);
