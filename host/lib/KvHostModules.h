// Runtime extension modules loaded into the host through the base library's dynamic linker.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class KvRxModule;

// A failure of the host that ends the command with a one-line message.
class KvHostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One loaded module, unloaded when the handle goes (unless that happened before).
class KvHostModule {
 public:
  KvHostModule(std::wstring name, KvRxModule* module) : m_name(std::move(name)), m_module(module) {}
  KvHostModule(const KvHostModule&) = delete;
  KvHostModule& operator=(const KvHostModule&) = delete;
  ~KvHostModule();

  const std::wstring& name() const { return m_name; }
  bool isLoaded() const { return m_module != nullptr; }
  // The linker's module object for the library; null after the unload.
  KvRxModule* moduleObject() const { return m_module; }

  // Sends one message straight to the library's entry point and answers its result, reporting the module object
  // as the loading module while a load message runs, as the linker does. Nothing (0) after the unload.
  uint64_t send(uint32_t message) const;
  // An export of the library by name; null when it has none or is no longer loaded.
  void* symbol(const char* name) const;
  // Unloads through the linker: the unload message, then the library is freed.
  void unload();

 private:
  std::wstring m_name;
  KvRxModule* m_module;  // the linker's
};

// Loads a module library the way the host does (kvrxDynamicLinkerLoadAppEx), which sends it the load message. A bare
// name is looked up beside kvhost.exe. Throws KvHostError naming the module when it cannot be loaded; an error of the
// module's start-up reaches the caller as the linker's KvError.
std::unique_ptr<KvHostModule> kvhostLoadModule(const std::wstring& name);

// The folder of the running executable, with a trailing separator.
std::wstring kvhostExecutableFolder();
