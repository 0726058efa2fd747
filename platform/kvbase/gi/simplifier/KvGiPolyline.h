// A lightweight polyline: 2D vertices in its own plane (normal and elevation), with per-segment bulges (the tangent
// of a quarter of the arc's included angle; positive bulges turn counter-clockwise) and start and end widths.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxClass.h"

class KvGePoint2d;
class KvGeVector3d;

class KvGiPolyline : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiPolyline);

  enum class SegType : int32_t { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

  virtual uint32_t numVerts() const = 0;
  virtual bool isClosed() const = 0;
  virtual KvGeVector3d normal() const = 0;
  virtual double thickness() const { return 0.0; }
  virtual double elevation() const { return 0.0; }
  // The width of every segment when hasWidth() is false (and the polyline has one), else 0.
  virtual double getConstantWidth() const = 0;
  virtual bool hasWidth() const = 0;
  virtual bool hasBulges() const = 0;
  virtual KvGePoint2d getPointAt(uint32_t index) const = 0;
  virtual double getBulgeAt(uint32_t index) const = 0;
  virtual void getWidthsAt(uint32_t index, double& startWidth, double& endWidth) const = 0;
  virtual KvGsMarker baseSubEntMarker() const { return kKvGiNoMarker; }
  // The segment from vertex index to the next one (closing back to vertex 0 for the last of a closed polyline).
  SegType segType(uint32_t index) const;
};

// A drawable that paints itself into a device context: embedded objects drawn by their own code. The context and
// the rectangle (left, top, right, bottom in device pixels) are the device's; the context is a native handle.
class KvGiSelfGdiDrawable : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiSelfGdiDrawable);
  virtual bool draw(void* drawContext, void* deviceContext, const int32_t rect[4]) const = 0;
};
