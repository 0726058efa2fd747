/*
 * Builds and tears down composite elements: an add fills runs in the sub-pools first and writes
 * the mesh record last, so a record that a draw can find already names its runs. The steps before
 * that last write are paired with undo guards, which are disarmed once the caller's handles are
 * set, so an exception unwinds the earlier steps. A handle's index is the place of the record, and
 * remove, appendMarked and appendIndirectCmd reach the runs from there. Image records take the
 * same path with a heap copy of their items instead of runs.
 */
#include "renderer/storage/KvTrMeshPools.h"

#include <cassert>
#include <cstring>

#include "kvbase/rx/basics/KvError.h"

namespace GlPool {

namespace {

// Undoes one step of a composite add unless the add completes: a failure leaves the pool as it was.
template <class F>
class UndoUnlessDone {
 public:
  explicit UndoUnlessDone(F undo) : m_undo(std::move(undo)) {}
  // Guards die in reverse order of declaration, so later steps are undone before the ones they
  // build on. This may run while an exception is in flight, and a throw from m_undo would end the
  // program, since destructors are noexcept.
  ~UndoUnlessDone() {
    if (!m_done)
      m_undo();
  }
  // A copy would run the same undo a second time.
  UndoUnlessDone(const UndoUnlessDone&) = delete;
  UndoUnlessDone& operator=(const UndoUnlessDone&) = delete;
  void done() { m_done = true; }

 private:
  F m_undo;
  bool m_done = false;
};

KvTrElementHandle makeHandle(uint32_t place, uint8_t code, uint8_t flags) {
  KvTrElementHandle handle;
  handle.index = place;
  handle.code = code;
  handle.flags = flags & kKvTrHandleFlagNibble;
  return handle;
}

// A run handle at kKvTrNone names no memory, so the copy is skipped and the empty handle goes into
// the mesh record as it is. The length is passed on in 32 bits, which a run must fit.
template <class Pool, class T>
KvTrElementHandle addRun(Pool& pool, std::span<const T> items, uint8_t code, uint32_t parameter, uint8_t flags) {
  KvTrElementHandle run;
  pool.allocRun(static_cast<uint32_t>(items.size()), run, code, parameter, flags);
  if (run.index != kKvTrNone)
    pool.writeRun(run, items.data());
  return run;
}

template <class Records, class Record>
uint32_t addRecord(Records& records, const Record& record) {
  const uint32_t place = records.allocSlot();
  records.write(place, record);
  return place;
}

}  // namespace

// Indexed meshes.

KvGlIndexMultiPool3d::~KvGlIndexMultiPool3d() { release(); }

// A place whose record or runs can't be read makes draw answer false, and the list gets no entry
// rather than one with unset fields.
void KvGlIndexMultiPool3d::appendMarked(MarkBuffer& list, uint32_t element, uint32_t) {
  Draw d;
  if (draw(element, d))
    list.append({d.firstIndex, d.indexCount, d.baseVertex, d.parameter});
}

// OpenGL's indexed command holds count, instance count, first index, signed base vertex and base
// instance. A mesh of 36 indices from place 300 over vertices from place 120 gives {36, 0, 300,
// 120, 0}; the instances go to append separately.
void KvGlIndexMultiPool3d::appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instances, uint32_t) {
  Draw d;
  if (draw(element, d))
    list.append({d.indexCount, 0, d.firstIndex, static_cast<int32_t>(d.baseVertex), 0}, instances, {d.parameter});
}

// Both runs get the parameter, and draw reads it back from the index run. They are stored with
// code 0, as the mesh's code goes into the caller's handle. That handle is assigned after the last
// allocation, so a failed add leaves it unchanged.
void KvGlIndexMultiPool3d::add(KvTrElementHandle& handle, uint8_t code, std::span<const KvGePoint3d> points,
                               std::span<const uint16_t> indexList, uint32_t parameter, uint8_t flags) {
  const KvTrElementHandle v = addRun(vertices, points, 0, parameter, flags);
  UndoUnlessDone undoVertices([&] { vertices.freeRun(v); });
  const KvTrElementHandle i = addRun(indices, indexList, 0, parameter, flags);
  UndoUnlessDone undoIndices([&] { indices.freeRun(i); });
  handle = makeHandle(addRecord(records, MeshRecord{v, i, {}}), code, flags);
  undoIndices.done();
  undoVertices.done();
}

