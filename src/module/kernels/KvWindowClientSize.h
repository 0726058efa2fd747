// The client width and height of a host window; zero without a window system.
#pragma once

#include <cstdint>

void kvgsWindowClientSize(void* window, int32_t& width, int32_t& height);
