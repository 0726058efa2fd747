// Free functions of the database library that the graphics module calls on a database and its objects: turning a
// read open into a write open, evaluating the database's fields, reading a dictionary variable, and telling the
// database's own classes from those of other modules.
#pragma once

#include <string>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbObjectId.h"

class KvDbDatabase;
class KvDbObject;

// Turns a read open of the object into a write open; eNotApplicable for null.
Kvix::ErrorStatus kvdbUpgradeOpen(KvDbObject* object);

// Evaluates the fields of a database for an evaluation context (of the given objects, or all when objectIds is
// null) and answers how many were found and evaluated. This database's texts hold no fields, so both counts are 0.
Kvix::ErrorStatus kvdbEvaluateFields(KvDbDatabase* database, int32_t context, const KvDbObjectIdArray* objectIds,
                                     const KvDbObjectIdArray* fieldIds, const wchar_t* propertyName,
                                     int32_t evaluationFlags, int32_t* foundCount, int32_t* evaluatedCount, bool quiet);

// A variable kept in a database's variable dictionary, as text.
class KvDbDictionaryVar : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbDictionaryVar);
  KvDbDictionaryVar(std::wstring name, std::wstring value) : m_name(std::move(name)), m_value(std::move(value)) {}
  const std::wstring& name() const { return m_name; }
  const std::wstring& value() const { return m_value; }
  // The value as a whole number; false (value untouched) when the text is none.
  bool valueAs(int& value) const;

 private:
  std::wstring m_name;
  std::wstring m_value;
};

// The dictionary variable of that name (ignoring case), or null. The dictionary holds OLEFRAME, which the database
// keeps among its system variables.
KvSmartPtr<KvDbDictionaryVar> kvDbGetDictionaryVar(const KvDbDatabase* database, const wchar_t* name);

// Whether the object is of a class that another module added (a custom object): every class of the database
// library itself bears the "KvDb" prefix.
bool kvdbIsCustomObject(const KvDbObject* object);

// The class of association networks, which this database does not have: null unless a module registered
// "KvDbAssocNetwork".
KvRxClass* kvdbGetAssocNetworkDesc();
