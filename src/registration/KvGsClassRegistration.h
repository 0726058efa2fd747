// How this library registers its runtime classes: one rule for every class, applied row by row to tables that keep
// the fixed registration order. A row names the class (through its cache), its parent and its pseudo-constructor;
// adding a class to a table is one line.
#pragma once

#include <span>

#include "registration/KvGsClassCache.h"

struct KvGsClassRow {
  KvGsClassCache* cache;
  const wchar_t* (*parentName)();
  KvRxPseudoConstructor constructor;
};

namespace kvgs_detail {

// A parent of this library is named by its cache, which knows the name even before the parent is registered; a
// parent of the base or database library by its descriptor, which describes itself on first use.
template <class Parent>
const wchar_t* parentNameOf() {
  if constexpr (requires { Parent::s_classCache; })
    return Parent::s_classCache.name();
  else
    return Parent::desc()->name();
}

}  // namespace kvgs_detail

template <class Class, class Parent>
constexpr KvGsClassRow kvgsClassRow(KvRxPseudoConstructor constructor = nullptr) {
  return {&Class::s_classCache, &kvgs_detail::parentNameOf<Parent>, constructor};
}

// Registers one class. A class of that name that is already registered counts as this library's own when it is
// the cached descriptor; any other class of that name, whether or not the cache is filled, stops the process
// through kvrx_abort with "Class mismatch".
void kvgsRegisterClass(const KvGsClassRow& row);
// Removes the class named by the cache and empties the cache, so that a later load registers it anew.
void kvgsDeleteClass(KvGsClassCache& cache);

// The rows in order; removal runs last row first.
void kvgsRegisterClasses(std::span<const KvGsClassRow> rows);
void kvgsDeleteClasses(std::span<const KvGsClassRow> rows);
