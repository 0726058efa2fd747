// Runs a program of the build's bin folder as a child process and collects what it prints, for tests of whole
// processes: start-ups that end the process, and kvhost's command line.
#pragma once

#include <cstdint>
#include <string>

struct ChildResult {
  bool started = false;
  uint32_t exitCode = 0;
  std::string output;  // standard output and error, interleaved, with line ends as \n; why it did not start
};

// `program` is a file name in the folder of the running test; `arguments` the rest of the command line.
ChildResult runChild(const std::wstring& program, const std::wstring& arguments);
