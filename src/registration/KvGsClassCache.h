// The cached descriptor of one runtime class of this library, and the members that every such class declares.
// The library registers its classes by name at load (see KvGsClassRegistration.h); isA answers the cache, which is
// filled by a lookup by name when it is empty.
#pragma once

#include <atomic>

#include "kvbase/rx/KvRxClass.h"

class KvGsClassCache {
 public:
  explicit constexpr KvGsClassCache(const wchar_t* name) : m_name(name) {}
  KvGsClassCache(const KvGsClassCache&) = delete;
  KvGsClassCache& operator=(const KvGsClassCache&) = delete;

  const wchar_t* name() const { return m_name; }
  // The cached descriptor; an empty cache is filled by looking the name up (and stays empty when none is found).
  KvRxClass* get();
  // The cached descriptor as it stands, without a lookup.
  KvRxClass* cached() const { return m_class.load(std::memory_order_acquire); }
  void set(KvRxClass* cls) { m_class.store(cls, std::memory_order_release); }
  void clear() { set(nullptr); }

 private:
  const wchar_t* m_name;
  std::atomic<KvRxClass*> m_class{nullptr};
};

// Declares the runtime-class members of a class of this library: its cache, desc() and isA().
#define KVGS_DECLARE_MEMBERS(ClassName) \
  static KvGsClassCache s_classCache;   \
  static KvRxClass* desc();             \
  KvRxClass* isA() const override

// Defines them; the runtime class bears the C++ class's name.
#define KVGS_DEFINE_MEMBERS(ClassName)                              \
  constinit KvGsClassCache ClassName::s_classCache{L## #ClassName}; \
  KvRxClass* ClassName::desc() { return s_classCache.get(); }       \
  KvRxClass* ClassName::isA() const { return desc(); }
