// How the commands that read a scene and draw it report what stopped them.
#pragma once

#include <iosfwd>

// Called inside a catch handler: a refused scene answers kKvHostBadInput, a host or library error kKvHostFailure,
// each after one line on `err`; any other exception goes on to the caller.
int kvhostReportCurrentError(std::ostream& err);
