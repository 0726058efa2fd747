// Runtime-class descriptors and the class dictionary: classes are registered by name with a parent and a
// pseudo-constructor, found by name, created, and can carry protocol extensions (objects attached per protocol class).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kvbase/rx/KvRxObject.h"

using KvRxPseudoConstructor = KvRxObject* (*)();

class KvRxClass : public KvRxObject {
 public:
  KvRxClass(std::wstring name, KvRxClass* parent, KvRxPseudoConstructor constructor, std::wstring appName);
  ~KvRxClass() override;

  KvRxClass* isA() const override;

  const wchar_t* name() const { return m_name.c_str(); }
  const std::wstring& appName() const { return m_appName; }
  KvRxClass* myParent() const { return m_parent; }
  KvRxPseudoConstructor constructor() const { return m_constructor; }
  bool isDerivedFrom(const KvRxClass* other) const;

  // A new object made by the pseudo-constructor, or null when the class has none.
  KvRxObject* create() const;

  // Protocol extensions. addX answers the object that was attached for that protocol before (the caller owns it);
  // delX detaches and answers it; getX looks it up along the parent chain.
  KvRxObject* addX(const KvRxClass* protocol, KvRxObject* extension);
  KvRxObject* delX(const KvRxClass* protocol);
  KvRxObject* getX(const KvRxClass* protocol) const;

  static KvRxClass* desc();

 private:
  std::wstring m_name;
  KvRxClass* m_parent;
  KvRxPseudoConstructor m_constructor;
  std::wstring m_appName;
  std::map<const KvRxClass*, KvRxObject*> m_extensions;
};

// The class by name, or null when none is registered under it.
KvRxClass* kvrxFindKvRxClass(const wchar_t* name);
// Registers a new class. Answers null when the parent name is not registered or the name is taken.
// proxyFlags is kept for the interface's sake and unused.
KvRxClass* newKvRxClass(const wchar_t* name, const wchar_t* parentName, int proxyFlags = 0,
                        KvRxPseudoConstructor constructor = nullptr, const wchar_t* appName = nullptr);
// Removes the class from the dictionary and frees its descriptor. Classes derived from it keep a dangling parent
// only until they are removed themselves, which registrants do in reverse order.
void deleteKvRxClass(KvRxClass* cls);
// Every registered class, in registration order (for listings and tests).
std::vector<KvRxClass*> kvrxRegisteredClasses();

// The registered class of that name, registered first with the given parent and constructor when absent.
// The base and database libraries describe their own classes this way, once per process.
KvRxClass* kvrxEnsureClass(const wchar_t* name, KvRxClass* parent, KvRxPseudoConstructor constructor = nullptr);

// Declares desc() and isA() of a runtime class of the base or database library.
#define KVRX_DECLARE_MEMBERS(ClassName) \
  static KvRxClass* desc();             \
  KvRxClass* isA() const override

// Defines them: the descriptor is registered on first use under the class's own name.
#define KVRX_DEFINE_MEMBERS(ClassName, ParentName, Constructor)                                     \
  KvRxClass* ClassName::desc() {                                                                    \
    static KvRxClass* const cls = kvrxEnsureClass(L## #ClassName, ParentName::desc(), Constructor); \
    return cls;                                                                                     \
  }                                                                                                 \
  KvRxClass* ClassName::isA() const { return desc(); }
