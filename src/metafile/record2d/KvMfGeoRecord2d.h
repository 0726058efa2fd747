// The two-dimensional metafile records. An entity recorded for a 2D view is a chain of small records in world
// coordinates (three doubles a point), linked through `next` and owned by their container; every redraw plays the
// chain through the optimized two-dimensional record player into the device. Trait records (type up to 1000) set
// output traits; geometry records (above 1000) draw.
//
// Records can also write their payload to a byte stream and read it back; the format is little-endian, unpadded,
// without a type or length prefix (the reader must know the type). Types that refuse it answer false. A read also
// answers false, and leaves the record as it was, when the stream ends before the payload does or the payload
// does not hold together (a negative count, a block that is no whole number of its elements, an index past its
// vertices); a write answers false when the stream takes less than it was given.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "metafile/base/KvMfGeometryContainer.h"
#include "util/KvThreadHeap.h"

struct KvddPoint;

class KvMfGeoRecordPlayerOpt2d;
class KvMfGeoRecordSelectorOpt2d;

// The type identifiers of the two-dimensional records. Variants that share an identifier differ only in what they
// add (extents, a link), not in what they draw.
enum class KvMfRecordType2d : int32_t {
  kAllTraits = 1,
  kColor = 2,
  kTransparency = 3,
  kPlotStyle = 4,
  kLineWeight = 5,
  kGsMarker = 6,
  kLastTrait = 1000,
  kPolyline = 1001,
  kFrame = 1002,
  kPolygon = 1003,
  kLineSegs = 1006,
  kLine = 1012,
  kCircArc = 1018,
  kEllipse = 1019,
  kWidePolyline = 1022,
  kTriPolyline = 1023,
  kTriPolygon = 1024,
  kTtfText = 1026,
  kTtfPoly = 1027,
  kTtfInfo = 1028,
  kRasterImage = 1030,
  kGradient = 1031,
  kOwnerDraw = 1032,
  kMarkerPolyline = 2035,
  kMarkerPoints = 2038,
};

// The byte stream that records write to and read from. Each operation answers whether all count bytes were
// moved; a stream that ends (or fails) first answers false.
class KvMfByteStream {
 public:
  virtual ~KvMfByteStream() = default;
  virtual bool readBytes(void* buffer, uint32_t count) = 0;
  virtual bool writeBytes(const void* buffer, uint32_t count) = 0;
};

class KvMfGeoRecord2d {
 public:
  // Records are made by the million, on every regeneration thread at once.
  static void* operator new(size_t size) { return kvThreadHeapAllocate(size); }
  static void operator delete(void* block) noexcept { kvThreadHeapFree(block); }

  virtual ~KvMfGeoRecord2d();
  virtual KvMfRecordType2d type() const = 0;
  virtual void play(KvMfGeoRecordPlayerOpt2d& player) const = 0;
  // Hit-tests the record for a pick: a hit index (>= 0), a miss (< 0), or, for a record that is not geometry,
  // KvMfGeoRecordSelectorOpt2d::kNotGeometry. Geometry records by default play into the selector's pixel face.
  virtual int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const;
  // For a record that draws one straight line and hit-tests it as selectLinePoints (ends) does, its two ends as it
  // tests them; false for every other record.
  virtual bool lineEnds(KvGePoint3d (&ends)[2]) const { return false; }
  // For a trait record whose select names the sub-entity of the geometry that follows (the selector's current
  // marker), that marker; false for every other record.
  virtual bool namesMarker(KvGsMarker& marker) const { return false; }
  virtual bool readFrom(KvMfByteStream& stream) { return false; }
  virtual bool writeTo(KvMfByteStream& stream) const { return false; }
  // Trait records play in every mode; geometry records in every mode but the fill pass.
  virtual bool isPlayedInMode(KvMfPlayMode mode) const;

  bool isTraitRecord() const { return type() <= KvMfRecordType2d::kLastTrait; }

  KvMfGeoRecord2d* next = nullptr;
};

