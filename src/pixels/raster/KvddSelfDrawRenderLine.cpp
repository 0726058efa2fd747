// The wide-line render: outlines for weights of 2 pixels and more, plain forwarding for the rest.
#include "pixels/raster/KvddSelfDrawRenderLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pixels/raster/KvddRasterFill.h"

#include "pixels/raster/KvddWideLineOutline.h"

namespace {

// Double end points this close count as one point; drawLine then draws a dot, since so short a
// segment has no dependable direction.
constexpr double kPointTolerance = 1e-10;

// Integer pieces add rounded offsets to their integer points, which would wrap near the ends of the range; points
// that far off go through the double pieces, which the fills clip before rounding.
bool farOff(int32_t v) { return std::fabs(double(v)) > kKvddIntegerReach; }

// One far coordinate is enough to send the whole polyline through the double pieces. An empty span
// is not far off.
bool farOff(std::span<const KvddPoint> points) {
  return std::any_of(points.begin(), points.end(), [](KvddPoint p) { return farOff(p.x) || farOff(p.y); });
}

// Fills every piece through the target and remembers whether all fills succeeded.
template <class Point>
class FillPieces final : public KvddPieceSink<Point> {
 public:
  explicit FillPieces(KvddSurfaceRender& target) : target_(target) {}
  void piece(std::span<const Point> points) override {
    // The fill stands on the left of the && so that a failed piece does not keep the later ones
    // from being drawn. An empty piece leaves ok as it was.
    if (!points.empty())
      ok = target_.fillPolygon(points) && ok;
  }
  // Starts true, so an outline that yields no piece at all, as from an empty polyline, reports
  // success.
  bool ok = true;

 private:
  KvddSurfaceRender& target_;
};

}  // namespace

KvddSelfDrawRenderLine::KvddSelfDrawRenderLine(KvddSurfaceRender& target) : target_(&target) {}

// The weight falls back to 0, so a weight set before beginDraw no longer widens anything; set it
// again after this call. The line and fill styles keep their values.
void KvddSelfDrawRenderLine::beginDraw(KvddDrawDevice* device) {
  lineWeight_ = 0;
  target_->beginDraw(device);
}

void KvddSelfDrawRenderLine::endDraw() { target_->endDraw(); }

bool KvddSelfDrawRenderLine::isDrawing() const { return target_->isDrawing(); }

// The outline calls fill.piece() once per piece while it runs, so all filling is finished before
// fill.ok is read.
bool KvddSelfDrawRenderLine::drawPolyline(std::span<const KvddPointD> points) {
  if (!wide())
    return target_->drawPolyline(points);
  FillPieces<KvddPointD> fill(*target_);
  kvddWidePolylineOutlineD(points, kvddPenRadius(lineWeight_), fill);
  return fill.ok;
}

bool KvddSelfDrawRenderLine::drawPolyline(std::span<const KvddPoint> points) {
  if (!wide())
    return target_->drawPolyline(points);
  // Only wide lines get this check; thin ones have already gone to the target with their integer
  // points.
  if (farOff(points)) {
    // Every 32-bit integer is exact as a double, so the copy moves no point. The double overload
    // never calls back into this one.
    std::vector<KvddPointD> doubles(points.size());
    std::transform(points.begin(), points.end(), doubles.begin(), [](KvddPoint p) {
      return KvddPointD{double(p.x), double(p.y)};
    });
    return drawPolyline(std::span<const KvddPointD>(doubles));
  }
  FillPieces<KvddPoint> fill(*target_);
  kvddWidePolylineOutline(points, kvddPenRadius(lineWeight_), fill);
  return fill.ok;
}

bool KvddSelfDrawRenderLine::drawPoint(double x, double y) {
  if (!wide())
    return target_->drawPoint(x, y);
  // A wide dot with a NaN or infinite centre draws nothing and counts as success. Thin points
  // reach the target without this test.
  if (!std::isfinite(x) || !std::isfinite(y))
    return true;
  // Too far out to round: the dot stays in doubles and the target's double fill receives it.
  if (std::fabs(x) > kKvddIntegerReach || std::fabs(y) > kKvddIntegerReach) {
    KvddPointD piece[kKvddMaxPiecePoints];
    const int32_t count = kvddDot(KvddPointD{x, y}, kvddPenRadius(lineWeight_), piece);
    return count == 0 || target_->fillPolygon(std::span<const KvddPointD>(piece, size_t(count)));
  }
  // Near points are rounded first, so two points that round to the same pixel give the same dot.
  return drawPoint(kvddRound(x), kvddRound(y));
}

