// Outlines of wide lines with round joins and caps: a pen of radius r turns a polyline into convex pieces (dots,
// capsules, half-disc caps, pie-slice joins and one quadrilateral per segment) that are filled one by one.
#pragma once

#include <cstdint>
#include <span>

#include "pixels/render/KvddSurfaceRender.h"

// The most points one piece can have: a dot or capsule of the finest circle has 2 x 90 + 2.
constexpr int32_t kKvddMaxPiecePoints = 182;

// How finely a circle of radius r is drawn: n steps per half circle.
int32_t kvddCircleSteps(double radius);

// The pen radius of a line weight in pixels.
inline double kvddPenRadius(int32_t lineWeight) { return lineWeight * 0.5 - 0.01; }

// Receives the pieces of an outline one at a time; the span is valid only during the call.
template <class Point>
class KvddPieceSink {
 public:
  virtual void piece(std::span<const Point> points) = 0;

 protected:
  ~KvddPieceSink() = default;
};

// Each writes its points into `out` (room for kKvddMaxPiecePoints) and returns their number. The integer forms round
// every offset and add it to the integer centre.
int32_t kvddDot(KvddPoint centre, double radius, KvddPoint* out);
int32_t kvddDot(KvddPointD centre, double radius, KvddPointD* out);
int32_t kvddCapsule(KvddPoint p0, KvddPoint p1, double radius, KvddPoint* out);
int32_t kvddCapsule(KvddPointD p0, KvddPointD p1, double radius, KvddPointD* out);
int32_t kvddArc(KvddPoint centre, double radius, double a0, double a1, KvddPoint* out);
int32_t kvddArc(KvddPointD centre, double radius, double a0, double a1, KvddPointD* out);

// The pieces of a polyline, in order: start cap, joins, end cap, then one quadrilateral per input segment.
void kvddWidePolylineOutline(std::span<const KvddPoint> points, double radius, KvddPieceSink<KvddPoint>& sink);
void kvddWidePolylineOutlineD(std::span<const KvddPointD> points, double radius, KvddPieceSink<KvddPointD>& sink);
