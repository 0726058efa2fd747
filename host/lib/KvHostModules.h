// Runtime extension modules loaded into the host: the library, its module object and its entry point.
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

class KvHostModule {
 public:
  KvHostModule(std::wstring fileName, void* library, std::unique_ptr<KvRxModule> module);
  KvHostModule(const KvHostModule&) = delete;
  KvHostModule& operator=(const KvHostModule&) = delete;
  // Unloads the module when that has not happened yet.
  ~KvHostModule();

  const std::wstring& fileName() const { return m_fileName; }
  bool isLoaded() const { return m_library != nullptr; }
  KvRxModule* moduleObject() const { return m_module.get(); }

  // Sends one message to the entry point and answers its result. Only the load message reports the module as the
  // loading module, as the dynamic linker does.
  uint64_t send(uint32_t message) const;
  // An export of the library by name; null when it has none or is no longer loaded.
  void* symbol(const char* name) const;
  // Sends the unload message and frees the library.
  void unload();

 private:
  std::wstring m_fileName;
  void* m_library;
  std::unique_ptr<KvRxModule> m_module;
};

// Loads a module library the way the host does and sends it the load message. A bare file name is looked up beside
// kvhost.exe. Throws KvHostError naming the file when the library or its entry point cannot be found.
std::unique_ptr<KvHostModule> kvhostLoadModule(const std::wstring& fileName);

// The folder of the running executable, with a trailing separator.
std::wstring kvhostExecutableFolder();
