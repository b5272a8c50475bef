/*
 * Builds a working copy of a slave's slot list for the slot window, lets the window place or clear
 * modules in that copy, and applies the copy to the slave on OK. TSlotsEditor holds the copy next
 * to a reference to the slave. It finds the slot of a grid row through the slave's
 * Get_Slot_by_Instance_Index and caches the module offers of the last row asked for. Check_Conf
 * tests minimum occupancy on the copy. Slots_Config_Apply passes each instance to the slave's
 * Apply_Slot_Module, then recomputes slot indexes and start-up commands.
 */
#include "core/ethercat/Slot_Config.h"

namespace rez {

// The module list pointers are copied as pointers, so the copy still refers to the slave's decoded
// device data and is only usable while that tree lives.
std::vector<TSlot_Def> Copy_Slot_List(const TESI_File& ESIFile) {
  std::vector<TSlot_Def> copy;
  copy.reserve(ESIFile.Slots_List.size());
  for (const TSlot_Def& s : ESIFile.Slots_List) {
    TSlot_Def c;
    c.MinInstances = s.MinInstances;
    c.MaxInstances = s.MaxInstances;
    c.ModuleIdent = s.ModuleIdent;
    c.Module_IdentList = s.Module_IdentList;
    c.Module_ClassList = s.Module_ClassList;
    c.Select_Module = s.Select_Module;
    copy.push_back(std::move(c));
  }
  return copy;
}

std::vector<TModuleForSlot> Update_Module_List(const TESI_File& ESIFile, int instanceIndex) {
  std::vector<TModuleForSlot> offers;
  int instance = 0;
  // Only the slot is needed here, because offers depend on the slot and not on which of its
  // instances was asked for.
  int slot = ESIFile.Get_Slot_by_Instance_Index(instanceIndex, instance);
  if (slot < 0) return offers;
  const TSlot_Def& sd = ESIFile.Slots_List[static_cast<size_t>(slot)];
  auto offer = [&](const TModule& m) {
    TModuleForSlot o;
    o.ModuleIdent = std::string(m.ModuleType.ModuleIdent);
    o.ModuleClass = std::string(m.ModuleType.ModuleClass);
    o.Name = std::string(m.Name);
    offers.push_back(std::move(o));
  };
  // The flag is false only when Prepare_Slots found a class list and no identifier list, so such a
  // slot is offered modules by class.
  if (sd.ModuleIdent) {
    // GetModuleByName returns the first module with that identifier, so an identifier naming no
    // module adds nothing, and a repeated identifier is offered twice.
    if (sd.Module_IdentList)
      for (const TModuleIdent& x : *sd.Module_IdentList)
        if (const TModule* m = ESIFile.GetModuleByName(x.DataType, true)) offer(*m);
  } else if (sd.Module_ClassList && ESIFile.EtherCATInfo && ESIFile.EtherCATInfo->Descriptions) {
    // Class names are compared as exact strings, and every matching module is offered in module
    // order.
    for (const TModuleClass& x : *sd.Module_ClassList)
      for (const TModule& m : ESIFile.EtherCATInfo->Descriptions->Modules)
        if (m.ModuleType.ModuleClass == x.Class_) offer(m);
  }
  return offers;
}

TEtherCATMessage Check_Conf(const std::vector<TSlot_Def>& CS_List) {
  for (const TSlot_Def& s : CS_List) {
    int used = 0;
    // An instance counts as occupied by its module Name; ClearSlot empties that Name.
    for (const TModuleForSlot& m : s.Select_Module)
      if (!m.Name.empty()) ++used;
    // Example: MinInstances 2 with one occupied instance returns the text ending in "2". Later
    // slots are not checked.
    if (used < s.MinInstances) {
      TEtherCATMessage msg;
      msg.FixedText = "Error!! the Minimun Modules selected mus be " + std::to_string(s.MinInstances);
      return msg;
    }
  }
  return {};
}

// ESIFile is kept as a reference, so the slave must outlive the editor.
TSlotsEditor::TSlotsEditor(const TESI_File& slave) : ESIFile(slave), CS_List(Copy_Slot_List(slave)) {}

std::vector<TSlotsEditor::Row> TSlotsEditor::SlotRows() const {
  std::vector<Row> rows;
  for (const TSlot_Def& s : CS_List)
    for (const TModuleForSlot& m : s.Select_Module) {
      Row r;
      r.Slot = m.ModuleName;
      // An empty instance gives a row with only the Slot column filled.
      if (!m.Name.empty()) {
        r.Module = m.Name;
        r.Ident = m.ModuleIdent;
        r.Class = m.ModuleClass;
      }
      rows.push_back(std::move(r));
    }
  return rows;
}

const std::vector<TModuleForSlot>& TSlotsEditor::Offers(int slotRow) {
  // offersRow_ starts at 0, which no row from 1 uses, so the first call always computes. The
  // returned reference stays valid until Offers is called for another row.
  if (slotRow != offersRow_) {
    ModulesListForSlot = Update_Module_List(ESIFile, slotRow - 1);
    offersRow_ = slotRow;
  }
  return ModulesListForSlot;
}

TModuleForSlot* TSlotsEditor::Instance(int slotRow) {
  int instance = 0;
  // The instance index is resolved against the slave's slots but used on CS_List, which has the
  // same MaxInstances per slot; the size checks bound both lookups.
  int slot = ESIFile.Get_Slot_by_Instance_Index(slotRow - 1, instance);
  if (slot < 0 || static_cast<size_t>(slot) >= CS_List.size()) return nullptr;
  auto& sel = CS_List[static_cast<size_t>(slot)].Select_Module;
  return static_cast<size_t>(instance) < sel.size() ? &sel[static_cast<size_t>(instance)] : nullptr;
}

bool TSlotsEditor::SelectModule(int slotRow, int moduleRow) {
  TModuleForSlot* inst = Instance(slotRow);
  // Offers runs before the instance check, so the cache follows slotRow even when the call is
  // refused.
  const std::vector<TModuleForSlot>& offers = Offers(slotRow);
  if (!inst || moduleRow < 1 || static_cast<size_t>(moduleRow) > offers.size()) return false;
  const TModuleForSlot& m = offers[static_cast<size_t>(moduleRow - 1)];
  inst->Name = m.Name;
  inst->ModuleIdent = m.ModuleIdent;
  inst->ModuleClass = m.ModuleClass;
  return true;
}

bool TSlotsEditor::ClearSlot(int slotRow) {
  TModuleForSlot* inst = Instance(slotRow);
  if (!inst) return false;
  // ModuleName, the instance's own name, stays, so the row keeps its Slot column.
  inst->Name.clear();
  inst->ModuleIdent.clear();
  inst->ModuleClass.clear();
  return true;
}

TEtherCATMessage Slots_Config_Check(const std::vector<TESI_File>& DevList, int row) {
  if (row < 1 || static_cast<size_t>(row) > DevList.size())
    return TEtherCATMessage::Of(5423, TEtherCATMessage::Warning);
  if (DevList[static_cast<size_t>(row - 1)].Slots_List.empty())
    return TEtherCATMessage::Of(5422, TEtherCATMessage::Warning);
  return {};
}

bool Slots_Config_Apply(TESI_File& slave, const std::vector<TSlot_Def>& CS_List) {
  bool changed = false;
  // A copy whose slot count differs applies nothing, and a slot whose instance count differs is
  // skipped. The recomputation below runs either way.
  if (CS_List.size() == slave.Slots_List.size()) {
    for (size_t i = 0; i < CS_List.size(); ++i) {
      if (CS_List[i].Select_Module.size() != slave.Slots_List[i].Select_Module.size()) continue;
      // Apply_Slot_Module reports false when the identifier is unchanged, so `changed` becomes
      // true only for real replacements.
      for (size_t j = 0; j < CS_List[i].Select_Module.size(); ++j)
        changed |=
            slave.Apply_Slot_Module(static_cast<int>(i), static_cast<int>(j), CS_List[i].Select_Module[j]);
    }
  }
  // Deleting and inserting slot PDOs moves later entries, so their shifted indexes must be
  // recomputed from their new positions. Init commands follow the placed modules.
  slave.CalcNewIndex();
  slave.Prepare_Init_Command();
  return changed;
}

}  // namespace rez
