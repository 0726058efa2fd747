// The modules command.
#include "commands/ModulesCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/KvHostCommands.h"
#include "lib/KvHostModules.h"
#include "lib/KvHostRegistryState.h"
#include "lib/KvHostText.h"

namespace {

constexpr const wchar_t* kGraphicsModuleFile = L"kvgs.dll";
constexpr int kLoadCycles = 2;

struct Cycle {
  KvHostRegistryState loaded;  // what the load added
  KvHostRegistryState left;    // what the unload left of it
};

// Keeps what `own` names: the module's own classes and entries.
KvHostRegistryState ownPart(const KvHostRegistryState& state, const KvHostRegistryState& own) {
  KvHostRegistryState out;
  for (const KvHostClassEntry& cls : state.classes) {
    if (own.hasClass(cls.name))
      out.classes.push_back(cls);
  }
  for (const KvHostRegistryEntry& entry : state.entries) {
    if (own.hasEntry(entry.key))
      out.entries.push_back(entry);
  }
  out.graphicsService = state.graphicsService && own.graphicsService;
  return out;
}

void printState(const KvHostRegistryState& state, std::ostream& out) {
  for (const KvHostClassEntry& cls : state.classes)
    out << "  class " << kvhostNarrow(cls.name) << " : " << kvhostNarrow(cls.parent) << "\n";
  for (const KvHostRegistryEntry& entry : state.entries)
    out << "  registry " << kvhostNarrow(entry.key) << " : " << kvhostNarrow(entry.className) << "\n";
  if (state.graphicsService)
    out << "  graphics service held by the host\n";
}

bool isEmpty(const KvHostRegistryState& state) {
  return state.classes.empty() && state.entries.empty() && !state.graphicsService;
}

}  // namespace

// The base library describes its own classes and services on first use, which a module's first load often is, and
// they stay for the process. What the module itself registers is therefore read from its second load, which finds
// the library's part already there; both loads are listed with that part left out.
int runModulesCommand(const std::wstring& moduleFile, std::ostream& out) {
  Cycle cycles[kLoadCycles];
  KvHostRegistryState own;
  for (Cycle& cycle : cycles) {
    const KvHostRegistryState before = kvhostRegistryState();
    auto module = kvhostLoadModule(moduleFile);
    cycle.loaded = kvhostAddedSince(before, kvhostRegistryState());
    module->unload();
    cycle.left = kvhostAddedSince(before, kvhostRegistryState());
    own = cycle.loaded;
  }
  for (const Cycle& cycle : cycles) {
    out << "load " << kvhostNarrow(moduleFile) << "\n";
    printState(ownPart(cycle.loaded, own), out);
    out << "unload " << kvhostNarrow(moduleFile) << "\n";
    const KvHostRegistryState left = ownPart(cycle.left, own);
    if (isEmpty(left))
      out << "  nothing left\n";
    else
      printState(left, out);
  }
  return 0;
}

void installModulesCommand(CLI::App& app, int& exitCode) {
  CLI::App* command =
      app.add_subcommand("modules", "load and unload kvgs.dll twice, listing what each load registers and leaves");
  command->callback([&exitCode] { exitCode = runModulesCommand(kGraphicsModuleFile, std::cout); });
}
