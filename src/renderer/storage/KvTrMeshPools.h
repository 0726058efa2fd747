// The composite pools: indexed meshes, meshes with per-vertex attribute floats and meshes with normals keep their
// vertices, indices and normals as runs in sub-pools and tie them together in a mesh record; images and OLE frames
// are records in one buffer. A mesh's draw data comes from its runs: first index, index count, base vertex.
#pragma once

#include <span>
#include <vector>

#include "renderer/storage/KvTrTypedPools.h"

namespace GlPool {

using ElementsMark = ActiveElementIndirectMark<ElementsIndirectCmd>;

// The handles of a mesh's runs in its sub-pools; meshes without attributes or normals leave the third empty.
struct MeshRecord {
  KvTrElementHandle vertices;
  KvTrElementHandle indices;
  KvTrElementHandle extra;  // attribute floats or normals
};

// What the mesh pools share: the record table and the vertex and index sub-pools, the marker's block queries
// answered from the vertex sub-pool, and the draw data read from the runs.
template <class Vertex, class Record, class MarkPolicy, class IndirectPolicy, int kBanks>
class KvGlMeshPoolBase : public BasePool, public GlPoolMarker<MarkPolicy, IndirectPolicy, kBanks> {
 public:
  KvGlMeshPoolBase(uint64_t recordStep, uint32_t vertexBlock, uint64_t runRecordStep, uint32_t indexCapacity)
      : records(recordStep, 2, 1048576),
        vertices(vertexBlock, runRecordStep),
        indices(indexCapacity, indexCapacity, runRecordStep) {}

  uint32_t blockCount() const override { return vertices.blockCount(); }
  uint32_t blockOf(const KvTrElementHandle& handle) const override {
    Record mesh;
    RunRecord run;
    return records.read(handle.index, mesh) && vertices.run(mesh.vertices.index, run) ? run.block : kKvTrNone;
  }
  uint32_t blockCapacity(uint32_t block) const override { return vertices.blockCapacity(block); }
  bool fixedVertexCount(uint32_t& n) const override {
    n = 1;
    return false;
  }

  // The draw data of one mesh; false for a place that holds none.
  struct Draw {
    uint32_t firstIndex, indexCount, baseVertex, parameter;
    Record mesh;
  };
  bool draw(uint32_t place, Draw& out) const {
    RunRecord vertexRun;
    IndexRunRecord indexRun;
    if (!records.read(place, out.mesh) || !vertices.run(out.mesh.vertices.index, vertexRun) ||
        !indices.run(out.mesh.indices.index, indexRun))
      return false;
    out.firstIndex = indexRun.start;
    out.indexCount = indexRun.size;
    out.baseVertex = vertexRun.start;
    out.parameter = indexRun.parameter;
    return true;
  }

  SinglePoolBuffer<Record> records;
  AnyMultiPool<Vertex> vertices;
  AnySinglePool<uint16_t> indices;
};

// Meshes of 24-byte points and 16-bit indices.
class KvGlIndexMultiPool3d : public KvGlMeshPoolBase<KvGePoint3d, MeshRecord, ActiveElementMarkBase, ElementsMark, 2> {
 public:
  KvGlIndexMultiPool3d() : KvGlMeshPoolBase(2048, 65536, 2048, 65536) {}
  ~KvGlIndexMultiPool3d() override;

  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t block) override;
  void appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instances, uint32_t block) override;

  // One vertex run and one index run; the handle names the mesh record. Throws KvError 6 with the pool as it was.
  void add(KvTrElementHandle& handle, uint8_t code, std::span<const KvGePoint3d> points,
           std::span<const uint16_t> indexList, uint32_t parameter, uint8_t flags);
  // Two meshes over one shared vertex run.
  void addPair(std::span<const KvGePoint3d> points, std::span<const uint16_t> firstIndices, uint8_t firstCode,
               KvTrElementHandle& first, std::span<const uint16_t> secondIndices, uint8_t secondCode,
               KvTrElementHandle& second, uint32_t parameter, uint8_t firstFlags, uint8_t secondFlags);
  bool remove(const KvTrElementHandle& handle);
  // The first mesh leaves the shared vertex run to the second.
  bool removePair(const KvTrElementHandle& first, const KvTrElementHandle& second);
  void release();
};