// Extents as six doubles; min above max marks them empty.
struct KvMfExtents2d {
  double minX = 1e20, minY = 1e20, minZ = 1e20;
  double maxX = -1e20, maxY = -1e20, maxZ = -1e20;
  bool isValid() const { return minX <= maxX && minY <= maxY && minZ <= maxZ; }
  void add(const KvGePoint3d& point);
};

// Sets the extents to the box of the points; nothing for no points.
void kvMfExtentsOfPoints(KvMfExtents2d& extents, int32_t count, const KvGePoint3d* points);
// The culling tolerance in pixels for a record of n vertices: 2 below 1001, 3 below 5001, else 4.
int32_t kvMfCollapseLevel(int32_t vertexCount);
// Whether the extents map into a box of at most level pixels; dot (two points) is then the line the record plays as.
bool kvMfCollapsesToPixels(const KvMfExtents2d& extents, const KvMfGeoRecordPlayerOpt2d& player, int32_t level,
                           KvddPoint* dot);
// When the extents map into a box of at most level pixels, draws the record as a two-pixel line and answers true.
bool kvMfCollapsedToPixels(const KvMfExtents2d& extents, KvMfGeoRecordPlayerOpt2d& player, int32_t level);

// The owned point buffer of geometry records (or, for gradients and raster images, their packed block). Allocated
// with the base library's allocator; a failed allocation leaves the byte count without a buffer.
class KvMfGeoPointsBuffer {
 public:
  KvMfGeoPointsBuffer() = default;
  KvMfGeoPointsBuffer(const KvMfGeoPointsBuffer&) = delete;
  KvMfGeoPointsBuffer& operator=(const KvMfGeoPointsBuffer&) = delete;
  virtual ~KvMfGeoPointsBuffer();

  int32_t byteCount() const { return m_byteCount; }
  int32_t numPoints() const { return m_byteCount / int32_t(sizeof(KvGePoint3d)); }
  const KvGePoint3d* points() const { return static_cast<const KvGePoint3d*>(m_buffer); }
  KvGePoint3d* points() { return static_cast<KvGePoint3d*>(m_buffer); }
  void* buffer() { return m_buffer; }
  const void* buffer() const { return m_buffer; }
  // Sizes the buffer for byteCount bytes; reallocates only when the count changes. False when there is no buffer.
  bool resizeBytes(int32_t byteCount);
  // The n points, and with close the first once more; a null list only sizes the buffer.
  bool setPoints(int32_t count, const KvGePoint3d* points, bool close = false);

  // A points block: an int32 byte count, then the bytes. Reading refuses a count that is no whole number of
  // points and leaves the buffer as it was on any failure.
  bool readBlock(KvMfByteStream& stream);
  bool writeBlock(KvMfByteStream& stream) const;
  // Takes bytes read from a stream as the buffer's content; false when the buffer cannot be allocated.
  bool adoptBlock(const std::vector<uint8_t>& bytes);

 private:
  int32_t m_byteCount = 0;
  void* m_buffer = nullptr;
};

// A record of plain points; streams as a points block.
class KvMfGeometryRecord2d : public KvMfGeoRecord2d, public KvMfGeoPointsBuffer {
 public:
  bool readFrom(KvMfByteStream& stream) override { return readBlock(stream); }
  bool writeTo(KvMfByteStream& stream) const override { return writeBlock(stream); }
};

// Stream helpers for plain values; false when the stream came up short.
template <class T>
bool kvMfWrite(KvMfByteStream& stream, const T& value) {
  return stream.writeBytes(&value, sizeof(T));
}
template <class T>
bool kvMfRead(KvMfByteStream& stream, T& value) {
  return stream.readBytes(&value, sizeof(T));
}
// Reads count bytes in steps, so that a corrupted count costs no more memory than the stream really holds.
bool kvMfReadBytes(KvMfByteStream& stream, std::vector<uint8_t>& bytes, size_t count);
// Reads a block's int32 byte count and its bytes; false for a negative count, one that is not a multiple of unit,
// or a stream that ends first.
bool kvMfReadBlock(KvMfByteStream& stream, std::vector<uint8_t>& bytes, int32_t unit);
