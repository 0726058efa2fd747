// Marks what kvgs.dll exports. A host that includes these headers imports the same names.
#pragma once

#if defined(_WIN32)
#if defined(KVGS_BUILD)
#define KVGS_API __declspec(dllexport)
#else
#define KVGS_API __declspec(dllimport)
#endif
#else
#define KVGS_API __attribute__((visibility("default")))
#endif
