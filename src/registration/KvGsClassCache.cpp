// Class caches: filled by name on first use.
#include "registration/KvGsClassCache.h"

KvRxClass* KvGsClassCache::get() {
  KvRxClass* cls = cached();
  if (!cls) {
    cls = kvrxFindKvRxClass(m_name);
    if (cls)
      set(cls);
  }
  return cls;
}
