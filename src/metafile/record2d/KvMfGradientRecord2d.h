// A shell with vertex colours kept as Gouraud-filled triangles. Its packed block holds the vertex count V, the
// triangle count T, V world points, V colours in the 16-bit channel form of a gradient vertex, and T index triples;
// 32 V + 12 T + 8 bytes. The variant with extents (shells of 65 vertices or more) is culled to a dot when tiny.
#pragma once

#include "pixels/render/KvddPixelOutput2d.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"

struct KvMfGradientColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  uint16_t alpha;
};

class KvMfGradientRecord2d : public KvMfGeoRecord2d, public KvMfGeoPointsBuffer {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kGradient; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // The packed block; a block whose counts, size and triangle indices do not agree is refused.
  bool readFrom(KvMfByteStream& stream) override;
  bool writeTo(KvMfByteStream& stream) const override { return writeBlock(stream); }

  // Packs the block; false when it cannot be allocated.
  bool set(int32_t vertexCount, const KvGePoint3d* vertices, const KvMfGradientColor* colors, int32_t triangleCount,
           const KvddGradientTriangle* triangles);
  int32_t vertexCount() const;
  int32_t triangleCount() const;
  const KvGePoint3d* vertices() const;
  const KvMfGradientColor* colors() const;
  const KvddGradientTriangle* triangles() const;
};

class KvMfGradientRecordOpt2d final : public KvMfGradientRecord2d {
 public:
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // The extents are not streamed: they follow from the vertices read.
  bool readFrom(KvMfByteStream& stream) override;

  KvMfExtents2d extents;
};
