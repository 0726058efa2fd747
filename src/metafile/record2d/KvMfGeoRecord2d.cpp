/*
 * Holds the machinery the two-dimensional records share: extents, the test for drawing a tiny
 * record as a dot, the owned point buffer with its stream format, and the default pick. A stream
 * block passes through kvMfReadBlock into a temporary vector, and adoptBlock then copies it into
 * the buffer, so a short or malformed stream never touches the points already held. Default
 * picking runs the record's own play between two selector calls, so drawing and hit-testing take
 * the same path.
 */
#include "metafile/record2d/KvMfGeoRecord2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pixels/render/KvddPixelOutput2d.h"
#include "kvbase/rx/basics/KvAllocator.h"
#include "metafile/base/KvMfTransformSet2d.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/select/KvMfGeoRecordSelector.h"

KvMfGeoRecord2d::~KvMfGeoRecord2d() = default;

bool KvMfGeoRecord2d::isPlayedInMode(KvMfPlayMode mode) const {
  return isTraitRecord() || mode != KvMfPlayMode::kFillPass;
}

// Grows each axis on its own. The empty state (1e20 above -1e20) needs no special case, since the
// first ordinary point replaces both bounds.
void KvMfExtents2d::add(const KvGePoint3d& p) {
  minX = std::min(minX, p.x);
  minY = std::min(minY, p.y);
  minZ = std::min(minZ, p.z);
  maxX = std::max(maxX, p.x);
  maxY = std::max(maxY, p.y);
  maxZ = std::max(maxZ, p.z);
}

void kvMfExtentsOfPoints(KvMfExtents2d& extents, int32_t count, const KvGePoint3d* points) {
  if (count < 1 || !points)
    return;
  // Starting from the first point discards whatever the extents held before; with no points the
  // early return leaves them unchanged.
  extents = {points[0].x, points[0].y, points[0].z, points[0].x, points[0].y, points[0].z};
  for (int32_t i = 1; i < count; ++i)
    extents.add(points[i]);
}

int32_t kvMfCollapseLevel(int32_t vertexCount) {
  if (vertexCount < 1001)
    return 2;
  if (vertexCount < 5001)
    return 3;
  return 4;
}

bool kvMfCollapsesToPixels(const KvMfExtents2d& e, const KvMfGeoRecordPlayerOpt2d& player, int32_t level,
                           KvddPoint* dot) {
  if (!e.isValid() || !player.transforms())
    return false;
  // A box with depth tests its eight corners, a flat one the four of its rectangle.
  const double dz = e.minZ - e.maxZ;
  // The absolute test comes first and also keeps the division away from zero when both z are 0.
  // The relative test treats z from 1e12 to 1e12 + 1 as flat (ratio 1e-12), while z from 0 to 5 is
  // deep (ratio 1).
  const bool deep = std::fabs(dz) > 1e-10 && std::fabs(dz) / std::max(std::fabs(e.minZ), std::fabs(e.maxZ)) > 1e-10;
  const KvGePoint3d corners[8] = {
      {e.minX, e.minY, e.minZ}, {e.minX, e.maxY, e.minZ}, {e.maxX, e.maxY, e.minZ}, {e.maxX, e.minY, e.minZ},
      {e.minX, e.minY, e.maxZ}, {e.minX, e.maxY, e.maxZ}, {e.maxX, e.maxY, e.maxZ}, {e.maxX, e.minY, e.maxZ},
  };
  const int32_t count = deep ? 8 : 4;
  KvddPoint pixels[8];
  player.transforms()->active().toPixelsInt(count, corners, pixels);
  for (int32_t i = 1; i < count; ++i) {
    // Each corner is compared with the first one, per axis: at level 2, an offset of (2, 2) still
    // collapses and (3, 0) does not.
    if (std::abs(pixels[i].x - pixels[0].x) > level || std::abs(pixels[i].y - pixels[0].y) > level)
      return false;
  }
  dot[0] = pixels[0];
  dot[1] = pixels[1];
  return true;
}

