// Batching: the packager operations that collect primitives instead of packing them, and the flush that packs the
// batches. Mesh batches emit one level-of-detail record per batch whose reduced point is the first vertex.
#include "renderer/vectorizer/KvMfGeomBatches.h"

#include "renderer/storage/KvTrMetafileElements.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvMfGeomRecordWriter.h"

namespace {

using LodForm = KvMfGeomRecordWriter::LodForm;

// The test is exact because the 2D lists drop z: a height of 1e-12 still goes to the 3D list and
// keeps its value, while negative zero compares equal and counts as flat.
bool is2d(const KvGePoint3d& point) { return point.z == 0.0; }

// Appends indices shifted by the vertices a batch already holds; 16-bit arithmetic wraps as the indices do.
void appendIndices(std::vector<uint16_t>& to, std::span<const uint16_t> from, size_t offset) {
  // With 100 vertices already held, the new index 5 becomes 105, which is where that vertex lands
  // in the joined array.
  to.reserve(to.size() + from.size());
  for (uint16_t index : from)
    to.push_back(static_cast<uint16_t>(index + offset));
}

template <class T>
void append(std::vector<T>& to, std::span<const T> from) {
  to.insert(to.end(), from.begin(), from.end());
}

template <class Mesh>
void clearMesh(Mesh& mesh) {
  // The map entry stays and only its content is reset, so references to it and a loop over the map
  // remain valid; empty vertices mark it as having nothing to pack.
  mesh = Mesh{};
}

// Packs the entry now when the new vertices would take it past 16-bit indices, so that they start a fresh batch;
// answers the offset of the new indices.
template <class Key, class Mesh>
size_t makeRoom(KvMfGeomDataPackagerHelper& packager, const Key& key, Mesh& mesh, size_t newVertices) {
  // Taken before the new vertices are appended, since this count is what their indices must be
  // shifted by.
  const size_t held = mesh.vertices.size();
  // An empty entry is never packed here, as emit reads the first vertex. A single mesh larger than
  // the limit is therefore accepted whole into an empty entry and not split.
  if (held >= 1 && held + newVertices > KvMfGeomBatches::kMaxMeshVertices) {
    KvMfGeomBatches::emit(packager, key, mesh);
    return 0;
  }
  return held;
}

}  // namespace

// Packs the batches kind by kind, so primitives come out grouped by kind and key and not in the
// order they were added. Each batch is emptied once packed, which makes a second flush without new
// primitives do nothing.
void KvMfGeomBatches::flushGeomBatches(KvMfGeomDataPackagerHelper& packager) {
  for (auto& [flags, points] : points2d)
    if (!points.empty()) {
      packager.addPointArray2d(points, flags);
      points.clear();
    }
  for (auto& [flags, points] : points3d)
    if (!points.empty()) {
      packager.addPointArray3d(points, flags);
      points.clear();
    }
  for (auto& [flags, points] : linePoints2d)
    if (!points.empty()) {
      packager.addPolyline2d(points, false, flags);
      points.clear();
    }
  for (auto& [flags, points] : linePoints3d)
    if (!points.empty()) {
      packager.addPolyline3d(points, false, flags);
      points.clear();
    }
  for (auto& [flags, points] : colouredPoints)
    if (!points.empty()) {
      packager.addColouredPoints(points, flags);
      points.clear();
    }
  for (auto& [flags, points] : colouredNormalPoints)
    if (!points.empty()) {
      packager.addColouredNormalPoints(points, flags);
      points.clear();
    }
  for (auto& [key, mesh] : indexedMeshes)
    if (!mesh.vertices.empty())
      emit(packager, key, mesh);
  for (auto& [key, mesh] : indexedMeshPairs)
    if (!mesh.vertices.empty())
      emit(packager, key, mesh);
  for (auto& [flags, mesh] : attribMeshes)
    if (!mesh.vertices.empty())
      emit(packager, flags, mesh);
  for (auto& [key, mesh] : meshesWithData)
    if (!mesh.vertices.empty())
      emit(packager, key, mesh);
  for (auto& [key, mesh] : meshPairsWithData)
    if (!mesh.vertices.empty())
      emit(packager, key, mesh);
}

// Needs at least one vertex; flushGeomBatches and makeRoom both check this before calling. The
// reduced point takes the packager's current flag byte, while the mesh itself takes the flags from
// its key.
void KvMfGeomBatches::emit(KvMfGeomDataPackagerHelper& packager, const MeshKey& key, IndexedMesh& mesh) {
  KvMfGeomRecordWriter writer(packager, true);
  writer.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
    e.addIndexedMesh(h, key[0], mesh.vertices, mesh.indices, writer.attributeIndex(), key[1]);
  });
  // Has to precede clearMesh, which discards the vertex used as the reduced point.
  writer.commitWithLod(mesh.vertices.front(), LodForm::k3d, packager.elementFlagByte());
  clearMesh(mesh);
}

