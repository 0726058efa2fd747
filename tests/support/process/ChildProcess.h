// Runs a program of the build's bin folder as a child process and collects what it prints, for tests of whole
// processes: start-ups that end the process, and kvhost's command line.
#pragma once

#include <cstdint>
#include <string>

struct ChildResult {
  bool started = false;
  bool timedOut = false;  // it was still running at the time limit and was ended
  uint32_t exitCode = 0;
  std::string output;  // standard output and error, interleaved, with line ends as \n; why it did not start
};

// A child that runs longer than this has hung: a test would otherwise wait for it until the test's own time runs
// out, and leave it running after.
inline constexpr uint32_t kChildTimeLimitMs = 90'000;
// The exit code of a child ended at its time limit.
inline constexpr uint32_t kChildTimedOutExitCode = 0xC0DE0124u;

// `program` is a file name in the folder of the running test; `arguments` the rest of the command line. A child
// still running after `timeLimitMs` is ended, with timedOut set and a line in its output that says so.
ChildResult runChild(const std::wstring& program, const std::wstring& arguments,
                     uint32_t timeLimitMs = kChildTimeLimitMs);
