// kvgs_startup_host [CLASS]: registers CLASS (when given) as another module would, then loads and unloads kvgs.dll.
// Exits 0 when both went through; a failed start-up ends the process with the runtime's fatal-stop code.
#include <cstdio>
#include <string>

#include "kvbase/rx/KvRxClass.h"
#include "lib/KvHostModules.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string name = argv[1];
    if (!newKvRxClass(std::wstring(name.begin(), name.end()).c_str(), L"KvRxObject"))
      return 1;
  }
  auto module = kvhostLoadModule(L"kvgs.dll");
  module->unload();
  std::printf("started and stopped\n");
  return 0;
}
