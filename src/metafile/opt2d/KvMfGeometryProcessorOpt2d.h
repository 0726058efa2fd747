// The recording half of the optimized two-dimensional metafiler. While an entity is vectorized for a 2D view its
// traits and geometry arrive here and become two-dimensional records appended to the container being recorded:
// short polylines become small fixed records, long ones carry extents for culling, announced runs of segments merge
// into one record, circles, arcs and ellipses stay curves, constant-width polylines stay one record, shells with
// vertex colours become gradients, and trait records are written only for traits that changed. Everything else is
// simplified by the base simplifier into polylines, polygons and triangles, which come back through the *Out
// operations.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pixels/render/KvddPixelOutput2d.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "metafile/base/KvMfGeometryProcessor.h"
#include "util/KvVector.h"

class KvGeExtents3d;
class KvMfAllTraitsRecord2d;
class KvMfGeoContainerOpt2d;
class KvMfGeoRecord2d;
class KvMfLineSegsRecordOpt2d;
class KvMfTransformSet2d;
class KvMfTtfTextRecord2d;

// What the processor is simplifying; triangleOut collects triangles only for gradient shells.
enum class KvMfPrimitiveKind : int32_t {
  kNone = 0,
  kPolyline = 1,
  kPolygon = 2,
  kCircle = 3,
  kCircularArc = 4,    // + arc type
  kEllipticalArc = 7,  // + arc type
  kNurbs = 10,
  kXline = 11,
  kRay = 12,
  kBulgedPolyline = 13,
  kSimplifiedPolyline = 14,
  kWidePolyline = 15,
  kMesh = 16,
  kShell = 17,
  kGradientShell = 18,
  kShxText = 19,
  kTtfText = 20,
  kTtfOutline = 21,
  kTtfShape = 22,
  kShape = 23,
  kRasterImage = 24,
  kOwnerDraw = 25,
  kPointList = 26,
};

// Bits of the changed-traits word of setPendingTraits.
enum KvMfTraitChange : uint32_t {
  kKvMfColorChanged = 0x1,
  kKvMfColorIndexChanged = 0x2,  // counts as colour and lineweight as well
  kKvMfLineWeightChanged = 0x10,
  kKvMfPlotStyleChanged = 0x80,
  kKvMfTransparencyChanged = 0x800,
  kKvMfMarkerChanged = 0x800000,
  kKvMfAllTraitsChanged = 0x0FFFFFFF,
};

// Below this many points a polyline is a plain record; from it on it carries extents.
inline constexpr int32_t kKvMfExtentsPointCount = 17;
// Announced segment runs of at least this many segments are batched into one record.
inline constexpr int32_t kKvMfSegmentBatchCount = 17;
// Gradient shells of at least this many vertices carry extents.
inline constexpr int32_t kKvMfGradientExtentsCount = 65;

class KvMfGeometryProcessorOpt2d : public KvMfGeometryProcessor {
 public:
  KvMfGeometryProcessorOpt2d();
  ~KvMfGeometryProcessorOpt2d() override;

  void setTransformSet(const KvMfTransformSet2d* set) { m_transforms = set; }

  bool setPendingTraits(uint32_t changedFlags, const KvGiSubEntityTraitsData* traits,
                        const KvGiSubEntityTraitsData* blockTraits, const KvPsPlotStyleData* plotStyle,
                        const KvGeVector3d* fillPlaneNormal) override;
  void flushTraitsIf(bool flush) override {}
  int32_t beginContainer(KvMfGeometryContainer* container) override;

  // -1 without an answer, 0 when the world extents lie off the screen, 1 when they touch it.
  int32_t inOutputArea(const KvGeExtents3d& extents) const;

