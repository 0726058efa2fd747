// The record container of the optimized two-dimensional metafiler: the head of a singly linked chain of records
// (linked through their `next`), which it owns.
//
// A container that the metafiler makes for recording has room for its first records in its own heap block, so that
// a small entity (its traits and a line) costs one block instead of one for the container and one per record. The
// room is handed out in recording order; a record that does not fit gets a block of its own, and the block is cut
// to what was used when recording ends. Records in that room are destroyed by the container, never deleted alone.
// The block is a bare one of the thread heaps: the container keeps the number of its heap itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "metafile/base/KvMfGeometryContainer.h"
#include "util/KvThreadHeap.h"

class KvMfGeoRecord2d;
class KvMfGeoRecordSelectorOpt2d;

class KvMfGeoContainerOpt2d : public KvMfGeometryContainer {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoContainerOpt2d);
  // One container per entity, made on every regeneration thread at once: only createWithInlineRecords makes them on
  // the heap, in a bare block whose heap the container names, and deleting one reads that name before the
  // container is destroyed.
  static void* operator new(size_t size) = delete;
  static void operator delete(KvMfGeoContainerOpt2d* container, std::destroying_delete_t) noexcept;

  KvMfGeoContainerOpt2d() = default;
  // A container with room for `inlineBytes` bytes of records in its own block (at most kMaxInlineBytes).
  static KvSmartPtr<KvMfGeometryContainer> createWithInlineRecords(size_t inlineBytes);
  static constexpr size_t kMaxInlineBytes = 1024;
  ~KvMfGeoContainerOpt2d() override;
  KvMfGeoContainerOpt2d(const KvMfGeoContainerOpt2d&) = delete;
  KvMfGeoContainerOpt2d& operator=(const KvMfGeoContainerOpt2d&) = delete;

  int32_t containerKind() const override { return kOpt2d; }
  // A chain of trait records only is emptied: the entity drew nothing.
  void endRecord() override;
  void clear() override;
  bool isEmpty() const override { return m_first == nullptr; }
  bool hasGeometry() const override;
  // Plays every record in order; in the two-pass modes only the records of the pass, stopping when the player is
  // told to stop or is done.
  bool play(KvMfMetafilerBase& metafiler, KvMfPlayMode mode) override;
  // Hit-tests the records through the metafiler's record selector; answers whether the entity was hit.
  bool select(KvMfMetafilerBase& metafiler) override;
  // The same walk in the record selector's trial, where a hit is noted and not reported.
  bool maySelect(KvMfMetafilerBase& metafiler) override;

  KvMfGeoRecord2d* firstRecord() const { return m_first; }
  // Whether the records are trait records and one line record, whose select is then that of the line's two ends
  // (KvMfGeoRecordSelectorOpt2d::selectLinePoints): the ends as the line tests them. With `marker` given, also the
  // current marker that the selects of the trait records before the line leave for it (kKvGiNoMarker, where a walk
  // starts, when none names one).
  bool isOneLine(KvGePoint3d (&ends)[2], KvGsMarker* marker = nullptr) const;
  // Takes ownership of a chain that starts empty.
  void setFirstRecord(KvMfGeoRecord2d* record) { m_first = record; }

  // The next `size` bytes of the room in the container's block, for a record that the container will own; null
  // when the rest of the room is smaller. Records need no more than pointer alignment.
  void* takeInlineSpace(size_t size);
  // Whether a record lies in the container's own block.
  bool holdsInline(const KvMfGeoRecord2d* record) const;
  size_t inlineCapacity() const { return size_t(m_inlineCapacity) * kInlineUnit; }
  size_t inlineUsed() const { return size_t(m_inlineUsed) * kInlineUnit; }

 private:
  // Records in the room start at pointer alignment, so the room is counted in pointer-sized units.
  static constexpr size_t kInlineUnit = alignof(void*);
  static_assert(kMaxInlineBytes / kInlineUnit <= UINT8_MAX);

  char* inlineSpace() const;

  KvMfGeoRecord2d* m_first = nullptr;
  // Units of room after the object in its block, and how many of them records took.
  uint8_t m_inlineCapacity = 0;
  uint8_t m_inlineUsed = 0;
  // The thread heap of the container's block; meaningless for a container that is not on the heap.
  KvThreadHeapId m_heap = 0;
};

KvRxObject* kvMfCreateGeoContainerOpt2d();
