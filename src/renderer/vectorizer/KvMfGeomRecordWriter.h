// Builds one geometry-data record of the packager: each element add goes through `add`, which marks the new handle
// with the packager's flags; `commit` puts the record on the packager's current list. A writer that goes out of
// scope uncommitted (an add threw) removes the elements it added, so nothing half-packed stays in the storage.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "renderer/vectorizer/KvGsGeomData.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"

class KvMfGeomRecordWriter {
 public:
  // Bits that the packager ORs into a handle's flags after each add.
  enum HandleBit : uint8_t { kOwnerBit = 0x10, kPatternBit = 0x20, kMeshBit = 0x40 };
  // How the reduced-detail point of a record is stored.
  enum class LodForm : uint8_t { kNone, k3d, k2d };

  explicit KvMfGeomRecordWriter(KvMfGeomDataPackagerHelper& packager, bool meshElements = false);
  ~KvMfGeomRecordWriter();
  KvMfGeomRecordWriter(const KvMfGeomRecordWriter&) = delete;
  KvMfGeomRecordWriter& operator=(const KvMfGeomRecordWriter&) = delete;

  // Runs one storage add with a fresh handle, then keeps the marked handle.
  template <class Add>
  void add(Add&& addTo) {
    KvTrElementHandle handle{};
    std::forward<Add>(addTo)(elements(), handle);
    handle.flags |= m_marks;
    m_handles.push_back(handle);
  }
  // Two handles from one add (mesh pairs): first, then second.
  template <class Add>
  void addPair(Add&& addTo) {
    KvTrElementHandle first{};
    KvTrElementHandle second{};
    std::forward<Add>(addTo)(elements(), first, second);
    first.flags |= m_marks;
    second.flags |= m_marks;
    m_handles.push_back(first);
    m_handles.push_back(second);
  }

  // A plain record of the handles added.
  void commitPlain();
  // A record with a reduced-detail point element, made unmarked with the flag byte.
  void commitWithLod(const KvGePoint3d& point, LodForm form, uint8_t flags);

  size_t count() const { return m_handles.size(); }
  uint32_t attributeIndex() const { return m_attributeIndex; }
  KvTrMetafileElements& elements() const;

 private:
  struct FreeGeomData {
    void operator()(KvGsGeomData* record) const { freeGeomData(record); }
  };
  using GeomDataPtr = std::unique_ptr<KvGsGeomData, FreeGeomData>;
  void commitRecord(GeomDataPtr record);

  KvMfGeomDataPackagerHelper& m_packager;
  uint8_t m_marks = 0;
  uint32_t m_attributeIndex = kKvTrNone;
  bool m_committed = false;
  std::vector<KvTrElementHandle> m_handles;
  KvTrElementHandle m_lod{};  // the reduced-detail point, once added
};
