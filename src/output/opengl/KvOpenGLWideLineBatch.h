// Wide lines of the OpenGL geometry: GL 1.1 lines are at most a few pixels wide and have no caps, so a line of two
// pixels or more is drawn as a screen-facing capsule per segment (a triangle fan of two half circles), sized in
// world units from the pixel width at the segment's start. Segments of equal width, colour and highlight share a
// record whose sizes are recomputed only when the view's scale or direction changes.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"

class KvGiOpenGLGeometry;
class KvGsViewImpl;

class KvOpenGLWideLineBatch {
 public:
  // One run of segments with equal properties. The colour is red, green, blue and alpha from the low byte up.
  struct Record {
    double widthPixels = 0.0;
    int32_t drawnWidth = -1;
    double halfWidthWorld = 0.0;
    double widthWorld = 0.0;
    double pixelsPerUnit = 0.0;
    uint32_t color = 0;
    bool highlighted = false;
    uint32_t firstSegment = 0;
    uint32_t segmentCount = 0;
  };
  struct Segment {
    KvGePoint3d start, end;
    KvGeVector3d along;   // the unit direction times the half width in world units
    KvGeVector3d across;  // the unit screen-facing perpendicular times the half width
  };

  void addPolyline(const KvGePoint3d* points, uint32_t count, double widthPixels, uint32_t color, bool highlighted);
  // The same with the points taken from a vertex list through indices (shell and mesh edges).
  void addIndexedPolyline(const KvGePoint3d* vertices, const int32_t* indices, uint32_t count, double widthPixels,
                          uint32_t color, bool highlighted);
  void draw(KvGiOpenGLGeometry& geometry);
  void updateView(const KvGsViewImpl* view);
  void reset();

  const std::vector<Record>& records() const { return m_records; }
  const std::vector<Segment>& segments() const { return m_segments; }

 private:
  void appendSegment(const KvGePoint3d& start, const KvGePoint3d& end, double widthPixels, uint32_t color,
                     bool highlighted);
  void recompute(Record& record, int32_t width, double pixelsPerUnit);
  void drawCapsule(KvGiOpenGLGeometry& geometry, int32_t width, const Segment& segment, uint32_t color);

  KvGeVector3d m_lastViewDirection;
  double m_lastDcScale = 1.0;
  std::vector<Record> m_records;
  std::vector<Segment> m_segments;
  KvGeMatrix3d m_worldToDevice;
  KvGeVector3d m_eyeUp{0.0, 1.0, 0.0};
  KvGeVector3d m_eyeZ{0.0, 0.0, 1.0};
};
