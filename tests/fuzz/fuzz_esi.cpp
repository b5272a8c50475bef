// libFuzzer target: the ESI reader and the derivation of every device on arbitrary bytes,
// followed by a slot change on each slot instance.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ethercat/TESI_File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No InfoReference folder: the target never reads files.
  auto info = rez::DecodeESIBytes(std::string(reinterpret_cast<const char*>(data), size), {});
  if (!info || !info->Descriptions) return 0;
  const size_t devices = info->Descriptions->Devices.size();
  for (size_t d = 0; d < devices && d < 4; ++d) {
    rez::TESI_File f;
    f.SetDecodedESI(info, "fuzz.xml");
    f.DeviceIndex = static_cast<int>(d);
    f.PrepareDevice();
    if (f.GetPDInputEntryNum(true) < 0 || f.GetPDOutputEntryNum(true) < 0) std::abort();
    // Clear every instance, then place the first module everywhere.
    const auto& modules = info->Descriptions->Modules;
    for (size_t s = 0; s < f.Slots_List.size() && s < 8; ++s)
      for (size_t i = 0; i < f.Slots_List[s].Select_Module.size() && i < 8; ++i) {
        f.Apply_Slot_Module(static_cast<int>(s), static_cast<int>(i), {});
        if (!modules.empty())
          f.Apply_Slot_Module(static_cast<int>(s), static_cast<int>(i),
                              {std::string(modules[0].ModuleType.ModuleIdent), "", "", ""});
      }
    f.CalcNewIndex();
    f.Prepare_Init_Command();
    for (const auto& pd : f.PD_In_Slot_List)
      if (pd.Slot_No < 0 || static_cast<size_t>(pd.Slot_No) >= f.Slots_List.size()) std::abort();
    for (size_t p = 0; p < f.TxPdo_Map.size(); ++p) f.TxPdo_Map[p].PDO_Map_Select = true;
    f.Delete_List_PDO_In();
    f.Create_List_PDO_In();
    if (f.PD_In_List.size() != f.TxPdo_Map.size()) std::abort();
  }
  return 0;
}
