// rez4410-cli ethercat-add: adds a slave to a project from an ESI file exactly as the
// EtherCAT master window's Add does (copy into ESI_Files with the referenced module files,
// decode, choose the device, prepare, append), then saves EtherCAT_Master.xml.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/cli/CliProject.h"
#include "app/cli/CliRegistry.h"
#include "core/common/FileIO.h"
#include "core/ethercat/EtherCAT_Rules.h"
#include "core/lang/ULanguage.h"

namespace rez::cli {
namespace {

// The device choice comes from --device: without it, a file with several devices is an error
// (the window would ask).
class CliPrompt : public TEtherCATPrompt {
 public:
  explicit CliPrompt(int device) : device_(device) {}
  bool Confirm(int) override { return false; }
  int SelectDevice(const std::vector<TDeviceChoiceRow>& rows) override {
    count_ = rows.size();
    asked_ = true;
    return device_ >= 0 && static_cast<size_t>(device_) < rows.size() ? device_ : -1;
  }
  bool asked_ = false;
  size_t count_ = 0;

 private:
  int device_;
};

struct Options {
  std::string project, esi;
  int device = -1;
};

int Run(const Options& opt) {
  std::filesystem::path folder;
  TDevList devList;
  ESI_DecodeCache cache;
  TConfigurationLoad load;
  // Never save a list over a file that could not be read.
  if (!LoadProjectSlaves(opt.project, folder, devList, cache, load)) return kExitFailure;
  CliPrompt prompt(opt.device);
  size_t before = devList.size();
  TAddSlaveResult r = Add_EtherCAT_Slave(devList, folder, Utf8Path(opt.esi), prompt, &cache);
  switch (r.outcome) {
    case TAddSlaveResult::Failed:
      std::cerr << "error: " << r.error << "\n";
      return kExitFailure;
    case TAddSlaveResult::Refused: {
      TMessageTable texts;
      std::cerr << "error: " << texts.Get(r.message.Number) << "\n";
      return kExitFailure;
    }
    case TAddSlaveResult::NotAdded:
      if (prompt.asked_)
        std::cerr << "error: the file describes " << prompt.count_
                  << " devices: choose one with --device N (0 to " << prompt.count_ - 1 << ")\n";
      else
        std::cerr << "error: " << opt.esi << ": not a readable ESI file with at least one device\n";
      return kExitFailure;
    case TAddSlaveResult::Added:
      break;
  }
  const TESI_File& added = devList.back();
  if (opt.device > 0 && !prompt.asked_) {
    // A file with one device: the window takes it without asking; any other number is wrong.
    std::cerr << "error: --device " << opt.device << ": the file describes 1 device\n";
    return kExitUsage;
  }
  if (auto err = Save_Configuration(devList, folder)) {
    std::cerr << "error: " << *err << "\n";
    return kExitFailure;
  }
  std::cout << "added slave " << before + 1 << ": " << added.ESIFileName << " device " << added.DeviceIndex
            << "\n";
  return kExitOk;
}

const Registrar reg{"ethercat-add",
                    "Add an EtherCAT slave from an ESI file to a project and save EtherCAT_Master.xml",
                    [](CLI::App& sub) -> std::function<int()> {
                      auto opt = std::make_shared<Options>();
                      sub.add_option("PROJECT_DIR", opt->project, "The project folder")->required();
                      sub.add_option("ESI_FILE", opt->esi, "The ESI file")->required();
                      sub.add_option("--device", opt->device, "Position of the device in the file (from 0)")
                          ->check(CLI::NonNegativeNumber);
                      return [opt]() { return Run(*opt); };
                    }};

}  // namespace
}  // namespace rez::cli
