// The concrete pools of the element storage: each is a pool kind instantiated for one element type plus the marker
// family that turns its marked elements into draw lists and indirect commands. Families differ only in what one
// element contributes, so each is one template and the pools are thin names over it.
#pragma once

#include "renderer/storage/KvTrElementLayouts.h"
#include "renderer/storage/KvTrPoolMarker.h"
#include "renderer/storage/KvTrRunPools.h"

namespace GlPool {

using ArraysMark = ActiveElementIndirectMark<ArraysIndirectCmd>;

// The 12-byte record of an indirect multi pool: which block slot holds the element.
struct IndirectRecord {
  uint32_t parameter = 0;
  uint32_t slot = 0;
  uint16_t block = 0;
  uint16_t kind = static_cast<uint16_t>(RecordKind::kIndirect);
};
static_assert(sizeof(IndirectRecord) == 12);

// A multi pool whose handles name a record in a record table rather than a block slot (the n-point pools).
template <class Ele>
class IndirectMultiPool : public BasePool {
 public:
  IndirectMultiPool() : m_slots(512, 1, 1048576), m_records(1024, 2, 1048576) {}
  ~IndirectMultiPool() override { release(); }

  // The element's memory; the handle gets the record's place. Throws KvError 6 with the pool as it was.
  Ele* allocate(uint8_t code, uint32_t parameter, uint8_t flags, KvTrElementHandle& handle) {
    uint32_t block = 0;
    uint32_t slot = 0;
    Ele* element = m_slots.allocateSlot(block, slot);
    uint32_t place = 0;
    try {
      place = m_records.allocSlot();
    } catch (...) {
      m_slots.freeSlot(block, slot);
      throw;
    }
    m_records.write(place, IndirectRecord{parameter, slot, static_cast<uint16_t>(block)});
    handle = {};
    handle.index = place;
    handle.code = code;
    handle.flags = flags & kKvTrHandleFlagNibble;
    return element;
  }
  bool free(const KvTrElementHandle& handle) {
    IndirectRecord record;
    if (!m_records.freeSlot(handle.index, &record))
      return false;
    m_slots.freeSlot(record.block, record.slot);
    return true;
  }
  void release() {
    m_slots.release();
    m_records.release();
  }
  bool record(uint32_t place, IndirectRecord& out) const { return m_records.read(place, out); }
  Ele* element(const IndirectRecord& r) const { return m_slots.element(r.block, r.slot); }
  const MultiPool<Ele>& slots() const { return m_slots; }
  const SinglePoolBuffer<IndirectRecord>& records() const { return m_records; }

 private:
  MultiPool<Ele> m_slots;
  SinglePoolBuffer<IndirectRecord> m_records;
};

// One growable buffer with the renderer's word beside it (the attribute pool keeps its storage buffer's name there).
template <class Ele>
class SinglePool : public BasePool {
 public:
  SinglePool(uint64_t step, uint64_t factor, uint64_t cap) : buffer(step, factor, cap) {}

  SinglePoolBuffer<Ele> buffer;
  uint32_t rendererWord = 0;
};

// Fixed-size elements of V vertices each in a multi pool: the draw list is an index list of V indices an element.
template <class Ele, uint32_t V, int kBanks>
class KvGlFixedPool : public MultiPool<Ele>, public GlPoolMarker<ActiveIndexMark<V>, ArraysMark, kBanks> {
  using Marker = GlPoolMarker<ActiveIndexMark<V>, ArraysMark, kBanks>;

 public:
  KvGlFixedPool(uint32_t step, uint32_t factor) : MultiPool<Ele>(step, factor, 1048576) {}

  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t) override { list.appendIndices(element * V, V); }
  void appendIndirectCmd(typename Marker::CmdList& list, uint32_t element, uint32_t instances, uint32_t) override {
    list.append({V, 0, element * V, 0}, instances, {element});
  }
  uint32_t blockCount() const override { return MultiPool<Ele>::blockCount(); }
  uint32_t blockOf(const KvTrElementHandle& handle) const override { return handle.blockWord(); }
  uint32_t blockCapacity(uint32_t block) const override { return MultiPool<Ele>::blockCapacity(block); }
  bool fixedVertexCount(uint32_t& n) const override {
    n = V;
    return true;
  }
};

template <class Ele>
using KvGl1PointPool = KvGlFixedPool<Ele, 1, 1>;
template <class Ele>
using KvGl2PointPool = KvGlFixedPool<Ele, 2, 2>;
template <class Ele>
using KvGl3PointPool = KvGlFixedPool<Ele, 3, 3>;
template <class Ele>
using KvGlDyn2PointPool = KvGlFixedPool<Ele, 2, 2>;
template <class Ele>
using KvGlDyn3PointPool = KvGlFixedPool<Ele, 3, 2>;
template <class Ele>
using KvGlDyn4PointPool = KvGlFixedPool<Ele, 4, 3>;

// Rows: each row draws its own vertex count, so its draw list carries {0, vertex count, row value, element}.
template <class Ele>
class KvGlDynRowPool : public MultiPool<Ele>,
                       public GlPoolMarker<ActiveElementMarkEx, ActiveElementIndirectMarkEx<ArraysIndirectCmd>, 2> {
  using Marker = GlPoolMarker<ActiveElementMarkEx, ActiveElementIndirectMarkEx<ArraysIndirectCmd>, 2>;

 public:
  KvGlDynRowPool() : MultiPool<Ele>(2048, 2, 1048576) {}

  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t block) override {
    const Ele* row = this->element(block, element);
    if (row)
      list.append({0u, row->vertexCount, row->attribute, element});
  }
  void appendIndirectCmd(typename Marker::CmdList& list, uint32_t element, uint32_t instances,
                         uint32_t block) override {
    const Ele* row = this->element(block, element);
    if (row)
      list.append({row->vertexCount, 0, 0, 0}, instances, {row->attribute, element});
  }
  uint32_t blockCount() const override { return MultiPool<Ele>::blockCount(); }
  uint32_t blockOf(const KvTrElementHandle& handle) const override { return handle.blockWord(); }
  uint32_t blockCapacity(uint32_t block) const override { return MultiPool<Ele>::blockCapacity(block); }
  bool fixedVertexCount(uint32_t& n) const override {
    n = 1;
    return false;
  }
};

