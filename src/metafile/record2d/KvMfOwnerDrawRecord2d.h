// An owner-drawn object (an OLE item, say) kept with its placement: the device draws the object's image into the
// parallelogram that the origin and the width and height edges span.
#pragma once

#include "kvbase/ge/KvGeVector3d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

class KvGiSelfGdiDrawable;

class KvMfeOwnerDrawRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kOwnerDraw; }
  // Nothing while the output refuses raster drawing.
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // Picked by its frame, unless area selection (or a pick without a processor) meets a drawing whose OLEFRAME
  // hides the frames of such objects.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;

  const KvGiSelfGdiDrawable* object = nullptr;  // not owned
  KvGePoint3d origin;
  KvGeVector3d widthEdge;
  KvGeVector3d heightEdge;
  bool deviceAligned = false;  // handed to the drawing: only when the edges map onto the device axes
  bool allowClipping = false;  // kept
  // true: origin and edges are final; false: the first-level block transform still applies to them.
  bool deviceSpace = true;
};
