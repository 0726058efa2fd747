// Shell and mesh packing into the geometry packager: the mesh operations of the packer's sink in the packager's
// own form.
#pragma once

#include <vector>

#include "renderer/storage/KvTrElementLayouts.h"
#include "renderer/vectorizer/KvTrVecShellMeshSink.h"

class KvMfGeomDataPackager;

// Implements the sink on top of a packager that it points to but does not own: nothing here
// deletes it, so it must outlive its use. The scratch vectors make one object unfit for calls from
// several threads at once.
class KvTrVecPackagerMeshSink final : public KvTrVecShellMeshSink {
 public:
  // With the default null packager the object can be built early, but setPackager must come before
  // any add call, because none of them tests the pointer.
  explicit KvTrVecPackagerMeshSink(KvMfGeomDataPackager* packager = nullptr) : m_packager(packager) {}
  void setPackager(KvMfGeomDataPackager* packager) { m_packager = packager; }

  void addIndexedMesh(KvTrVecShellCode code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                      uint32_t elementFlag) override;
  void addMeshWithData(KvTrVecShellCode code, std::span<const KvGePoint3d> vertices, std::span<const uint16_t> indices,
                       std::span<const float> data, uint32_t elementFlag) override;
  void addIndexedMeshPair(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> triangles,
                          KvTrVecShellCode triangleCode, std::span<const uint16_t> lines, KvTrVecShellCode lineCode,
                          uint32_t triangleFlag, uint32_t lineFlag) override;
  void addMeshPairWithData(std::span<const KvGePoint3d> vertices, std::span<const uint16_t> triangles,
                           std::span<const float> faceNormals, KvTrVecShellCode triangleCode,
                           std::span<const uint16_t> lines, std::span<const float> segmentVectors,
                           KvTrVecShellCode lineCode, uint32_t triangleFlag, uint32_t lineFlag) override;
  void addAttribMesh(const KvTrVecAttribMeshDesc& mesh, std::span<const uint16_t> indices,
                     uint32_t elementFlag) override;

 private:
  static void toNormals(std::span<const float> floats, std::vector<GlPool::FloatNormalData>& out);

  KvMfGeomDataPackager* m_packager;
  // Converted float triples: m_first takes the data of a single mesh or a pair's triangles,
  // m_second the data of a pair's lines.
  std::vector<GlPool::FloatNormalData> m_first, m_second;
  // The attributed vertices of the latest addAttribMesh call in the packager's layout.
  std::vector<GlPool::FaceAttrVertexData> m_records;
};
