/*
 * Collects line segments into runs of equal properties and draws each run as plain GL lines or as
 * filled capsules, according to its pixel width. The add calls fill m_records and m_segments; a
 * record names its segments by first index and count, so the two vectors must grow and be cleared
 * together. updateView() supplies the matrix and the eye axes with which draw() turns pixels into
 * world units, so it has to run before draw() whenever the view has changed.
 */
#include "output/opengl/KvOpenGLWideLineBatch.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "output/opengl/KvGiOpenGLGeometry.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

namespace {

// Points per half circle: a line of 2 pixels is raised to 3 points and one of 20 is held to 14,
// which gives fans of 6 and 28 vertices.
constexpr int32_t kMinCapPoints = 3;
constexpr int32_t kMaxCapPoints = 14;
constexpr double kWideFrom = 2.0;

void color4(uint32_t rgba) { glColor4ub(GLubyte(rgba), GLubyte(rgba >> 8), GLubyte(rgba >> 16), GLubyte(rgba >> 24)); }

}  // namespace

void KvOpenGLWideLineBatch::updateView(const KvGsViewImpl* view) {
  if (!view)
    return;
  m_worldToDevice = view->worldToDeviceMatrix();
  const KvGeMatrix3d eyeToWorld = view->eyeToWorldMatrix();
  // Columns 1 and 2 of the eye-to-world matrix are the eye's y and z axes in world space. Unit
  // length matters because draw() measures one world unit along m_eyeUp.
  const KvGeVector3d up(eyeToWorld(0, 1), eyeToWorld(1, 1), eyeToWorld(2, 1));
  const KvGeVector3d z(eyeToWorld(0, 2), eyeToWorld(1, 2), eyeToWorld(2, 2));
  m_eyeUp = up.isZeroLength() ? up : up.normal();
  m_eyeZ = z.isZeroLength() ? z : z.normal();
}

void KvOpenGLWideLineBatch::reset() {
  m_records.clear();
  m_segments.clear();
  m_lastDcScale = 1.0;
}

void KvOpenGLWideLineBatch::appendSegment(const KvGePoint3d& start, const KvGePoint3d& end, double widthPixels,
                                          uint32_t color, bool highlighted) {
  // Only the last record can be extended, since the segments of a record must lie side by side in
  // m_segments. Widths 3, 5, 3 in turn therefore give three records.
  const bool extends = !m_records.empty() && m_records.back().widthPixels == widthPixels &&
                       m_records.back().color == color && m_records.back().highlighted == highlighted;
  if (!extends) {
    Record record;
    record.widthPixels = widthPixels;
    record.color = color;
    record.highlighted = highlighted;
    record.firstSegment = uint32_t(m_segments.size());
    m_records.push_back(record);
  }
  m_segments.push_back({start, end, {}, {}});
  ++m_records.back().segmentCount;
}

void KvOpenGLWideLineBatch::addPolyline(const KvGePoint3d* points, uint32_t count, double widthPixels, uint32_t color,
                                        bool highlighted) {
  // Written as i + 1 < count because count - 1 would wrap for an empty list; 0 or 1 points add
  // nothing.
  for (uint32_t i = 0; i + 1 < count; ++i)
    appendSegment(points[i], points[i + 1], widthPixels, color, highlighted);
}

void KvOpenGLWideLineBatch::addIndexedPolyline(const KvGePoint3d* vertices, const int32_t* indices, uint32_t count,
                                               double widthPixels, uint32_t color, bool highlighted) {
  for (uint32_t i = 0; i + 1 < count; ++i)
    appendSegment(vertices[indices[i]], vertices[indices[i + 1]], widthPixels, color, highlighted);
}

void KvOpenGLWideLineBatch::recompute(Record& record, int32_t width, double pixelsPerUnit) {
  record.pixelsPerUnit = pixelsPerUnit;
  record.widthWorld = width / pixelsPerUnit;
  record.halfWidthWorld = record.widthWorld * 0.5;
  for (uint32_t i = 0; i < record.segmentCount; ++i) {
    Segment& segment = m_segments[record.firstSegment + i];
    KvGeVector3d direction = segment.end - segment.start;
    // A segment of zero length takes the x axis as its direction, so its two half circles share a
    // centre and it shows as a dot.
    direction = direction.isZeroLength() ? KvGeVector3d(1.0, 0.0, 0.0) : direction.normal();
    KvGeVector3d across = direction.crossProduct(m_eyeZ);
    // A segment along the view direction faces the screen with its perpendicular in the XY plane.
    if (m_eyeZ.isZeroLength() || across.isZeroLength())
      across = KvGeVector3d(-direction.y, direction.x, 0.0);
    across = across.isZeroLength() ? KvGeVector3d(0.0, 1.0, 0.0) : across.normal();
    segment.along = direction * record.halfWidthWorld;
    segment.across = across * record.halfWidthWorld;
  }
}

