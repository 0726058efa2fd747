// The node before a perspective projection. A perspective transform maps straight lines to straight lines but no
// circle to an ellipse of the same parameters, so while the view is in perspective every curve, text and surface
// is broken into lines, polygons and triangles here, and everything is cut at the near plane in front of the
// camera (points behind the camera would project mirrored). Parallel views pass everything unchanged.
// Raster images pass whole when they lie wholly in front of the near plane and are dropped otherwise.
#pragma once

#include "kvbase/gi/simplifier/KvGiSimplifierNode.h"

class KvGiPerspectivePreprocessor : public KvGiSimplifierNode {
 public:
  // Perspective on: the camera position, the direction it looks in and the near distance along it, all in the
  // coordinates the primitives arrive in.
  void setPerspective(const KvGePoint3d& camera, const KvGeVector3d& viewDirection, double nearDistance);
  void setParallel() { m_perspective = false; }
  bool isPerspective() const { return m_perspective; }

  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
  void rasterImageProc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                       const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                       bool transparent, double brightness, double contrast, double fade) override;
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  using KvGiGeometrySimplifier::polylineOut;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;

 protected:
  bool isProcessing() const override { return m_perspective; }

 private:
  // Signed distance in front of the near plane (positive: visible).
  double front(const KvGePoint3d& point) const { return (point - m_camera).dotProduct(m_direction) - m_near; }
  void clippedLineOut(const KvGePoint3d* points, uint32_t count);
  void clippedAreaOut(const KvGePoint3d* points, uint32_t count, const KvGeVector3d* normal);

  bool m_perspective = false;
  KvGePoint3d m_camera;
  KvGeVector3d m_direction{0, 0, -1};
  double m_near = 0.0;
};
