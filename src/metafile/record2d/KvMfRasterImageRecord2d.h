// A raster image of the two-dimensional metafile: the image (a reference held), its three corners in world
// coordinates, the three values the image was drawn with (brightness, contrast, fade), its transparency flag and
// its clip boundary as closed world points. At playback the corners and boundary go to pixels and the device draws
// the image into the parallelogram they span. The block keeps the fixed layout of the record:
//   0 upper-left, 24 upper-right, 48 lower-left (the image origin), 72 the three values, 96 the transparency flag,
//   100 the boundary count (negated when the image rectangle stands in for a boundary), 104 the boundary points.
#pragma once

#include <cstdint>

#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

class KvMfRasterImageRecord2d final : public KvMfGeoRecord2d, public KvMfGeoPointsBuffer {
 public:
  static constexpr int32_t kHeaderBytes = 104;

  KvMfRecordType2d type() const override { return KvMfRecordType2d::kRasterImage; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // Images are drawn with the solid fills: in every pass but the one without them.
  bool isPlayedInMode(KvMfPlayMode mode) const override { return mode != KvMfPlayMode::kOtherPass; }

  // Packs the block; false when it cannot be allocated. boundaryCount is negative for the default rectangle.
  bool set(const KvGePoint3d& upperLeft, const KvGePoint3d& upperRight, const KvGePoint3d& lowerLeft,
           const double values[3], bool transparent, int32_t boundaryCount, const KvGePoint3d* boundary);
  KvGePoint3d corner(int32_t index) const;  // 0 upper-left, 1 upper-right, 2 lower-left
  double value(int32_t index) const;
  bool isTransparent() const;
  int32_t boundaryCount() const;
  const KvGePoint3d* boundary() const;

  KvSmartPtr<KvGiRasterImage> image;
  // The first record of the container when this one was recorded (not owned): played unhighlighted before a
  // highlighted image, so that the image takes the entity's traits.
  const KvMfGeoRecord2d* firstRecord = nullptr;
};
