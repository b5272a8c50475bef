// rez4410-cli: the configurator's core, headless, for scripts and tests.
#include <algorithm>
#include <iostream>
#include <map>

#include "app/cli/CliRegistry.h"
#include "core/common/ProductInfo.h"

// Each registered command becomes one subcommand, and at most one of them may be given.
int main(int argc, char** argv) {
  using namespace rez::cli;
  CLI::App app{std::string(rez::kSoftwareCode) + " configurator, command-line tool"};
  app.set_version_flag("--version", std::string(rez::kSoftwareCode) + " " + rez::kSoftwareVersion);
  app.require_subcommand(0, 1);

  auto& commands = Commands();
  // Sorting by name fixes the order in which the subcommands are added, and so the order in which
  // help lists them.
  std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  std::map<CLI::App*, std::function<int()>> actions;
  for (auto& c : commands) {
    CLI::App* sub = app.add_subcommand(c.name, c.description);
    // setup adds the command's options to its subcommand and returns the action to run after
    // parsing; keying the map by subcommand lets the parsed one be found later.
    actions[sub] = c.setup(*sub);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "error: " << e.what() << "\n";
    return kExitUsage;
  }
  // Only the parsed subcommand's action runs; an exception escaping it becomes kExitFailure.
  for (auto& [sub, action] : actions) {
    if (sub->parsed()) {
      try {
        return action();
      } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return kExitFailure;
      }
    }
  }
  // No subcommand was given, so print the help and exit with the usage code.
  std::cout << app.help();
  return kExitUsage;
}
