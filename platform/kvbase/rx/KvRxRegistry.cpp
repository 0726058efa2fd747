// The system registry, the service table, the loading module and the fatal stop.
#include "kvbase/rx/KvRxRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "kvbase/rx/KvRxObject.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::wstring, KvRxObject*> objects;
  std::map<int, KvRxObject*> services;
  KvRxModule* loadingModule = nullptr;
};

Registry& registry() {
  static Registry* const instance = new Registry;  // objects left in it at exit belong to nobody
  return *instance;
}

}  // namespace

KvRxObject* KvRxSysRegistry::putAt(const wchar_t* key, KvRxObject* object) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  KvRxObject*& slot = reg.objects[key];
  KvRxObject* previous = slot;
  slot = object;
  return previous;
}

KvRxObject* KvRxSysRegistry::at(const wchar_t* key) const {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.objects.find(key);
  return it == reg.objects.end() ? nullptr : it->second;
}

KvRxObject* KvRxSysRegistry::remove(const wchar_t* key) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.objects.find(key);
  if (it == reg.objects.end())
    return nullptr;
  KvRxObject* object = it->second;
  reg.objects.erase(it);
  return object;
}

std::vector<std::wstring> KvRxSysRegistry::keys() const {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  std::vector<std::wstring> out;
  for (const auto& entry : reg.objects)
    out.push_back(entry.first);
  return out;
}

KvRxSysRegistry* kvrxSysRegistry() {
  static KvRxSysRegistry instance;
  return &instance;
}

KvRxObject* kvrxGetService(int id) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.services.find(id);
  return it == reg.services.end() ? nullptr : it->second;
}

KvRxObject* kvrxGetService(KvRxServiceId id) { return kvrxGetService(static_cast<int>(id)); }

void kvrxSetService(KvRxServiceId id, KvRxObject* service) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  if (service)
    reg.services[static_cast<int>(id)] = service;
  else
    reg.services.erase(static_cast<int>(id));
}

KvRxModule* kvrxLoadingModule() {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  return reg.loadingModule;
}

void kvrxSetLoadingModule(KvRxModule* module) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.loadingModule = module;
}

void kvrx_abort(const wchar_t* message) {
  std::fprintf(stderr, "fatal: %ls\n", message ? message : L"");
  std::fflush(stderr);
  std::_Exit(kKvRxAbortExitCode);
}
