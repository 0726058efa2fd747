// A conveyor node that maps every primitive by a matrix: points and vectors of lines, shells and meshes, and curves
// kept as curves (a circle under a non-uniform scale becomes an ellipse). The vectorizer uses one for the model
// transform; views use one from world to eye or device space. With the identity matrix primitives pass unchanged.
// Matrices are affine, except that points (not curves) also follow a perspective matrix.
//
// The node is also the deviation of the space before it: a chord error asked upstream is the downstream one scaled
// back by the matrix.
#pragma once

#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"

class KvGiXform : public KvGiConveyorNode, public KvGiConveyorGeometry, public KvGiDeviation {
 public:
  KvGiXform();

  KvGiConveyorInput& input() override { return m_input; }
  KvGiConveyorOutput& output() override { return m_output; }

  void setTransform(const KvGeMatrix3d& transform);
  const KvGeMatrix3d& transform() const { return m_transform; }
  bool isIdentity() const { return m_identity; }
  // The deviation of the space after the node, which deviation() scales back.
  void setDownstreamDeviation(const KvGiDeviation* deviation) { m_downstream = deviation; }
  double deviation(KvGiDeviationType type, const KvGePoint3d& point) const override;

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

 private:
  KvGiConveyorGeometry& next() const { return m_output.destinationGeometry(); }
  const KvGePoint3d* mapped(uint32_t count, const KvGePoint3d* points);
  KvGeVector3d mapNormal(const KvGeVector3d& normal) const;
  const KvGeVector3d* mapVector(const KvGeVector3d* vector, KvGeVector3d& storage) const;

  // The output must exist before the input points its sources at the node.
  KvGiConveyorOutputImpl m_output;
  KvGiConveyorInputImpl m_input;
  KvGeMatrix3d m_transform;
  KvGeMatrix3d m_normalTransform;  // inverse transpose, for normals
  bool m_mirrors = false;          // a negative determinant: the matrix turns a plane's sense of rotation round
  double m_scale = 1.0;
  bool m_identity = true;
  bool m_uniform = true;
  const KvGiDeviation* m_downstream = nullptr;
  std::vector<KvGePoint3d> m_scratch;
  std::vector<KvGeVector3d> m_vectorScratch;
};
