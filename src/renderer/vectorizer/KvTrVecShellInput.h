// What the steps of a shell's or mesh's output read of the shell being drawn and of the vectorizer's state at the
// time of each call: the two flag words, the render mode, the vertices with their vertex data, and the texture
// channels' coordinates.
#pragma once

#include <cstdint>
#include <span>

#include "kvbase/ge/KvGePoint3d.h"

class KvGiVertexData;
class KvTrVecMaterialChannels;

struct KvTrVecShellInput {
  uint32_t flagsA = 0;
  uint32_t flagsB = 0;
  int renderMode = 0;
  // The normals-wanted bit of the metafile being recorded.
  bool normalsWanted = false;
  // The walk of the shell's wires with silhouette edge data is running, so that one-sided edges may be welded.
  bool mayWeld = false;
  std::span<const KvGePoint3d> vertices;
  const KvGiVertexData* vertexData = nullptr;
  // The channels' texture coordinates and tangent frames; may be null when no channel is active.
  KvTrVecMaterialChannels* channels = nullptr;
};
