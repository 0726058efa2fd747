// Temporary vector graphics of a drawing surface: loose line segments in world coordinates, drawn in one colour.
#pragma once

#include <cstdint>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/rx/basics/KvArray.h"
#include "util/KvGiDrawableImpl.h"

struct KvGsGrVectorSegment {
  KvGePoint3d start;
  KvGePoint3d end;
};
static_assert(sizeof(KvGsGrVectorSegment) == 48, "a segment is two points");

class KvGsGrVector : public KvGiDrawableImpl {
 public:
  // 0: the host's background colour, as the kernels give it to new devices.
  static constexpr uint16_t kHostColor = 0;

  uint16_t colorIndex() const { return m_colorIndex; }
  void setColorIndex(uint16_t index) { m_colorIndex = index; }
  KvArray<KvGsGrVectorSegment>& segments() { return m_segments; }
  const KvArray<KvGsGrVectorSegment>& segments() const { return m_segments; }

 protected:
  // Every segment as a two-point polyline without normal or marker; false without a world draw.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  uint16_t m_colorIndex = kHostColor;
  KvArray<KvGsGrVectorSegment> m_segments;
};
