#pragma once
// Subcommands of rez4410-cli register themselves here, one file per subcommand, so that
// adding a subcommand never touches the others.
#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace rez::cli {

// Sets the options of the subcommand and returns the action that runs it (its exit code).
using Setup = std::function<std::function<int()>(CLI::App& sub)>;

struct Command {
  std::string name;
  std::string description;
  Setup setup;
};

inline std::vector<Command>& Commands() {
  static std::vector<Command> list;
  return list;
}

struct Registrar {
  Registrar(std::string name, std::string description, Setup setup) {
    Commands().push_back({std::move(name), std::move(description), std::move(setup)});
  }
};

// Exit codes shared by the subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace rez::cli
