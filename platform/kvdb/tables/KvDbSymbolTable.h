// Symbol tables and their records: named records kept in insertion order, found by name ignoring case. The
// concrete tables (blocks, layers, linetypes, text styles, viewports) stand in their own headers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvdb/KvDbObject.h"

class KvDbSymbolTableRecord : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSymbolTableRecord);

  const std::wstring& getName() const { return m_name; }
  // eInvalidInput for an empty name; eDuplicateKey when another record of the owning table has it.
  Kvix::ErrorStatus setName(const wchar_t* name);

 private:
  std::wstring m_name;
};

// Walks the records of a table in order, skipping erased ones unless asked not to.
class KvDbSymbolTableIterator {
 public:
  KvDbSymbolTableIterator(std::vector<KvDbObjectId> ids, bool skipErased);
  void start() {
    m_index = 0;
    skip();
  }
  bool done() const { return m_index >= m_ids.size(); }
  void step() {
    ++m_index;
    skip();
  }
  KvDbObjectId getRecordId() const { return done() ? KvDbObjectId() : m_ids[m_index]; }
  KvDbObjectPtr getRecord(KvDb::OpenMode mode = KvDb::OpenMode::kForRead) const;

 private:
  void skip();
  std::vector<KvDbObjectId> m_ids;
  size_t m_index = 0;
  bool m_skipErased;
};

class KvDbSymbolTable : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbSymbolTable);

  // The record of that name (ignoring case), erased ones only when asked; the null id when none.
  KvDbObjectId getAt(const wchar_t* name, bool getErased = false) const;
  bool has(const wchar_t* name) const { return !getAt(name).isNull(); }
  // Appends a record to the table and to the table's database; the table must be open for write. eInvalidInput
  // for a record without a name or of the wrong class, eDuplicateKey for a name that is taken (unless the table
  // allows duplicates).
  Kvix::ErrorStatus add(KvDbObjectId& recordId, KvDbSymbolTableRecord* record);
  Kvix::ErrorStatus add(KvDbSymbolTableRecord* record) {
    KvDbObjectId id;
    return add(id, record);
  }
  std::unique_ptr<KvDbSymbolTableIterator> newIterator(bool skipErased = true) const;
  // Every record id in order, erased ones included.
  const std::vector<KvDbObjectId>& recordIds() const { return m_records; }

 protected:
  // The class that the table's records must have.
  virtual KvRxClass* recordClass() const = 0;
  // Whether two records may share a name (the viewport table's "*Active" records do).
  virtual bool allowsDuplicateNames() const { return false; }
  // Called after a record was appended (its id is set).
  virtual void onRecordAdded(KvDbSymbolTableRecord* record) {}

 private:
  friend class KvDbSymbolTableRecord;
  std::vector<KvDbObjectId> m_records;
};

// Declares a table class whose records are of class Record.
#define KVDB_DECLARE_SYMBOL_TABLE(Table)     \
  class Table : public KvDbSymbolTable {     \
   public:                                   \
    KVRX_DECLARE_MEMBERS(Table);             \
                                             \
   protected:                                \
    KvRxClass* recordClass() const override; \
  }
