// kvhost.exe: the host application of the kvgs graphics system.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "lib/KvHostMain.h"

namespace {

// The command line as UTF-8: argv holds it in the ANSI code page, which cannot spell every file name.
std::string utf8(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1)
    return {};
  std::string out(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
  out.pop_back();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide)
    return kvhostMain(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i)
    arguments.push_back(utf8(wide[i]));
  LocalFree(wide);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  return kvhostMain(int(pointers.size()), pointers.data());
}
