// rez4410-cli ethercat-show: loads a project's EtherCAT_Master.xml as the EtherCAT master
// window does and prints the slave list as JSON.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/CliProject.h"
#include "app/cli/CliRegistry.h"
#include "app/cli/EtherCATJson.h"
#include "core/common/FileIO.h"
#include "core/ethercat/EtherCAT_Master_File.h"

namespace rez::cli {
namespace {

// Loading errors are already printed by LoadProjectSlaves and end with exit code 1. Otherwise
// there is one ConfiguredSlaveJson per slave, in list order.
int Run(const std::string& project) {
  std::filesystem::path folder;
  TDevList devList;
  ESI_DecodeCache cache;
  TConfigurationLoad load;
  if (!LoadProjectSlaves(project, folder, devList, cache, load)) return kExitFailure;
  nlohmann::json slaves = nlohmann::json::array();
  for (const TESI_File& f : devList) slaves.push_back(ConfiguredSlaveJson(f));
  // "exists" is true only for an Ok load status, and "dropped" is the load result's value as it
  // is.
  nlohmann::json out = {{"file", PathToUtf8(EtherCATMasterFile(folder))},
                        {"exists", load.status == XmlLoadResult::Ok},
                        {"dropped", load.dropped},
                        {"slaves", std::move(slaves)}};
  std::cout << out.dump(2) << std::endl;
  // Exits with 1 if writing to standard output failed.
  return std::cout ? kExitOk : kExitFailure;
}

const Registrar reg{"ethercat-show", "Print the EtherCAT slaves of a project (EtherCAT_Master.xml) as JSON",
                    [](CLI::App& sub) -> std::function<int()> {
                      auto project = std::make_shared<std::string>();
                      sub.add_option("PROJECT_DIR", *project, "The project folder")->required();
                      return [project]() { return Run(*project); };
                    }};

}  // namespace
}  // namespace rez::cli
