// The fonts folder beside this library's DLL.
#include <windows.h>

#include <string>

#include "kvbase/gi/text/KvGiFont.h"

std::string kvgiFontsFolder() {
  HMODULE module = nullptr;
  // The address of this very function picks the module, so a DLL finds its own folder and not the
  // program's; the reference count stays unchanged, so there is no handle to release.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&kvgiFontsFolder), &module))
    return "fonts";
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return "fonts";
  std::string file(path, length);
  const size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? "fonts" : file.substr(0, slash) + "\\fonts";
}