bool KvddSelfDrawRenderLine::drawPoint(int32_t x, int32_t y) {
  if (!wide())
    return target_->drawPoint(x, y);
  // This overload hands far points to the double one, which hands near points back. Both must test
  // against the same kKvddIntegerReach, or a point between two limits would bounce between them
  // without end.
  if (farOff(x) || farOff(y))
    return drawPoint(double(x), double(y));
  KvddPoint piece[kKvddMaxPiecePoints];
  const int32_t count = kvddDot(KvddPoint{x, y}, kvddPenRadius(lineWeight_), piece);
  // No test for an empty piece is needed: kvddCircleSteps returns at least 2, so a dot has at
  // least 4 points.
  return target_->fillPolygon(std::span<const KvddPoint>(piece, size_t(count)));
}

bool KvddSelfDrawRenderLine::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!wide())
    return target_->drawLine(x1, y1, x2, y2);
  // One far end moves the whole segment to doubles, so that both ends are offset with the same
  // precision.
  if (farOff(x1) || farOff(y1) || farOff(x2) || farOff(y2))
    return drawLine(double(x1), double(y1), double(x2), double(y2));
  const double r = kvddPenRadius(lineWeight_);
  KvddPoint piece[kKvddMaxPiecePoints];
  const KvddPoint a{x1, y1}, b{x2, y2};
  // Equal ends have no direction to build a capsule on, so they become a dot. With weight 4 the
  // radius is 1.99, which gives 2 steps per half circle: 4 points for the dot, 6 for the capsule.
  const int32_t count = a == b ? kvddDot(a, r, piece) : kvddCapsule(a, b, r, piece);
  return target_->fillPolygon(std::span<const KvddPoint>(piece, size_t(count)));
}

// Unlike the double drawPoint, this keeps fractional ends as they are and never turns to the
// integer pieces.
bool KvddSelfDrawRenderLine::drawLine(double x1, double y1, double x2, double y2) {
  if (!wide())
    return target_->drawLine(x1, y1, x2, y2);
  const double r = kvddPenRadius(lineWeight_);
  KvddPointD piece[kKvddMaxPiecePoints];
  const KvddPointD a{x1, y1}, b{x2, y2};
  // Compares by distance, not by coordinate. A NaN distance fails the comparison and so takes the
  // capsule branch.
  const bool same = std::hypot(x2 - x1, y2 - y1) <= kPointTolerance;
  const int32_t count = same ? kvddDot(a, r, piece) : kvddCapsule(a, b, r, piece);
  return count == 0 || target_->fillPolygon(std::span<const KvddPointD>(piece, size_t(count)));
}

// Everything below passes through unchanged.
bool KvddSelfDrawRenderLine::fillPolygon(std::span<const KvddPointD> points) { return target_->fillPolygon(points); }
bool KvddSelfDrawRenderLine::fillPolygon(std::span<const KvddPoint> points) { return target_->fillPolygon(points); }
bool KvddSelfDrawRenderLine::fillRect(double x, double y, double width, double height) {
  return target_->fillRect(x, y, width, height);
}
bool KvddSelfDrawRenderLine::fillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return target_->fillRect(x, y, width, height);
}
bool KvddSelfDrawRenderLine::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  return target_->fillTriangle(x1, y1, x2, y2, x3, y3);
}
bool KvddSelfDrawRenderLine::fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  return target_->fillTriangle(x1, y1, x2, y2, x3, y3);
}
// Not widened here, whatever the weight: the target gets the outline as it is, along with the
// weight that setLineWeight has already passed on.
bool KvddSelfDrawRenderLine::drawPolygonOutline(std::span<const KvddPointD> points, bool close) {
  return target_->drawPolygonOutline(points, close);
}
bool KvddSelfDrawRenderLine::drawPolygonOutline(std::span<const KvddPoint> points, bool close) {
  return target_->drawPolygonOutline(points, close);
}
bool KvddSelfDrawRenderLine::drawPolygon(std::span<const KvddPointD> points, bool filled) {
  return target_->drawPolygon(points, filled);
}
bool KvddSelfDrawRenderLine::drawPolygon(std::span<const KvddPoint> points, bool filled) {
  return target_->drawPolygon(points, filled);
}
// Point lists skip the dots that a wide drawPoint makes; how large the points come out is up to
// the target.
bool KvddSelfDrawRenderLine::drawPoints(std::span<const KvddPointD> points) { return target_->drawPoints(points); }
bool KvddSelfDrawRenderLine::drawPoints(std::span<const KvddPoint> points) { return target_->drawPoints(points); }
// The same holds for grouped polylines: round joins and caps come only from drawPolyline, called
// once per line.
bool KvddSelfDrawRenderLine::drawPolyPolyline(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  return target_->drawPolyPolyline(points, counts);
}
bool KvddSelfDrawRenderLine::drawPolyPolyline(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  return target_->drawPolyPolyline(points, counts);
}
bool KvddSelfDrawRenderLine::fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  return target_->fillPolyPolygon(points, counts);
}
bool KvddSelfDrawRenderLine::fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  return target_->fillPolyPolygon(points, counts);
}
bool KvddSelfDrawRenderLine::fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                                   KvddFillRule rule) {
  return target_->fillPolyPolygonByRule(points, counts, rule);
}

