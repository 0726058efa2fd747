// Process-wide services of the runtime: the system registry of named objects, runtime services by number, the module
// being loaded, and the fatal stop.
#pragma once

#include <string>
#include <vector>

class KvRxObject;
class KvRxModule;

// The system registry: named objects that it owns. putAt answers the object that the key held before (now the
// caller's) or null; remove hands the object back to the caller, or null when the key is absent.
class KvRxSysRegistry {
 public:
  KvRxObject* putAt(const wchar_t* key, KvRxObject* object);
  KvRxObject* at(const wchar_t* key) const;
  KvRxObject* remove(const wchar_t* key);
  std::vector<std::wstring> keys() const;
};

KvRxSysRegistry* kvrxSysRegistry();

// Runtime services by number (the host's application service is 3). The service table does not own its objects.
enum class KvRxServiceId : int {
  kHostApplication = 3,
  kNewPaperViewport = 4,
  kDrawTest = 11,  // tells what a drawable would draw (KvGiDrawTestService)
  kPickBoxSize = 12,
  kRasterImage = 114,  // draws raster images into device contexts (KvGiRasterImageService)
};
KvRxObject* kvrxGetService(int id);
KvRxObject* kvrxGetService(KvRxServiceId id);
void kvrxSetService(KvRxServiceId id, KvRxObject* service);

// The module whose entry point is running its load message, as the dynamic linker reports it; null otherwise.
KvRxModule* kvrxLoadingModule();
void kvrxSetLoadingModule(KvRxModule* module);

// The fatal stop: writes the message to the error stream and ends the process with kKvRxAbortExitCode.
constexpr int kKvRxAbortExitCode = 134;
[[noreturn]] void kvrx_abort(const wchar_t* message);
