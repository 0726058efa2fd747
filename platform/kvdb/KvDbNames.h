// Name comparison of the database: names of records, layouts, styles and system variables are matched ignoring the
// case of letters.
#pragma once

#include <cwctype>
#include <string_view>

inline bool kvdbNamesEqual(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towupper(a[i]) != std::towupper(b[i]))
      return false;
  }
  return true;
}
