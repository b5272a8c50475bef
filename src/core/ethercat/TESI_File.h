#pragma once
// TESI_File: one configured EtherCAT slave. It holds the decoded ESI file (shared, never
// changed), the chosen device, the engineer's settings and every list derived from the
// device: slots and the modules placed in them, process data of the device and of the
// placed modules (with the slot shifts), CoE objects, start-up commands and the dictionary
// variables that may be added to PDOs.
//
// The per-slave PDO mapping state (selection, removed entries, added variables) lives here
// in TxPdo_Map / RxPdo_Map, indexed like the chosen device's TxPdo_List / RxPdo_List and
// their EntryList, so that one decoded tree can serve several slaves. TESI_File is a value:
// copying it gives an independent slave that shares the same immutable tree.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ethercat/ESI_Model.h"

namespace rez {

// Decodes the bytes of an ESI file (any supported encoding). `originDir` is the folder in
// which InfoReference names are looked up (empty: none is followed). Null when the bytes
// are not a well-formed XML document, have no top-level EtherCATInfo element, an
// EtherCATInfo element without child nodes, or an error in a Vendor, Descriptions, Group,
// Device or Module element; `error` then says why.
std::shared_ptr<const TEtherCATInfo> DecodeESIBytes(std::string bytes, const std::filesystem::path& originDir,
                                                    std::string* error = nullptr);
// The same for a file; null also when the file is missing or cannot be read.
std::shared_ptr<const TEtherCATInfo> DecodeESIFile(const std::filesystem::path& file,
                                                   const std::filesystem::path& originDir,
                                                   std::string* error = nullptr);

// The mapping state of one entry of a device PDO.
struct TEntryMapState {
  bool Removed = false;  // removed from the slave's mapping
  bool App_Rem = false;  // working copy while the PDO mapping dialog is open
};

// The mapping state of one PDO of the chosen device.
struct TPdoMapState {
  bool PDO_Map_Select = false;      // part of the slave's mapping
  bool App_PDO_Map_Select = false;  // working copy while the PDO mapping dialog is open
  // Variables the engineer added; the objects belong to List_In/Out_Elemnts_PDO.
  std::vector<std::shared_ptr<const TPDOMapVar>> List_AddPDO;
  std::vector<std::shared_ptr<const TPDOMapVar>> List_AppAddPDO;
  std::vector<TEntryMapState> Entries;  // indexed like the PDO's EntryList
};

class TESI_File {
 public:
  std::string ESIFileName;  // file name of the ESI file, without folder
  int DeviceIndex = -1;     // position of the chosen device in Descriptions.Devices
  bool Enable = true;
  std::string NodeAddress;
  std::string Mnemonic;
  std::shared_ptr<const TEtherCATInfo> EtherCATInfo;

  std::vector<TCOE_Object> COE_Objects_List;
  std::vector<TInitCmdDef> Init_Command_List;  // placed modules first, then the device
  int SlotPdoIncrement = -1;
  int SlotIndexIncrement = -1;
  std::vector<TSlot_Def> Slots_List;
  std::vector<TPD_Def> PD_In_List;       // mapped input PDOs of the device (TxPdo)
  std::vector<TPD_Def> PD_Out_List;      // mapped output PDOs of the device (RxPdo)
  std::vector<TPD_Def> PD_In_Slot_List;  // input PDOs of placed modules, by slot then instance
  std::vector<TPD_Def> PD_Out_Slot_List;
  std::vector<std::shared_ptr<const TPDOMapVar>> List_In_Elemnts_PDO;
  std::vector<std::shared_ptr<const TPDOMapVar>> List_Out_Elemnts_PDO;
  std::vector<TPdoMapState> TxPdo_Map;  // like Device().TxPdo_List
  std::vector<TPdoMapState> RxPdo_Map;  // like Device().RxPdo_List

  // Reads ESI_File into EtherCATInfo; InfoReference names are looked up in OriginPath
  // (a folder). False when the file is missing or cannot be decoded (see DecodeESIBytes);
  // EtherCATInfo is then empty. ESIFileName is set in any case but a missing file.
  bool DecodeESI(const std::string& ESI_File, const std::string& OriginPath, std::string* error = nullptr);
  // Takes a tree decoded before (a cache of decoded files shares one tree among slaves).
  void SetDecodedESI(std::shared_ptr<const TEtherCATInfo> info, std::string fileName);