// Meshes whose 36-byte vertices each name their first attribute float in an attribute run.
class KvGl3dVertexAttrFacePool
    : public KvGlMeshPoolBase<FaceAttrVertexData, MeshRecord, ActiveElementMarkBase, ElementsMark, 1> {
 public:
  KvGl3dVertexAttrFacePool();
  ~KvGl3dVertexAttrFacePool() override;

  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t block) override;
  void appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instances, uint32_t block) override;

  // Refuses (KvError 3) a mesh without vertices, whose attribute floats could not be shared out; the caller's
  // vertices are copied, and the attribute offsets are written into the pool's copy.
  void add(KvTrElementHandle& handle, std::span<const FaceAttrVertexData> vertexList, std::span<const float> floats,
           std::span<const uint16_t> indexList, uint32_t parameter, uint8_t flags);
  bool remove(const KvTrElementHandle& handle);
  void release();

  AnyMultiPool<float> attributes;
  // The renderer's: the GL object of the uploaded attribute floats, the blocks uploaded, and their data.
  uint32_t attributeObject = 0;
  uint32_t uploadedAttributeBlocks = 0;
  std::vector<const float*> attributeBlockData;
};

// Meshes with one 12-byte normal a vertex in a normal run.
class KvGl3dPntAttrNormalPool : public KvGlMeshPoolBase<KvGePoint3d, MeshRecord, ActiveElementMarkBaseNormal,
                                                        ActiveElementIndirectMarkEx<ElementsIndirectCmd>, 2> {
 public:
  // The normal offset packs the normal block in bits 22 to 31 and the run's first place in bits 0 to 21.
  static constexpr uint32_t kNormalPlaceBits = 22;
  static constexpr uint32_t kNormalBlockVertices = 1u << kNormalPlaceBits;

  KvGl3dPntAttrNormalPool();
  ~KvGl3dPntAttrNormalPool() override;

  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t block) override;
  void appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instances, uint32_t block) override;

  void add(KvTrElementHandle& handle, uint8_t code, std::span<const KvGePoint3d> points,
           std::span<const uint16_t> indexList, std::span<const FloatNormalData> normalList, uint32_t parameter,
           uint8_t flags);
  struct MeshPart {
    std::span<const uint16_t> indices;
    std::span<const FloatNormalData> normals;
    uint8_t code;
    uint8_t flags;
  };
  void addPair(std::span<const KvGePoint3d> points, const MeshPart& first, KvTrElementHandle& firstHandle,
               const MeshPart& second, KvTrElementHandle& secondHandle, uint32_t parameter);
  bool remove(const KvTrElementHandle& handle);
  bool removePair(const KvTrElementHandle& first, const KvTrElementHandle& second);
  void release();
  // (normal block << 22) + first place of the mesh's normal run; kKvTrNone for a mesh without one.
  uint32_t normalOffset(const MeshRecord& mesh) const;

  AnyMultiPool<FloatNormalData> normals;
};

// Records of one buffer drawn one vertex each: images and OLE frames.
template <class Ele>
class KvGlRecordPool : public BasePool, public GlPoolMarker<ActiveIndexMark<1>, ArraysMark, 1> {
 public:
  KvGlRecordPool() : buffer(512, 1, 1048576) {}

  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t) override { list.appendIndices(element, 1); }
  void appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instances, uint32_t) override {
    list.append({1, 0, element, 0}, instances, {element});
  }
  uint32_t blockCount() const override { return 1; }
  uint32_t blockOf(const KvTrElementHandle&) const override { return 0; }
  uint32_t blockCapacity(uint32_t) const override { return static_cast<uint32_t>(buffer.capacity()); }
  bool fixedVertexCount(uint32_t& n) const override {
    n = 1;
    return true;
  }

  SinglePoolBuffer<Ele> buffer;
};

class KvGlImagePool : public KvGlRecordPool<GlEleImageData> {
 public:
  ~KvGlImagePool() override;
  // Copies the record, and its item array into memory the pool owns (none when the caller's pointer or count is 0).
  void add(KvTrElementHandle& handle, const GlEleImageData& image);
  bool remove(const KvTrElementHandle& handle);
  // Frees the buffer and the item copies of the images still in it.
  void release();
  bool getImageData(uint32_t place, GlEleImageData& out) const { return buffer.read(place, out); }
};

class KvGlOlePool : public KvGlRecordPool<GlEleOleData> {};

class KvGlElementAttribPool : public SinglePool<GlElementAttrib> {
 public:
  KvGlElementAttribPool() : SinglePool(65536, 2, 1048576) {}
};

}  // namespace GlPool

using GlPool::KvGl3dPntAttrNormalPool;
using GlPool::KvGl3dVertexAttrFacePool;
using GlPool::KvGlElementAttribPool;
using GlPool::KvGlImagePool;
using GlPool::KvGlIndexMultiPool3d;
using GlPool::KvGlOlePool;
