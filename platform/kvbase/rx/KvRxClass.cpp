// Class descriptors and the process-wide class dictionary.
#include "kvbase/rx/KvRxClass.h"

#include <algorithm>
#include <mutex>
#include <string_view>

namespace {

// Registration order is kept beside the lookup map, so that listings show classes as they were registered. The map
// is searched by a view of the name, so that a lookup (a pick makes its selection by class name) allocates no key.
struct ClassDictionary {
  std::recursive_mutex mutex;
  std::map<std::wstring, KvRxClass*, std::less<>> byName;
  std::vector<KvRxClass*> inOrder;
};

KvRxClass* addLocked(ClassDictionary& dict, const wchar_t* name, KvRxClass* parent, KvRxPseudoConstructor constructor,
                     const wchar_t* appName);

// The root class exists from the dictionary's first use, so that any class can name it as its parent.
ClassDictionary& dictionary() {
  static ClassDictionary* const instance = [] {
    auto* dict = new ClassDictionary;  // outlives every static that unregisters
    // The new dictionary is passed in directly, because calling dictionary() here would re-enter
    // the initialization of its own static. No lock is needed, as no other thread can reach the
    // dictionary before the initializer returns.
    addLocked(*dict, L"KvRxObject", nullptr, nullptr, nullptr);
    return dict;
  }();
  return *instance;
}

// The caller holds the mutex and passes a non-null name.
KvRxClass* findLocked(ClassDictionary& dict, const wchar_t* name) {
  auto it = dict.byName.find(std::wstring_view(name));
  return it == dict.byName.end() ? nullptr : it->second;
}

KvRxClass* addLocked(ClassDictionary& dict, const wchar_t* name, KvRxClass* parent, KvRxPseudoConstructor constructor,
                     const wchar_t* appName) {
  auto* cls = new KvRxClass(name, parent, constructor, appName ? appName : L"");
  // emplace keeps an entry that is already there, so callers must first check, under the same
  // lock, that the name is free. Otherwise the list would gain a class the map does not lead to.
  dict.byName.emplace(name, cls);
  dict.inOrder.push_back(cls);
  return cls;
}

}  // namespace

KvRxClass::KvRxClass(std::wstring name, KvRxClass* parent, KvRxPseudoConstructor constructor, std::wstring appName)
    : m_name(std::move(name)), m_parent(parent), m_constructor(constructor), m_appName(std::move(appName)) {}

KvRxClass::~KvRxClass() = default;

KvRxClass* KvRxClass::desc() {
  static KvRxClass* const cls = kvrxEnsureClass(L"KvRxClass", KvRxObject::desc());
  return cls;
}

KvRxClass* KvRxClass::isA() const { return desc(); }

bool KvRxClass::isDerivedFrom(const KvRxClass* other) const {
  // The walk starts at the class itself, so a class counts as derived from itself. A null argument
  // matches nothing, as the loop ends before cls becomes null.
  for (const KvRxClass* cls = this; cls; cls = cls->m_parent) {
    if (cls == other)
      return true;
  }
  return false;
}

KvRxObject* KvRxClass::create() const { return m_constructor ? m_constructor() : nullptr; }

KvRxObject* KvRxClass::addX(const KvRxClass* protocol, KvRxObject* extension) {
  std::lock_guard lock(dictionary().mutex);
  // Indexing creates a null entry for a protocol not seen before, so the first attachment answers
  // null.
  KvRxObject*& slot = m_extensions[protocol];
  KvRxObject* previous = slot;
  slot = extension;
  return previous;
}

// Only this class's own attachment is removed; a parent's extension for the same protocol then
// shows through in getX again.
KvRxObject* KvRxClass::delX(const KvRxClass* protocol) {
  std::lock_guard lock(dictionary().mutex);
  auto it = m_extensions.find(protocol);
  if (it == m_extensions.end())
    return nullptr;
  KvRxObject* previous = it->second;
  m_extensions.erase(it);
  return previous;
}

KvRxObject* KvRxClass::getX(const KvRxClass* protocol) const {
  std::lock_guard lock(dictionary().mutex);
  // The nearest class wins: with extensions on both a parent and its child, the child's is
  // answered. An entry holding null also ends the search and hides the parent's.
  for (const KvRxClass* cls = this; cls; cls = cls->m_parent) {
    auto it = cls->m_extensions.find(protocol);
    if (it != cls->m_extensions.end())
      return it->second;
  }
  return nullptr;
}

KvRxClass* kvrxFindKvRxClass(const wchar_t* name) {
  if (!name)
    return nullptr;
  ClassDictionary& dict = dictionary();
  std::lock_guard lock(dict.mutex);
  return findLocked(dict, name);
}

KvRxClass* newKvRxClass(const wchar_t* name, const wchar_t* parentName, int, KvRxPseudoConstructor constructor,
                        const wchar_t* appName) {
  if (!name || !*name)
    return nullptr;
  ClassDictionary& dict = dictionary();
  std::lock_guard lock(dict.mutex);
  // A taken name is refused here, whereas kvrxEnsureClass answers the class already registered.
  if (findLocked(dict, name))
    return nullptr;
  KvRxClass* parent = nullptr;
  // A null or empty parent name makes a class without a parent, which therefore does not derive
  // from KvRxObject. A name that is given must already be registered.
  if (parentName && *parentName) {
    parent = findLocked(dict, parentName);
    if (!parent)
      return nullptr;
  }
  return addLocked(dict, name, parent, constructor, appName);
}

void deleteKvRxClass(KvRxClass* cls) {
  if (!cls)
    return;
  ClassDictionary& dict = dictionary();
  {
    std::lock_guard lock(dict.mutex);
    auto it = dict.byName.find(cls->name());
    // The pointer is compared as well as the name, so a different class registered under the same
    // name stays in place.
    if (it == dict.byName.end() || it->second != cls)
      return;  // not registered (or already deleted): nothing to free
    dict.byName.erase(it);
    dict.inOrder.erase(std::remove(dict.inOrder.begin(), dict.inOrder.end(), cls), dict.inOrder.end());
  }
  // By now neither the map nor the list leads to the descriptor, so it can be destroyed outside
  // the lock.
  delete cls;
}

std::vector<KvRxClass*> kvrxRegisteredClasses() {
  ClassDictionary& dict = dictionary();
  std::lock_guard lock(dict.mutex);
  // The list is copied under the lock, but its pointers still refer to the dictionary's own
  // descriptors and dangle once a class is deleted.
  return dict.inOrder;
}

KvRxClass* kvrxEnsureClass(const wchar_t* name, KvRxClass* parent, KvRxPseudoConstructor constructor) {
  ClassDictionary& dict = dictionary();
  std::lock_guard lock(dict.mutex);
  // An existing class is answered as it stands, with the given parent and constructor ignored.
  // Search and insertion share one lock, so two threads cannot both register the name.
  if (KvRxClass* existing = findLocked(dict, name))
    return existing;
  return addLocked(dict, name, parent, constructor, nullptr);
}
