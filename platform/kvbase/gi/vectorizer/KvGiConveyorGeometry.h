// The primitive interface between the nodes of a vectorization conveyor. Every node (clipper, transform, simplifier,
// metafiler, output geometry) receives geometry through these operations and passes what it makes to the next. The
// base implementation of every operation drops the primitive; KvGiEmptyGeometry::kVoid is a sink that drops all.
//
// Extrusion vectors, when given, sweep the primitive into a surface (thickness); null means none.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"

class KvGePoint2d;
class KvGePoint3d;
class KvGeVector3d;
class KvGeMatrix3d;
class KvGeEllipArc3d;
class KvGeNurbCurve3d;
class KvCmEntityColor;
class KvCmTransparency;
class KvGiConveyorContext;
struct KvGiTtfShape;
class KvGiEdgeData;
class KvGiFaceData;
class KvGiVertexData;
class KvGiPolyline;
class KvGiRasterImage;
class KvGiTextStyle;

// Control operations that travel down the conveyor with the geometry (drawOperatorProc).
enum class KvGiDrawOperator : int32_t {
  kFrameBegin = 7,  // two-point pieces until kFrameEnd are viewport frames
  kFrameEnd = 8,
  kQueryEdges = 9,         // answers 1 when the geometry draws edges
  kQuerySilhouettes = 12,  // answers 1 or more when silhouette edges are to be drawn like any other edge
  kQueryFill = 15,
  kSegmentsBegin = 17,  // a batch of the given number of two-point segments follows
  kSegmentsEnd = 18,
  kQuerySupported = 23,
  kQueryDepth = 24,
};

class KvGiConveyorGeometry {
 public:
  virtual ~KvGiConveyorGeometry();

  virtual void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                            const KvGeVector3d* extrusion = nullptr, KvGsMarker baseMarker = kKvGiNoMarker);
  // A lightweight polyline, optionally transformed, from a vertex over segmentCount segments (0: to the end).
  virtual void polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform = nullptr,
                            uint32_t fromIndex = 0, uint32_t segmentCount = 0);
  virtual void polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                           const KvGeVector3d* extrusion = nullptr);
  // A polyline with frame flags (viewport frames, splitters); flags 0 is an ordinary polyline.
  virtual void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                              const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags);
  virtual void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second);
  virtual void rayProc(const KvGePoint3d& base, const KvGePoint3d& through);

  virtual void circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                          const KvGeVector3d* extrusion = nullptr);
  virtual void circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                          const KvGeVector3d* extrusion = nullptr);
  // A full circle whose polyline starts at center + radius * startVector.
  virtual void circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                           const KvGeVector3d& startVector, const KvGeVector3d* extrusion = nullptr);
  virtual void circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                               const KvGeVector3d& startVector, double sweepAngle,
                               KvGiArcType arcType = KvGiArcType::kSimple, const KvGeVector3d* extrusion = nullptr);
  virtual void circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                               KvGiArcType arcType = KvGiArcType::kSimple, const KvGeVector3d* extrusion = nullptr);
  // endPointOverrides, when given, holds two points that replace the arc's computed end points.
  virtual void ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides = nullptr,
                            KvGiArcType arcType = KvGiArcType::kSimple, const KvGeVector3d* extrusion = nullptr);
  virtual void nurbsProc(const KvGeNurbCurve3d& curve);

  // Text along direction with its glyphs' up vector, both scaled to the text's width and height.
  virtual void textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                        const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                        const KvGeVector3d* extrusion = nullptr);
  // TrueType text that a device may draw with its own font engine: the characters, one advance per character (in
  // the direction's units), the style and the text's width and height.
  virtual void ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                           const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                           double width, double height);
  // A glyph outline: contours in the shell face-list form; curveTypes (may be null) marks each point as an on-curve
  // point (0) or a quadratic control point (1).
  virtual void ttfPolyDrawProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                               const int32_t* faceList, const uint8_t* curveTypes, const KvGiFaceData* faceData);
  // The shape form of the same: a glyph shape kept by the text engine (points in text units), placed by the matrix
  // (none: as it is). A geometry that does not keep shapes gets its placed contours through ttfPolyDrawProc.
  virtual void ttfPolyDrawShapeProc(const KvGiTtfShape& shape, const KvGeMatrix3d* placement);
  virtual void shapeProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                         int32_t shapeNumber, const KvGiTextStyle& style, const KvGeVector3d* extrusion = nullptr);

  virtual void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker);
  virtual void polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                             const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                             const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize);
  virtual void rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step);

  virtual void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                        const KvGiFaceData* faceData, const KvGiVertexData* vertexData);
  virtual void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize,
                         const int32_t* faceList, const KvGiEdgeData* edgeData, const KvGiFaceData* faceData,
                         const KvGiVertexData* vertexData);

  // origin is the lower-left of pixel (0, 0); u and v are one pixel along a row and up a column. The boundary is in
  // image pixels; brightness, contrast and fade are percentages that travel to the device unchanged.
  virtual void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                               const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                               bool transparent = false, double brightness = 50.0, double contrast = 50.0,
                               double fade = 0.0);

  // A control operation; data is an in/out word some operations read or fill. Answers whether it was understood.
  virtual bool drawOperatorProc(KvGiDrawOperator op, int32_t* data = nullptr);
};

// The sink that drops everything, for conveyor outputs that lead nowhere.
class KvGiEmptyGeometry : public KvGiConveyorGeometry {
 public:
  static KvGiEmptyGeometry kVoid;
};
