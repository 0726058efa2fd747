// The plain geometry records of the two-dimensional metafile: they hand their points to the record player, and
// for a pick their stored points to the record selector, which maps them to pixels itself.
// Short polylines are small fixed records; polylines of 17 points and more keep extents, so that an entity shrunk
// to a few pixels plays as one short line; batches of segments keep extents too. The marker variants carry the
// sub-entity marker of their geometry.
#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "metafile/record2d/KvMfGeoRecord2d.h"
#include "metafile/select/KvMfGeoRecordSelector.h"
#include "util/KvVector.h"

class KvMfAllTraitsRecord2d;

// An open polyline.
class KvMfPolylineRecord2d : public KvMfGeometryRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kPolyline; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override {
    return selector.selectPolylinePoints(numPoints(), points());
  }
  // The extents are not streamed: a polyline read back computes them from its points.
  bool readFrom(KvMfByteStream& stream) override {
    if (!KvMfGeometryRecord2d::readFrom(stream))
      return false;
    updateExtents();
    return true;
  }
  // Called once the points are in place.
  virtual void updateExtents() {}
};

// An open polyline with its extents: culled to a dot when it shrinks to a few pixels, and played through the
// integer path when its extents stay within the 32-bit pixel range.
class KvMfPolylineRecordOpt2d : public KvMfPolylineRecord2d {
 public:
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // Shrunk to a few pixels, the polyline picks as the short line it plays as.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;
  void updateExtents() override { kvMfExtentsOfPoints(extents, numPoints(), points()); }

  KvMfExtents2d extents;
};

// A record class with the selection marker of its geometry behind its own fields.
template <class Record>
class KvMfBaseGsMaker final : public Record {
 public:
  KvMfRecordType2d type() const override;
  // The hit index names the sub-entity: the record's marker plus the index of the segment or point that was hit.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override {
    selector.setMarkerPerIndex(marker);
    return Record::select(selector);
  }
  // The points block and the marker are taken together or not at all.
  bool readFrom(KvMfByteStream& stream) override {
    std::vector<uint8_t> block;
    int64_t value = 0;
    if (!kvMfReadBlock(stream, block, int32_t(sizeof(KvGePoint3d))) || !kvMfRead(stream, value) ||
        !this->adoptBlock(block))
      return false;
    if constexpr (std::is_base_of_v<KvMfPolylineRecord2d, Record>)
      this->updateExtents();
    marker = KvGsMarker(value);
    return true;
  }
  bool writeTo(KvMfByteStream& stream) const override {
    return Record::writeTo(stream) && kvMfWrite(stream, int64_t(marker));
  }

  KvGsMarker marker = kKvGiNullMarker;
};

// Independent points; only recorded with a marker.
class KvMfPolyPointsRecord2d : public KvMfGeometryRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kMarkerPoints; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
};

template <class Record>
KvMfRecordType2d KvMfBaseGsMaker<Record>::type() const {
  if constexpr (std::is_base_of_v<KvMfPolylineRecord2d, Record>)
    return KvMfRecordType2d::kMarkerPolyline;
  else
    return KvMfRecordType2d::kMarkerPoints;
}

// A filled polygon, the last point not repeated.
class KvMfPolygonRecord2d : public KvMfGeometryRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kPolygon; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override {
    return selector.selectPolygonPoints(numPoints(), points());
  }
};

// A solid fill of a hatch or a wipe-out: played in the fill pass, in the context's background text colour, and not
// highlighted unless the host asks for highlighting while filling (then with the traits that preceded it).
class KvMfPolygonRecordSI2d : public KvMfPolygonRecord2d {
 public:
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  bool isPlayedInMode(KvMfPlayMode mode) const override { return mode != KvMfPlayMode::kOtherPass; }

  const KvMfAllTraitsRecord2d* traits = nullptr;  // not owned
};

// A filled face whose contours cross each other too often to be cut into triangles (a hatch loop that wanders at
// random): its contours one after the other, filled together by the even-odd rule. It plays as a polygon SI when
// it is a hatch's solid fill, else as a plain polygon. It is never streamed: a points block would read back as
// one polygon.
class KvMfPolygonSetRecordSI2d final : public KvMfPolygonRecordSI2d {
 public:
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // Its contours are tested one by one, as it plays them.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override { return KvMfGeoRecord2d::select(selector); }
  bool isPlayedInMode(KvMfPlayMode mode) const override;
  bool readFrom(KvMfByteStream&) override { return false; }
  bool writeTo(KvMfByteStream&) const override { return false; }

  std::vector<int32_t> counts;  // the points of each contour, in the order of the points
  bool solidFill = true;
};

// A batch of separate segments, two points each.
class KvMfLineSegsRecordOpt2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kLineSegs; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  // Shrunk to a few pixels, the batch picks as the short line it plays as.
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;
  void addSegment(const KvGePoint3d& from, const KvGePoint3d& to);

  KvVector<KvGePoint3d> points{8};
  KvMfExtents2d extents;
};

// Points held inline: a line, a three-point polyline and a filled triangle.
template <int32_t kCount>
class KvMfInlinePointsRecord2d : public KvMfGeoRecord2d {
 public:
  bool readFrom(KvMfByteStream& stream) override {
    KvGePoint3d read[kCount];
    if (!stream.readBytes(read, sizeof read))
      return false;
    std::copy(read, read + kCount, points);
    return true;
  }
  bool writeTo(KvMfByteStream& stream) const override { return stream.writeBytes(points, sizeof points); }

  KvGePoint3d points[kCount];
};

class KvMfLineRecord2d final : public KvMfInlinePointsRecord2d<2> {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kLine; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override { return selector.selectLinePoints(points); }
  bool lineEnds(KvGePoint3d (&ends)[2]) const override {
    ends[0] = points[0];
    ends[1] = points[1];
    return true;
  }
};

// A line whose two ends lie in the plane z = 0, as nearly every line of a two-dimensional drawing does: it keeps
// their x and y only, a third less than the line record, and answers every operation as a line record of the same
// two points would (its type, what it plays, its hits, its stream of 48 bytes). A stream whose points are not both
// at z = 0 (exactly +0.0) is refused and leaves the record as it was, since it could not hold them; a reader that
// must take any line makes a line record.
class KvMfFlatLineRecord2d final : public KvMfGeoRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kLine; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override;
  bool lineEnds(KvGePoint3d (&points)[2]) const override {
    getPoints(points);
    return true;
  }
  bool readFrom(KvMfByteStream& stream) override;
  bool writeTo(KvMfByteStream& stream) const override;

  // Whether a point can be kept in a flat line with nothing lost, its z written back bit for bit.
  static bool holds(const KvGePoint3d& point);
  void setPoints(const KvGePoint3d& from, const KvGePoint3d& to);
  // The two ends as the line record keeps them.
  void getPoints(KvGePoint3d (&points)[2]) const;

  KvGePoint2d ends[2];
};

class KvMfTriPolylineRecord2d : public KvMfInlinePointsRecord2d<3> {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kTriPolyline; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override {
    return selector.selectPolylinePoints(3, points);
  }
};

class KvMfTriPolygonRecord2d final : public KvMfTriPolylineRecord2d {
 public:
  KvMfRecordType2d type() const override { return KvMfRecordType2d::kTriPolygon; }
  void play(KvMfGeoRecordPlayerOpt2d& player) const override;
  int32_t select(KvMfGeoRecordSelectorOpt2d& selector) const override {
    return selector.selectPolygonPoints(3, points);
  }
};
