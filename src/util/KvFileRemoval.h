// Removes a file from the disk, quietly: a file that is not there, or cannot go, stays as it is.
#pragma once

#include <string>

void kvRemoveFile(const std::wstring& path);
