// The host's command line: one command of the command table per run.
#pragma once

// Parses the arguments and runs the command; answers the process's exit code. Bad input (an unknown command or
// option, a missing argument) and host failures print one line to the error stream and answer kKvHostBadInput
// or kKvHostFailure.
int kvhostMain(int argc, const char* const* argv);

inline constexpr int kKvHostBadInput = 2;
inline constexpr int kKvHostFailure = 1;
