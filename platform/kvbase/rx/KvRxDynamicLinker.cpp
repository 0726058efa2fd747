// The dynamic linker over LoadLibrary: one module object per loaded library, keyed by the library's handle, so that
// two spellings of one file name are one module.
#include "kvbase/rx/KvRxDynamicLinker.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxModule.h"
#include "kvbase/rx/KvRxRegistry.h"

namespace {

using EntryPoint = uint64_t (*)(uint32_t message);
constexpr const char* kEntryPointName = "kvrxEntryPoint";

class LibraryModule : public KvRxModule {
 public:
  LibraryModule(std::wstring name, HMODULE library) : m_name(std::move(name)), m_library(library) {}
  std::wstring moduleName() const override { return m_name; }
  void* moduleHandle() const override { return m_library; }
  HMODULE library() const { return m_library; }

 private:
  std::wstring m_name;
  HMODULE m_library;
};

struct Linker {
  // Recursive: a module's entry point may load or unload other modules while its message runs.
  std::recursive_mutex mutex;
  std::map<HMODULE, std::unique_ptr<LibraryModule>> modules;
};

Linker& linker() {
  // Never destroyed: modules still loaded at exit stay loaded until the process ends.
  static Linker* const instance = new Linker;
  return *instance;
}

EntryPoint entryPointOf(HMODULE library) {
  return reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(library, kEntryPointName)));
}

std::wstring executableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The file to load for a module name: bare names live beside the executable, so that the search never reaches the
// current folder or the PATH.
std::wstring libraryPath(const std::wstring& name) {
  const bool hasFolder = name.find_first_of(L"\\/:") != std::wstring::npos;
  const size_t dot = name.find_last_of(L'.');
  const bool hasExtension = dot != std::wstring::npos && name.find_first_of(L"\\/", dot) == std::wstring::npos;
  std::wstring file = hasExtension ? name : name + L".dll";
  return hasFolder ? file : executableFolder() + file;
}

// The library of a name if it is loaded, without loading it.
HMODULE loadedLibrary(const std::wstring& name) {
  HMODULE library = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, libraryPath(name).c_str(), &library))
    return nullptr;
  return library;
}

// Clears the loading module also when the entry point throws.
struct LoadingModuleScope {
  explicit LoadingModuleScope(KvRxModule* module) { kvrxSetLoadingModule(module); }
  ~LoadingModuleScope() { kvrxSetLoadingModule(nullptr); }
};

}  // namespace

KvRxModule* kvrxDynamicLinkerLoadAppEx(const wchar_t* name) {
  if (!name || !*name)
    return nullptr;
  Linker& l = linker();
  std::lock_guard lock(l.mutex);
  HMODULE library = LoadLibraryExW(libraryPath(name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library)
    return nullptr;
  auto known = l.modules.find(library);
  if (known != l.modules.end()) {
    FreeLibrary(library);  // the linker holds one reference per module, taken at its first load
    return known->second.get();
  }
  const EntryPoint entry = entryPointOf(library);
  if (!entry) {
    FreeLibrary(library);
    return nullptr;
  }
  LibraryModule* module = (l.modules[library] = std::make_unique<LibraryModule>(name, library)).get();
  // A module whose start-up throws is not kept. The exception object, its destructor and its vtable may live in
  // the library, so it is replaced by a copy made here and released before the library is freed.
  std::optional<KvError> failure;
  {
    LoadingModuleScope loading(module);
    try {
      entry(static_cast<uint32_t>(KvRxAppMessage::kLoad));
    } catch (const KvError& error) {
      failure.emplace(error.code(), error.description());
    } catch (const std::exception& error) {
      failure.emplace(Kvix::eInvalidContext, error.what());
    } catch (...) {
      failure.emplace(Kvix::eInvalidContext, "module start-up failed");
    }
  }
  if (failure) {
    l.modules.erase(library);
    FreeLibrary(library);
    throw *failure;
  }
  return module;
}

bool kvrxDynamicLinkerUnloadApp(const wchar_t* name) {
  if (!name || !*name)
    return false;
  Linker& l = linker();
  std::lock_guard lock(l.mutex);
  const HMODULE library = loadedLibrary(name);
  auto it = library ? l.modules.find(library) : l.modules.end();
  if (it == l.modules.end())
    return false;
  std::unique_ptr<LibraryModule> module = std::move(it->second);
  l.modules.erase(it);
  if (const EntryPoint entry = entryPointOf(library))
    entry(static_cast<uint32_t>(KvRxAppMessage::kUnload));
  FreeLibrary(library);
  return true;
}

KvRxModule* kvrxDynamicLinkerModule(const wchar_t* name) {
  if (!name || !*name)
    return nullptr;
  Linker& l = linker();
  std::lock_guard lock(l.mutex);
  const HMODULE library = loadedLibrary(name);
  auto it = library ? l.modules.find(library) : l.modules.end();
  return it == l.modules.end() ? nullptr : it->second.get();
}
