// Owned copies of the per-edge, per-face and per-vertex data of shells, meshes and glyph outlines, so that a record
// keeps them after the drawable's arrays are gone. Each copies only the arrays its source has.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/cm/KvCmEntityColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/traits/KvGiMapper.h"
#include "kvbase/gi/KvGiPrimitiveData.h"

// The faces and edges of a face list (counts followed by vertex indices; a negative count is a hole of the face
// before it and starts no face). Every loop's vertices count as its edges.
struct KvMfFaceListCounts {
  uint32_t faces = 0;
  uint32_t edges = 0;
};
KvMfFaceListCounts kvmfCountFaceList(uint32_t faceListSize, const int32_t* faceList);

// The edges, faces and vertices of a mesh of rows x columns vertices.
struct KvMfMeshCounts {
  uint32_t edges = 0;
  uint32_t faces = 0;
  uint32_t vertices = 0;
};
KvMfMeshCounts kvmfCountMesh(uint32_t rows, uint32_t columns);

class KvMfEdgeData : public KvGiEdgeData {
 public:
  KvMfEdgeData(const KvGiEdgeData& source, uint32_t edgeCount);
  KvMfEdgeData(const KvMfEdgeData&) = delete;
  KvMfEdgeData& operator=(const KvMfEdgeData&) = delete;
  // True when no visibilities are given or some edge is neither invisible nor a silhouette.
  bool hasVisibleEdges() const { return m_hasVisibleEdges; }

 private:
  std::vector<uint16_t> m_colors;
  std::vector<KvCmEntityColor> m_trueColors;
  std::vector<KvGiObjectId> m_layers;
  std::vector<KvGiObjectId> m_linetypes;
  std::vector<KvGsMarker> m_markers;
  std::vector<uint8_t> m_visibility;
  bool m_hasVisibleEdges = true;
};

class KvMfFaceData : public KvGiFaceData {
 public:
  KvMfFaceData(const KvGiFaceData& source, uint32_t faceCount);
  KvMfFaceData(const KvMfFaceData&) = delete;
  KvMfFaceData& operator=(const KvMfFaceData&) = delete;

 private:
  std::vector<uint16_t> m_colors;
  std::vector<KvCmEntityColor> m_trueColors;
  std::vector<KvGiObjectId> m_layers;
  std::vector<KvGiObjectId> m_materials;
  std::vector<KvGsMarker> m_markers;
  std::vector<uint8_t> m_visibility;
  std::vector<KvGeVector3d> m_normals;
  std::vector<KvGiMapper> m_mappers;
  std::vector<KvCmTransparency> m_transparencies;
};

class KvMfVertexData : public KvGiVertexData {
 public:
  KvMfVertexData(const KvGiVertexData& source, uint32_t vertexCount);
  KvMfVertexData(const KvMfVertexData&) = delete;
  KvMfVertexData& operator=(const KvMfVertexData&) = delete;

 private:
  std::vector<KvGeVector3d> m_normals;
  std::vector<KvCmEntityColor> m_trueColors;
  std::vector<TexCoord> m_texCoords;
};
