// The fonts folder beside the running program.
#include <unistd.h>

#include <climits>
#include <string>

#include "kvbase/gi/text/KvGiFont.h"

std::string kvgiFontsFolder() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string below takes its length from the result; on
  // failure the relative folder is answered.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0)
    return "fonts";
  std::string program(path, size_t(length));
  const size_t slash = program.find_last_of('/');
  return slash == std::string::npos ? "fonts" : program.substr(0, slash) + "/fonts";
}