  using KvGiGeometrySimplifier::polylineOut;
  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                    const KvGeVector3d* extrusion = nullptr, KvGsMarker baseMarker = kKvGiNoMarker) override;
  void polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform = nullptr, uint32_t fromIndex = 0,
                    uint32_t segmentCount = 0) override;
  void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) override;
  void polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                   const KvGeVector3d* extrusion = nullptr) override;
  void circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                  const KvGeVector3d* extrusion = nullptr) override;
  void circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                  const KvGeVector3d* extrusion = nullptr) override;
  void circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                   const KvGeVector3d& startVector, const KvGeVector3d* extrusion = nullptr) override;
  void circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                       const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType = KvGiArcType::kSimple,
                       const KvGeVector3d* extrusion = nullptr) override;
  void circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                       KvGiArcType arcType = KvGiArcType::kSimple, const KvGeVector3d* extrusion = nullptr) override;
  void ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides = nullptr,
                    KvGiArcType arcType = KvGiArcType::kSimple, const KvGeVector3d* extrusion = nullptr) override;
  void nurbsProc(const KvGeNurbCurve3d& curve) override;
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
  void textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                const KvGeVector3d* extrusion = nullptr) override;
  void shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                 int32_t shapeNumber, const KvGiTextStyle& style, const KvGeVector3d* extrusion = nullptr) override;
  void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) override;
  void polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                     const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                     const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) override;
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  bool drawOperatorProc(KvGiDrawOperator op, int32_t* data = nullptr) override;
  // An owner-draw record with final coordinates (ownerDrawRecord) or before the first-level block transform
  // (ownerDrawRecord2).
  void ownerDrawRecord(const KvGePoint3d& origin, const KvGeVector3d& widthEdge, const KvGeVector3d& heightEdge,
                       const KvGiSelfGdiDrawable* object, bool deviceAligned, bool allowClipping) override;
  void ownerDrawRecord2(const KvGePoint3d& origin, const KvGeVector3d& widthEdge, const KvGeVector3d& heightEdge,
                        const KvGiSelfGdiDrawable* object, bool deviceAligned, bool allowClipping) override;

  // TrueType text: between beginTtfText and endTtfText one text record collects what device text needs
  // (ttfTextProc) and the glyph outlines (ttfPolyDrawProc), flattened into polylines; endTtfText appends it.
  void beginTtfText(const KvGiTextStyle& style, bool deviceText) override;
  void endTtfText() override;
  void ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                   const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                   double width, double height) override;
  void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                       const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) override;
  // A kept glyph shape becomes an info record chained to the text the same way, holding the shape and its placement.
  void ttfPolyDrawShapeProc(const KvGiTtfShape& shape, const KvGeMatrix3d* placement) override;
  // A raster image record with the image's corners and clip boundary in world coordinates; images over their
  // caller's memory are copied first, so that the record outlives that memory.
  void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                       bool transparent = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;
  // The text record between beginTtfText and endTtfText; null otherwise.
  const KvMfTtfTextRecord2d* currentText() const { return m_currentText.get(); }

  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;
  // Faces that cross themselves too often to be tessellated are recorded whole, filled by the even-odd rule when
  // played; gradient shells need their triangles.
  bool fillsLoopsDirectly() const override { return m_kind != KvMfPrimitiveKind::kGradientShell; }
  void filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d* normal) override;

  // Whether a circle or arc is kept as a curve record.
  bool dynCircleSample(double radius, const KvGeVector3d* extrusion) const;
  bool dynCircularArcSample(double radius, double sweep, KvGiArcType arcType, const KvGeVector3d* extrusion) const;

  // Links the record at the end of the current container's chain, which owns it from then on, and answers it; without
  // a container the record is dropped and the answer is null.
  template <class Record>
  Record* appendRecord(std::unique_ptr<Record> record);
  KvMfGeoRecord2d* linkRecord(std::unique_ptr<KvMfGeoRecord2d> record);
  // A new record linked at the end of the current container's chain, made in the container's own block while that
  // has room, else in a block of its own; null without a container. For the small fixed records that most entities
  // consist of (traits, lines).
  template <class Record>
  Record* newRecord();
  // The bytes of records that the container being recorded (or, between two, the last one) asked to hold in its
  // own block, whether they fitted or not: the room the metafiler gives the next container.
  size_t inlineBytesWanted() const { return m_inlineBytesWanted; }

 private:
  void recordTraits(uint32_t flags, const KvGiSubEntityTraitsData& traits, const KvPsPlotStyleData* plotStyle);
  void appendCircle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                    const KvGeVector3d& startVector, double sweep);
  void appendOwnerDraw(const KvGePoint3d& origin, const KvGeVector3d& widthEdge, const KvGeVector3d& heightEdge,
                       const KvGiSelfGdiDrawable* object, bool deviceAligned, bool allowClipping, bool deviceSpace);
  bool wideRecord(const KvGiPolyline& polyline, const KvGeMatrix3d* transform);
  KvMfGeoContainerOpt2d* opt2dContainer() const;
  void linkToTail(KvMfGeoContainerOpt2d& container, KvMfGeoRecord2d* record);
  // Whether the filled piece being recorded is a hatch's solid fill (by its traits' selection flags).
  bool drawsSolidFill() const;
  // The all-traits record just before the one to be appended in the same container, if there is one.
  const KvMfAllTraitsRecord2d* precedingAllTraits() const;

  const KvMfTransformSet2d* m_transforms = nullptr;
  KvMfPrimitiveKind m_kind = KvMfPrimitiveKind::kNone;
  KvGiSubEntityTraitsData m_lastTraits;
  KvVector<KvddGradientTriangle> m_triangles{8};
  KvMfLineSegsRecordOpt2d* m_segmentBatch = nullptr;
  // The text record between beginTtfText and endTtfText, owned until endTtfText appends it.
  std::unique_ptr<KvMfTtfTextRecord2d> m_currentText;
  KvMfGeoRecord2d* m_tailHead = nullptr;
  KvMfGeoRecord2d* m_tailRecord = nullptr;
  size_t m_inlineBytesWanted = 0;
  // The buffers of ttfPolyDrawProc, kept across glyphs: one contour as given, and the flattened contours.
  struct GlyphBuffers {
    std::vector<KvGePoint3d> contour;
    std::vector<uint8_t> types;
    std::vector<KvGePoint3d> points;
    std::vector<int32_t> sizes;
  } m_glyph;
};
