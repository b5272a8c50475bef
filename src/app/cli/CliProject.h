#pragma once
// The EtherCAT slaves of a project folder for the ethercat-* subcommands, loaded as the
// EtherCAT master window loads them.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/cli/CliRegistry.h"
#include "core/common/FileIO.h"
#include "core/ethercat/ESI_DecodeCache.h"
#include "core/ethercat/EtherCAT_Master_File.h"

namespace rez::cli {

// Loads EtherCAT_Master.xml of the folder `project` into `devList`; `folder` is that folder.
// False, with the reason on standard error, when the folder does not exist or the file
// cannot be read.
inline bool LoadProjectSlaves(const std::string& project, std::filesystem::path& folder, TDevList& devList,
                              ESI_DecodeCache& cache, TConfigurationLoad& load) {
  folder = Utf8Path(project);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::cerr << "error: " << project << ": no such project folder\n";
    return false;
  }
  load = Load_Configuration(devList, folder, &cache);
  if (!load) {
    std::cerr << "error: " << load.description << "\n";
    return false;
  }
  return true;
}

}  // namespace rez::cli
