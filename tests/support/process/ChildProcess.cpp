// Child processes with their output collected through one pipe.
#include "support/process/ChildProcess.h"

#include <windows.h>

#include <string>
#include <thread>

#include "lib/KvHostModules.h"

ChildResult runChild(const std::wstring& program, const std::wstring& arguments, uint32_t timeLimitMs) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    result.output = "CreatePipe failed with error " + std::to_string(GetLastError()) + "\n";
    return result;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring commandLine = L"\"" + kvhostExecutableFolder() + program + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  // Under Wine a process start can fail with ERROR_INTERNAL_ERROR while many processes start and end at once (the
  // emulator's own start-up of the new process, before any of our code runs); such a start is tried again a few
  // times. Every other failure, and one that persists, fails the test with its error.
  DWORD error = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    result.started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    if (result.started)
      break;
    error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR)
      break;
    Sleep(200);
  }
  if (!result.started)
    result.output = "CreateProcess failed with error " + std::to_string(error) + "\n";
  // The child holds its own copy of the write end; closing ours lets ReadFile see the end of its output.
  CloseHandle(writeEnd);
  if (result.started) {
    // The output is read beside the wait, so that a child that never ends (nor closes its output) is seen at the
    // time limit. Ending it closes its copy of the write end, and the reader sees the end of the output.
    std::string output;
    std::thread reader([readEnd, &output] {
      char buffer[512];
      DWORD read = 0;
      while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        output.append(buffer, read);
    });
    if (WaitForSingleObject(process.hProcess, timeLimitMs) == WAIT_TIMEOUT) {
      result.timedOut = true;
      TerminateProcess(process.hProcess, kChildTimedOutExitCode);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    reader.join();
    result.output = std::move(output);
    if (result.timedOut)
      result.output += "the child was still running after " + std::to_string(timeLimitMs) + " ms and was ended\n";
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    result.exitCode = exitCode;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  std::erase(result.output, '\r');
  return result;
}
