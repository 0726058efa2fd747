// Loading and unloading modules through the dynamic linker.
#include "lib/KvHostModules.h"

#include <windows.h>

#include "kvbase/rx/KvRxDynamicLinker.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvgs/KvgsEntry.h"
#include "lib/KvHostText.h"

namespace {

// Wraps a module of the dynamic linker in a handle. kvhostLoadModule asks the linker for the
// module and throws on null; send and symbol find exports through the module object's library
// handle; unload gives the name back to the linker. Once the module pointer is null, lookups yield
// null and send answers 0.
constexpr const char* kEntryPointName = "kvrxEntryPoint";

void* exportOf(const KvRxModule* module, const char* name) {
  HMODULE library = module ? static_cast<HMODULE>(module->moduleHandle()) : nullptr;
  return library ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}

}  // namespace

std::wstring kvhostExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  size_t slash = folder.find_last_of(L"\\/");
  // Keeps the separator, so a file name can be appended directly: C:\bin\kvhost.exe gives C:\bin\.
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

KvHostModule::~KvHostModule() { unload(); }

uint64_t KvHostModule::send(uint32_t message) const {
  auto entry = reinterpret_cast<KvgsEntryPointFn>(exportOf(m_module, kEntryPointName));
  if (!entry)
    return 0;
  const bool loading = message == static_cast<uint32_t>(KvRxAppMessage::kLoad);
  if (loading)
    kvrxSetLoadingModule(m_module);
  const uint64_t answer = entry(message);
  if (loading)
    kvrxSetLoadingModule(nullptr);
  return answer;
}

void* KvHostModule::symbol(const char* name) const { return exportOf(m_module, name); }

void KvHostModule::unload() {
  if (!m_module)
    return;
  // Cleared before the linker call, so that a later unload, such as the destructor's, returns at
  // the guard above.
  m_module = nullptr;
  kvrxDynamicLinkerUnloadApp(m_name.c_str());
}

std::unique_ptr<KvHostModule> kvhostLoadModule(const std::wstring& name) {
  KvRxModule* module = kvrxDynamicLinkerLoadAppEx(name.c_str());
  if (!module)
    throw KvHostError("cannot load module " + kvhostNarrow(name));
  return std::make_unique<KvHostModule>(name, module);
}
