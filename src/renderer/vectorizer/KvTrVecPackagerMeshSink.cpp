/*
 * Turns the shell packer's mesh calls into calls of the geometry packager, narrowing element codes
 * and flags to bytes and repacking loose floats into the packager's own records. Indices and plain
 * vertex lists pass through as the spans they came in. Converted data sits in member vectors that
 * later calls overwrite, so it holds good for the length of one packager call. A packager has to
 * be set before the first mesh arrives, since the calls go straight to it.
 */
#include "renderer/vectorizer/KvTrVecPackagerMeshSink.h"

#include "renderer/vectorizer/KvMfGeomDataPackager.h"

namespace {

// The codes listed for shell output run from 39 to 47, so a byte holds them without loss.
uint8_t code(KvTrVecShellCode value) { return uint8_t(value); }

}  // namespace

// Three floats make one record and an incomplete triple at the end is ignored: 7 floats give 2
// records. Resizing the caller's vector lets its storage be used again from call to call.
void KvTrVecPackagerMeshSink::toNormals(std::span<const float> floats, std::vector<GlPool::FloatNormalData>& out) {
  out.resize(floats.size() / 3);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = {floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]};
}

void KvTrVecPackagerMeshSink::addIndexedMesh(KvTrVecShellCode kind, std::span<const KvGePoint3d> vertices,
                                             std::span<const uint16_t> indices, uint32_t elementFlag) {
  m_packager->addIndexedMesh(code(kind), vertices, indices, uint8_t(elementFlag));
}

void KvTrVecPackagerMeshSink::addMeshWithData(KvTrVecShellCode kind, std::span<const KvGePoint3d> vertices,
                                              std::span<const uint16_t> indices, std::span<const float> data,
                                              uint32_t elementFlag) {
  toNormals(data, m_first);
  m_packager->addMeshWithData(code(kind), vertices, indices, m_first, uint8_t(elementFlag));
}

void KvTrVecPackagerMeshSink::addIndexedMeshPair(std::span<const KvGePoint3d> vertices,
                                                 std::span<const uint16_t> triangles, KvTrVecShellCode triangleCode,
                                                 std::span<const uint16_t> lines, KvTrVecShellCode lineCode,
                                                 uint32_t triangleFlag, uint32_t lineFlag) {
  m_packager->addIndexedMeshPair(vertices, {triangles, code(triangleCode), uint8_t(triangleFlag)},
                                 {lines, code(lineCode), uint8_t(lineFlag)});
}

void KvTrVecPackagerMeshSink::addMeshPairWithData(std::span<const KvGePoint3d> vertices,
                                                  std::span<const uint16_t> triangles,
                                                  std::span<const float> faceNormals, KvTrVecShellCode triangleCode,
                                                  std::span<const uint16_t> lines,
                                                  std::span<const float> segmentVectors, KvTrVecShellCode lineCode,
                                                  uint32_t triangleFlag, uint32_t lineFlag) {
  toNormals(faceNormals, m_first);
  // Face normals and segment vectors are both read by the one packager call below, so the second
  // conversion needs a vector of its own.
  toNormals(segmentVectors, m_second);
  m_packager->addMeshPairWithData(vertices, {triangles, m_first, code(triangleCode), uint8_t(triangleFlag)},
                                  {lines, m_second, code(lineCode), uint8_t(lineFlag)});
}

void KvTrVecPackagerMeshSink::addAttribMesh(const KvTrVecAttribMeshDesc& mesh, std::span<const uint16_t> indices,
                                            uint32_t elementFlag) {
  // Each record is written anew from position and mask; the vertex's reserved word is not read,
  // and zeros go in between.
  m_records.resize(mesh.vertices.size());
  for (size_t i = 0; i < m_records.size(); ++i) {
    const KvTrVecAttribVertex& v = mesh.vertices[i];
    m_records[i] = {v.x, v.y, v.z, 0, 0, v.attributeMask};
  }
  m_packager->addAttribMesh({m_records, mesh.attributes}, indices, uint8_t(elementFlag));
}
