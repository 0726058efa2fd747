// Window and process queries that the devices and layouts size and measure themselves with.
#pragma once

#include <windows.h>

#include <cstdint>

// The window's client rectangle; a zero rectangle when the window cannot answer.
void getWindowClientRect(HWND window, RECT& rect);

// The process's working set in MiB, rounded down; 0 when the counters cannot be read.
uint64_t processWorkingSetMiB();