// Elements of exactly M points, reached through their records: the draw list carries {p M, M, parameter word}.
template <class P, int M>
class KvGlNPointPool : public IndirectMultiPool<GlEleNPoint<P, M>>,
                       public GlPoolMarker<ActiveElementMark, ArraysMark, 6> {
  using Marker = GlPoolMarker<ActiveElementMark, ArraysMark, 6>;

 public:
  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t) override {
    IndirectRecord r;
    if (this->record(element, r))
      list.append({r.slot * M, uint32_t{M}, r.parameter});
  }
  void appendIndirectCmd(typename Marker::CmdList& list, uint32_t element, uint32_t instances, uint32_t) override {
    IndirectRecord r;
    if (this->record(element, r))
      list.append({uint32_t{M}, 0, r.slot * M, 0}, instances, {r.parameter});
  }
  uint32_t blockCount() const override { return this->slots().blockCount(); }
  uint32_t blockOf(const KvTrElementHandle& handle) const override {
    IndirectRecord r;
    return this->record(handle.index, r) ? r.block : kKvTrNone;
  }
  uint32_t blockCapacity(uint32_t block) const override { return this->slots().blockCapacity(block); }
  bool fixedVertexCount(uint32_t& n) const override {
    n = 1;
    return false;
  }
};

// Runs of vertices: the draw list carries {run first, run length, parameter word}.
template <class T, int kBanks>
class KvGlAnyRunPool : public AnyMultiPool<T>, public GlPoolMarker<ActiveElementMark, ArraysMark, kBanks> {
  using Marker = GlPoolMarker<ActiveElementMark, ArraysMark, kBanks>;

 public:
  KvGlAnyRunPool() : AnyMultiPool<T>(131072, 2048) {}

  void appendMarked(MarkBuffer& list, uint32_t element, uint32_t) override {
    RunRecord r;
    if (this->run(element, r))
      list.append({r.start, r.size, r.parameter});
  }
  void appendIndirectCmd(typename Marker::CmdList& list, uint32_t element, uint32_t instances, uint32_t) override {
    RunRecord r;
    if (this->run(element, r))
      list.append({r.size, 0, r.start, 0}, instances, {r.parameter});
  }
  uint32_t blockCount() const override { return AnyMultiPool<T>::blockCount(); }
  uint32_t blockOf(const KvTrElementHandle& handle) const override {
    RunRecord r;
    return this->run(handle.index, r) ? r.block : kKvTrNone;
  }
  uint32_t blockCapacity(uint32_t block) const override { return AnyMultiPool<T>::blockCapacity(block); }
  bool fixedVertexCount(uint32_t& n) const override {
    n = 1;
    return false;
  }
};

}  // namespace GlPool

template <class P>
using KvGlAnyPointPool = GlPool::KvGlAnyRunPool<P, 7>;
template <class T>
using KvGlAnyPointPoolBaseEx = GlPool::KvGlAnyRunPool<T, 1>;
template <class P, int M>
using KvGlNPointPool = GlPool::KvGlNPointPool<P, M>;

using KvGlPoint3dPool = GlPool::KvGl1PointPool<GlEle1Point<KvGePoint3d>>;
using KvGlPoint2dPool = GlPool::KvGl1PointPool<GlEle1Point<KvGePoint2d>>;
using KvGlLine3dPool = GlPool::KvGl2PointPool<GlEle2Point<KvGePoint3d>>;
using KvGlLine2dPool = GlPool::KvGl2PointPool<GlEle2Point<KvGePoint2d>>;
using KvGlTriangle3dPool = GlPool::KvGl3PointPool<GlEle3Point<KvGePoint3d>>;
using KvGlTriangle2dPool = GlPool::KvGl3PointPool<GlEle3Point<KvGePoint2d>>;
using KvGlDyn2Point3dPool = GlPool::KvGlDyn2PointPool<GlEleDyn2Point<KvGePoint3d>>;
using KvGlDyn2Point2dPool = GlPool::KvGlDyn2PointPool<GlEleDyn2Point<KvGePoint2d>>;
using KvGlDyn3Point3dPool = GlPool::KvGlDyn3PointPool<GlEleDyn3Point<KvGePoint3d>>;
using KvGlDyn3Point2dPool = GlPool::KvGlDyn3PointPool<GlEleDyn3Point<KvGePoint2d>>;
using KvGlDyn4Point3dPool = GlPool::KvGlDyn4PointPool<GlEleDyn4Point<KvGePoint3d>>;
using KvGlDyn4Point2dPool = GlPool::KvGlDyn4PointPool<GlEleDyn4Point<KvGePoint2d>>;
using KvGlDynRow3dPool = GlPool::KvGlDynRowPool<GlEleDynRow<KvGePoint3d>>;
using KvGlDynRow2dPool = GlPool::KvGlDynRowPool<GlEleDynRow<KvGePoint2d>>;
using KvGlTtfTextPool = GlPool::KvGl1PointPool<TextData>;