void KvddSelfDrawRenderLine::setBackgroundColor(KvddColor color) { target_->setBackgroundColor(color); }
void KvddSelfDrawRenderLine::setColor(KvddColor drawColor, KvddColor plainColor) {
  target_->setColor(drawColor, plainColor);
}
// The weight is needed on both sides: the copy here decides wide() and answers the getter, the
// target's serves the thin lines and the calls that pass through. Zero and negative values are
// stored as they come and count as thin.
void KvddSelfDrawRenderLine::setLineWeight(int32_t pixels) {
  lineWeight_ = pixels;
  target_->setLineWeight(pixels);
}
void KvddSelfDrawRenderLine::setRop2(KvddRasterMode mode) { target_->setRop2(mode); }
void KvddSelfDrawRenderLine::setTransparency(int32_t alpha) { target_->setTransparency(alpha); }
void KvddSelfDrawRenderLine::setHighlightStyle(KvddHighlightStyle style) { target_->setHighlightStyle(style); }
// The plot styles only serve the getters: joins and caps are always round here.
void KvddSelfDrawRenderLine::setLineStyle(int32_t lineType, uint8_t flags, KvddLineEnd end, KvddLineJoin join) {
  // None of this is sent to the target. The flags shrink to one bool, so 4 and 1 are stored alike.
  lineType_ = lineType;
  styleFlag_ = flags != 0;
  endStyle_ = end;
  joinStyle_ = join;
}
// Kept here only; the target is not told, so its fills do not change with this call.
void KvddSelfDrawRenderLine::setFillStyle(int32_t fillStyle) { fillStyle_ = fillStyle; }

// Colours, mode, transparency and highlight are read back from the target, so there is no second
// copy to keep in step. Weight, line type and fill style come from the fields here.
KvddColor KvddSelfDrawRenderLine::backgroundColor() const { return target_->backgroundColor(); }
KvddColor KvddSelfDrawRenderLine::color() const { return target_->color(); }
int32_t KvddSelfDrawRenderLine::lineWeight() const { return lineWeight_; }
KvddRasterMode KvddSelfDrawRenderLine::rop2() const { return target_->rop2(); }
int32_t KvddSelfDrawRenderLine::transparency() const { return target_->transparency(); }
KvddHighlightStyle KvddSelfDrawRenderLine::highlightStyle() const { return target_->highlightStyle(); }
int32_t KvddSelfDrawRenderLine::lineType() const { return lineType_; }
int32_t KvddSelfDrawRenderLine::fillStyle() const { return fillStyle_; }

// Wide pieces are ordinary fills of the target, so its clip stack bounds them too and no clip
// state is kept here.
void KvddSelfDrawRenderLine::pushClipRect(double left, double top, double right, double bottom) {
  target_->pushClipRect(left, top, right, bottom);
}
void KvddSelfDrawRenderLine::pushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  target_->pushClipRect(left, top, right, bottom);
}
void KvddSelfDrawRenderLine::pushClipPolygons(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  target_->pushClipPolygons(points, counts);
}
void KvddSelfDrawRenderLine::pushClipPolygons(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  target_->pushClipPolygons(points, counts);
}
void KvddSelfDrawRenderLine::popClip() { target_->popClip(); }
void KvddSelfDrawRenderLine::popClipAll() { target_->popClipAll(); }
// Neither stored nor forwarded; the raster mode changes through setRop2 alone.
void KvddSelfDrawRenderLine::setXorMode(bool) {}
