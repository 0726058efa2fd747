// The records of a three-dimensional metafile. They keep world-space primitives as the geometry processor received
// them and replay them by calling the same conveyor operations again, on the geometry that a record player hands
// them (the device's output geometry, or a transform conveyor in front of it). Trait records (KvMfTraitsRecorder3d.h)
// and a few control records sit between the geometry records. Records live in memory only.
//
// Index: the record base; points; line-like records (polyline, points, polygon, frame, xline, ray); control records
// (draw operator, fill plane). Shells, meshes and glyph outlines are in KvMfShellRecords3d.h, raster images and
// owner-drawn objects in KvMfImageRecords3d.h.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"

class KvGiConveyorContext;
class KvMfGeoRecordPlayer3d;
class KvMfGeoRecordSelector3d;

class KvMfGeoRecord3d {
 public:
  virtual ~KvMfGeoRecord3d();

  // True for records that draw (geometry and owner-drawn objects), false for trait and control records.
  virtual bool isGeometry() const = 0;
  // Replays the record into a geometry; context is the draw context of the output (null when there is none).
  // Geometry records answer true, trait and control records false.
  virtual bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) = 0;
  // Plays through a player: its shortcut first, else into the player's entry geometry with the draw context of the
  // player's target.
  virtual void playThrough(KvMfGeoRecordPlayer3d& player);
  // Replays the record into the record selector's geometry for a pick, with the marker it carries; false when it
  // played nothing.
  virtual bool selectThrough(KvMfGeoRecordSelector3d& selector);
  // A cheaper way of drawing the record that the player's state calls for; true when it drew (or skipped) the record.
  virtual bool playShortcut(KvMfGeoRecordPlayer3d& player) { return false; }
  // Replays with another selection marker (records that carry markers).
  virtual bool playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, KvGsMarker marker) {
    return play(geometry, context);
  }
  // The selection marker the record carries, kKvGiNoMarker when none.
  virtual KvGsMarker marker() const { return kKvGiNoMarker; }
};

// The points of a geometry record, copied once from the caller.
class KvMfGeoPointsBuffer3d {
 public:
  KvMfGeoPointsBuffer3d() = default;
  KvMfGeoPointsBuffer3d(uint32_t count, const KvGePoint3d* points) : m_points(points, points + count) {}
  uint32_t pointCount() const { return static_cast<uint32_t>(m_points.size()); }
  const KvGePoint3d* points() const { return m_points.empty() ? nullptr : m_points.data(); }
  std::span<const KvGePoint3d> span() const { return m_points; }

 private:
  std::vector<KvGePoint3d> m_points;
};

// The base of the records that draw geometry.
class KvMfGeometryRecord3d : public KvMfGeoRecord3d, public KvMfGeoPointsBuffer3d {
 public:
  using KvMfGeoPointsBuffer3d::KvMfGeoPointsBuffer3d;
  bool isGeometry() const override { return true; }
};

// Extents of recorded points: empty (1e20 above -1e20) until the first point.
KvGeExtents3d kvmfEmptyExtents();
KvGeExtents3d kvmfExtentsOf(std::span<const KvGePoint3d> points);

class KvMfPolylineRecord3d : public KvMfGeometryRecord3d {
 public:
  using KvMfGeometryRecord3d::KvMfGeometryRecord3d;
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  bool playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, KvGsMarker marker) override;
};

// Points drawn as points (each a dot of the current traits).
class KvMfPolyPointsRecord3d : public KvMfGeometryRecord3d {
 public:
  using KvMfGeometryRecord3d::KvMfGeometryRecord3d;
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  bool playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, KvGsMarker marker) override;
};

// A record that keeps the selection marker it was drawn with, for picking; it plays like its base.
template <class Record>
class KvMfBaseGsMaker3d : public Record {
 public:
  KvMfBaseGsMaker3d(uint32_t count, const KvGePoint3d* points, KvGsMarker marker)
      : Record(count, points), m_marker(marker) {}
  KvGsMarker marker() const override { return m_marker; }

