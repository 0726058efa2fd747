// The dynamic linker: loads runtime extension modules (libraries that export kvrxEntryPoint) by name, gives each a
// module object, and starts and stops them through their entry point. Windows only.
#pragma once

#include <cstdint>

class KvRxModule;

// The messages of a module's entry point, uint64_t kvrxEntryPoint(uint32_t message).
enum class KvRxAppMessage : uint32_t {
  kLoad = 1,
  kUnload = 2,
};

// Loads the library `name` and sends its entry point the load message, with the new module object reported by
// kvrxLoadingModule while the message runs. A bare name is looked up in the executable's folder, ".dll" added when
// it has no extension; a name with a folder is used as it is. Answers the module object (owned by the linker until
// the unload), or null when the library cannot be loaded or exports no entry point (the library is then freed
// again). A module that is already loaded is answered as it is, without a second load message. When the load
// message throws, the module is not kept, its library is freed and a KvError reaches the caller (a copy of the
// module's KvError, or one made from another exception's text).
KvRxModule* kvrxDynamicLinkerLoadAppEx(const wchar_t* name);
// Sends the unload message, frees the library and deletes the module object. False (and nothing done) when no
// module of that name is loaded.
bool kvrxDynamicLinkerUnloadApp(const wchar_t* name);
// The loaded module of that name, or null.
KvRxModule* kvrxDynamicLinkerModule(const wchar_t* name);