bool kvMfCollapsedToPixels(const KvMfExtents2d& e, KvMfGeoRecordPlayerOpt2d& player, int32_t level) {
  KvddPoint dot[2];
  if (!kvMfCollapsesToPixels(e, player, level, dot))
    return false;
  if (KvddPixelOutput2d* output = player.output())
    output->polyline(std::span<const KvddPoint>(dot, 2));
  return true;
}

KvMfGeoPointsBuffer::~KvMfGeoPointsBuffer() {
  if (m_byteCount != 0)
    kvrxFree(m_buffer);
}

// A changed size frees the old block before allocating, so the contents are lost and earlier
// points() pointers dangle. Zero bytes also answer false, which callers must tell apart from a
// failed allocation.
bool KvMfGeoPointsBuffer::resizeBytes(int32_t byteCount) {
  byteCount = std::max(byteCount, 0);
  if (byteCount != m_byteCount) {
    if (m_buffer)
      kvrxFree(m_buffer);
    m_buffer = byteCount > 0 ? kvrxAlloc(size_t(byteCount)) : nullptr;
    m_byteCount = byteCount;
  }
  return m_buffer != nullptr;
}

bool KvMfGeoPointsBuffer::setPoints(int32_t count, const KvGePoint3d* points, bool close) {
  count = std::max(count, 0);
  // Closing three points stores four, 96 bytes at 24 a point, and numPoints() then counts the
  // repeated one.
  const int32_t stored = close && count > 0 ? count + 1 : count;
  if (!resizeBytes(stored * int32_t(sizeof(KvGePoint3d))))
    return false;
  if (points) {
    std::memcpy(m_buffer, points, sizeof(KvGePoint3d) * size_t(count));
    if (stored > count)
      this->points()[count] = points[0];
  }
  return true;
}

bool KvMfGeoPointsBuffer::adoptBlock(const std::vector<uint8_t>& bytes) {
  // An empty block leaves no buffer yet counts as success.
  if (!resizeBytes(int32_t(bytes.size())))
    return bytes.empty();
  std::memcpy(m_buffer, bytes.data(), bytes.size());
  return true;
}

bool KvMfGeoPointsBuffer::readBlock(KvMfByteStream& stream) {
  std::vector<uint8_t> bytes;
  return kvMfReadBlock(stream, bytes, int32_t(sizeof(KvGePoint3d))) && adoptBlock(bytes);
}

bool KvMfGeoPointsBuffer::writeBlock(KvMfByteStream& stream) const {
  if (!kvMfWrite(stream, m_byteCount))
    return false;
  return m_byteCount < 1 || !m_buffer || stream.writeBytes(m_buffer, uint32_t(m_byteCount));
}

bool kvMfReadBytes(KvMfByteStream& stream, std::vector<uint8_t>& bytes, size_t count) {
  constexpr size_t kStep = size_t(1) << 16;
  bytes.clear();
  while (bytes.size() < count) {
    // A count of 100000 is read as 65536 and then 34464 bytes, so memory grows only after the
    // previous step has arrived.
    const size_t step = std::min(kStep, count - bytes.size());
    const size_t at = bytes.size();
    bytes.resize(at + step);
    if (!stream.readBytes(bytes.data() + at, uint32_t(step)))
      return false;
  }
  return true;
}

bool kvMfReadBlock(KvMfByteStream& stream, std::vector<uint8_t>& bytes, int32_t unit) {
  int32_t byteCount = 0;
  // The sign needs its own test because -24 % 24 is 0; with a unit of 24, a count of 50 fails on
  // the remainder 2.
  if (!kvMfRead(stream, byteCount) || byteCount < 0 || byteCount % unit != 0)
    return false;
  return kvMfReadBytes(stream, bytes, size_t(byteCount));
}

int32_t KvMfGeoRecord2d::select(KvMfGeoRecordSelectorOpt2d& selector) const {
  KvMfGeoRecordPlayerOpt2d* player = selector.player();
  if (isTraitRecord() || !player)
    return KvMfGeoRecordSelectorOpt2d::kNotGeometry;
  selector.beginPlayedRecord();
  play(*player);
  return selector.endPlayedRecord();
}
