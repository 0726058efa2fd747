// Off Windows the path goes to the C library as it stands, one byte a character.
#include "util/KvFileRemoval.h"

#include <cstdio>

void kvRemoveFile(const std::wstring& path) {
  std::string narrow(path.begin(), path.end());
  std::remove(narrow.c_str());
}
