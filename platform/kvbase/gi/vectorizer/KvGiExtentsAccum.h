// The extents accumulator at the end of a vectorizer's conveyor: a node that passes every primitive on unchanged and,
// while collecting, also widens a box by what the primitive covers, in the coordinates the primitives arrive in
// (world coordinates at the vectorizer's output). The graphics system collects the world extents of an entity this
// way while it records the entity's metafile, so that the extents are those of what the entity drew in that view:
// curves as sampled at the view's deviation, wide polylines with their width, text as its glyphs, shells, meshes and
// images by their vertices and outlines. Infinite lines (xlines, rays) have no extents and add nothing.
#pragma once

#include <memory>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"

class KvGiExtentsCollector;

class KvGiExtentsAccum : public KvGiConveyorNode, public KvGiConveyorGeometry {
 public:
  KvGiExtentsAccum();
  ~KvGiExtentsAccum() override;

  KvGiConveyorInput& input() override { return m_input; }
  KvGiConveyorOutput& output() override { return m_output; }

  // The draw context whose traits decide fills, and the chord error per deviation kind (KvGiDeviationType order) at
  // which curves are sampled.
  void setDrawContext(KvGiConveyorContext* context);
  void setDeviation(const double deviations[5]);

  // Collecting starts from the empty box and ends with the box of what arrived meanwhile. Collections nest: the
  // saved state of an outer collection is given back at the end, and the outer box then includes the inner one.
  struct Saved {
    KvGeExtents3d extents;
    bool collecting = false;
  };
  Saved beginCollecting();
  KvGeExtents3d endCollecting(const Saved& outer);
  bool isCollecting() const { return m_collecting; }

  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                    const KvGeVector3d* extrusion = nullptr, KvGsMarker baseMarker = kKvGiNoMarker) override;
  void polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform = nullptr, uint32_t fromIndex = 0,
                    uint32_t segmentCount = 0) override;
  void polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                   const KvGeVector3d* extrusion = nullptr) override;
  void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) override;
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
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
  void textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                const KvGeVector3d* extrusion = nullptr) override;
  void ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                   const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                   double width, double height) override;
  void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                       const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) override;
  void shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                 int32_t shapeNumber, const KvGiTextStyle& style, const KvGeVector3d* extrusion = nullptr) override;
  void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) override;
  void polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                     const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                     const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) override;
  void rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) override;
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                       bool transparent = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;
  bool drawOperatorProc(KvGiDrawOperator op, int32_t* data = nullptr) override;

 private:
  KvGiConveyorGeometry& next() const { return m_output.destinationGeometry(); }

  KvGiConveyorOutputImpl m_output;
  KvGiConveyorInputImpl m_input;
  // The collector reduces primitives to the points that bound them; it is a geometry of its own, because the
  // simplifier sends its pieces back through its own operations, which must not reach the output.
  std::unique_ptr<KvGiExtentsCollector> m_collector;
  bool m_collecting = false;
};
