// What shell and mesh packing hands to the geometry packager: indexed meshes with 16-bit indices over a vertex list
// of at most 65,535 points, optionally with one datum of three floats per primitive (a face normal per triangle, a
// segment vector per line), as a triangle list and a line list of one call, or as triangles whose vertices carry
// attribute floats. The geometry packager answers these; tests record them.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/ge/KvGePoint3d.h"

// Element codes of shell and mesh output.
enum class KvTrVecShellCode : uint32_t {
  kPlainLines = 39,
  kPlainTriangles = 40,
  kPairTriangles = 41,
  kPairLines = 42,
  kNormalTriangles = 44,
  kVectorLines = 45,
  kPairNormalTriangles = 46,
  kPairVectorLines = 47,
};

// One vertex of an attributed mesh: its position, a zero word and the mask of the attribute floats it carries.
struct KvTrVecAttribVertex {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  uint64_t reserved = 0;
  uint32_t attributeMask = 0;
};

// The vertices of an attributed mesh and their attribute floats, vertex after vertex, each vertex with the floats
// its mask announces.
struct KvTrVecAttribMeshDesc {
  std::span<const KvTrVecAttribVertex> vertices;
  std::span<const float> attributes;
};

class KvTrVecShellMeshSink {
 public:
  virtual ~KvTrVecShellMeshSink() = default;

  // A triangle list (three indices a triangle) or a line list (two a segment) over the vertices.
  virtual void addIndexedMesh(KvTrVecShellCode code, std::span<const KvGePoint3d> vertices,
                              std::span<const uint16_t> indices, uint32_t elementFlag) = 0;
  // The same with three floats per primitive: data holds indices.size() / 3 (triangles) or / 2 (lines) triples.
  virtual void addMeshWithData(KvTrVecShellCode code, std::span<const KvGePoint3d> vertices,
                               std::span<const uint16_t> indices, std::span<const float> data,
                               uint32_t elementFlag) = 0;
  // A triangle list and a line list over one vertex list, stored as one pair.
  virtual void addIndexedMeshPair(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> triangles,
                                  KvTrVecShellCode triangleCode, std::span<const uint16_t> lines,
                                  KvTrVecShellCode lineCode, uint32_t triangleFlag, uint32_t lineFlag) = 0;
  virtual void addMeshPairWithData(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> triangles,
                                   std::span<const float> faceNormals, KvTrVecShellCode triangleCode,
                                   std::span<const uint16_t> lines, std::span<const float> segmentVectors,
                                   KvTrVecShellCode lineCode, uint32_t triangleFlag, uint32_t lineFlag) = 0;
  // Triangles whose vertices carry attribute floats.
  virtual void addAttribMesh(const KvTrVecAttribMeshDesc& mesh, std::span<const uint16_t> indices,
                             uint32_t elementFlag) = 0;
};
