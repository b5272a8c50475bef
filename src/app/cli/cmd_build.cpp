// rez4410-cli build PROJECT_DIR: compiles the project into bin/bank1.bin .. bank3.bin, exactly
// as the configurator's "Update Device" step does.
#include <iostream>

#include "app/cli/CliRegistry.h"
#include "core/common/FileIO.h"
#include "core/image/USaveBincc.h"

namespace {

// The Registrar's constructor runs at static initialization and appends "build" to the shared
// command list.
rez::cli::Registrar reg("build", "Compile a project folder into bin/bank1.bin, bank2.bin and bank3.bin",
                        [](CLI::App& sub) -> std::function<int()> {
                          // CLI11 writes the parsed value into the bound string after setup
                          // returns, so the string lives in a shared_ptr that the returned action
                          // keeps alive.
                          auto folder = std::make_shared<std::string>();
                          sub.add_option("PROJECT_DIR", *folder, "Project folder")->required();
                          return [folder] {
                            rez::TImageLengths lengths;
                            // A returned error stops the command with exit code 1. The bank
                            // lengths are printed only after a successful build.
                            if (auto err = rez::BuildAndWriteImage(rez::Utf8Path(*folder), &lengths)) {
                              std::cerr << "error: " << *err << "\n";
                              return rez::cli::kExitFailure;
                            }
                            std::cout << "bank1.bin: " << lengths.bank1 << " bytes\n"
                                      << "bank2.bin: " << lengths.bank2 << " bytes\n"
                                      << "bank3.bin: " << lengths.bank3 << " bytes\n";
                            return rez::cli::kExitOk;
                          };
                        });

}  // namespace
