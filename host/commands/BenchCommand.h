// `kvhost bench [--entities N]`: the speed and memory of drawing through the module the way render does, on the
// generated lines of N segments and on the floor plan.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

// Measures and writes one JSON object a line to out, the last line holding every figure; a failure writes one line
// to err. Answers the command's exit code.
int runBenchCommand(size_t entities, const std::wstring& builtinFolder, std::ostream& out, std::ostream& err);
