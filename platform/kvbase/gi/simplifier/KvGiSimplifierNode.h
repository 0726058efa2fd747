// The shape shared by conveyor nodes that either pass primitives on unchanged or, while switched on, simplify them
// and work on the pieces (perspective preparation, hidden-line removal). Subclasses decide with isProcessing() and
// override the piece outputs; everything else is routed here once.
#pragma once

#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"

// Puts a geometry simplifier into a conveyor as one object that is both the node being linked and
// the receiver of primitives. The input is built on the node itself, and the output holds the link
// onward, which next() looks up on every call instead of keeping a copy. The class stays abstract
// until a subclass supplies isProcessing(). On the simplifying side a shell or mesh, for example,
// is broken down by the base class into triangleOut and polylineOut calls, which is where a
// subclass picks up the pieces.
class KvGiSimplifierNode : public KvGiConveyorNode, public KvGiGeometrySimplifier {
 public:
  // The input receives a reference to a node that is still under construction: the subclass part
  // does not exist yet, so nothing reached from here may call isProcessing(), which is still pure
  // at this point.
  KvGiSimplifierNode() : m_input(*this) {}

  KvGiConveyorInput& input() override { return m_input; }
  KvGiConveyorOutput& output() override { return m_output; }

  // Default arguments of a virtual call come from the static type of the caller's expression, not
  // from the override that runs, so the defaults here count for calls made through this class. A
  // subclass that overrides just one polylineProc overload also hides the other from calls through
  // its own type.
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
  // The simplifier numbers faces row by row, and edges along all rows first, then along the
  // columns. With 3 rows and 4 columns there are 12 vertices, 6 faces, row edges 0 to 8 and column
  // edges 9 to 16, so per-edge arrays need 17 entries. It draws nothing for fewer than 2 rows or
  // columns.
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  // In the simplifier a hole belongs to the face before it but has its own edges. The list 4, 0,
  // 1, 2, 3, -3, 4, 5, 6 has size 9 and gives one entry of face data, with edges 0 to 3 on the
  // outer loop and 4 to 6 on the hole. A bad index ends the walk, yet the faces already read are
  // still drawn.
  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                       bool transparent = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;
  bool drawOperatorProc(KvGiDrawOperator op, int32_t* data = nullptr) override;

 protected:
  // Whether primitives are simplified here (true) or passed on unchanged (false).
  virtual bool isProcessing() const = 0;
  KvGiConveyorGeometry& next() const { return m_output.destinationGeometry(); }

 private:
  // Members are constructed in this order, so the output exists before the input is tied to the
  // node, and it is destroyed after the input.
  KvGiConveyorOutputImpl m_output;
  KvGiConveyorInputImpl m_input;
};