// Both records hold the same vertex handle v, so the points are stored once. If storing the second
// indices throws, the guards free the first record, then i1, then v, and neither output handle has
// been touched.
void KvGlIndexMultiPool3d::addPair(std::span<const KvGePoint3d> points, std::span<const uint16_t> firstIndices,
                                   uint8_t firstCode, KvTrElementHandle& first, std::span<const uint16_t> secondIndices,
                                   uint8_t secondCode, KvTrElementHandle& second, uint32_t parameter,
                                   uint8_t firstFlags, uint8_t secondFlags) {
  const KvTrElementHandle v = addRun(vertices, points, 0, parameter, firstFlags);
  UndoUnlessDone undoVertices([&] { vertices.freeRun(v); });
  const KvTrElementHandle i1 = addRun(indices, firstIndices, 0, parameter, firstFlags);
  UndoUnlessDone undoFirstIndices([&] { indices.freeRun(i1); });
  const uint32_t place1 = addRecord(records, MeshRecord{v, i1, {}});
  UndoUnlessDone undoFirst([&] { records.freeSlot(place1); });
  const KvTrElementHandle i2 = addRun(indices, secondIndices, 0, parameter, secondFlags);
  UndoUnlessDone undoSecondIndices([&] { indices.freeRun(i2); });
  const uint32_t place2 = addRecord(records, MeshRecord{v, i2, {}});
  first = makeHandle(place1, firstCode, firstFlags);
  second = makeHandle(place2, secondCode, secondFlags);
  undoSecondIndices.done();
  undoFirst.done();
  undoFirstIndices.done();
  undoVertices.done();
}

// freeSlot hands back the record as it frees the place, which is where the run handles are
// learned. A mesh from addPair belongs in removePair, since this frees the vertex run its partner
// still draws from.
bool KvGlIndexMultiPool3d::remove(const KvTrElementHandle& handle) {
  MeshRecord mesh;
  if (!records.freeSlot(handle.index, &mesh))
    return false;
  indices.freeRun(mesh.indices);
  vertices.freeRun(mesh.vertices);
  return true;
}

// The two places are tried independently, and true means at least one was freed. The vertex run
// goes in the second branch alone, so it is given back once; with both handles of a pair live
// their order makes no difference, as both records name the same run.
bool KvGlIndexMultiPool3d::removePair(const KvTrElementHandle& first, const KvTrElementHandle& second) {
  MeshRecord mesh;
  bool removed = false;
  if (records.freeSlot(first.index, &mesh)) {
    indices.freeRun(mesh.indices);
    removed = true;
  }
  if (records.freeSlot(second.index, &mesh)) {
    indices.freeRun(mesh.indices);
    vertices.freeRun(mesh.vertices);
    removed = true;
  }
  return removed;
}

void KvGlIndexMultiPool3d::release() {
  records.release();
  vertices.release();
  indices.release();
}

// Meshes with attribute floats.

KvGl3dVertexAttrFacePool::KvGl3dVertexAttrFacePool()
    : KvGlMeshPoolBase(1024, 32768, 1024, 32768), attributes(16777216, 1024) {}

KvGl3dVertexAttrFacePool::~KvGl3dVertexAttrFacePool() { release(); }

void KvGl3dVertexAttrFacePool::appendMarked(MarkBuffer& list, uint32_t element, uint32_t) {
  Draw d;
  if (draw(element, d))
    list.append({d.firstIndex, d.indexCount, d.baseVertex, d.parameter});
}

void KvGl3dVertexAttrFacePool::appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instances, uint32_t) {
  Draw d;
  if (draw(element, d))
    list.append({d.indexCount, 0, d.firstIndex, static_cast<int32_t>(d.baseVertex), 0}, instances, {d.parameter});
}

