// A constant-width polyline kept as one record however many vertices it has. At playback its outline is built in
// pixel space, quad by quad, with mitre joins up to a turn of 30 degrees either way (mitres at most 1 / sin 15
// degrees, about 3.86 half widths, long) and square ends otherwise; a width below half a pixel plays as a polyline.
#pragma once

#include <vector>

#include "pixels/render/KvddSurfaceRender.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

class KvddPixelOutput2d;
class KvMfTransformSet2d;

class KvMfCWPLineRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kWidePolyline; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // The index of the segment hit names the sub-entity (segment i marker i + 1). A filled band picks by its
  // inside too: a pick box inside the band of a thick polyline selects it.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;
  // Flags (bit 0 filled, bit 1 closed), half-width vector, extrusion vector, vertex count, vertices.
  bool readFrom(KvMfByteStream& stream) override;
  bool writeTo(KvMfByteStream& stream) const override;

  bool filled = false;
  bool closed = false;
  KvGeVector3d halfWidth;  // world; its pixel length is the half width
  KvGeVector3d extrusion;  // world
  std::vector<KvGePoint3d> vertices;
};

// Takes the outline's quads one by one: four pixel corners going round the quad (the start corner on the left of
// the segment, its end corner, the end corner on the right, the start corner on the right) and whether the quad
// starts square (its start edge is its own, not a mitre shared with the previous quad). False stops the outline.
class CWPLinePlayer {
 public:
  virtual ~CWPLinePlayer() = default;
  virtual bool takeQuad(const KvddPointD corners[4], bool squareStart) = 0;
};

// Builds the outline of the record's polyline in pixels and hands its quads to the player.
void kvMfWidePolylineOutline(const KvMfCWPLineRecord2d& record, CWPLinePlayer& player, const KvMfTransformSet2d& set);
