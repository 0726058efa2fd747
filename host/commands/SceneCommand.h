// `kvhost scene SCENE [--entities N]`: loads a scene into a database and prints one JSON line of what it holds.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

// Loads the scene and writes its summary line to out; a scene that cannot be read writes one line to err.
// Answers the command's exit code.
int runSceneCommand(const std::string& scene, size_t entities, const std::wstring& builtinFolder, std::ostream& out,
                    std::ostream& err);
