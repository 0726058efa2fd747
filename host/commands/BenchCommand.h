// `kvhost bench [--entities N] [--size WxH]`: the speed and memory of drawing through the module the way render
// does, on the generated lines of N segments (100,000 and then 1,000,000 without the option) in a window of WxH.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

// Measures and writes one JSON object a line to out, the last line of each entity count holding every figure; a
// failure writes one line to err. Answers the command's exit code. entities 0 measures the default counts.
int runBenchCommand(size_t entities, const std::string& size, const std::wstring& builtinFolder, std::ostream& out,
                    std::ostream& err);
