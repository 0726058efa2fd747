// The drawing-database library's interface version, as that library answers it.
#pragma once

#include <cstdint>

uint32_t kvgsDatabaseApiVersion();
