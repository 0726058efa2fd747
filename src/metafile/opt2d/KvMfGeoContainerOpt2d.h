// The record container of the optimized two-dimensional metafiler: the head of a singly linked chain of records
// (linked through their `next`), which it owns.
#pragma once

#include "metafile/base/KvMfGeometryContainer.h"
#include "util/KvThreadHeap.h"

class KvMfGeoRecord2d;
class KvMfGeoRecordSelectorOpt2d;

class KvMfGeoContainerOpt2d : public KvMfGeometryContainer {
 public:
  KVGS_DECLARE_MEMBERS(KvMfGeoContainerOpt2d);
  // One container per entity, made on every regeneration thread at once.
  static void* operator new(size_t size) { return kvThreadHeapAllocate(size); }
  static void operator delete(void* block) noexcept { kvThreadHeapFree(block); }

  KvMfGeoContainerOpt2d() = default;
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
  // Takes ownership of a chain that starts empty.
  void setFirstRecord(KvMfGeoRecord2d* record) { m_first = record; }

 private:
  KvMfGeoRecord2d* m_first = nullptr;
};

KvRxObject* kvMfCreateGeoContainerOpt2d();
