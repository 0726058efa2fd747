// The interface version of the drawing-database library, which modules that load into the host pass on as theirs.
#pragma once

#include <cstdint>

// Raised whenever an interface of the library changes incompatibly.
inline constexpr uint32_t kKvDbApiVersion = 1;

uint32_t kvrxGetApiVersion();
