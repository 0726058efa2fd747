// The packager's batches: small primitives collected under the keys that must be equal for them to share an
// element, packed at the next flush into as few elements as the element kinds allow. A flush empties the arrays
// and keeps the keys. Maps are ordered, so that a flush packs in the same order on every run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "renderer/storage/KvTrElementLayouts.h"

class KvMfGeomDataPackagerHelper;

struct KvMfGeomBatches {
  // Mesh batches hold at most this many vertices unless one call brings more: 16-bit indices.
  static constexpr size_t kMaxMeshVertices = 65535;

  struct IndexedMesh {
    std::vector<KvGePoint3d> vertices;
    std::vector<uint16_t> indices;
  };
  struct IndexedMeshPair {
    std::vector<KvGePoint3d> vertices;
    std::vector<uint16_t> firstIndices;
    std::vector<uint16_t> secondIndices;
  };
  struct AttribMesh {
    std::vector<GlPool::FaceAttrVertexData> vertices;
    std::vector<float> spanWords;
    std::vector<uint16_t> indices;
  };
  struct MeshWithData {
    std::vector<KvGePoint3d> vertices;
    std::vector<uint16_t> indices;
    std::vector<GlPool::FloatNormalData> data;
  };
  struct MeshPairWithData {
    std::vector<KvGePoint3d> vertices;
    std::vector<uint16_t> firstIndices;
    std::vector<uint16_t> secondIndices;
    std::vector<GlPool::FloatNormalData> firstData;
    std::vector<GlPool::FloatNormalData> secondData;
  };
  // (code, flag byte) and (first code, second code, first flag byte, second flag byte).
  using MeshKey = std::array<uint8_t, 2>;
  using PairKey = std::array<uint8_t, 4>;

  std::map<uint8_t, std::vector<KvGePoint2d>> points2d;
  std::map<uint8_t, std::vector<KvGePoint3d>> points3d;
  std::map<uint8_t, std::vector<KvGePoint2d>> linePoints2d;  // two a segment
  std::map<uint8_t, std::vector<KvGePoint3d>> linePoints3d;
  std::map<uint8_t, std::vector<GlPool::PointColorData>> colouredPoints;
  std::map<uint8_t, std::vector<GlPool::PointColorNormalData>> colouredNormalPoints;
  std::map<MeshKey, IndexedMesh> indexedMeshes;
  std::map<PairKey, IndexedMeshPair> indexedMeshPairs;
  std::map<uint8_t, AttribMesh> attribMeshes;
  std::map<MeshKey, MeshWithData> meshesWithData;
  std::map<PairKey, MeshPairWithData> meshPairsWithData;

  // Packs every non-empty batch into the packager's current list, in the fixed order of the kinds.
  void flushGeomBatches(KvMfGeomDataPackagerHelper& packager);

  // The emit steps of the mesh batches: one level-of-detail record each, two handles for the pair forms.
  static void emit(KvMfGeomDataPackagerHelper& packager, const MeshKey& key, IndexedMesh& mesh);
  static void emit(KvMfGeomDataPackagerHelper& packager, const PairKey& key, IndexedMeshPair& mesh);
  static void emit(KvMfGeomDataPackagerHelper& packager, uint8_t flags, AttribMesh& mesh);
  static void emit(KvMfGeomDataPackagerHelper& packager, const MeshKey& key, MeshWithData& mesh);
  static void emit(KvMfGeomDataPackagerHelper& packager, const PairKey& key, MeshPairWithData& mesh);
};
