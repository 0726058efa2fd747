// Loading and unloading modules through LoadLibrary and the library's entry point.
#include "lib/KvHostModules.h"

#include <windows.h>

#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvgs/KvgsEntry.h"
#include "lib/KvHostText.h"

namespace {

constexpr const char* kEntryPointName = "kvrxEntryPoint";

// The module object of a loaded library, which the library asks for its file and handle.
class KvHostLibraryModule : public KvRxModule {
 public:
  KvHostLibraryModule(std::wstring fileName, HMODULE library) : m_fileName(std::move(fileName)), m_library(library) {}
  std::wstring moduleName() const override { return m_fileName; }
  void* moduleHandle() const override { return m_library; }

 private:
  std::wstring m_fileName;
  HMODULE m_library;
};

bool isBareName(const std::wstring& fileName) { return fileName.find_first_of(L"\\/:") == std::wstring::npos; }

void* exportOf(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

KvgsEntryPointFn entryPointOf(void* library) {
  return reinterpret_cast<KvgsEntryPointFn>(exportOf(library, kEntryPointName));
}

}  // namespace

std::wstring kvhostExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  size_t slash = folder.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

KvHostModule::KvHostModule(std::wstring fileName, void* library, std::unique_ptr<KvRxModule> module)
    : m_fileName(std::move(fileName)), m_library(library), m_module(std::move(module)) {}

KvHostModule::~KvHostModule() { unload(); }

uint64_t KvHostModule::send(uint32_t message) const {
  KvgsEntryPointFn entry = m_library ? entryPointOf(m_library) : nullptr;
  if (!entry)
    return 0;
  const bool loading = message == static_cast<uint32_t>(KvgsEntryMessage::kLoad);
  if (loading)
    kvrxSetLoadingModule(m_module.get());
  uint64_t answer = entry(message);
  if (loading)
    kvrxSetLoadingModule(nullptr);
  return answer;
}

void* KvHostModule::symbol(const char* name) const {
  return m_library ? exportOf(m_library, name) : nullptr;
}

void KvHostModule::unload() {
  if (!m_library)
    return;
  send(static_cast<uint32_t>(KvgsEntryMessage::kUnload));
  FreeLibrary(static_cast<HMODULE>(m_library));
  m_library = nullptr;
}

std::unique_ptr<KvHostModule> kvhostLoadModule(const std::wstring& fileName) {
  const std::wstring path = isBareName(fileName) ? kvhostExecutableFolder() + fileName : fileName;
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library)
    throw KvHostError("cannot load module " + kvhostNarrow(fileName));
  if (!entryPointOf(library)) {
    FreeLibrary(library);
    throw KvHostError("module " + kvhostNarrow(fileName) + " has no entry point " + kEntryPointName);
  }
  auto module = std::make_unique<KvHostModule>(fileName, library,
                                               std::make_unique<KvHostLibraryModule>(fileName, library));
  module->send(static_cast<uint32_t>(KvgsEntryMessage::kLoad));
  return module;
}
