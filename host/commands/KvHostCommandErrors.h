// How the commands that read a scene and draw it report what stopped them.
#pragma once

#include <iosfwd>

// What the host says when an allocation fails, wherever that happens: the command stops before it writes anything.
inline constexpr const char* kKvHostOutOfMemory = "out of memory: the drawing needs more than the system gives";

// Called inside a catch handler: a refused scene answers kKvHostBadInput, a host or library error or a failed
// allocation kKvHostFailure, each after one line on `err`; any other exception goes on to the caller.
int kvhostReportCurrentError(std::ostream& err);