// Both halves index one shared vertex array and end up in one record. The key is read by position:
// two codes, then two flag bytes. The reduced point uses the first half's flags.
void KvMfGeomBatches::emit(KvMfGeomDataPackagerHelper& packager, const PairKey& key, IndexedMeshPair& mesh) {
  KvMfGeomRecordWriter writer(packager, true);
  writer.addPair([&](KvTrMetafileElements& e, KvTrElementHandle& first, KvTrElementHandle& second) {
    e.addIndexedMeshPair(mesh.vertices, mesh.firstIndices, key[0], first, mesh.secondIndices, key[1], second,
                         writer.attributeIndex(), key[2], key[3]);
  });
  writer.commitWithLod(mesh.vertices.front(), LodForm::k3d, key[2]);
  clearMesh(mesh);
}

void KvMfGeomBatches::emit(KvMfGeomDataPackagerHelper& packager, uint8_t flags, AttribMesh& mesh) {
  KvMfGeomRecordWriter writer(packager, true);
  writer.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
    e.addAttribMesh(h, mesh.vertices, mesh.spanWords, mesh.indices, writer.attributeIndex(), flags);
  });
  // A reference into the batch, so it is valid only until clearMesh; just the position of the
  // vertex goes into the reduced point.
  const GlPool::FaceAttrVertexData& first = mesh.vertices.front();
  writer.commitWithLod({first.x, first.y, first.z}, LodForm::k3d, packager.elementFlagByte());
  clearMesh(mesh);
}

void KvMfGeomBatches::emit(KvMfGeomDataPackagerHelper& packager, const MeshKey& key, MeshWithData& mesh) {
  KvMfGeomRecordWriter writer(packager, true);
  writer.add([&](KvTrMetafileElements& e, KvTrElementHandle& h) {
    e.addNormalMesh(h, key[0], mesh.vertices, mesh.indices, mesh.data, writer.attributeIndex(), key[1]);
  });
  writer.commitWithLod(mesh.vertices.front(), LodForm::k3d, packager.elementFlagByte());
  clearMesh(mesh);
}

void KvMfGeomBatches::emit(KvMfGeomDataPackagerHelper& packager, const PairKey& key, MeshPairWithData& mesh) {
  KvMfGeomRecordWriter writer(packager, true);
  writer.addPair([&](KvTrMetafileElements& e, KvTrElementHandle& first, KvTrElementHandle& second) {
    e.addNormalMeshPair(mesh.vertices, mesh.firstIndices, mesh.firstData, key[0], first, mesh.secondIndices,
                        mesh.secondData, key[1], second, writer.attributeIndex(), key[2], key[3]);
  });
  writer.commitWithLod(mesh.vertices.front(), LodForm::k3d, key[2]);
  clearMesh(mesh);
}

// Batching operations of the packager.

void KvMfGeomDataPackagerHelper::flush() { m_batches->flushGeomBatches(*this); }

void KvMfGeomDataPackagerHelper::addPoint(const KvGePoint3d& point) {
  // Comes before the flags are read and the batch is chosen: a batch is keyed by flags, and its
  // attribute index is asked for only when it is packed.
  syncAttributes();
  const uint8_t flags = elementFlagByte();
  if (is2d(point))
    m_batches->points2d[flags].push_back({point.x, point.y});
  else
    m_batches->points3d[flags].push_back(point);
}

void KvMfGeomDataPackagerHelper::addLine(const KvGePoint3d& p1, const KvGePoint3d& p2) {
  syncAttributes();
  const uint8_t flags = elementFlagByte();
  // One raised end sends both ends to the 3D list, so a line from z 0 to z 5 is not split between
  // lists. Points always enter in twos, and consecutive pairs form the lines.
  if (is2d(p1) && is2d(p2)) {
    auto& points = m_batches->linePoints2d[flags];
    points.push_back({p1.x, p1.y});
    points.push_back({p2.x, p2.y});
  } else {
    auto& points = m_batches->linePoints3d[flags];
    points.push_back(p1);
    points.push_back(p2);
  }
}