// The attribute run has to exist before the vertices can be finished, since its start and block
// are written into them. The record comes last, so draw can't reach a vertex whose offset is still
// missing.
void KvGl3dVertexAttrFacePool::add(KvTrElementHandle& handle, std::span<const FaceAttrVertexData> vertexList,
                                   std::span<const float> floats, std::span<const uint16_t> indexList,
                                   uint32_t parameter, uint8_t flags) {
  if (vertexList.empty())
    throw KvError(Kvix::eInvalidInput, "an attribute mesh needs at least one vertex");
  constexpr uint8_t code = kvTrCode(KvTrPrimitiveCode::kAttribMesh);
  const KvTrElementHandle v = addRun(vertices, vertexList, code, parameter, flags);
  UndoUnlessDone undoVertices([&] { vertices.freeRun(v); });
  const KvTrElementHandle a = addRun(attributes, floats, code, parameter, flags);
  UndoUnlessDone undoAttributes([&] { attributes.freeRun(a); });

  // Each vertex names its share of the attribute floats, in the pool's copy of the vertices.
  RunRecord vertexRun;
  RunRecord attributeRun;
  vertices.run(v.index, vertexRun);
  const bool hasAttributes = attributes.run(a.index, attributeRun);
  // Whole floats a vertex: 12 floats over 4 vertices give 3, and so do 13, as the division drops
  // the remainder. With the run starting at 100 the offsets become 100, 103, 106 and 109, counted
  // inside the attribute block.
  const uint32_t share = static_cast<uint32_t>(floats.size() / vertexList.size());
  FaceAttrVertexData* stored = vertices.runMemory(vertexRun);
  for (uint32_t k = 0; k < vertexRun.size; ++k) {
    stored[k].attributeOffset = hasAttributes ? attributeRun.start + k * share : 0;
    stored[k].attributeBlock = hasAttributes ? attributeRun.block : kKvTrNone;
  }

  const KvTrElementHandle i = addRun(indices, indexList, code, parameter, flags);
  UndoUnlessDone undoIndices([&] { indices.freeRun(i); });
  handle = makeHandle(addRecord(records, MeshRecord{v, i, a}), code, flags);
  undoIndices.done();
  undoAttributes.done();
  undoVertices.done();
}

bool KvGl3dVertexAttrFacePool::remove(const KvTrElementHandle& handle) {
  MeshRecord mesh;
  if (!records.freeSlot(handle.index, &mesh))
    return false;
  indices.freeRun(mesh.indices);
  vertices.freeRun(mesh.vertices);
  attributes.freeRun(mesh.extra);
  return true;
}

// Leaves attributeObject, uploadedAttributeBlocks and attributeBlockData as they are, since those
// are the renderer's.
void KvGl3dVertexAttrFacePool::release() {
  records.release();
  vertices.release();
  indices.release();
  attributes.release();
}

// Meshes with normals.

KvGl3dPntAttrNormalPool::KvGl3dPntAttrNormalPool()
    : KvGlMeshPoolBase(2048, 65536, 2048, 65536), normals(kNormalBlockVertices, 1024) {}

KvGl3dPntAttrNormalPool::~KvGl3dPntAttrNormalPool() { release(); }

// Block 2 and first place 5 give 2 * 4194304 + 5 = 8388613. The place has to stay below 2^22, or
// the sum would carry into the block bits, and the block below 1024, or the shift would lose its
// top bits.
uint32_t KvGl3dPntAttrNormalPool::normalOffset(const MeshRecord& mesh) const {
  RunRecord run;
  if (!normals.run(mesh.extra.index, run))
    return kKvTrNone;
  // 256 blocks at most, and a normal block never exceeds 2^22 places unless one run alone is larger.
  assert(run.block < 1024 && run.start < kNormalBlockVertices);
  return (uint32_t{run.block} << kNormalPlaceBits) + run.start;
}

// A mesh without normals is still listed, with kKvTrNone as its normal word.
void KvGl3dPntAttrNormalPool::appendMarked(MarkBuffer& list, uint32_t element, uint32_t) {
  Draw d;
  if (draw(element, d))
    list.append({d.firstIndex, d.indexCount, d.baseVertex, d.parameter, normalOffset(d.mesh)});
}

void KvGl3dPntAttrNormalPool::appendIndirectCmd(CmdList& list, uint32_t element, uint32_t instances, uint32_t) {
  Draw d;
  if (draw(element, d))
    list.append({d.indexCount, 0, d.firstIndex, static_cast<int32_t>(d.baseVertex), 0}, instances,
                {d.parameter, normalOffset(d.mesh)});
}

void KvGl3dPntAttrNormalPool::add(KvTrElementHandle& handle, uint8_t code, std::span<const KvGePoint3d> points,
                                  std::span<const uint16_t> indexList, std::span<const FloatNormalData> normalList,
                                  uint32_t parameter, uint8_t flags) {
  const KvTrElementHandle v = addRun(vertices, points, 0, parameter, flags);
  UndoUnlessDone undoVertices([&] { vertices.freeRun(v); });
  const KvTrElementHandle i = addRun(indices, indexList, 0, parameter, flags);
  UndoUnlessDone undoIndices([&] { indices.freeRun(i); });
  const KvTrElementHandle n = addRun(normals, normalList, 0, parameter, flags);
  UndoUnlessDone undoNormals([&] { normals.freeRun(n); });
  handle = makeHandle(addRecord(records, MeshRecord{v, i, n}), code, flags);
  undoNormals.done();
  undoIndices.done();
  undoVertices.done();
}

