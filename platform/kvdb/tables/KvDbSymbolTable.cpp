// Symbol tables and records: naming, lookup, appending and iteration.
#include "kvdb/tables/KvDbSymbolTable.h"

#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbNames.h"

KVRX_DEFINE_MEMBERS(KvDbSymbolTableRecord, KvDbObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbSymbolTable, KvDbObject, nullptr)

Kvix::ErrorStatus KvDbSymbolTableRecord::setName(const wchar_t* name) {
  if (!name || !*name)
    return Kvix::eInvalidInput;
  if (kvdbNamesEqual(m_name, name))
    return Kvix::eOk;
  if (const auto* table = kvdbPeekObject<KvDbSymbolTable>(ownerId())) {
    if (!table->allowsDuplicateNames() && !table->getAt(name, true).isNull())
      return Kvix::eDuplicateKey;
  }
  assertWriteEnabled();
  m_name = name;
  return Kvix::eOk;
}

KvDbSymbolTableIterator::KvDbSymbolTableIterator(std::vector<KvDbObjectId> ids, bool skipErased)
    : m_ids(std::move(ids)), m_skipErased(skipErased) {
  skip();
}

void KvDbSymbolTableIterator::skip() {
  while (m_skipErased && m_index < m_ids.size() && m_ids[m_index].isErased())
    ++m_index;
}

KvDbObjectPtr KvDbSymbolTableIterator::getRecord(KvDb::OpenMode mode) const {
  return KvDbObjectIdImpl::safeOpenObject(getRecordId(), mode, !m_skipErased);
}

KvDbObjectId KvDbSymbolTable::getAt(const wchar_t* name, bool getErased) const {
  if (!name)
    return {};
  for (const KvDbObjectId& id : m_records) {
    if (!getErased && id.isErased())
      continue;
    const auto* record = static_cast<const KvDbSymbolTableRecord*>(id.impl()->object());
    if (record && kvdbNamesEqual(record->getName(), name))
      return id;
  }
  return {};
}

Kvix::ErrorStatus KvDbSymbolTable::add(KvDbObjectId& recordId, KvDbSymbolTableRecord* record) {
  recordId = KvDbObjectId();
  if (!record || !record->isNewObject() || !record->isKindOf(recordClass()) || record->getName().empty())
    return Kvix::eInvalidInput;
  KvDbDatabase* db = database();
  if (!db)
    return Kvix::eNotApplicable;
  if (!allowsDuplicateNames() && !getAt(record->getName().c_str(), true).isNull())
    return Kvix::eDuplicateKey;
  assertWriteEnabled();
  record->setDatabaseDefaults(db);
  const Kvix::ErrorStatus status = db->addKvDbObject(recordId, record, objectId());
  if (status != Kvix::eOk)
    return status;
  m_records.push_back(recordId);
  onRecordAdded(record);
  return Kvix::eOk;
}

std::unique_ptr<KvDbSymbolTableIterator> KvDbSymbolTable::newIterator(bool skipErased) const {
  return std::make_unique<KvDbSymbolTableIterator>(m_records, skipErased);
}
