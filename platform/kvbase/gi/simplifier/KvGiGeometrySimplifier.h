// The conveyor geometry that reduces every primitive to what a simple device can draw: polylines, polygons and
// triangles (and the raster image, which devices draw themselves or get as textured triangles). Circles, arcs,
// ellipses and splines become polylines within the deviation; bulged and wide polylines become arcs and filled
// outlines; text becomes glyph outlines; shells and meshes become faces, triangles and edge polylines; hatches
// become their dash lines. Selection markers travel with the pieces (baseSubEntMarker), and the fill mode decides
// whether closed shapes come out filled.
//
// Output geometries derive from it and override the *Out operations (and any *Proc they draw better themselves).
//
// Index of the operations:
//   set-up: setDrawContext, setDeviation, fillMode, circleArcFillMode
//   outputs: polylineOut (points, indices), polygonOut, triangleOut, meshFaceOut, shellFaceOut, filledLoopsOut
//   shells and meshes: generateShellFaces, generateShellWires, generateMeshFaces, generateMeshWires
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"

class KvGiPolylineEx;
class KvGiSimplifierScratch;

class KvGiGeometrySimplifier : public KvGiConveyorGeometry {
 public:
  KvGiGeometrySimplifier();
  ~KvGiGeometrySimplifier() override;

  // The context of the drawable being drawn: its traits (fill type decides fill mode), viewport and abort.
  virtual void setDrawContext(KvGiConveyorContext* context);
  KvGiConveyorContext* drawContext() const { return m_context; }
  // The chord error per deviation kind (KvGiDeviationType order), in the coordinates the primitives arrive in;
  // or an object that answers it per point. A deviation of 0 or less falls back to 1/1000 of the curve's size.
  virtual void setDeviation(const double deviations[5]);
  virtual void setDeviation(const KvGiDeviation* deviation);
  double deviation(KvGiDeviationType type, const KvGePoint3d& point) const;

  // Whether closed shapes come out as filled polygons and triangles (the traits' fill type, unless forced).
  bool fillMode() const;
  // Fill mode for circles and arcs, which fill only when closed (sector or chord, or a full circle).
  bool circleArcFillMode() const { return fillMode(); }
  // Forces filling on or off regardless of the traits; reset by unforceFill.
  void forceFill(bool on);
  void unforceFill();

  // The transform from world coordinates to those the primitives arrive in (identity by default). Hatch patterns
  // are laid out in the world units of their plane, so a simplifier that receives device pixels is given its
  // world-to-device transform; without it the pattern's spacing would be taken as pixels.
  void setPatternTransform(const KvGeMatrix3d& worldToInput);
  void resetPatternTransform();

  // The rectangle that construction lines and rays are cut to: the part of the xy plane of a clip space (reached
  // from the input coordinates by inputToClip) that can be seen. A construction line then runs through the whole
  // rectangle, a ray from its base to the rectangle's edge; one that misses it draws nothing. Without a rectangle
  // both draw their defining segment.
  void setInfiniteLineClip(const KvGeMatrix3d& inputToClip, const KvGePoint2d& lower, const KvGePoint2d& upper);
  void clearInfiniteLineClip() { m_hasLineClip = false; }
  bool hasInfiniteLineClip() const { return m_hasLineClip; }
  // The visible piece of a construction line (ray false) or a ray (true) through two input points; false when
  // nothing of it is visible. Without a rectangle the two points themselves.
  bool clipInfiniteLine(const KvGePoint3d& first, const KvGePoint3d& second, bool ray, KvGePoint3d& from,
                        KvGePoint3d& to) const;

  // The marker of the polyline being broken into pieces (kKvGiNoMarker outside one).
  KvGsMarker baseSubEntMarker() const { return m_baseMarker; }
  // True while the bands of a wide polyline are output: filled bands are the line itself, picked by their inside.
  bool isDrawingWideBand() const { return m_drawingWideBand; }

  // The primitives that reach the output.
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

