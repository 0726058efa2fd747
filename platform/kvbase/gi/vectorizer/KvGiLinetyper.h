// The vectorizer's node that draws lines in their linetype: while a dash pattern is in force, every line and curve
// (lines, polylines, outlines of unfilled polygons, circles, arcs, ellipses, splines) is broken into polylines
// within the deviation and each piece into the pattern's dashes and dots, laid out from the start of the piece;
// an end that falls in a gap is marked with a dot.
// It sits in front of the model transform, so the pattern is laid out in the drawable's own units and a block
// reference scales it with the block. Filled areas, text, points, shells, meshes, images, construction lines and
// anything with a thickness pass unchanged, as does everything while the line is continuous.
#pragma once

#include <span>
#include <vector>

#include "kvbase/gi/simplifier/KvGiSimplifierNode.h"

class KvGiLinetyper : public KvGiSimplifierNode {
 public:
  // On the screen, a pattern shorter than this many pixels would read as noise: the line is drawn continuous.
  static constexpr double kMinPatternPixels = 2.0;
  // A piece that would take more repetitions of the pattern than this is drawn continuous.
  static constexpr double kMaxRepetitions = 100000.0;

  // The pattern of what follows (dash lengths as the linetype gives them: positive a dash, negative a gap, 0 a
  // dot) and the scale applied to them. A pattern without a gap, or a scale that is not positive, means a
  // continuous line.
  void setPattern(std::span<const double> dashes, double scale);
  bool hasPattern() const { return !m_dashes.empty(); }
  // The scaled pattern in force and its length (empty and 0 while the line is continuous).
  const std::vector<double>& pattern() const { return m_dashes; }
  double patternLength() const { return m_length; }

  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                    const KvGeVector3d* extrusion = nullptr, KvGsMarker baseMarker = kKvGiNoMarker) override;
  void polygonProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                   const KvGeVector3d* extrusion = nullptr) override;
  void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) override;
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

  // What passes unchanged whatever the pattern.
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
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
                       bool transparent, double brightness, double contrast, double fade) override;

  // The pieces of the simplified curves.
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  using KvGiGeometrySimplifier::polylineOut;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) override;

 protected:
  bool isProcessing() const override { return hasPattern(); }

 private:
  static bool hasThickness(const KvGeVector3d* extrusion);
  // Whether a piece of the given length and first point is drawn in its pattern (else continuous).
  bool dashesShow(double length, const KvGePoint3d& at) const;
  void dashesOut(uint32_t pointCount, const KvGePoint3d* points);

  std::vector<double> m_dashes;
  double m_length = 0.0;
};
