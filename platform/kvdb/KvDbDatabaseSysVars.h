// The system variables of a database that have no member of their own: a store of typed values by upper-case name,
// filled with the defaults of the variable table when the database is made.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "kvbase/ge/KvGePoint2d.h"
#include "kvbase/ge/KvGePoint3d.h"

class KvDbDatabaseSysVars {
 public:
  using Value = std::variant<int16_t, int32_t, double, std::wstring, KvGePoint2d, KvGePoint3d>;

  KvDbDatabaseSysVars();

  const Value* find(std::wstring_view upperName) const;
  void set(const std::wstring& upperName, Value value) { m_values[upperName] = std::move(value); }
  int16_t int16Value(const wchar_t* upperName) const;
  double realValue(const wchar_t* upperName) const;

 private:
  // Ordered by name and found by a view of one, so that a lookup allocates no key.
  std::map<std::wstring, Value, std::less<>> m_values;
};