 private:
  KvGsMarker m_marker;
};

class KvMfPolygonRecord3d : public KvMfGeometryRecord3d {
 public:
  using KvMfGeometryRecord3d::KvMfGeometryRecord3d;
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
};

// The bits of a frame record's flags.
enum class KvMfFrameFlag : uint32_t {
  kFrame = 0x1,             // an ordinary viewport frame
  kHighlightOutline = 0x4,  // drawn as an outline in the frame highlight colour
  kVertexMarkers = 0x8,     // each point drawn as a small circle in the vertex-marker colour
};
inline constexpr uint32_t kKvMfFrameRecordFlags = 0x1 | 0x4 | 0x8;

// A viewport frame or splitter outline.
class KvMfFrameRecord3d : public KvMfGeometryRecord3d {
 public:
  KvMfFrameRecord3d(uint32_t count, const KvGePoint3d* points, uint32_t flags)
      : KvMfGeometryRecord3d(count, points), m_flags(flags) {}
  uint32_t flags() const { return m_flags; }
  // Only ordinary frames are picked.
  bool selectThrough(KvMfGeoRecordSelector3d& selector) override;
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  bool playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, KvGsMarker marker) override;

 private:
  uint32_t m_flags;
};

// Points with optional per-point colours, transparencies, normals, extrusions and markers.
class KvMfPolyPoints2Record3d : public KvMfGeometryRecord3d {
 public:
  KvMfPolyPoints2Record3d(uint32_t count, const KvGePoint3d* points, const KvCmEntityColor* colors,
                          const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                          const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize);
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  bool playWithMarker(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context, KvGsMarker marker) override {
    return play(geometry, context);
  }
  const KvGeExtents3d& extents() const { return m_extents; }
  // Without extrusions the extents' box is offered to the processor first; points far from the selection are not
  // replayed.
  bool selectThrough(KvMfGeoRecordSelector3d& selector) override;

 private:
  std::vector<KvCmEntityColor> m_colors;
  std::vector<KvCmTransparency> m_transparencies;
  std::vector<KvGeVector3d> m_normals;
  std::vector<KvGeVector3d> m_extrusions;
  std::vector<KvGsMarker> m_markers;
  int32_t m_pointSize;
  KvGeExtents3d m_extents;
};

// An infinite construction line through two points, and a ray from a base point through a second.
template <void (KvGiConveyorGeometry::*Proc)(const KvGePoint3d&, const KvGePoint3d&)>
class KvMfTwoPointRecord3d : public KvMfGeometryRecord3d {
 public:
  KvMfTwoPointRecord3d(const KvGePoint3d& first, const KvGePoint3d& second) : m_first(first), m_second(second) {}
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override {
    (geometry.*Proc)(m_first, m_second);
    return true;
  }

 private:
  KvGePoint3d m_first;
  KvGePoint3d m_second;
};
using KvMfXLineRecord3d = KvMfTwoPointRecord3d<&KvGiConveyorGeometry::xlineProc>;
using KvMfRayRecord3d = KvMfTwoPointRecord3d<&KvGiConveyorGeometry::rayProc>;

// A control operation for the output (KvGiDrawOperator codes and the outputs' own).
class KvMfDrawOperator3d : public KvMfGeoRecord3d {
 public:
  explicit KvMfDrawOperator3d(int32_t operation) : m_operation(operation) {}
  bool isGeometry() const override { return false; }
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  int32_t operation() const { return m_operation; }

 private:
  int32_t m_operation;
};

// The plane that the following filled geometry lies in. In wireframe display, filled geometry that is not seen
// face-on is drawn unfilled.
class KvMfFillPlaneRecord3d : public KvMfGeoRecord3d {
 public:
  explicit KvMfFillPlaneRecord3d(const KvGeVector3d& normal) : m_normal(normal) {}
  bool isGeometry() const override { return false; }
  bool play(KvGiConveyorGeometry& geometry, KvGiConveyorContext* context) override;
  const KvGeVector3d& normal() const { return m_normal; }

 private:
  KvGeVector3d m_normal;
};