// The fan traces a convex outline: a half circle about the start from +across through -along to -across, then one
// about the end from -across through +along to +across.
void KvOpenGLWideLineBatch::drawCapsule(KvGiOpenGLGeometry& geometry, int32_t width, const Segment& segment,
                                        uint32_t color) {
  const int32_t n = std::clamp(width, kMinCapPoints, kMaxCapPoints);
  const std::vector<KvGePoint3d>& cap = geometry.capOutline(n);
  glBegin(GL_TRIANGLE_FAN);
  color4(color);
  for (int32_t i = 0; i < 2 * n; ++i) {
    const KvGePoint3d& base = i < n ? segment.start : segment.end;
    const KvGePoint3d p = base - segment.along * cap[i].x + segment.across * cap[i].y;
    glVertex3d(p.x, p.y, p.z);
  }
  glEnd();
}

void KvOpenGLWideLineBatch::draw(KvGiOpenGLGeometry& geometry) {
  KvGsViewImpl* view = geometry.view();
  if (m_records.empty() || !view)
    return;
  const GLboolean lit = glIsEnabled(GL_LIGHTING);
  // With lighting on, GL would shade the vertices instead of using the colours set here, so it is
  // off for the whole batch and comes back at the end if it was on.
  glDisable(GL_LIGHTING);
  bool viewRead = false;
  bool directionChanged = false;
  for (Record& record : m_records) {
    // The width is truncated, not rounded: 1.9 is drawn as a GL line and 2.9 as a capsule 2 pixels
    // wide.
    const auto width = int32_t(record.widthPixels);
    if (width < int32_t(kWideFrom)) {
      color4(record.color);
      glBegin(GL_LINES);
      for (uint32_t i = 0; i < record.segmentCount; ++i) {
        const Segment& s = m_segments[record.firstSegment + i];
        glVertex3d(s.start.x, s.start.y, s.start.z);
        glVertex3d(s.end.x, s.end.y, s.end.z);
      }
      glEnd();
      continue;
    }
    record.drawnWidth = width;
    if (!viewRead) {
      viewRead = true;
      const double scale = view->lineweightToDcScale();
      if (scale != m_lastDcScale)
        m_lastDcScale = scale;
      const KvGeVector3d direction = view->target() - view->position();
      directionChanged = !(direction - m_lastViewDirection).isZeroLength();
      m_lastViewDirection = direction;
    }
    const KvGePoint3d& p = m_segments[record.firstSegment].start;
    const KvGePoint3d a = m_worldToDevice * p;
    // One world unit along the screen's up direction is measured in pixels, and the start of the
    // first segment stands for the whole record. If the unit covers 8 pixels, a width of 4 gives
    // widthWorld 0.5 and a half width of 0.25.
    const KvGePoint3d b = m_worldToDevice * (p + m_eyeUp);
    const double d = (b - a).length();
    if (d <= 0.0)
      continue;
    // A new record holds pixelsPerUnit 0 while d is positive here, so its offsets are computed at
    // its first wide drawing.
    if (d != record.pixelsPerUnit || directionChanged)
      recompute(record, width, d);
    for (uint32_t i = 0; i < record.segmentCount; ++i)
      drawCapsule(geometry, width, m_segments[record.firstSegment + i], record.color);
    if (record.highlighted) {
      // The centre line in the background colour marks a highlighted wide line.
      const KvddColor background = geometry.backgroundColor();
      // Alpha is set to 255 because only the three low bytes of the background colour are used.
      glColor4ub(GLubyte(background), GLubyte(background >> 8), GLubyte(background >> 16), 255);
      glBegin(GL_LINES);
      for (uint32_t i = 0; i < record.segmentCount; ++i) {
        const Segment& s = m_segments[record.firstSegment + i];
        glVertex3d(s.start.x, s.start.y, s.start.z);
        glVertex3d(s.end.x, s.end.y, s.end.z);
      }
      glEnd();
    }
  }
  if (lit)
    glEnable(GL_LIGHTING);
}
