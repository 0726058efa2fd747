/*
 * Asks Windows for a window's client area and the process's memory use, answering with zeros when
 * a call fails.
 */
#include "pixels/win32/Win32Queries.h"

#include <psapi.h>

void getWindowClientRect(HWND window, RECT& rect) {
  RECT client = {};
  if (!GetClientRect(window, &client))
    client = {};
  rect = client;
}

uint64_t processWorkingSetMiB() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
    return 0;
  return static_cast<uint64_t>(counters.WorkingSetSize) >> 20;
}
