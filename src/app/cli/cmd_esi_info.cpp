// rez4410-cli esi-info: decodes an ESI file and prints what the configurator derives from it
// as one JSON object.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/cli/CliRegistry.h"
#include "core/common/FileIO.h"
#include "core/ethercat/TESI_File.h"

namespace rez::cli {
namespace {

using nlohmann::json;

std::string Str(std::string_view v) { return std::string(v); }

json PdList(const std::vector<TPD_Def>& list) {
  json a = json::array();
  for (const TPD_Def& pd : list) {
    json entries = json::array();
    for (const TPD_Entry_Def& e : pd.Entry_List)
      entries.push_back({{"orig_index", e.OrigIndex},
                         {"index", e.Index},
                         {"subindex", e.SubIndex},
                         {"name", e.Name},
                         {"datatype", e.Datatype},
                         {"bit_len", e.Bit_Len}});
    a.push_back({{"is_slot", pd.Is_Slot},
                 {"slot", pd.Slot_No},
                 {"instance", pd.Slot_InstanceNo},
                 {"fixed", pd.Fixed},
                 {"mandatory", pd.Mandatory},
                 {"orig_index", pd.OrigIndex},
                 {"index", pd.Index},
                 {"name", pd.Name},
                 {"entries", std::move(entries)}});
  }
  return a;
}

json VarList(const std::vector<std::shared_ptr<const TPDOMapVar>>& list) {
  json a = json::array();
  for (const auto& v : list)
    a.push_back({{"name", v->Name},
                 {"index", v->Index_},
                 {"subindex", v->SubIndex},
                 {"datatype", v->DataType},
                 {"bitsize", v->BitSize}});
  return a;
}

json SlaveJson(const TESI_File& f) {
  json slots = json::array();
  for (const TSlot_Def& s : f.Slots_List) {
    json inst = json::array();
    for (const TModuleForSlot& m : s.Select_Module)
      inst.push_back({{"module_name", m.ModuleName}, {"ident", m.ModuleIdent}, {"class", m.ModuleClass}, {"name", m.Name}});
    slots.push_back({{"min", s.MinInstances},
                     {"max", s.MaxInstances},
                     {"pdo_increment", s.SlotPdoIncrement},
                     {"index_increment", s.SlotIndexIncrement},
                     {"by_ident", s.ModuleIdent},
                     {"instances", std::move(inst)}});
  }
  json coe = json::array();
  for (const TCOE_Object& o : f.COE_Objects_List)
    coe.push_back({{"index", o.Index_},
                   {"subindex", o.SubIndex},
                   {"name", o.Name},
                   {"type", o.Type_},
                   {"bit_length", o.BitLength},
                   {"bit_offset", o.BitOffset},
                   {"access", o.Access}});
  json init = json::array();
  for (const TInitCmdDef& c : f.Init_Command_List)
    init.push_back({{"index", c.Index_}, {"subindex", c.SubIndex}, {"data", c.Data}});
  return {{"device_index", f.DeviceIndex},
          {"slot_pdo_increment", f.SlotPdoIncrement},
          {"slot_index_increment", f.SlotIndexIncrement},
          {"slots", std::move(slots)},
          {"pd_in", PdList(f.PD_In_List)},
          {"pd_out", PdList(f.PD_Out_List)},
          {"pd_in_slot", PdList(f.PD_In_Slot_List)},
          {"pd_out_slot", PdList(f.PD_Out_Slot_List)},
          {"coe_objects", std::move(coe)},
          {"init_commands", std::move(init)},
          {"vars_in", VarList(f.List_In_Elemnts_PDO)},
          {"vars_out", VarList(f.List_Out_Elemnts_PDO)}};
}

struct Placement {
  int slot = -1, instance = -1;
  std::string ident;
};

// "S:I=IDENT" (IDENT may be empty).
bool ParsePlacement(const std::string& text, Placement& p) {
  size_t colon = text.find(':'), eq = text.find('=');
  if (colon == std::string::npos || eq == std::string::npos || eq < colon) return false;
  try {
    size_t used = 0;
    std::string s = text.substr(0, colon), i = text.substr(colon + 1, eq - colon - 1);
    p.slot = std::stoi(s, &used);
    if (used != s.size()) return false;
    p.instance = std::stoi(i, &used);
    if (used != i.size()) return false;
  } catch (const std::exception&) {
    return false;
  }
  p.ident = text.substr(eq + 1);
  return true;
}

struct EsiInfoOptions {
  std::string file;
  int device = -1;
  std::string origin;
  std::vector<std::string> places;
};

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
  std::string origin = opt.origin.empty() ? PathToUtf8(file.parent_path().empty() ? "." : file.parent_path()) : opt.origin;

  TESI_File f;
  std::string error;
  bool ok = f.DecodeESI(opt.file, origin, &error);
  json out;
  out["decoded"] = ok;
  out["file"] = f.ESIFileName.empty() ? PathToUtf8(file.filename()) : f.ESIFileName;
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
      if (const TModule* m = p.ident.empty() ? nullptr : f.GetModuleByModuleIdent(p.ident)) {
        placed.ModuleClass = Str(m->ModuleType.ModuleClass);
        placed.Name = Str(m->Name);
      }
      f.Apply_Slot_Module(p.slot, p.instance, placed);
    }
    if (!places.empty()) {
      f.CalcNewIndex();
      f.Prepare_Init_Command();
    }
    out["slave"] = SlaveJson(f);
  }
  std::cout << out.dump(2) << std::endl;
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
