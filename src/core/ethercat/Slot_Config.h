#pragma once
// Placing modules into the slot instances of a modular slave. The slot window works on a
// copy of the slave's slot list (CS_List); the caller applies the differences to the slave
// only when the window ends with OK.
//
// Slot instances are numbered from 0 over all slots in slot order
// (TESI_File::Get_Slot_by_Instance_Index); slot grid row r (from 1) is instance r - 1.
#include <string>
#include <vector>

#include "core/ethercat/EtherCAT_Message.h"
#include "core/ethercat/TESI_File.h"

namespace rez {

// Copy_Slot_List: per slot the same MinInstances, MaxInstances, ModuleIdent flag and module
// list, and per instance the same identity and instance name; the increments stay -1.
std::vector<TSlot_Def> Copy_Slot_List(const TESI_File& ESIFile);

// Update_Module_List: the modules offered for the slot of an instance: by identifier, the
// first module of each identifier the slot names (identifiers compared by value); by
// class, every module of each class the slot names, in module order.
std::vector<TModuleForSlot> Update_Module_List(const TESI_File& ESIFile, int instanceIndex);

// Check_Conf: the first slot whose occupied instances (Name not empty) are fewer than its
// MinInstances gives the fixed text "Error!! the Minimun Modules selected mus be " and
// MinInstances; no message when every slot passes.
TEtherCATMessage Check_Conf(const std::vector<TSlot_Def>& CS_List);

// The state of the slot window between showing and OK.
class TSlotsEditor {
 public:
  // FormShow: a fresh copy of the slave's slots.
  explicit TSlotsEditor(const TESI_File& slave);

  struct Row {
    std::string Slot, Module, Ident, Class;  // columns 0 to 3 of the slot grid
  };
  std::vector<Row> SlotRows() const;
  // The offers for a slot row (from 1); empty for no valid row.
  const std::vector<TModuleForSlot>& Offers(int slotRow);
  // Btn_SelectModuleClick: places offer `moduleRow` (from 1) into the instance of `slotRow`.
  bool SelectModule(int slotRow, int moduleRow);
  // Btn_ClestSlotClick: empties the instance (its instance name stays).
  bool ClearSlot(int slotRow);
  // Btn_OKClick: no message means the window may close with OK.
  TEtherCATMessage Check() const { return Check_Conf(CS_List); }

  const TESI_File& ESIFile;
  std::vector<TSlot_Def> CS_List;
  std::vector<TModuleForSlot> ModulesListForSlot;

 private:
  TModuleForSlot* Instance(int slotRow);
  int offersRow_ = 0;
};

// Slots_Config, before the window: message 5423 without a selected slave (row from 1),
// 5422 when the slave has no slots (both warnings); no message when the window may open.
TEtherCATMessage Slots_Config_Check(const std::vector<TESI_File>& DevList, int row);

// Slots_Config, on OK: every instance whose module identifier changed loses its PDOs and
// gets those of the new module; then the slot PDO indexes are recomputed and the start-up
// commands rebuilt. Returns whether a module changed (the process data must be shown again).
bool Slots_Config_Apply(TESI_File& slave, const std::vector<TSlot_Def>& CS_List);

}  // namespace rez
