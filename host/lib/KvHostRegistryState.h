// What the runtime holds at one moment, as the host sees it: the registered classes in registration order with
// their parents, the system registry's entries with the class of each object, and whether the host singleton holds
// a graphics service. Names only, so that a state
// stays readable after the classes it lists were freed.
#pragma once

#include <string>
#include <vector>

struct KvHostClassEntry {
  std::wstring name;
  std::wstring parent;  // empty for the root class
  friend bool operator==(const KvHostClassEntry&, const KvHostClassEntry&) = default;
};

struct KvHostRegistryEntry {
  std::wstring key;
  std::wstring className;  // empty when the object has no runtime class
  friend bool operator==(const KvHostRegistryEntry&, const KvHostRegistryEntry&) = default;
};

struct KvHostRegistryState {
  std::vector<KvHostClassEntry> classes;
  std::vector<KvHostRegistryEntry> entries;
  bool graphicsService = false;

  bool hasClass(const std::wstring& name) const;
  bool hasEntry(const std::wstring& key) const;
};

KvHostRegistryState kvhostRegistryState();

// What `later` holds that `earlier` does not, in `later`'s order.
KvHostRegistryState kvhostAddedSince(const KvHostRegistryState& earlier, const KvHostRegistryState& later);
