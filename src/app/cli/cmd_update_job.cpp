// rez4410-cli update-job: writes the update job file exactly as Execute Update would, without
// the reachability check and without starting the uploader (scripted commissioning, checks).
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/cli/CliRegistry.h"
#include "core/common/FileIO.h"
#include "core/update/EchoClient.h"
#include "core/update/UpdateJob.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rez::cli {
namespace {

// The folder of this program file: the configurator keeps MASTER and the job file there.
std::filesystem::path ProgramFolder() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n > 0 && n < buffer.size()) return std::filesystem::path(buffer.substr(0, n)).parent_path();
#elif defined(__linux__)
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
#endif
  return std::filesystem::current_path();
}

struct UpdateJobOptions {
  std::string projectDir;
  std::string address;
  int option = 0;
  bool noReadBack = false;
  std::string out;
};

int Run(const UpdateJobOptions& o) {
  // Execute Update writes the file only for an address the echo client accepted, so the same
  // strict rule applies here.
  if (!ParseIPv4Literal(o.address)) {
    std::cerr << "error: --address \"" << o.address
              << "\" is not a dotted IPv4 address (like 192.168.2.205)\n";
    return kExitUsage;
  }
  std::error_code ec;
  const std::filesystem::path project = std::filesystem::absolute(Utf8Path(o.projectDir), ec);
  if (ec || !std::filesystem::is_directory(project, ec)) {
    std::cerr << "error: project folder \"" << o.projectDir << "\" does not exist\n";
    return kExitFailure;
  }
  const std::filesystem::path programFolder = ProgramFolder();

  TUpdateJob job;
  job.address = o.address;
  job.option = static_cast<TUpdateOption>(o.option);
  job.readBack = !o.noReadBack;
  job.masterFolder = programFolder / "MASTER";
  job.projectFolder = project.lexically_normal();
  const std::filesystem::path file =
      o.out.empty() ? UpdateJobFile(programFolder) : std::filesystem::absolute(Utf8Path(o.out), ec);

  if (auto error = WriteUpdateJob(job, file)) {
    std::cerr << "error: cannot write " << PathToUtf8(file) << ": " << *error << "\n";
    return kExitFailure;
  }
  // The job does not need its files to exist (the uploader reports missing ones), but a note
  // saves a trip to the device when a bank was never built.
  pugi::xml_document doc;
  BuildUpdateJob(job, doc);
  for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children("Operation")) {
    const std::string name = op.child_value("Ope_FileName");
    if (!std::filesystem::exists(Utf8Path(name), ec))
      std::cerr << "note: " << name << " does not exist yet\n";
  }
  std::cout << PathToUtf8(file) << "\n";
  return kExitOk;
}

const Registrar reg{
    "update-job",
    "Write the update job file Ethernet_Update.xml for a project, as Execute Update would (no device "
    "contact, "
    "no uploader)",
    [](CLI::App& sub) -> std::function<int()> {
      auto o = std::make_shared<UpdateJobOptions>();
      sub.add_option("PROJECT_DIR", o->projectDir,
                     "Project folder (its bin folder holds bank1.bin .. bank3.bin)")
          ->required();
      sub.add_option("--address", o->address, "Device IPv4 address, dotted (e.g. 192.168.2.205)")->required();
      sub.add_option("--option", o->option, "0 Firmware + Configuration, 1 Firmware, 2 Configuration")
          ->required()
          ->check(CLI::IsMember({0, 1, 2}));
      sub.add_flag("--no-read-back", o->noReadBack, "The uploader does not read the written memory back");
      sub.add_option("--out", o->out, "Write here instead of Ethernet_Update.xml beside this program");
      return [o] { return Run(*o); };
    }};

}  // namespace
}  // namespace rez::cli
