// A conveyor node that clips geometry to a stack of clip boundaries: each a closed outline in its own plane, seen
// along the plane's normal (an orthographic prism), optionally cut by front and back planes. Geometry passes
// unchanged while no boundary is pushed. With boundaries, curves, text and surfaces are simplified first and every
// piece is clipped: lines exactly against the outline (any simple polygon), filled polygons and triangles against
// the outline's triangles, so that the kept area is exact.
#pragma once

#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"

class KvGiOrthoClipper : public KvGiConveyorNode, public KvGiGeometrySimplifier {
 public:
  KvGiOrthoClipper();

  KvGiConveyorInput& input() override { return m_input; }
  KvGiConveyorOutput& output() override { return m_output; }

  // Pushes a boundary given in the coordinates of the primitives that arrive: toClipSpace maps them into the
  // boundary's space, where the outline lies in the XY plane and z runs along its normal. Boundaries with fewer than
  // three outline points clip by their front and back planes only (or not at all).
  void pushBoundary(const std::vector<KvGePoint2d>& outline, const KvGeMatrix3d& toClipSpace, bool clipFront,
                    double frontZ, bool clipBack, double backZ);
  void popBoundary();
  bool isActive() const { return !m_boundaries.empty(); }
  size_t boundaryCount() const { return m_boundaries.size(); }

  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                    const KvGeVector3d* extrusion, KvGsMarker baseMarker) override;
  void polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform, uint32_t fromIndex,
                    uint32_t segmentCount) override;
  void polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                   const KvGeVector3d* extrusion) override;
  void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) override;
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
  void circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                  const KvGeVector3d* extrusion) override;
  void circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                  const KvGeVector3d* extrusion) override;
  void circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                   const KvGeVector3d& startVector, const KvGeVector3d* extrusion) override;
  void circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                       const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType,
                       const KvGeVector3d* extrusion) override;
  void circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end, KvGiArcType arcType,
                       const KvGeVector3d* extrusion) override;
  void ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides, KvGiArcType arcType,
                    const KvGeVector3d* extrusion) override;
  void nurbsProc(const KvGeNurbCurve3d& curve) override;
  void textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                const KvGeVector3d* extrusion) override;
  void ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                   const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                   double width, double height) override;
  void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                       const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData) override;
  void shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                 int32_t shapeNumber, const KvGiTextStyle& style, const KvGeVector3d* extrusion) override;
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
                       bool transparent, double brightness, double contrast, double fade) override;
  bool drawOperatorProc(KvGiDrawOperator op, int32_t* data) override;

  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  using KvGiGeometrySimplifier::polylineOut;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;
  // Images keep their pixels: the clipped parts of their outline become their boundaries.
  void rasterImageOut(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                      const KvGiRasterImage* image, std::span<const KvGePoint3d> outline, bool transparent,
                      double brightness, double contrast, double fade) override;

 private:
  struct Boundary {
    KvGeMatrix3d toClip;
    KvGeMatrix3d fromClip;
    std::vector<KvGePoint2d> outline;
    std::vector<KvGePoint2d> triangles;  // the outline's triangulation, three points each
    bool clipFront = false, clipBack = false;
    double frontZ = 0.0, backZ = 0.0;
  };

  KvGiConveyorGeometry& next() const { return m_output.destinationGeometry(); }
  void clipLine(std::vector<KvGePoint3d> points, size_t level);
  void clipArea(std::vector<KvGePoint3d> polygon, const KvGeVector3d* normal, size_t level);

  KvGiConveyorOutputImpl m_output;
  KvGiConveyorInputImpl m_input;
  std::vector<Boundary> m_boundaries;
  // Where clipArea puts its pieces instead of passing them on, when set.
  std::vector<std::vector<KvGePoint3d>>* m_collect = nullptr;
};
