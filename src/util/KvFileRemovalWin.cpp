// Windows removes files by their wide path.
#include "util/KvFileRemoval.h"

#include <windows.h>

void kvRemoveFile(const std::wstring& path) { DeleteFileW(path.c_str()); }
