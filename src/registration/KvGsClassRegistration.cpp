// The registration rule of this library's runtime classes.
#include "registration/KvGsClassRegistration.h"

#include "kvbase/rx/KvRxRegistry.h"

void kvgsRegisterClass(const KvGsClassRow& row) {
  KvGsClassCache& cache = *row.cache;
  // The lookup by name comes first, so a second registration of the same descriptor never reaches
  // newKvRxClass.
  if (KvRxClass* existing = kvrxFindKvRxClass(cache.name())) {
    if (existing == cache.cached())
      return;
    kvrx_abort(L"Class mismatch");
  }
  cache.set(newKvRxClass(cache.name(), row.parentName(), 0, row.constructor));
}

void kvgsDeleteClass(KvGsClassCache& cache) {
  // get() looks the name up when the cache is empty, so a class known only by its name is deleted
  // too.
  deleteKvRxClass(cache.get());
  cache.clear();
}

void kvgsRegisterClasses(std::span<const KvGsClassRow> rows) {
  for (const KvGsClassRow& row : rows)
    kvgsRegisterClass(row);
}

void kvgsDeleteClasses(std::span<const KvGsClassRow> rows) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    kvgsDeleteClass(*row->cache);
}
