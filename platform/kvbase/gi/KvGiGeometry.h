// The primitives a drawable draws with. World geometry is view-independent and cached; viewport geometry adds the
// primitives in eye and device coordinates that only make sense for one viewport. Every primitive answers true when
// the regeneration was aborted meanwhile, so that a drawable can stop early; false means "go on".
//
// Points and vectors are in the drawable's model coordinates unless the name says otherwise (Eye, Dc). Normals may be
// null: the primitive then works in the plane its points span (or the XY plane of the model).
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxClass.h"

struct KvGiLineweightOverride;
class KvGePoint2d;
class KvGePoint3d;
class KvGeVector3d;
class KvGeMatrix3d;
class KvGeEllipArc3d;
class KvGeNurbCurve3d;
class KvGeExtents3d;
class KvGiDrawable;
class KvGiEdgeData;
class KvGiFaceData;
class KvGiVertexData;
class KvGiTextStyle;
class KvGiPolyline;
class KvGiRasterImage;
class KvGiSelfGdiDrawable;
class KvCmEntityColor;
class KvCmTransparency;

// A clip boundary pushed around nested geometry: a closed outline in its own plane, with optional front and back
// clip distances along the plane normal.
struct KvGiClipBoundary {
  const KvGePoint2d* points = nullptr;  // the outline, in the boundary plane
  uint32_t pointCount = 0;
  const KvGeMatrix3d* clipSpaceToModel = nullptr;  // boundary plane to model coordinates; null is the identity
  bool clipFront = false;
  bool clipBack = false;
  double frontClipZ = 0.0;
  double backClipZ = 0.0;
  bool drawBoundary = false;
};

class KvGiGeometry : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGiGeometry);

  // Circles and arcs. The sweep runs counter-clockwise about the normal, in radians, from the start vector.
  virtual bool circle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal) = 0;
  virtual bool circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) = 0;
  virtual bool circularArc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                           const KvGeVector3d& startVector, double sweepAngle,
                           KvGiArcType arcType = KvGiArcType::kSimple) = 0;
  virtual bool circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                           KvGiArcType arcType = KvGiArcType::kSimple) = 0;
  virtual bool ellipArc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides = nullptr,
                        KvGiArcType arcType = KvGiArcType::kSimple) = 0;
  virtual bool nurbs(const KvGeNurbCurve3d& curve) = 0;

  // Lines. The base marker is given to every segment of the polyline unless it is kKvGiNoMarker.
  virtual bool polyline(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                        KvGsMarker baseMarker = kKvGiNoMarker) = 0;
  // A lightweight polyline with bulges and widths; segmentCount 0 draws to the end.
  virtual bool pline(const KvGiPolyline& polyline, uint32_t fromIndex = 0, uint32_t segmentCount = 0) = 0;
  virtual bool polygon(uint32_t pointCount, const KvGePoint3d* points) = 0;
  // Points; every per-point array may be null.
  virtual bool polypoint(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors = nullptr,
                         const KvCmTransparency* transparencies = nullptr, const KvGeVector3d* normals = nullptr,
                         const KvGsMarker* markers = nullptr) = 0;
  // An infinite line through both points, and a ray from the base point through the other.
  virtual bool xline(const KvGePoint3d& first, const KvGePoint3d& second) = 0;
  virtual bool ray(const KvGePoint3d& base, const KvGePoint3d& through) = 0;

  // Surfaces. A mesh is a grid of rows x columns vertices, row by row. A shell's face list holds, for every face,
  // its vertex count followed by the vertex indices; a negative count starts a hole of the face before it.
  virtual bool mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices,
                    const KvGiEdgeData* edgeData = nullptr, const KvGiFaceData* faceData = nullptr,
                    const KvGiVertexData* vertexData = nullptr) = 0;
  virtual bool shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                     const KvGiEdgeData* edgeData = nullptr, const KvGiFaceData* faceData = nullptr,
                     const KvGiVertexData* vertexData = nullptr) = 0;

  // Text. The simple form draws in the standard style at the given height, width factor and obliquing angle
  // (radians); the full form takes a style. length -1 means "up to the terminating zero"; raw text is drawn as it
  // stands, otherwise %% control codes are interpreted.
  virtual bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                    double height, double width, double oblique, const wchar_t* message) = 0;
  virtual bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
                    const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) = 0;

  // A raster image whose pixel (0, 0) is the lower-left at origin; u runs along a pixel row and v up a column, each
  // one pixel long. The boundary is in image pixels; with fewer than 2 points the whole image is shown.
  virtual bool image(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                     const KvGiRasterImage* image, const KvGePoint2d* boundary = nullptr, uint32_t boundaryCount = 0,
                     bool transparent = false, double brightness = 50.0, double contrast = 50.0, double fade = 0.0) = 0;
  // A nested drawable, drawn with the current transform and traits.
  virtual bool draw(const KvGiDrawable* drawable) = 0;
  // A drawable that paints itself into a device context (embedded objects), over the rectangle origin, u, v.
  virtual bool ownerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                           const KvGiSelfGdiDrawable* drawable, bool deviceAligned = true,
                           bool allowClipping = false) = 0;

  // Transforms and clip boundaries, pushed and popped in pairs around nested geometry.
  virtual bool pushModelTransform(const KvGeMatrix3d& transform) = 0;
  virtual bool pushModelTransform(const KvGeVector3d& normal) = 0;
  virtual bool popModelTransform() = 0;
  // Draws what follows, up to the matching pop, with the lineweights the override gives (KvGiLineweightOverride.h).
  // Geometries that draw no lineweights ignore it.
  virtual bool pushLineweightOverride(const KvGiLineweightOverride& lineweightOverride) { return false; }
  virtual bool popLineweightOverride() { return false; }
  virtual KvGeMatrix3d getModelToWorldTransform() const = 0;
  virtual KvGeMatrix3d getWorldToModelTransform() const = 0;
  virtual bool pushClipBoundary(const KvGiClipBoundary* boundary) = 0;
  virtual void popClipBoundary() = 0;
  // A line in world coordinates, whatever the model transform.
  virtual bool worldLine(const KvGePoint3d points[2]) = 0;
};

class KvGiWorldGeometry : public KvGiGeometry {
 public:
  KVRX_DECLARE_MEMBERS(KvGiWorldGeometry);
  // Extents that the drawable knows in advance (model coordinates); the graphics system then need not compute them.
  virtual void setExtents(const KvGePoint3d* minMax) = 0;
  // Starts a new group of attributes inside one drawable's world draw.
  virtual void startAttributesSegment() {}
};

class KvGiViewportGeometry : public KvGiGeometry {
 public:
  KVRX_DECLARE_MEMBERS(KvGiViewportGeometry);
  // Lines and polygons in eye coordinates (the viewport's camera space) and in device pixels.
  virtual bool polylineEye(uint32_t pointCount, const KvGePoint3d* points) = 0;
  virtual bool polygonEye(uint32_t pointCount, const KvGePoint3d* points) = 0;
  virtual bool polylineDc(uint32_t pointCount, const KvGePoint3d* points) = 0;
  virtual bool polygonDc(uint32_t pointCount, const KvGePoint3d* points) = 0;
  // A raster image placed in device pixels (origin, u and v in pixels).
  virtual bool rasterImageDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                             const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                             bool transparent = false, double brightness = 50.0, double contrast = 50.0,
                             double fade = 0.0) = 0;
};
