// A class of another module that bears one of kvgs's class names stops kvgs's start-up with "Class mismatch".
// The start-up runs in a child process, whose exit code and error stream the test reads.
#include <gmock/gmock.h>
#include <windows.h>

#include <string>

#include "kvbase/rx/KvRxRegistry.h"
#include "lib/KvHostModules.h"

namespace {

struct ChildResult {
  DWORD exitCode = 0;
  std::string output;  // standard output and error, interleaved
};

ChildResult runStartupHost(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring commandLine = L"\"" + kvhostExecutableFolder() + L"kvgs_startup_host.exe\" " + arguments;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  CloseHandle(writeEnd);
  ChildResult result;
  if (!started) {
    ADD_FAILURE() << "cannot start kvgs_startup_host.exe";
    CloseHandle(readEnd);
    return result;
  }
  char buffer[512];
  DWORD read = 0;
  while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0)
    result.output.append(buffer, read);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(readEnd);
  return result;
}

TEST(Startup, AForeignClassOfAKvgsNameStopsTheStartWithClassMismatch) {
  const ChildResult clean = runStartupHost(L"");
  EXPECT_EQ(clean.exitCode, 0u) << clean.output;
  EXPECT_THAT(clean.output, ::testing::HasSubstr("started and stopped"));

  for (const wchar_t* name : {L"KvGsModuleEx", L"KvixGraphicSystemServiceImpl"}) {
    const ChildResult stopped = runStartupHost(name);
    EXPECT_EQ(stopped.exitCode, static_cast<DWORD>(kKvRxAbortExitCode)) << stopped.output;
    EXPECT_THAT(stopped.output, ::testing::HasSubstr("Class mismatch"));
    EXPECT_THAT(stopped.output, ::testing::Not(::testing::HasSubstr("started and stopped")));
  }
}

}  // namespace
