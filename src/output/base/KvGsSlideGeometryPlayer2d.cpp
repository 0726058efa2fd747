// The slide player: every call goes to the geometry's own player first, then what it drew goes to the sink.
#include "output/base/KvGsSlideGeometryPlayer2d.h"

#include <cstdlib>

#include "output/base/KvGiBaseGeometry.h"
#include "kvbase/cm/KvCmPalette.h"

// The player is built on first use and lives until the process ends, so whatever end does not
// clear would carry over into the next recording.
KvGsSlideGeometryPlayer2d& slideGeometryPlayer() {
  static KvGsSlideGeometryPlayer2d player;
  return player;
}

// The geometry and the sink are held by plain pointer, so both must outlive the recording up to
// the call of end.
bool KvGsSlideGeometryPlayer2d::begin(KvGiBaseGeometry& geometry, KvGsSlideSink& sink) {
  KvGsGeometryPlayer2d* own = geometry.geometryPlayer();
  if (!own)
    return false;
  m_recordedGeometry = &geometry;
  m_sink = &sink;
  m_inner = own;
  // The palette pointer is read once here and serves every colour lookup until end, so it has to
  // stay valid that long.
  m_palette = geometry.palette();
  m_lastOutputColor = 0;
  m_fillFlag = true;
  // The switch comes last, so the first call that arrives already finds the inner player and the
  // sink in place.
  geometry.setCurrentPlayer(this);
  return true;
}

void KvGsSlideGeometryPlayer2d::end() {
  // Without a running recording no geometry is touched, so an extra call does no harm.
  if (m_recordedGeometry)
    m_recordedGeometry->setCurrentPlayer(m_inner);
  m_recordedGeometry = nullptr;
  m_sink = nullptr;
  m_inner = nullptr;
  m_palette = nullptr;
  m_fillFlag = true;
}

// The forwards need a running recording, because m_inner is null outside one. Trait calls not
// overridden here, such as setTransparency, also reach the recorded geometry through this method.
KvGiBaseGeometry* KvGsSlideGeometryPlayer2d::geometry() const { return m_inner->geometry(); }
bool KvGsSlideGeometryPlayer2d::isDrawDragging() const { return m_inner->isDrawDragging(); }
bool KvGsSlideGeometryPlayer2d::isRtdisplay() const { return m_inner->isRtdisplay(); }
void KvGsSlideGeometryPlayer2d::setLineWeight(KvGiLineWeight lineWeight) { m_inner->setLineWeight(lineWeight); }
bool KvGsSlideGeometryPlayer2d::isEnabled() const { return m_inner->isEnabled(); }
KvddDeviceContext KvGsSlideGeometryPlayer2d::dc() const { return m_inner->dc(); }
KvddColor KvGsSlideGeometryPlayer2d::outputColor() const { return m_inner->outputColor(); }
KvddColor KvGsSlideGeometryPlayer2d::drawColor() const { return m_inner->drawColor(); }
KvddColor KvGsSlideGeometryPlayer2d::backgroundColor() const { return m_inner->backgroundColor(); }

void KvGsSlideGeometryPlayer2d::setFill(bool on) {
  m_inner->setFill(on);
  // The flag follows what the geometry reports after the call, which need not be the value asked
  // for.
  m_fillFlag = geometry()->isFillOn();
}

void KvGsSlideGeometryPlayer2d::setColor(const KvCmEntityColor& color) {
  m_inner->setColor(color);
  // The geometry resolves the entity colour while the call is forwarded, so the result can only be
  // read after it. The lookup then turns that colour into a palette index; without a palette the
  // foreground index is written.
  m_lastOutputColor = geometry()->outputColor();
  KvCmEntityColor indexed;
  indexed.setColorIndex(m_palette ? kvcmLookupColorIndex(m_lastOutputColor, m_palette) : kKvCmIndexForeground);
  m_sink->setColor(indexed);
}

// The slide has no point call, so a point is written as a polyline of one point.
void KvGsSlideGeometryPlayer2d::drawPoint(const KvddPoint& point) {
  m_inner->drawPoint(point);
  m_sink->polyline(1, &point, false);
}

void KvGsSlideGeometryPlayer2d::drawLine(const KvddPoint& from, const KvddPoint& to) {
  m_inner->drawLine(from, to);
  const KvddPoint points[2] = {from, to};
  m_sink->polyline(2, points, false);
}

// The inherited floating forms round first and then arrive here, so the slide receives whole
// pixels from them too.
void KvGsSlideGeometryPlayer2d::drawPolyline(int32_t count, const KvddPoint* points, bool closed) {
  m_inner->drawPolyline(count, points, closed);
  m_sink->polyline(count, points, closed);
}

void KvGsSlideGeometryPlayer2d::drawPolygon(int32_t count, const KvddPoint* points, bool filled) {
  m_inner->drawPolygon(count, points, filled);
  // Only the slide's copy depends on the fill flag; the window's polygon was already passed on as
  // asked.
  m_sink->polygon(count, points, filled && m_fillFlag);
}

void KvGsSlideGeometryPlayer2d::drawPoints(int32_t count, const KvddPoint* points) {
  m_inner->drawPoints(count, points);
  // Each point is a polyline of its own, as one shared polyline would join them with lines.
  for (int32_t i = 0; i < count; ++i)
    m_sink->polyline(1, points + i, false);
}

void KvGsSlideGeometryPlayer2d::drawSegments(int32_t segmentCount, const KvddPoint* points) {
  m_inner->drawSegments(segmentCount, points);
  // Segment i occupies points 2i and 2i + 1, so segment 2 starts at point 4.
  for (int32_t i = 0; i < segmentCount; ++i)
    m_sink->polyline(2, points + 2 * i, false);
}

void KvGsSlideGeometryPlayer2d::fillPolyPolygon(const KvddPoint* points, const int32_t* counts, int32_t partCount) {
  m_inner->fillPolyPolygon(points, counts, partCount);
  for (int32_t i = 0; i < partCount; ++i) {
    // A count may be negative, and its magnitude is the number of points. Counts {4, -3} describe
    // parts starting at points 0 and 4.
    const int32_t count = std::abs(counts[i]);
    m_sink->polygon(count, points, true);
    points += count;
  }
}

void KvGsSlideGeometryPlayer2d::drawPolylineWithTraits(int32_t count, const KvddPoint* points,
                                                       const KvCmEntityColor& color, KvGiLineWeight lineWeight) {
  m_inner->drawPolylineWithTraits(count, points, color, lineWeight);
  KvCmEntityColor indexed;
  // The slide gets the index held by the colour itself, without the palette lookup of setColor.
  indexed.setColorIndex(color.colorIndex());
  m_sink->setColor(indexed);
  m_sink->polyline(count, points, false);
}

void KvGsSlideGeometryPlayer2d::fillTextPolygons(const KvddPoint* points, const int32_t* counts, int32_t partCount) {
  m_inner->fillPolyPolygon(points, counts, partCount);
  for (int32_t i = 0; i < partCount; ++i) {
    const int32_t count = std::abs(counts[i]);
    // Parts with a negative count are holes and are not written, but their points must still be
    // stepped over: counts {5, -4, 6} give outlines starting at points 0 and 9.
    if (counts[i] > 0)
      m_sink->polyline(count, points, true);
    points += count;
  }
}
