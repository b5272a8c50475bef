/*
 * Builds nlohmann::json views of a decoded TESI_File for the CLI subcommands. SlaveJson assembles
 * the slots, CoE objects, init commands, the four process-data lists (through PdListJson) and the
 * two variable lists (through VarListJson). The `configured` flag adds per-entry placement,
 * per-object CoE settings and the MappingJson mapping state. ConfiguredSlaveJson puts the stored
 * project fields in front of that. MappingJson names added variables by their position in a
 * variable list, so it must get the same vector that VarListJson prints beside it. The functions
 * only read the slave and share no state.
 */
#pragma once
// JSON views of a slave for the CLI: the derived lists esi-info prints, and for the ethercat-*
// subcommands (`configured`) also the engineer's placements, CoE settings and PDO mapping.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/ethercat/TESI_File.h"

namespace rez::cli {

// Gives one object per PDO, in list order, each with its own entries array; an empty list yields
// []. Every entry carries its index, subindex, name, type and bit length, and placement fields
// only when `configured` is set.
inline nlohmann::json PdListJson(const std::vector<TPD_Def>& list, bool configured = true) {
  nlohmann::json a = nlohmann::json::array();
  for (const TPD_Def& pd : list) {
    nlohmann::json entries = nlohmann::json::array();
    for (const TPD_Entry_Def& e : pd.Entry_List)
    {
      // The reference is used before the next emplace_back, so it is still valid when update
      // merges into it.
      nlohmann::json& j = entries.emplace_back(nlohmann::json{{"orig_index", e.OrigIndex},
                                                              {"index", e.Index},
                                                              {"subindex", e.SubIndex},
                                                              {"name", e.Name},
                                                              {"datatype", e.Datatype},
                                                              {"bit_len", e.Bit_Len}});
      // update merges the placement keys into the object already stored in `entries`, so the
      // change lands in the array.
      if (configured) j.update({{"position", e.Position}, {"start_bit", e.StartBit}, {"mnemonic", e.Mnemonic}});
    }
    // Plain nlohmann::json keeps object keys sorted, so the dump lists these keys alphabetically,
    // not in the order written here.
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

// The position of each object in the result is the number that MappingJson's added_vars refers to.
// Every pointer is dereferenced, so the list must hold no null entries.
inline nlohmann::json VarListJson(const std::vector<std::shared_ptr<const TPDOMapVar>>& list) {
  nlohmann::json a = nlohmann::json::array();
  for (const auto& v : list)
    a.push_back({{"name", v->Name},
                 {"index", v->Index_},
                 {"subindex", v->SubIndex},
                 {"datatype", v->DataType},
                 {"bitsize", v->BitSize}});
  return a;
}

// The PDO mapping state of the device's own PDOs: selection, removed entries (positions in
// the PDO's entry list) and added variables (positions in vars_in / vars_out).
inline nlohmann::json MappingJson(const std::vector<TPdoMapState>& map,
                                  const std::vector<std::shared_ptr<const TPDOMapVar>>& vars) {
  nlohmann::json a = nlohmann::json::array();
  for (const TPdoMapState& st : map) {
    nlohmann::json removed = nlohmann::json::array(), added = nlohmann::json::array();
    // Gives positions in st.Entries, not PDO indexes: Removed flags {false, true, true} yield [1,
    // 2].
    for (size_t j = 0; j < st.Entries.size(); ++j)
      if (st.Entries[j].Removed) removed.push_back(j);
    // Each added variable is found by pointer identity in `vars`, and the first match is used. A
    // variable that is not in `vars` is left out of added_vars without any error.
    for (const auto& v : st.List_AddPDO)
      for (size_t k = 0; k < vars.size(); ++k)
        if (vars[k] == v) {
          added.push_back(k);
          break;
        }
    a.push_back({{"selected", st.PDO_Map_Select},
                 {"removed_entries", std::move(removed)},
                 {"added_vars", std::move(added)}});
  }
  return a;
}

// The derived lists of a slave with a chosen device (the "slave" object of esi-info); with
// `configured` also each entry's placement, each CoE object's settings and the PDO mapping.
inline nlohmann::json SlaveJson(const TESI_File& f, bool configured = true) {
  // Each slot lists the modules that can be placed in it, with its instance limits and increments.
  nlohmann::json slots = nlohmann::json::array();
  for (const TSlot_Def& s : f.Slots_List) {
    nlohmann::json inst = nlohmann::json::array();
    for (const TModuleForSlot& m : s.Select_Module)
      inst.push_back({{"module_name", m.ModuleName},
                      {"ident", m.ModuleIdent},
                      {"class", m.ModuleClass},
                      {"name", m.Name}});
    slots.push_back({{"min", s.MinInstances},
                     {"max", s.MaxInstances},
                     {"pdo_increment", s.SlotPdoIncrement},
                     {"index_increment", s.SlotIndexIncrement},
                     {"by_ident", s.ModuleIdent},
                     {"instances", std::move(inst)}});
  }
  nlohmann::json coe = nlohmann::json::array();
  for (const TCOE_Object& o : f.COE_Objects_List) {
    nlohmann::json& j = coe.emplace_back(nlohmann::json{{"index", o.Index_},
                                                        {"subindex", o.SubIndex},
                                                        {"name", o.Name},
                                                        {"type", o.Type_},
                                                        {"bit_length", o.BitLength},
                                                        {"bit_offset", o.BitOffset},
                                                        {"access", o.Access}});
    // Without `configured` the CoE settings are not merged, so esi-info shows only what comes from
    // the ESI file.
    if (!configured) continue;
    j.update({{"enable", o.Enable},
                   {"position_read", o.PositionRead},
                   {"bit_address_read", o.BitAddressRead},
                   {"time_read", o.TimeRead},
                   {"position_write", o.PositionWrite},
                   {"bit_address_write", o.BitAddressWrite},
                   {"on_change_write", o.OnChangeWrite},
                   {"on_cmd_write", o.OnCMDWrite},
                   {"on_timer_write", o.OnTimerWrite},
                   {"time_write", o.TimeWrite},
                   {"mnemonic", o.Mnemonic}});
  }
  nlohmann::json init = nlohmann::json::array();
  for (const TInitCmdDef& c : f.Init_Command_List)
    init.push_back({{"index", c.Index_}, {"subindex", c.SubIndex}, {"data", c.Data}});
  nlohmann::json j = {{"device_index", f.DeviceIndex},
                      {"slot_pdo_increment", f.SlotPdoIncrement},
                      {"slot_index_increment", f.SlotIndexIncrement},
                      {"slots", std::move(slots)},
                      {"pd_in", PdListJson(f.PD_In_List, configured)},
                      {"pd_out", PdListJson(f.PD_Out_List, configured)},
                      {"pd_in_slot", PdListJson(f.PD_In_Slot_List, configured)},
                      {"pd_out_slot", PdListJson(f.PD_Out_Slot_List, configured)},
                      {"coe_objects", std::move(coe)},
                      {"init_commands", std::move(init)},
                      {"vars_in", VarListJson(f.List_In_Elemnts_PDO)},
                      {"vars_out", VarListJson(f.List_Out_Elemnts_PDO)}};
  // Tx mapping is paired with the input variables and Rx mapping with the output variables, so
  // added_vars indexes match vars_in and vars_out respectively.
  if (configured)
    j.update({{"tx_pdo_mapping", MappingJson(f.TxPdo_Map, f.List_In_Elemnts_PDO)},
              {"rx_pdo_mapping", MappingJson(f.RxPdo_Map, f.List_Out_Elemnts_PDO)}});
  return j;
}

// One slave of the configured list: the fields EtherCAT_Master.xml stores, then the derived lists.
inline nlohmann::json ConfiguredSlaveJson(const TESI_File& f) {
  nlohmann::json j = {{"esi_file", f.ESIFileName},
                      {"device_index", f.DeviceIndex},
                      {"enable", f.Enable},
                      {"node_address", f.NodeAddress},
                      {"mnemonic", f.Mnemonic}};
  // update overwrites keys that appear in both objects; device_index is in both but comes from the
  // same f.DeviceIndex.
  j.update(SlaveJson(f));
  return j;
}

}  // namespace rez::cli
