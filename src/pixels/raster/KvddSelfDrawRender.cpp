// State, points, lines and fills of the software render.
#include "pixels/raster/KvddSelfDrawRender.h"

#include <algorithm>
#include <cmath>

#include "pixels/raster/KvddRasterFill.h"
#include "pixels/raster/KvddRasterLines.h"

namespace {

constexpr size_t kInitialClipDepth = 16;

// Lends the surface's line entries a band for one call.
class BandScope {
 public:
  BandScope(KvddRasterSurface& surface, KvddLineBand* band) : surface_(surface) { surface_.lineBand = band; }
  ~BandScope() { surface_.lineBand = nullptr; }
  BandScope(const BandScope&) = delete;
  BandScope& operator=(const BandScope&) = delete;

 private:
  KvddRasterSurface& surface_;
};

}  // namespace

KvddLineBand* KvddSelfDrawRender::bandForLines() {
  // Only writes whose later value replaces the earlier one give the same pixels in any order of rows; blends, XOR,
  // dashes and anti-aliasing read what lies beneath, so they draw at once, after what is kept.
  if (drawing_ && surface_->lineWriter == kvddLineCopy && surface_->pixelWriter == kvddPutPixelCopy)
    return &band_;
  flushLines();
  return nullptr;
}

KvddSelfDrawRender::KvddSelfDrawRender(KvddRasterSurface& surface) : surface_(&surface) {
  clipStack_.reserve(kInitialClipDepth);
}

KvddSelfDrawRender::~KvddSelfDrawRender() = default;

void KvddSelfDrawRender::beginDraw(KvddDrawDevice* device) {
  // Lines left from a pass that never ended come before everything of this one.
  flushLines();
  device_ = device;
  setLineWeight(0);
  setRop2(KvddRasterMode::kCopy);
  setTransparency(kKvddOpaque);
  setColor(0, 0);
  drawing_ = true;
}

void KvddSelfDrawRender::endDraw() {
  flushLines();
  drawing_ = false;
  device_ = nullptr;
}

bool KvddSelfDrawRender::isDrawing() const { return drawing_; }

bool KvddSelfDrawRender::drawPolyline(std::span<const KvddPointD> points) {
  BandScope band(*surface_, bandForLines());
  kvddDrawPolylineD(*surface_, points, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::drawPolyline(std::span<const KvddPoint> points) {
  BandScope band(*surface_, bandForLines());
  kvddDrawPolyline(*surface_, points, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillPolygon(std::span<const KvddPointD> points) {
  flushLines();
  kvddFillPolygonD(*surface_, points, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillPolygon(std::span<const KvddPoint> points) {
  flushLines();
  kvddFillPolygon(*surface_, points, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::drawPoint(double x, double y) {
  // A far or NaN point lies off the surface; rounding it would wrap it onto the surface.
  if (!(std::fabs(x) <= kKvddIntegerReach && std::fabs(y) <= kKvddIntegerReach))
    return true;
  return drawPoint(kvddRound(x), kvddRound(y));
}

bool KvddSelfDrawRender::drawPoint(int32_t x, int32_t y) {
  flushLines();
  // The alpha travels in the colour, so that a translucent point is blended rather than left out.
  if (surface_->insideClip(x, y))
    surface_->pixelWriter(surface_->at(x, y), surface_->mergedColor(colorPixel_));
  return true;
}

bool KvddSelfDrawRender::drawLine(double x1, double y1, double x2, double y2) {
  BandScope band(*surface_, bandForLines());
  kvddDrawLineD(*surface_, x1, y1, x2, y2, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  BandScope band(*surface_, bandForLines());
  kvddDrawLine(*surface_, x1, y1, x2, y2, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillRect(double x, double y, double width, double height) {
  flushLines();
  kvddFillRectD(*surface_, x, y, width, height, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  flushLines();
  kvddFillRect(*surface_, x, y, width, height, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  flushLines();
  kvddFillTriangleD(*surface_, x1, y1, x2, y2, x3, y3, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  flushLines();
  kvddBuildFillPattern(*surface_, colorPixel_);
  kvddFillTriangle(*surface_, x1, y1, x2, y2, x3, y3, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillPolyPolygon(std::span<const KvddPointD> points, std::span<const int32_t> counts) {
  flushLines();
  kvddFillPolyPolygonD(*surface_, points, counts, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  flushLines();
  kvddFillPolyPolygon(*surface_, points, counts, colorPixel_);
  return true;
}

bool KvddSelfDrawRender::fillPolyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                               KvddFillRule rule) {
  flushLines();
  kvddFillPolyPolygonD(*surface_, points, counts, colorPixel_, rule);
  return true;
}

void KvddSelfDrawRender::setBackgroundColor(KvddColor color) {
  backgroundColor_ = color;
  surface_->backgroundPixel = kvddPixelFromColor(color);
}

void KvddSelfDrawRender::setColor(KvddColor drawColor, KvddColor) {
  color_ = drawColor;
  colorPixel_ = kvddPixelFromColor(drawColor);
}

void KvddSelfDrawRender::setLineWeight(int32_t pixels) { lineWeight_ = pixels; }

void KvddSelfDrawRender::setRop2(KvddRasterMode mode) {
  rop_ = mode;
  const int32_t value = int32_t(mode);
  const KvddRop rop = value >= 1 && value <= 4 ? KvddRop(value) : KvddRop::kCopy;
  if (rop != surface_->rop) {
    surface_->rop = rop;
    kvddSelectWriters(*surface_);
  }
}

void KvddSelfDrawRender::setTransparency(int32_t alpha) {
  transparency_ = alpha;
  if (alpha < 0) {
    surface_->alpha = 255;
    if (surface_->translucent == 255) {
      surface_->translucent = 0;
      kvddSelectWriters(*surface_);
    }
    return;
  }
  // An alpha beyond 255 means fully opaque colour, not the remainder of a wrap.
  surface_->alpha = uint16_t(std::min(alpha, 255));
  if (surface_->translucent == 0) {
    surface_->translucent = 255;
    kvddSelectWriters(*surface_);
  }
}

void KvddSelfDrawRender::setHighlightStyle(KvddHighlightStyle style) {
  const int32_t value = int32_t(style);
  surface_->highlightStyle = value <= 0 ? KvddHighlightStyle::kSolid : value > 4 ? KvddHighlightStyle::kDashed : style;
  kvddSelectWriters(*surface_);
}

void KvddSelfDrawRender::setLineStyle(int32_t, uint8_t, KvddLineEnd, KvddLineJoin) {}

void KvddSelfDrawRender::setFillStyle(int32_t) {}

KvddColor KvddSelfDrawRender::backgroundColor() const { return backgroundColor_; }

KvddColor KvddSelfDrawRender::color() const { return color_; }

int32_t KvddSelfDrawRender::lineWeight() const { return lineWeight_; }

KvddRasterMode KvddSelfDrawRender::rop2() const { return rop_; }

int32_t KvddSelfDrawRender::transparency() const { return transparency_; }

KvddHighlightStyle KvddSelfDrawRender::highlightStyle() const { return surface_->highlightStyle; }

int32_t KvddSelfDrawRender::lineType() const { return 0; }

int32_t KvddSelfDrawRender::fillStyle() const { return kKvddFillSolid; }