  // Outputs. The index forms refer to the vertex list of the shell or mesh being simplified (vertexDataList).
  virtual void polylineOut(uint32_t pointCount, const KvGePoint3d* points);
  virtual void polylineOut(uint32_t pointCount, const int32_t* vertexIndices);
  virtual void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr);
  virtual void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal);
  // One mesh quad (four vertex indices in grid order i0, i1 (next column), i2 (next row), i3) and one shell face
  // with its holes, in the face-list form.
  virtual void meshFaceOut(const int32_t* quad, const KvGeVector3d* normal);
  virtual void shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal);
  // Whether the output can fill a face by the odd winding rule itself. shellFaceOut then hands it the faces whose
  // loops cross each other more often than they have edges (filledLoopsOut): a tessellator would add a vertex at
  // every crossing, and a loop that wanders at random crosses itself about as often as the square of its edges.
  virtual bool fillsLoopsDirectly() const { return false; }
  // One face and its holes, loops of indices into vertexDataList, to be filled by the odd winding rule.
  virtual void filledLoopsOut(std::span<const std::vector<uint32_t>> loops, const KvGeVector3d* normal) {}
  // A raster image that the output does not draw itself becomes a filled shell of its (clipped) outline between
  // initTexture and uninitTexture, so that outputs can texture its triangles: origin is the lower-left corner of
  // the image, u and v one pixel along a row and up a column. The outline is in world coordinates.
  virtual void rasterImageOut(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                              const KvGiRasterImage* image, std::span<const KvGePoint3d> outline, bool transparent,
                              double brightness, double contrast, double fade);
  virtual void initTexture(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                           const KvGiRasterImage* image, bool transparent, double brightness, double contrast,
                           double fade) {}
  virtual void uninitTexture() {}

  virtual void generateShellFaces(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                                  const KvGiFaceData* faceData);
  virtual void generateShellWires(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                                  const KvGiFaceData* faceData);
  virtual void generateMeshFaces(uint32_t rows, uint32_t columns, const KvGiFaceData* faceData);
  virtual void generateMeshWires(uint32_t rows, uint32_t columns, const KvGiEdgeData* edgeData,
                                 const KvGiFaceData* faceData);
  // A face filled with the traits' hatch pattern: its loops (face-list form over the vertex list) become the
  // pattern's dash lines. Answers false when there is no pattern to draw (solid fills take the face path).
  virtual bool generateShellFill(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal);
  // The silhouette edges of a shell (edge visibility kSilhouette) that lie on its outline as seen along the view
  // direction: an edge whose two faces turn to opposite sides of that direction, or that borders one face only.
  // Without a view direction every silhouette edge is drawn.
  virtual void generateShellSilhouette(uint32_t faceListSize, const int32_t* faceList, const KvGiEdgeData* edgeData,
                                       const KvGiFaceData* faceData);
  // The direction the geometry is seen along, in the coordinates its vertices arrive in; zero when not known.
  virtual KvGeVector3d silhouetteViewDirection() const { return {}; }

  // Band corners of a lightweight polyline's straight segments, in the polyline's plane, for geometries that build
  // the bands of wide polylines themselves. The four corners run: right of the start, left of the start, left of the
  // end, right of the end (left and right of the direction of travel); the widths are those at the start and end.
  static void getPlineSegmentPoints(const KvGiPolylineEx& polyline, uint32_t index, double startWidth, double endWidth,
                                    KvGePoint2d corners[4]);
  // Straight segment `line` followed by arc segment `arc`: the end corners lie on the arc's radius through the
  // joint, where the arc's band starts.
  static void jointLineWithArc(const KvGiPolylineEx& polyline, uint32_t line, uint32_t arc, double startWidth,
                               double endWidth, KvGePoint2d corners[4]);
  // Arc segment `arc` followed by straight segment `line`: the line's corners, the start corners on the arc's
  // radius through the joint, where the arc's band ends.
  static void jointArcWithLine(const KvGiPolylineEx& polyline, uint32_t arc, uint32_t line, double startWidth,
                               double endWidth, KvGePoint2d corners[4]);

  // The vertices of the shell or mesh being simplified, and its vertex data.
  const KvGePoint3d* vertexDataList() const { return m_vertices; }
  uint32_t vertexDataCount() const { return m_vertexCount; }
  const KvGiVertexData* vertexData() const { return m_vertexData; }
  void setVertexData(uint32_t count, const KvGePoint3d* vertices, const KvGiVertexData* vertexData = nullptr);

 protected:
  KvGiConveyorContext* m_context = nullptr;
  KvGsMarker m_baseMarker = kKvGiNoMarker;

 private:
  double m_deviations[5] = {0, 0, 0, 0, 0};
  const KvGiDeviation* m_deviationSource = nullptr;
  int m_forcedFill = -1;  // -1 follows the traits, 0 never, 1 always
  bool m_drawingWideBand = false;
  bool m_hasPatternTransform = false;
  bool m_hasLineClip = false;
  KvGeMatrix3d m_inputToClip;
  KvGePoint2d m_clipLower, m_clipUpper;
  KvGeMatrix3d m_worldToInput;
  KvGeMatrix3d m_inputToWorld;
  uint32_t m_vertexCount = 0;
  const KvGePoint3d* m_vertices = nullptr;
  const KvGiVertexData* m_vertexData = nullptr;
  std::unique_ptr<KvGiSimplifierScratch> m_scratch;

  // Helpers shared by the operations' files.
  KvGiSimplifierScratch& scratch();
  void curveOut(std::vector<KvGePoint3d>& points, const KvGePoint3d* center, KvGiArcType arcType, bool closedCurve,
                const KvGeVector3d& normal, const KvGeVector3d* extrusion);
  void extrudedOut(std::span<const KvGePoint3d> points, bool closed, const KvGeVector3d& extrusion);
  void solidLoopsOut(const std::vector<std::vector<KvGePoint3d>>& loops, const KvGeVector3d& normal);
  void hatchLoops(const std::vector<std::vector<KvGePoint3d>>& loops, const KvGeVector3d& normal);
  void wideSegmentsOut(const KvGiPolyline& polyline, const KvGeMatrix3d& toWorld, uint32_t from, uint32_t to);
  void glyphsOut(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                 const std::u32string& text, const KvGiTextStyle& style, const double* advances);
  void glyphOutlineOut(const std::vector<KvGePoint3d>& points, const std::vector<uint8_t>& types,
                       const std::vector<uint32_t>& contourSizes, bool closed, double tolerance,
                       const KvGeVector3d& normal);
};
