// The host's command table. Each command lives in a file of its own and adds itself to the command line through
// one installer; adding a command is one row in KvHostCommands.cpp.
#pragma once

#include <span>

namespace CLI {
class App;
}

// Adds the command as a sub-command of `app`. When the command runs, its exit code goes to `exitCode`.
using KvHostCommandInstaller = void (*)(CLI::App& app, int& exitCode);

struct KvHostCommand {
  const char* name;
  KvHostCommandInstaller install;
};

std::span<const KvHostCommand> kvhostCommands();

void installModulesCommand(CLI::App& app, int& exitCode);
void installSceneCommand(CLI::App& app, int& exitCode);
void installRenderCommand(CLI::App& app, int& exitCode);
void installPickCommand(CLI::App& app, int& exitCode);
void installCubeCommand(CLI::App& app, int& exitCode);
void installBenchCommand(CLI::App& app, int& exitCode);
