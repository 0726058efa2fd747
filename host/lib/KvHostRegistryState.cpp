// Snapshots of the class dictionary and the system registry.
#include "lib/KvHostRegistryState.h"

#include <algorithm>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnSystem.h"

namespace {

// Copies the names of registered classes and registry entries into a plain state, and subtracts
// one state from another. kvhostAddedSince runs notIn over both lists; it compares whole entries,
// so a known class name with a different parent counts as added.
template <class Entry>
std::vector<Entry> notIn(const std::vector<Entry>& earlier, const std::vector<Entry>& later) {
  std::vector<Entry> out;
  for (const Entry& entry : later) {
    if (std::find(earlier.begin(), earlier.end(), entry) == earlier.end())
      out.push_back(entry);
  }
  return out;
}

}  // namespace

bool KvHostRegistryState::hasClass(const std::wstring& name) const {
  return std::any_of(classes.begin(), classes.end(), [&](const KvHostClassEntry& e) { return e.name == name; });
}

bool KvHostRegistryState::hasEntry(const std::wstring& key) const {
  return std::any_of(entries.begin(), entries.end(), [&](const KvHostRegistryEntry& e) { return e.key == key; });
}

KvHostRegistryState kvhostRegistryState() {
  KvHostRegistryState state;
  for (const KvRxClass* cls : kvrxRegisteredClasses())
    state.classes.push_back({cls->name(), cls->myParent() ? cls->myParent()->name() : L""});
  KvRxSysRegistry* registry = kvrxSysRegistry();
  for (const std::wstring& key : registry->keys()) {
    const KvRxObject* object = registry->at(key.c_str());
    const KvRxClass* cls = object ? object->isA() : nullptr;
    // A key with a null object, or with an object without a class, is still recorded, with an
    // empty class name.
    state.entries.push_back({key, cls ? cls->name() : L""});
  }
  state.graphicsService = CJnSystem::instance()->graphicsService() != nullptr;
  return state;
}

KvHostRegistryState kvhostAddedSince(const KvHostRegistryState& earlier, const KvHostRegistryState& later) {
  // The flag is set only when the service went from absent to present; one that disappeared gives
  // false.
  return {notIn(earlier.classes, later.classes), notIn(earlier.entries, later.entries),
          later.graphicsService && !earlier.graphicsService};
}
