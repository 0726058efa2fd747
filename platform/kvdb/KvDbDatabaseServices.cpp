// Free functions on databases and their objects.
#include "kvdb/KvDbDatabaseServices.h"

#include <cwchar>
#include <cwctype>

#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbNames.h"
#include "kvdb/KvDbObject.h"

KVRX_DEFINE_MEMBERS(KvDbDictionaryVar, KvRxObject, nullptr)

Kvix::ErrorStatus kvdbUpgradeOpen(KvDbObject* object) { return object ? object->upgradeOpen() : Kvix::eNotApplicable; }

Kvix::ErrorStatus kvdbEvaluateFields(KvDbDatabase* database, int32_t context, const KvDbObjectIdArray* objectIds,
                                     const KvDbObjectIdArray* fieldIds, const wchar_t* propertyName,
                                     int32_t evaluationFlags, int32_t* foundCount, int32_t* evaluatedCount,
                                     bool quiet) {
  if (foundCount)
    *foundCount = 0;
  if (evaluatedCount)
    *evaluatedCount = 0;
  return database ? Kvix::eOk : Kvix::eInvalidInput;
}

bool KvDbDictionaryVar::valueAs(int& value) const {
  if (m_value.empty())
    return false;
  wchar_t* end = nullptr;
  const long parsed = std::wcstol(m_value.c_str(), &end, 10);
  if (*end != L'\0')
    return false;
  value = static_cast<int>(parsed);
  return true;
}

KvSmartPtr<KvDbDictionaryVar> kvDbGetDictionaryVar(const KvDbDatabase* database, const wchar_t* name) {
  constexpr const wchar_t* kDictionaryVars[] = {L"OLEFRAME"};
  if (!database || !name)
    return nullptr;
  for (const wchar_t* known : kDictionaryVars) {
    if (!kvdbNamesEqual(known, name))
      continue;
    KvResBufPtr value = database->getSysVar(known);
    if (!value)
      return nullptr;
    return KvRxObjectImpl<KvDbDictionaryVar>::createObject(known, std::to_wstring(value->getInt32()));
  }
  return nullptr;
}

bool kvdbIsCustomObject(const KvDbObject* object) {
  if (!object)
    return false;
  return std::wcsncmp(object->isA()->name(), L"KvDb", 4) != 0;
}

KvRxClass* kvdbGetAssocNetworkDesc() { return kvrxFindKvRxClass(L"KvDbAssocNetwork"); }
