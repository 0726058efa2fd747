/*
 * Packs a raster image's placement and clip boundary into one block and plays it from there. The
 * accessors copy single fields out of the block at fixed offsets, and playing turns the corners
 * and boundary into pixels before the output draws the image. When the target is highlighted, the
 * highlight is normally lifted around the drawing and put back afterwards.
 */
#include "metafile/record2d/KvMfRasterImageRecord2d.h"

#include <cstdlib>
#include <cstring>

#include "pixels/render/KvddPixelOutput2d.h"
#include "metafile/base/KvMfPlaySettings.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"

namespace {

constexpr int32_t kValuesOffset = 72;
constexpr int32_t kTransparentOffset = 96;
constexpr int32_t kCountOffset = 100;

}  // namespace

bool KvMfRasterImageRecord2d::set(const KvGePoint3d& upperLeft, const KvGePoint3d& upperRight,
                                  const KvGePoint3d& lowerLeft, const double values[3], bool transparent, int32_t count,
                                  const KvGePoint3d* points) {
  // Only the size uses the magnitude; the header keeps the sign. A count of -4 packs four points
  // in 104 + 96 = 200 bytes, and boundaryCount() gives -4 back.
  const int32_t pointCount = std::abs(count);
  if (!resizeBytes(kHeaderBytes + 24 * pointCount))
    return false;
  auto* block = static_cast<uint8_t*>(buffer());
  // Clears bytes 97 to 99 too, which no field fills, so that the same input packs to the same
  // bytes.
  std::memset(block, 0, kHeaderBytes);
  std::memcpy(block, &upperLeft, 24);
  std::memcpy(block + 24, &upperRight, 24);
  std::memcpy(block + 48, &lowerLeft, 24);
  std::memcpy(block + kValuesOffset, values, 24);
  block[kTransparentOffset] = transparent ? 1 : 0;
  std::memcpy(block + kCountOffset, &count, 4);
  if (pointCount)
    std::memcpy(block + kHeaderBytes, points, 24 * size_t(pointCount));
  return true;
}

// The index must be 0 to 2; neither it nor the buffer is tested here. Corner 2, for instance, is
// read from byte 48.
KvGePoint3d KvMfRasterImageRecord2d::corner(int32_t index) const {
  KvGePoint3d p;
  std::memcpy(&p, static_cast<const uint8_t*>(buffer()) + 24 * index, 24);
  return p;
}

double KvMfRasterImageRecord2d::value(int32_t index) const {
  double v = 0.0;
  std::memcpy(&v, static_cast<const uint8_t*>(buffer()) + kValuesOffset + 8 * index, 8);
  return v;
}

bool KvMfRasterImageRecord2d::isTransparent() const {
  return static_cast<const uint8_t*>(buffer())[kTransparentOffset] != 0;
}

int32_t KvMfRasterImageRecord2d::boundaryCount() const {
  int32_t count = 0;
  std::memcpy(&count, static_cast<const uint8_t*>(buffer()) + kCountOffset, 4);
  return count;
}

const KvGePoint3d* KvMfRasterImageRecord2d::boundary() const {
  return reinterpret_cast<const KvGePoint3d*>(static_cast<const uint8_t*>(buffer()) + kHeaderBytes);
}

void KvMfRasterImageRecord2d::play(KvMfGeoRecordPlayerOpt2d& player) const {
  KvddPixelOutput2d* output = player.output();
  // The accessors below read the header without a test, so a missing or too short block has to
  // stop here.
  if (!output || !player.transforms() || !buffer() || byteCount() < kHeaderBytes || output->refusesRaster())
    return;
  const auto& transform = player.transforms()->active();
  const int32_t count = std::abs(boundaryCount());
  KvddRasterPlacement placement{};
  placement.upperLeft = transform.toPixelInt(corner(0));
  placement.upperRight = transform.toPixelInt(corner(1));
  placement.lowerLeft = transform.toPixelInt(corner(2));
  for (int32_t i = 0; i < 3; ++i)
    placement.values[i] = value(i);
  placement.transparent = isTransparent();
  // Asks for at least one point even when there is no boundary; the span made from it is then
  // empty.
  KvddPoint* pixels = player.intPoints(count > 0 ? count : 1);
  transform.toPixelsInt(count, boundary(), pixels);
  placement.boundary = std::span<const KvddPoint>(pixels, size_t(count));

  // A highlighted image is drawn plain, with the traits its entity starts with.
  const bool unhighlight = player.targetHighlighted() && !player.settings().highlightWhileFilling;
  // Read before the highlight is lifted, so that the same style can be given back after the
  // drawing.
  const int32_t style = output->highlightStyle();
  if (unhighlight) {
    output->setHighlight(false, style);
    // Played between lifting the highlight and drawing the image, so that the traits it sets are
    // in force for the image.
    if (firstRecord)
      firstRecord->play(player);
  }
  output->drawRasterImage(image.get(), placement);
  if (unhighlight)
    output->setHighlight(true, style);
}
