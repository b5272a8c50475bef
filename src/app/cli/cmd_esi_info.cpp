// rez4410-cli esi-info: decodes an ESI file and prints what the configurator derives from it
// as one JSON object.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/cli/CliRegistry.h"
#include "app/cli/EtherCATJson.h"
#include "core/common/FileIO.h"
#include "core/ethercat/TESI_File.h"

namespace rez::cli {
namespace {

using nlohmann::json;

// Copies a view from the decoded ESI data into an owned string for the JSON.
std::string Str(std::string_view v) { return std::string(v); }

struct Placement {
  int slot = -1, instance = -1;
  std::string ident;
};

// "S:I=IDENT" (IDENT may be empty).
bool ParsePlacement(const std::string& text, Placement& p) {
  // Both separators are first occurrences, and an '=' before the ':' is rejected. "2:0=" parses as
  // slot 2, instance 0, empty ident.
  size_t colon = text.find(':'), eq = text.find('=');
  if (colon == std::string::npos || eq == std::string::npos || eq < colon) return false;
  try {
    size_t used = 0;
    std::string s = text.substr(0, colon), i = text.substr(colon + 1, eq - colon - 1);
    // `used` must cover the whole part, so "2x" fails. An empty part makes stoi throw, which is
    // caught below. A sign is accepted, so "-1:0=X" parses and is rejected later by Run's range
    // check.
    p.slot = std::stoi(s, &used);
    if (used != s.size()) return false;
    p.instance = std::stoi(i, &used);
    if (used != i.size()) return false;
  } catch (const std::exception&) {
    return false;
  }
  // The ident is everything after the first '=', including any further ':' or '='.
  p.ident = text.substr(eq + 1);
  return true;
}

struct EsiInfoOptions {
  std::string file;
  int device = -1;
  std::string origin;
  std::vector<std::string> places;
};

// All --place values are parsed before the file is decoded, so a malformed one exits with code 2
// and prints no JSON.
int Run(const EsiInfoOptions& opt) {
  std::vector<Placement> places;
  for (const std::string& t : opt.places) {
    Placement p;
    if (!ParsePlacement(t, p)) {
      std::cerr << "error: --place: expected S:I=IDENT, got \"" << t << "\"\n";
      return kExitUsage;
    }
    places.push_back(p);
  }
  std::filesystem::path file = Utf8Path(opt.file);
  // Without --origin, InfoReference files are looked up in the ESI file's folder, or in "." when
  // the path has no folder part.
  std::string origin = opt.origin.empty() ? PathToUtf8(file.parent_path().empty() ? "." : file.parent_path()) : opt.origin;

  TESI_File f;
  std::string error;
  bool ok = f.DecodeESI(opt.file, origin, &error);
  json out;
  out["decoded"] = ok;
  out["file"] = f.ESIFileName.empty() ? PathToUtf8(file.filename()) : f.ESIFileName;
  // A decode failure is still reported on standard output as JSON, with decoded false and the
  // error, and exits with 1.
  if (!ok) {
    out["error"] = error;
    std::cout << out.dump(2) << std::endl;
    return kExitFailure;
  }
  const TEtherCATInfo& info = *f.EtherCATInfo;
  out["version"] = Str(info.Version);
  json refs = json::array();
  for (EsiText r : info.InfoRef_SL) refs.push_back(Str(r));
  out["info_references"] = std::move(refs);
  out["vendor"] = info.Vendor ? json{{"id", Str(info.Vendor->Id)}, {"name", Str(info.Vendor->Name)}} : json(nullptr);
  json devices = json::array(), modules = json::array();
  size_t deviceCount = 0;
  if (info.Descriptions) {
    for (const TDevice& d : info.Descriptions->Devices)
      devices.push_back({{"name", Str(d.Name)},
                         {"type", Str(d.DeviceType.DevType)},
                         {"product_code", Str(d.DeviceType.ProductCode)},
                         {"revision", Str(d.DeviceType.RevisionNo)}});
    for (const TModule& m : info.Descriptions->Modules)
      modules.push_back({{"name", Str(m.Name)},
                         {"ident", Str(m.ModuleType.ModuleIdent)},
                         {"class", Str(m.ModuleType.ModuleClass)}});
    deviceCount = info.Descriptions->Devices.size();
  }
  out["devices"] = std::move(devices);
  out["modules"] = std::move(modules);

  // An explicit --device wins. Otherwise the only device is taken when there is exactly one, and a
  // file with, say, 3 devices gives -1 and a null "slave".
  int index = opt.device >= 0 ? opt.device : (deviceCount == 1 ? 0 : -1);
  if (opt.device >= 0 && static_cast<size_t>(opt.device) >= deviceCount) {
    std::cerr << "error: --device " << opt.device << ": the file describes " << deviceCount << " device(s)\n";
    return kExitUsage;
  }
  if (index < 0) {
    if (!places.empty()) {
      std::cerr << "error: --place needs a chosen device (--device N)\n";
      return kExitUsage;
    }
    out["slave"] = nullptr;
  } else {
    // DeviceIndex must be set before PrepareDevice, which fills the Slots_List that the placement
    // checks below index into.
    f.DeviceIndex = index;
    f.PrepareDevice();
    for (const Placement& p : places) {
      if (p.slot < 0 || static_cast<size_t>(p.slot) >= f.Slots_List.size() || p.instance < 0 ||
          static_cast<size_t>(p.instance) >= f.Slots_List[static_cast<size_t>(p.slot)].Select_Module.size()) {
        std::cerr << "error: --place " << p.slot << ":" << p.instance << ": no such slot instance\n";
        return kExitUsage;
      }
      TModuleForSlot placed;
      placed.ModuleIdent = p.ident;
      // An empty or unknown ident leaves the class and name empty; only the ident is placed.
      if (const TModule* m = p.ident.empty() ? nullptr : f.GetModuleByModuleIdent(p.ident)) {
        placed.ModuleClass = Str(m->ModuleType.ModuleClass);
        placed.Name = Str(m->Name);
      }
      f.Apply_Slot_Module(p.slot, p.instance, placed);
    }
    // The indexes and init commands are recomputed only when the slot layout has changed.
    if (!places.empty()) {
      f.CalcNewIndex();
      f.Prepare_Init_Command();
    }
    out["slave"] = SlaveJson(f, /*configured=*/false);
  }
  std::cout << out.dump(2) << std::endl;
  // Exits with 1 if writing to standard output failed.
  return std::cout ? kExitOk : kExitFailure;
}

const Registrar reg{
    "esi-info", "Decode an ESI file and print its devices, modules and the derived slave as JSON",
    [](CLI::App& sub) -> std::function<int()> {
      auto opt = std::make_shared<EsiInfoOptions>();
      sub.add_option("FILE", opt->file, "The ESI file")->required();
      sub.add_option("--device", opt->device, "Position of the device to derive (default: the only one)");
      sub.add_option("--origin", opt->origin, "Folder of the InfoReference files (default: the file's folder)");
      sub.add_option("--place", opt->places, "S:I=IDENT: place module IDENT in instance I of slot S (empty clears)");
      return [opt]() { return Run(*opt); };
    }};

}  // namespace
}  // namespace rez::cli
