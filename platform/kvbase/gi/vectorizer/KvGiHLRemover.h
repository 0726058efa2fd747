// The hidden-line remover: while on, the surfaces that arrive (filled polygons, shell and mesh faces) only hide, and
// the lines that arrive (polylines and the edges of every face) are kept until flush(), which draws the parts that
// no surface covers. It works in the coordinates after the view's projection, looking down the z axis, larger z
// nearer to the viewer; there a projected plane is still a plane, so the depth test is exact for perspective views
// too. Lines lying in a surface's own plane are not hidden by it.
//
// The traits in force when a line arrived are replayed before it through the traits sink, so that the output draws
// each visible piece as its drawable asked.
#pragma once

#include <functional>
#include <vector>

#include "kvbase/gi/simplifier/KvGiSimplifierNode.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

class KvGiHLRemover : public KvGiSimplifierNode {
 public:
  using TraitsSink = std::function<void(const KvGiSubEntityTraitsData&)>;

  void setEnabled(bool on) { m_enabled = on; }
  bool isEnabled() const { return m_enabled; }
  void setTraitsSink(TraitsSink sink) { m_sink = std::move(sink); }
  // Draws the visible parts of everything kept since the last flush, and forgets it.
  void flush();
  size_t pendingLines() const { return m_segments.size(); }

  void shellProc(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                 const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void meshProc(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
                const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  using KvGiGeometrySimplifier::polylineOut;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal) override;
  void triangleOut(const int32_t* vertexIndices, const KvGeVector3d* normal) override;

 protected:
  bool isProcessing() const override { return m_enabled; }

 private:
  struct Segment {
    KvGePoint3d a, b;
    KvGsMarker marker;
    uint32_t traits;  // index into m_traits
  };
  struct Triangle {
    KvGePoint3d p[3];
    double minX, minY, maxX, maxY;
  };

  uint32_t currentTraits();
  void addTriangle(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c);
  void visibleParts(const Segment& segment, const std::vector<uint32_t>& candidates,
                    std::vector<std::pair<double, double>>& visible) const;

  bool m_enabled = false;
  TraitsSink m_sink;
  std::vector<Segment> m_segments;
  std::vector<Triangle> m_triangles;
  std::vector<KvGiSubEntityTraitsData> m_traits;
};
