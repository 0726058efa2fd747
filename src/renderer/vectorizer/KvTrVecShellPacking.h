// The collection of a shell's or mesh's triangles and wire segments into index lists, and their hand-over to the
// geometry packager as indexed meshes with 16-bit indices. While the simplifier walks a shell, triangles arrive at
// triangleOut and wire segments at polylineOut; they land in one of three triangle lists (plain, with a face normal,
// with per-corner attribute floats) and one of two line lists (plain, with a segment vector that carries the normals
// of the faces on both sides). Range records say which part of the lists belongs to the shell, or the face, being
// drawn; dispatch hands that part over in as few calls as possible: one call over the whole vertex list when it can
// be used unchanged, otherwise compacted into chunks of at most 65,535 vertices (65,530 for a triangle list packed
// with a line list), never splitting a primitive.
//
// Index: inputs (KvTrVecShellInput); collection (triangleOut, polylineOut); ranges; dispatch and packing.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "renderer/vectorizer/KvTrVecEdgeNormalMap.h"
#include "renderer/vectorizer/KvTrVecShellInput.h"
#include "renderer/vectorizer/KvTrVecShellMeshSink.h"

class KvTrVecShellPacking {
 public:
  // The most vertices of one chunk, and of a chunk that carries a triangle list and a line list together.
  static constexpr uint32_t kMaxChunkVertices = 65535;
  static constexpr uint32_t kMaxPairChunkVertices = 65530;
  // Room reserved per attributed vertex: a colour, ten channels with two tangent frames, a normal.
  static constexpr uint32_t kMaxAttributeFloats = 36;

  // Element flags of the ranges.
  static constexpr uint32_t kTrianglesShaded = 3;
  static constexpr uint32_t kTrianglesRaster = 5;
  static constexpr uint32_t kLinesOverFacesSelection = 7;
  static constexpr uint32_t kLinesOverFaces = 9;

  KvTrVecShellPacking();
  ~KvTrVecShellPacking();

  // Collects one triangle (indices into the shell's vertices) with its face normal, or none.
  void triangleOut(const KvTrVecShellInput& input, const int32_t indices[3], const KvGeVector3d* normal);
  // Collects the segments of an index polyline.
  void polylineOut(const KvTrVecShellInput& input, uint32_t count, const int32_t* indices);

  void pushTriangleRange(uint32_t elementFlag);
  void popTriangleRange();
  void pushLineRange(uint32_t elementFlag);
  void popLineRange();
  bool hasLineRange() const { return !m_lineRanges.empty(); }

  // Hands everything collected in the open ranges to the sink.
  void dispatchShellPrimitives(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink);

  // The attribute mask of the attributed corners, from the shell's flags.
  static uint32_t shellAttributeMask(uint32_t flagsA, uint32_t flagsB);

  KvTrVecEdgeNormalMap& edgeNormals() { return m_edgeNormals; }

 private:
  struct TriangleRange {
    uint32_t flag = 0;
    uint32_t plainStart = 0;
    uint32_t normalStart = 0;
    uint32_t attribStart = 0;
  };
  struct LineRange {
    uint32_t flag = 0;
    uint32_t plainStart = 0;
    uint32_t vectorStart = 0;
  };
  struct CornerSpan {
    uint32_t start = 0;
    uint32_t count = 0;
  };
  // The kinds of triangle and line lists.
  enum class TriangleKind { kPlain, kNormals, kAttributed };
  enum class LineKind { kPlain, kVectors };
  // One list from its range start, as dispatch sees it.
  struct Source {
    std::span<const uint32_t> indices;
    std::span<const float> data;  // three floats per primitive, or empty
    std::span<const CornerSpan> spans;
    uint32_t perPrimitive = 3;
  };

  bool appendCornerAttributes(const KvTrVecShellInput& input, uint32_t corner, uint32_t vertex,
                              const KvGeVector3d* normal, bool& keepsNormal);
  KvGeVector3d segmentVector(const KvTrVecShellInput& input, uint32_t from, uint32_t to, bool& weldNow);

  Source triangleSource(TriangleKind kind) const;
  Source lineSource(LineKind kind) const;
  void packTriangles(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink, TriangleKind kind);
  void packLines(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink, LineKind kind);
  void packPair(const KvTrVecShellInput& input, KvTrVecShellMeshSink& sink, bool withData);
  // Compacts the sources into chunks and hands each to emit(chunk vertices, triangle indices, triangle data, line
  // indices, line data).
  template <class Emit>
  void packChunked(const KvTrVecShellInput& input, const Source* triangles, const Source* lines, uint32_t maxVertices,
                   Emit emit);

  // Collection lists.
  std::vector<uint32_t> m_plainTriangles;
  std::vector<uint32_t> m_normalTriangles;
  std::vector<float> m_faceNormals;
  std::vector<uint32_t> m_attribTriangles;
  std::vector<CornerSpan> m_cornerSpans;
  std::vector<float> m_attributes;
  std::vector<uint32_t> m_plainLines;
  std::vector<uint32_t> m_vectorLines;
  std::vector<float> m_segmentVectors;

  // Chunk working storage.
  std::vector<uint16_t> m_remap;
  std::vector<uint16_t> m_chunkTriangles;
  std::vector<uint16_t> m_chunkLines;
  std::vector<float> m_chunkTriangleData;
  std::vector<float> m_chunkLineData;
  std::vector<KvGePoint3d> m_chunkVertices;
  std::vector<KvTrVecAttribVertex> m_chunkRecords;
  std::vector<float> m_chunkAttributes;
  std::set<uint32_t> m_chunkMembers;
  // The attribute mask of the attributed triangles being packed.
  uint32_t m_attributeMask = 0;

  std::deque<TriangleRange> m_triangleRanges;
  std::deque<LineRange> m_lineRanges;
  KvTrVecEdgeNormalMap m_edgeNormals;
};
