// `kvhost modules`: loads kvgs.dll as the host does, lists what its load registered, unloads it and lists what is
// left of that; then loads and unloads it once more, to show that a second load works alike.
#pragma once

#include <iosfwd>
#include <string>

// Runs the load, the listing and the unload; answers the command's exit code.
int runModulesCommand(const std::wstring& moduleFile, std::ostream& out);
