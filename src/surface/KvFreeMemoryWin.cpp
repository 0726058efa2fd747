// The free physical memory that the layout-cache rules weigh, as Windows reports it.
#include "surface/KvGsLayoutCachePolicy.h"

#include <windows.h>

int64_t kvReadFreePhysicalMemoryMiB() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status))
    return -1;
  return static_cast<int64_t>(status.ullAvailPhys >> 20);
}