  // True when a tree is decoded and DeviceIndex names one of its devices.
  bool HasDevice() const;
  // The chosen device, its first profile (or none). Require HasDevice().
  const TDevice& Device() const;
  const TProfile* Profile() const;

  // Prepare_Slots, Prepare_ProcessDataLists, Prepare_COE_Objects, Prepare_Init_Command.
  bool PrepareDevice();
  bool Prepare_Slots();
  bool Prepare_ProcessDataLists();
  bool Prepare_COE_Objects();
  bool Prepare_COE_Objects_DataType(const TProfile& app_Profile, const TDicDataType& app_DataType,
                                    std::string_view Index_, std::string_view SubIndex, std::string_view Name,
                                    std::string_view BitSize, std::string_view BitOffset, std::string_view Access);
  void SalvaListePDOMapping(std::string_view Name, std::string_view Index, std::string_view SubInd,
                            std::string_view DataType, std::string_view BitSize, std::string_view FlagPDO);
  bool Prepare_Init_Command();
  bool Clear_Init_Command();

  int Get_InstanceSlot_Number() const;
  int Get_Slot_by_Instance_Index(int InstanceIndex, int& Instance) const;
  int GetPDInputEntryNum(bool WithSlots) const;
  int GetPDOutputEntryNum(bool WithSlots) const;
  bool Delete_PD_Slot(int SlotNum, int InstanceNum);
  bool Add_PD_Slot(int SlotNum, int InstanceNum, std::string_view NameModule);
  void GetStartIndexSlotPD(int SlotNum, int InstanceNum, int& IndIn, int& IndOut) const;
  void CalcNewIndex();
  void Delete_List_PDO_In();
  void Delete_List_PDO_Out();
  void Create_List_PDO_In();
  void Create_List_PDO_Out();
  const TModule* GetModuleByName(std::string_view Name, bool ModIdent) const;
  const TModule* GetModuleByModuleIdent(std::string_view ModuleIdent) const;
  bool IsPDOConfigurable() const { return true; }

  // Rows the PDO mapping dialog shows for a device PDO (Input: TxPdo, else RxPdo): the
  // entries whose App_Rem is false plus the variables of List_AppAddPDO.
  int GetPDOCount(bool Input, int PdoIndex) const;

  // A slot change for one instance, as the slot dialog's OK applies it: when `placed`
  // carries another module identifier (SameModuleIdent), the instance's PDOs are removed,
  // the new module's PDOs added (when it names one) and the instance takes the identity of
  // `placed`. True when the identity changed; the caller then runs CalcNewIndex and
  // Prepare_Init_Command once for all instances.
  bool Apply_Slot_Module(int SlotNum, int InstanceNum, const TModuleForSlot& placed);

  // Sizes TxPdo_Map / RxPdo_Map to the chosen device (nothing selected, nothing removed).
  void Init_PDO_Map_State();

  // Cut-offs for hostile files: data types nested deeper than this contribute nothing
  // more (a type that leads back to itself would recurse without end), and no slave
  // derives more than kMaxDerivedItems objects (PDOs, entries, CoE objects, variables,
  // start-up commands, slot instances) in total.
  static constexpr int kMaxTypeDepth = 16;
  static constexpr size_t kMaxDerivedItems = 1'000'000;

 private:
  size_t derived_ = 0;
  std::unordered_map<std::string_view, const TDicDataType*> typeIndex_;
  const TDictionary* typeIndexOf_ = nullptr;

  bool Spend(size_t n = 1);
  const TDicDataType* FindType(const TDictionary& d, std::string_view name);
  void SalvaRec(std::string_view Name, std::string_view Index, std::string_view SubInd, std::string_view DataType,
                std::string_view BitSize, std::string_view FlagPDO, int depth);
  void CoERec(const TProfile& p, const TDicDataType& t, std::string_view Index_, std::string_view SubIndex,
              std::string_view Name, std::string_view BitSize, std::string_view BitOffset, std::string_view Access,
              int depth);
  void ShiftSlotPd(TPD_Def& pd, long long k) const;
  template <class P>
  TPD_Def MakeSlotPd(const P& pdo, int slot, int instance);
};

}  // namespace rez