void KvMfGeomDataPackagerHelper::addPointCloud(std::span<const KvGePoint3d> points,
                                               std::span<const KvCmEntityColor> colors,
                                               std::span<const KvGeVector3d> normals) {
  // Returning here avoids creating an empty batch entry for the flags.
  if (points.empty())
    return;
  syncAttributes();
  const uint8_t flags = elementFlagByte();
  // Points without colours are opaque black with the colour's method byte left in the top byte.
  constexpr uint32_t kNoColor = 0xFF000000u;
  // Colours may be fewer than points; the rest get kNoColor. Red 255, green 128, blue 0 gives 255
  // + 128 * 256 = 33023, with the top byte zero.
  auto colorAt = [&](size_t i) {
    if (i >= colors.size())
      return kNoColor;
    const KvCmEntityColor& c = colors[i];
    return uint32_t(c.red()) + uint32_t(c.green()) * 256 + uint32_t(c.blue()) * 65536;
  };
  // One normal is enough to send the whole cloud to the batch with normals; points beyond the last
  // normal get a default-constructed vector.
  if (!normals.empty()) {
    auto& batch = m_batches->colouredNormalPoints[flags];
    for (size_t i = 0; i < points.size(); ++i) {
      const KvGeVector3d n = i < normals.size() ? normals[i] : KvGeVector3d();
      batch.push_back({points[i].x, points[i].y, points[i].z, colorAt(i), float(n.x), float(n.y), float(n.z)});
    }
  } else {
    auto& batch = m_batches->colouredPoints[flags];
    for (size_t i = 0; i < points.size(); ++i)
      batch.push_back({points[i].x, points[i].y, points[i].z, colorAt(i)});
  }
}

void KvMfGeomDataPackagerHelper::addIndexedMesh(uint8_t code, std::span<const KvGePoint3d> vertices,
                                                std::span<const uint16_t> indices, uint8_t flags) {
  syncAttributes();
  const KvMfGeomBatches::MeshKey key{code, flags};
  auto& mesh = m_batches->indexedMeshes[key];
  // May pack and empty this same entry, so it must run before anything is appended. The reference
  // to the entry stays valid.
  const size_t offset = makeRoom(*this, key, mesh, vertices.size());
  append(mesh.vertices, vertices);
  appendIndices(mesh.indices, indices, offset);
}

void KvMfGeomDataPackagerHelper::addIndexedMeshPair(std::span<const KvGePoint3d> vertices, const KvMfMeshStream& first,
                                                    const KvMfMeshStream& second) {
  syncAttributes();
  // The order must match what emit reads: codes at 0 and 1, flags at 2 and 3.
  const KvMfGeomBatches::PairKey key{first.code, second.code, first.flags, second.flags};
  auto& mesh = m_batches->indexedMeshPairs[key];
  const size_t offset = makeRoom(*this, key, mesh, vertices.size());
  append(mesh.vertices, vertices);
  // Both halves are shifted by the same offset because they share the vertices appended above.
  appendIndices(mesh.firstIndices, first.indices, offset);
  appendIndices(mesh.secondIndices, second.indices, offset);
}

void KvMfGeomDataPackagerHelper::addAttribMesh(const KvMfAttribMeshVertices& vertices,
                                               std::span<const uint16_t> indices, uint8_t flags) {
  syncAttributes();
  auto& mesh = m_batches->attribMeshes[flags];
  const size_t offset = makeRoom(*this, flags, mesh, vertices.vertices.size());
  append(mesh.vertices, vertices.vertices);
  // Joined unshifted, unlike the indices.
  append(mesh.spanWords, vertices.spanWords);
  appendIndices(mesh.indices, indices, offset);
}

void KvMfGeomDataPackagerHelper::addMeshWithData(uint8_t code, std::span<const KvGePoint3d> vertices,
                                                 std::span<const uint16_t> indices,
                                                 std::span<const GlPool::FloatNormalData> data, uint8_t flags) {
  syncAttributes();
  const KvMfGeomBatches::MeshKey key{code, flags};
  auto& mesh = m_batches->meshesWithData[key];
  const size_t offset = makeRoom(*this, key, mesh, vertices.size());
  append(mesh.vertices, vertices);
  appendIndices(mesh.indices, indices, offset);
  // Appended in the same mesh order as the indices, so the two arrays stay in step across the
  // batch.
  append(mesh.data, data);
}

void KvMfGeomDataPackagerHelper::addMeshPairWithData(std::span<const KvGePoint3d> vertices,
                                                     const KvMfMeshDataStream& first,
                                                     const KvMfMeshDataStream& second) {
  syncAttributes();
  const KvMfGeomBatches::PairKey key{first.code, second.code, first.flags, second.flags};
  auto& mesh = m_batches->meshPairsWithData[key];
  const size_t offset = makeRoom(*this, key, mesh, vertices.size());
  append(mesh.vertices, vertices);
  appendIndices(mesh.firstIndices, first.indices, offset);
  appendIndices(mesh.secondIndices, second.indices, offset);
  // Each half keeps its own data beside its own indices; swapping the two would pair normals with
  // the wrong half.
  append(mesh.firstData, first.data);
  append(mesh.secondData, second.data);
}
