// The command line.
#include "lib/KvHostMain.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <iostream>
#include <new>

#include "commands/KvHostCommandErrors.h"
#include "commands/KvHostCommands.h"

namespace {

// CLI11 words its messages in one line; a line break in one is folded so that the error stays one line.
void reportBadInput(const std::string& message) {
  std::string line = message;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::cerr << "kvhost: " << line << "\n";
}

}  // namespace

int kvhostMain(int argc, const char* const* argv) {
  CLI::App app{"kvhost: the host application of the kvgs graphics system", "kvhost"};
  // At most one command; a word that names none is reported by the parser as an argument it did not expect.
  app.require_subcommand(0, 1);
  // Scene files are often Unix paths under Wine ("/tmp/plan.json"): a leading slash starts no option. Subcommands
  // made below take this setting over.
  app.allow_windows_style_options(false);
  int exitCode = 0;
  for (const KvHostCommand& command : kvhostCommands())
    command.install(app, exitCode);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    reportBadInput(error.what());
    return kKvHostBadInput;
  } catch (const std::bad_alloc&) {
    std::cerr << "kvhost: " << kKvHostOutOfMemory << "\n";
    return kKvHostFailure;
  } catch (const std::exception& error) {
    std::cerr << "kvhost: " << error.what() << "\n";
    return kKvHostFailure;
  }
  if (app.get_subcommands().empty()) {
    reportBadInput("no command given; " + app.get_name() + " --help lists them");
    return kKvHostBadInput;
  }
  std::cout.flush();
  return exitCode;
}
