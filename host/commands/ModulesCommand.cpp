// The modules command.
#include "commands/ModulesCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "commands/KvHostCommands.h"
#include "lib/KvHostModules.h"
#include "lib/KvHostRegistryState.h"
#include "lib/KvHostText.h"

namespace {

constexpr const wchar_t* kGraphicsModuleFile = L"kvgs.dll";

const KvHostClassEntry* findClass(const std::vector<KvHostClassEntry>& classes, const std::wstring& name) {
  auto it = std::find_if(classes.begin(), classes.end(), [&](const KvHostClassEntry& e) { return e.name == name; });
  return it == classes.end() ? nullptr : &*it;
}

// The base and database libraries describe their own classes on first use, and a module's registration is often
// that first use (a parent is described just before its child). Such classes stay for the process; they are the
// ancestors of what the module registered and did not register themselves.
bool isDescribedOnTheWay(const KvHostClassEntry& candidate, const KvHostRegistryState& loaded,
                         const KvHostRegistryState& afterUnload) {
  for (const KvHostClassEntry& cls : loaded.classes) {
    if (afterUnload.hasClass(cls.name))
      continue;
    for (const KvHostClassEntry* parent = findClass(loaded.classes, cls.parent); parent;
         parent = findClass(loaded.classes, parent->parent)) {
      if (parent->name == candidate.name)
        return true;
    }
  }
  return false;
}

void removeDescribedOnTheWay(KvHostRegistryState& state, const KvHostRegistryState& loaded,
                             const KvHostRegistryState& afterUnload) {
  std::erase_if(state.classes, [&](const KvHostClassEntry& cls) {
    return afterUnload.hasClass(cls.name) && isDescribedOnTheWay(cls, loaded, afterUnload);
  });
}

void printState(const KvHostRegistryState& state, std::ostream& out) {
  for (const KvHostClassEntry& cls : state.classes)
    out << "  class " << kvhostNarrow(cls.name) << " : " << kvhostNarrow(cls.parent) << "\n";
  for (const KvHostRegistryEntry& entry : state.entries)
    out << "  registry " << kvhostNarrow(entry.key) << " : " << kvhostNarrow(entry.className) << "\n";
  if (state.graphicsService)
    out << "  graphics service held by the host\n";
}

}  // namespace

int runModulesCommand(const std::wstring& moduleFile, std::ostream& out) {
  const KvHostRegistryState before = kvhostRegistryState();
  auto module = kvhostLoadModule(moduleFile);
  KvHostRegistryState loaded = kvhostAddedSince(before, kvhostRegistryState());
  module->unload();
  KvHostRegistryState left = kvhostAddedSince(before, kvhostRegistryState());

  const KvHostRegistryState afterUnload = kvhostRegistryState();
  KvHostRegistryState listed = loaded;
  removeDescribedOnTheWay(listed, loaded, afterUnload);
  removeDescribedOnTheWay(left, loaded, afterUnload);

  out << "load " << kvhostNarrow(moduleFile) << "\n";
  printState(listed, out);
  out << "unload " << kvhostNarrow(moduleFile) << "\n";
  if (left.classes.empty() && left.entries.empty() && !left.graphicsService)
    out << "  nothing left\n";
  else
    printState(left, out);
  return 0;
}

void installModulesCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand("modules", "load kvgs.dll, list what it registers, unload it");
  command->callback([&exitCode] { exitCode = runModulesCommand(kGraphicsModuleFile, std::cout); });
}
