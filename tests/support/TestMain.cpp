// The main of every test executable. Under Wine a crash would otherwise end the process with exit code 0 (or in the
// debugger), so an unhandled structured exception is reported with the running test's name and fails the process.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

namespace {

constexpr int kCrashExitCode = 3;

LONG WINAPI reportCrash(EXCEPTION_POINTERS* info) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The test's failures so far, which often say why it crashed, are still in the buffer of a piped stdout.
  std::fflush(stdout);
  std::fprintf(stderr, "\nCRASH: exception 0x%08lx at %p in %s.%s\n",
               static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
               info->ExceptionRecord->ExceptionAddress, test ? test->test_suite_name() : "(no test)",
               test ? test->name() : "");
  std::fflush(stderr);
  ExitProcess(kCrashExitCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  SetUnhandledExceptionFilter(reportCrash);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#endif
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
