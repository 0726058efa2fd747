// `kvhost modules`: loads kvgs.dll as the host does, lists what its load registered, unloads it and lists what is
// left of that.
#pragma once

#include <iosfwd>
#include <string>

// Runs the load, the listing and the unload; answers the command's exit code.
int runModulesCommand(const std::wstring& moduleFile, std::ostream& out);
