// The slide recorder: every call goes to the geometry's own face first, then what it drew goes to the sink.
#include "output/base/KvGiSlideOutput.h"

#include <cstdlib>

#include "output/base/KvGiBaseGeometry.h"
#include "kvbase/cm/KvCmPalette.h"

// One recorder serves the whole program, so only one geometry can be recorded at a time, and each
// begin needs its end before the next.
KvGiSlideOutput& slideOutput() {
  static KvGiSlideOutput output;
  return output;
}

// Puts the recorder in place of the geometry's current face. A geometry without a face of its own
// is refused before anything changes. Geometry, sink and palette are kept as bare pointers and
// must live until end().
bool KvGiSlideOutput::begin(KvGiBaseGeometry& geometry, KvGsSlideSink& sink) {
  KvGiGeometryPixelOutput* own = geometry.ownPixelOutput();
  if (!own)
    return false;
  m_recordedGeometry = &geometry;
  m_sink = &sink;
  m_inner = own;
  m_palette = geometry.palette();
  m_lastOutputColor = 0;
  m_fillFlag = true;
  geometry.setCurrentPixelOutput(this);
  return true;
}

// Hands the geometry its own face back before the pointers are cleared. Without a recording the
// call only resets the fields.
void KvGiSlideOutput::end() {
  if (m_recordedGeometry)
    m_recordedGeometry->setCurrentPixelOutput(m_inner);
  m_recordedGeometry = nullptr;
  m_sink = nullptr;
  m_inner = nullptr;
  m_palette = nullptr;
  m_fillFlag = true;
}

// These forwards dereference m_inner, so they may be called only between begin and end.
KvGiBaseGeometry* KvGiSlideOutput::geometry() const { return m_inner->geometry(); }
KvddDeviceContext KvGiSlideOutput::dc() const { return m_inner->dc(); }
KvddColor KvGiSlideOutput::outputColor() const { return m_inner->outputColor(); }
KvddColor KvGiSlideOutput::drawColor() const { return m_inner->drawColor(); }
KvddColor KvGiSlideOutput::backgroundColor() const { return m_inner->backgroundColor(); }

void KvGiSlideOutput::setFill(bool on) {
  geometry()->setFill(on);
  // Read back from the geometry instead of taken from the argument, so that recorded polygons
  // follow the fill state it reports.
  m_fillFlag = geometry()->isFillOn();
}

void KvGiSlideOutput::setColor(const KvCmEntityColor& color) {
  // The geometry must take the colour first, because the index recorded is looked up from the
  // output colour it then reports. Without a palette the foreground index is recorded.
  m_inner->setColor(color);
  m_lastOutputColor = geometry()->outputColor();
  KvCmEntityColor indexed;
  indexed.setColorIndex(m_palette ? kvcmLookupColorIndex(m_lastOutputColor, m_palette)
                                  : uint16_t(kKvCmIndexForeground));
  m_sink->setColor(indexed);
}

void KvGiSlideOutput::polyline(std::span<const KvddPoint> points) {
  m_inner->polyline(points);
  m_sink->polyline(points, false);
}

void KvGiSlideOutput::polygon(std::span<const KvddPoint> points) {
  m_inner->polygon(points);
  m_sink->polygon(points, m_fillFlag);
}

void KvGiSlideOutput::points(std::span<const KvddPoint> points) {
  m_inner->points(points);
  // A point is recorded as an open polyline of one point.
  for (const KvddPoint& point : points)
    m_sink->polyline(std::span(&point, 1), false);
}

void KvGiSlideOutput::segments(std::span<const KvddPoint> points) {
  m_inner->segments(points);
  // Points pair up without sharing ends: five points give segments 0-1 and 2-3, and the last is
  // left out.
  for (size_t i = 0; i + 1 < points.size(); i += 2)
    m_sink->polyline(points.subspan(i, 2), false);
}

void KvGiSlideOutput::polyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  m_inner->polyPolygon(points, counts);
  size_t first = 0;
  for (const int32_t signedCount : counts) {
    // The sign of a count is ignored here: counts 4 and -3 record points 0-3 and 4-6, both filled.
    const size_t count = size_t(std::abs(signedCount));
    m_sink->polygon(points.subspan(first, count), true);
    first += count;
  }
}

void KvGiSlideOutput::polyPolygonByRule(std::span<const KvddPointD> points, std::span<const int32_t> counts,
                                        KvddFillRule rule) {
  m_inner->polyPolygonByRule(points, counts, rule);
  // A slide holds filled polygons one by one: each contour goes in as one.
  std::vector<KvddPoint> contour;
  size_t first = 0;
  for (const int32_t count : counts) {
    // Since first never passes the size, the subtraction cannot wrap. With 10 points and counts 4
    // and 7, the first contour is recorded and the second, larger than the 6 left, ends the
    // recording of this call.
    if (count < 0 || size_t(count) > points.size() - first)
      return;
    contour.clear();
    for (const KvddPointD& p : points.subspan(first, size_t(count)))
      contour.push_back({kvddRound(p.x), kvddRound(p.y)});
    m_sink->polygon(contour, true);
    first += size_t(count);
  }
}

void KvGiSlideOutput::textPolyPolygon(std::span<const KvddPoint> points, std::span<const int32_t> counts) {
  m_inner->polyPolygon(points, counts);
  size_t first = 0;
  for (const int32_t signedCount : counts) {
    const size_t count = size_t(std::abs(signedCount));
    // Text is drawn filled but recorded as closed outlines. A negative count is not recorded, yet
    // its points are stepped over: counts 5, -4, 3 record points 0-4 and 9-11.
    if (signedCount > 0)
      m_sink->polyline(points.subspan(first, count), true);
    first += count;
  }
}

void KvGiSlideOutput::directPolyline(std::span<const KvddPoint> points, const KvCmEntityColor& color,
                                     KvGiLineWeight lineWeight) {
  m_inner->directPolyline(points, color, lineWeight);
  KvCmEntityColor indexed;
  // The index comes straight from the colour given, with no palette lookup as in setColor.
  indexed.setColorIndex(color.colorIndex());
  m_sink->setColor(indexed);
  m_sink->polyline(points, false);
}