// The meshes share points but not normals, so one point can have a different normal in each. The
// shared vertex run is stored with the first part's flags; the second part's flags reach its own
// index and normal runs.
void KvGl3dPntAttrNormalPool::addPair(std::span<const KvGePoint3d> points, const MeshPart& first,
                                      KvTrElementHandle& firstHandle, const MeshPart& second,
                                      KvTrElementHandle& secondHandle, uint32_t parameter) {
  const KvTrElementHandle v = addRun(vertices, points, 0, parameter, first.flags);
  UndoUnlessDone undoVertices([&] { vertices.freeRun(v); });
  const KvTrElementHandle i1 = addRun(indices, first.indices, 0, parameter, first.flags);
  UndoUnlessDone undoI1([&] { indices.freeRun(i1); });
  const KvTrElementHandle n1 = addRun(normals, first.normals, 0, parameter, first.flags);
  UndoUnlessDone undoN1([&] { normals.freeRun(n1); });
  const uint32_t place1 = addRecord(records, MeshRecord{v, i1, n1});
  UndoUnlessDone undoFirst([&] { records.freeSlot(place1); });
  const KvTrElementHandle i2 = addRun(indices, second.indices, 0, parameter, second.flags);
  UndoUnlessDone undoI2([&] { indices.freeRun(i2); });
  const KvTrElementHandle n2 = addRun(normals, second.normals, 0, parameter, second.flags);
  UndoUnlessDone undoN2([&] { normals.freeRun(n2); });
  const uint32_t place2 = addRecord(records, MeshRecord{v, i2, n2});
  firstHandle = makeHandle(place1, first.code, first.flags);
  secondHandle = makeHandle(place2, second.code, second.flags);
  undoN2.done();
  undoI2.done();
  undoFirst.done();
  undoN1.done();
  undoI1.done();
  undoVertices.done();
}

bool KvGl3dPntAttrNormalPool::remove(const KvTrElementHandle& handle) {
  MeshRecord mesh;
  if (!records.freeSlot(handle.index, &mesh))
    return false;
  indices.freeRun(mesh.indices);
  vertices.freeRun(mesh.vertices);
  normals.freeRun(mesh.extra);
  return true;
}

bool KvGl3dPntAttrNormalPool::removePair(const KvTrElementHandle& first, const KvTrElementHandle& second) {
  MeshRecord mesh;
  bool removed = false;
  if (records.freeSlot(first.index, &mesh)) {
    indices.freeRun(mesh.indices);
    normals.freeRun(mesh.extra);
    removed = true;
  }
  if (records.freeSlot(second.index, &mesh)) {
    indices.freeRun(mesh.indices);
    normals.freeRun(mesh.extra);
    vertices.freeRun(mesh.vertices);
    removed = true;
  }
  return removed;
}

void KvGl3dPntAttrNormalPool::release() {
  records.release();
  vertices.release();
  normals.release();
  indices.release();
}

// Images.

KvGlImagePool::~KvGlImagePool() { release(); }

// The plain copy still points at the caller's array, so items is cleared first; from then on the
// guard can free nothing but the pool's own copy. Once the record is written it owns that copy
// until remove or release.
void KvGlImagePool::add(KvTrElementHandle& handle, const GlEleImageData& image) {
  GlEleImageData stored = image;
  stored.items = nullptr;
  stored.itemCount = 0;
  if (image.items && image.itemCount) {
    stored.items = static_cast<GlImageItem*>(allocOrThrow(size_t{image.itemCount} * sizeof(GlImageItem)));
    std::memcpy(stored.items, image.items, size_t{image.itemCount} * sizeof(GlImageItem));
    stored.itemCount = image.itemCount;
  }
  UndoUnlessDone undoItems([&] { kvrxFree(stored.items); });
  const uint32_t place = addRecord(buffer, stored);
  handle = makeHandle(place, kvTrCode(KvTrPrimitiveCode::kImage), 0);
  undoItems.done();
}

bool KvGlImagePool::remove(const KvTrElementHandle& handle) {
  GlEleImageData image;
  if (!buffer.freeSlot(handle.index, &image))
    return false;
  kvrxFree(image.items);
  return true;
}

void KvGlImagePool::release() {
  // The item pointers are kept in the records, so the arrays have to be freed before the buffer
  // goes.
  buffer.forEachLive([](GlEleImageData& image) {
    kvrxFree(image.items);
    image.items = nullptr;
  });
  buffer.release();
}

}  // namespace GlPool
