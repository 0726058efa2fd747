// The geometry processor of three-dimensional metafiles: it writes every primitive of the entity being recorded as
// a world-space record into a KvMfGeoContainer3d, and before each record the trait records for the traits that
// changed since the last one. Curves and text are broken down by the simplifier first and come back as polylines,
// polygons, shells and glyph outlines; shells, meshes, images and points are kept whole.
#pragma once

#include "kvbase/ge/KvGeVector3d.h"
#include "metafile/base/KvMfGeometryProcessor.h"

class KvMfGeoContainer3d;
class KvMfGeoRecord3d;

class KvMfGeometryProcessor3d : public KvMfGeometryProcessor {
 public:
  KvMfGeometryProcessor3d();
  ~KvMfGeometryProcessor3d() override;

  // Keeps both traits pointers and the fill-plane normal until the next record; false without a container.
  bool setPendingTraits(uint32_t changedFlags, const KvGiSubEntityTraitsData* traits,
                        const KvGiSubEntityTraitsData* blockTraits, const KvPsPlotStyleData* plotStyle,
                        const KvGeVector3d* fillPlaneNormal) override;
  void ownerDrawRecord(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiSelfGdiDrawable* object, bool deviceAligned, bool allowClipping) override;
  void flushTraitsIf(bool flush) override;
  int32_t beginContainer(KvMfGeometryContainer* container) override;
  int32_t endContainer() override;

  // Between draw operators kFrameBegin and kFrameEnd, lines of one or two points are viewport frames.
  bool isFrameMode() const { return m_frameMode; }
  KvMfGeoContainer3d* container3d() const;

  using KvGiGeometrySimplifier::polylineOut;
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) override;
  using KvGiGeometrySimplifier::polylineProc;
  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                    const KvGeVector3d* extrusion, KvGsMarker baseMarker) override;
  void polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                   const KvGeVector3d* extrusion) override;
  void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) override;
  void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) override;
  void polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                     const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                     const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) override;
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                       const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) override;
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
  void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                       bool transparent, double brightness, double contrast, double fade) override;
  bool drawOperatorProc(KvGiDrawOperator op, int32_t* data) override;

 private:
  // Writes the pending traits' records; runs before every record.
  void flushPendingTraits();
  // Makes sure that the traits a primitive's own per-edge, per-face or per-vertex data overrides are recorded
  // again after it.
  void checkPrimitiveData(const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData);
  // Flushes the pending traits and appends the record (nothing without a container).
  void append(std::unique_ptr<KvMfGeoRecord3d> record);
  // Filled pieces that the simplifier fills whatever the traits say (glyphs of text) are recorded between fill-type
  // records, so that playback fills them too; the bracket is closed before anything else is recorded.
  void openForcedFill();
  void closeForcedFill();

  KvGeVector3d m_fillPlaneNormal;
  bool m_hasFillPlane = false;
  bool m_frameMode = false;
  bool m_forcedFillOpen = false;
  // Traits that the primitive being recorded overrides with its own data, to be recorded again after it.
  uint32_t m_forceAfterRecord = 0;
  // The traits last handed over, for traits forced to be recorded again when nothing new is pending.
  const KvGiSubEntityTraitsData* m_lastTraits = nullptr;
};
