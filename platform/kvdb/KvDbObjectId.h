// Object ids of the drawing database and opening objects through them. An id names one database-resident object for
// the life of the process: it stays comparable and safe to open after the object was erased or its database was
// destroyed, and opening such an id answers null (or a status) instead of an object.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvixErrorStatus.h"

class KvDbDatabase;
class KvDbObject;
class KvRxClass;

using KvDbObjectPtr = KvSmartPtr<KvDbObject>;

namespace KvDb {

// How an object is opened. Opening for write tells the object's reactors that it is about to change; closing it
// tells them that it changed.
enum class OpenMode { kForRead = 0, kForWrite = 1 };

// Whether an erased object may be opened.
enum class OpenErased : bool { kNo = false, kYes = true };

}  // namespace KvDb

// The database's record of one object: its handle, its database and the object itself. Ids point at it, and the
// graphics interface keeps it as a drawable's id. The record counts the ids that refer to it, so that it outlives its
// database; the database cuts it loose (database and object set to null) when it is destroyed.
class KvDbStub {
 public:
  // The highest handle a record keeps: a database gives out no more (a record per object, so a drawing never
  // comes near it).
  static constexpr uint64_t kMaxHandle = UINT32_MAX;

  KvDbStub(KvDbDatabase* database, uint32_t handle);
  KvDbStub(const KvDbStub&) = delete;
  KvDbStub& operator=(const KvDbStub&) = delete;

  KvDbDatabase* database() const { return m_database; }
  uint64_t handle() const { return m_handle; }
  KvDbObject* object() const { return m_object.get(); }
  // The runtime class of the object; null when the database or the object is gone.
  KvRxClass* objectClass() const;
  bool isErased() const;

  // Opens the object of the id: null for a null id, an id whose database is gone, and an erased object unless
  // openErased says so. Never throws.
  // Reference counting of the record by the ids (and the database) that hold it.
  void addRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void release() const {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }

 private:
  friend class KvDbDatabase;
  ~KvDbStub();

  // A record per object: the handle and the count share one word, so that a record is 24 bytes.
  KvDbDatabase* m_database;
  KvDbObjectPtr m_object;
  uint32_t m_handle;
  mutable std::atomic<uint32_t> m_refs{0};
};

class KvDbObjectId;

// Opening objects by id.
class KvDbObjectIdImpl {
 public:
  // Opens the object of the id: null for a null id, an id whose database is gone, and an erased object unless
  // openErased says so. Never throws.
  static KvDbObjectPtr safeOpenObject(const KvDbObjectId& id, KvDb::OpenMode mode = KvDb::OpenMode::kForRead,
                                      bool openErased = false);
  // The same with the reason of a failure: eNullObjectId, eKeyNotFound (the object is gone) or eWasErased.
  static Kvix::ErrorStatus openObject(KvDbObjectPtr& object, const KvDbObjectId& id,
                                      KvDb::OpenMode mode = KvDb::OpenMode::kForRead, bool openErased = false);
};

// A value naming a database object; the null id names none. Two ids are equal when they name the same object.
class KvDbObjectId {
 public:
  KvDbObjectId() = default;
  explicit KvDbObjectId(KvDbStub* impl) : m_impl(impl) {
    if (m_impl)
      m_impl->addRef();
  }
  KvDbObjectId(const KvDbObjectId& other) : KvDbObjectId(other.m_impl) {}
  KvDbObjectId(KvDbObjectId&& other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }
  ~KvDbObjectId() {
    if (m_impl)
      m_impl->release();
  }
  KvDbObjectId& operator=(KvDbObjectId other) noexcept {
    std::swap(m_impl, other.m_impl);
    return *this;
  }

  static const KvDbObjectId kNull;

  bool isNull() const { return m_impl == nullptr; }
  // Not null, its database alive and its object present (erased objects included).
  bool isValid() const;
  bool isErased() const { return m_impl && m_impl->isErased(); }
  // The database of the object; null for the null id and after the database was destroyed.
  KvDbDatabase* database() const { return m_impl ? m_impl->database() : nullptr; }
  // The runtime class of the object; null when the id is not valid.
  KvRxClass* objectClass() const;
  uint64_t handle() const { return m_impl ? m_impl->handle() : 0; }
  KvDbStub* impl() const { return m_impl; }

  bool operator==(const KvDbObjectId& other) const { return m_impl == other.m_impl; }
  bool operator<(const KvDbObjectId& other) const { return m_impl < other.m_impl; }
  explicit operator bool() const { return !isNull(); }

 private:
  friend class KvDbBorrowedObjectId;
  KvDbStub* m_impl = nullptr;
};

// An id that names a record without counting a reference to it, for a caller that knows the record outlives the
// borrowed id: a pick reports thousands of entities of a database that holds their records all along, and counting
// each one up and down again would write to every record it reports. Whoever copies the id counts as usual.
class KvDbBorrowedObjectId {
 public:
  explicit KvDbBorrowedObjectId(KvDbStub* impl) { m_id.m_impl = impl; }
  KvDbBorrowedObjectId(const KvDbBorrowedObjectId&) = delete;
  KvDbBorrowedObjectId& operator=(const KvDbBorrowedObjectId&) = delete;
  ~KvDbBorrowedObjectId() { m_id.m_impl = nullptr; }
  const KvDbObjectId& id() const { return m_id; }

 private:
  KvDbObjectId m_id;
};

using KvDbObjectIdArray = std::vector<KvDbObjectId>;

// Opens an object: the status form of KvDbObjectIdImpl::openObject.
Kvix::ErrorStatus kvdbOpenObject(KvDbObjectPtr& object, const KvDbObjectId& id,
                                 KvDb::OpenMode mode = KvDb::OpenMode::kForRead, bool openErased = false);

// Opens an object as class T: eNotThatKindOfClass (and a null result) when the object is of another class.
template <class T>
Kvix::ErrorStatus kvdbOpenObject(KvSmartPtr<T>& object, const KvDbObjectId& id,
                                 KvDb::OpenMode mode = KvDb::OpenMode::kForRead, bool openErased = false);
