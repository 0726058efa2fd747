// The scene command.
#include "commands/SceneCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/KvHostCommandErrors.h"
#include "commands/KvHostCommands.h"
#include "lib/KvHostMain.h"
#include "lib/KvHostModules.h"
#include "scenes/KvSceneError.h"
#include "scenes/KvSceneReader.h"
#include "scenes/KvSceneSummary.h"

// Loads one scene and prints its one-line summary. installSceneCommand binds the arguments to
// static storage and registers a callback; when the parser runs it, runSceneCommand fills the load
// options, loads the scene and prints, turning any exception into an error line and an exit code.
// That code travels back through the caller's exitCode.
int runSceneCommand(const std::string& scene, size_t entities, const std::wstring& builtinFolder, std::ostream& out,
                    std::ostream& err) {
  KvSceneOptions options;
  options.builtinFolder = builtinFolder;
  options.lineCount = entities;
  try {
    const KvScene loaded = kvLoadScene(scene, options);
    out << kvSceneSummary(loaded) << "\n";
    return 0;
  } catch (...) {
    return kvhostReportCurrentError(err);
  }
}

void installSceneCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand("scene", "load a scene and print what its database holds");
  // The options live as long as the command line, which outlives the callback.
  static std::string scene;
  static size_t entities = 100000;
  command->add_option("scene", scene, "a built-in scene (probe, plan, parts, lines) or a scene file")->required();
  command->add_option("--entities", entities, "segments of the scene \"lines\"")
      ->check(CLI::Range(size_t(1), kSceneMaxLineCount));
  // exitCode is captured by reference, so the caller's variable must still exist when app.parse
  // runs this callback.
  command->callback([&exitCode] {
    exitCode = runSceneCommand(scene, entities, kvhostExecutableFolder() + L"scenes", std::cout, std::cerr);
  });
}
