#pragma once
// The in-memory tree of one ESI file (EtherCAT Slave Information, ETG.2000) and the
// definition records derived from it.
//
// The tree is built once by the reader (ESI_Reader.cpp) and is immutable afterwards: a
// TESI_File holds it as std::shared_ptr<const TEtherCATInfo>, so that several slaves made
// from one file can share it. Every text of the tree is a view into the text arena owned by
// the TEtherCATInfo root; views stay valid as long as the root lives. Values are kept as the
// file writes them ("#x" hexadecimal stays); they are interpreted only by TESI_File.
//
// Lists are vectors of values; optional sub-objects are std::unique_ptr (empty = absent).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

namespace rez {

using EsiText = std::string_view;

// Owns the characters of every text of one tree. Blocks never move, so views stay valid.
class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  EsiText Add(std::string_view s);
  size_t BytesHeld() const { return held_; }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  size_t left_ = 0;
  size_t held_ = 0;
};

// Decoding state shared by the decode operations of one file.
struct EsiReadContext;

// ---- Vendor and groups -----------------------------------------------------------------

class TVendor {
 public:
  EsiText Id, Name, Comment, URL, DescriptionURL;
  bool DecodeVendor(const pugi::xml_node& node, EsiReadContext& cx);
};

class TGroup {
 public:
  EsiText SortOrder, ParentGroup, GroupType, Name, Comment;
  bool DecodeGroup(const pugi::xml_node& node, EsiReadContext& cx);
};

// ---- Device parts ------------------------------------------------------------------------

class TDeviceType {
 public:
  EsiText DevType, ProductCode, RevisionNo, SerialNo;
  bool DecodeDeviceType(const pugi::xml_node& node, EsiReadContext& cx);
};

class TSm {
 public:
  EsiText Sm, MinSize, MaxSize, DefaultSize, StartAddress, ControlByte, Enable, OneByteMode, Virtual_, Watchdog,
      OpOnly, FixedAssignment;
  bool Decode_Sm(const pugi::xml_node& node, EsiReadContext& cx);
};

class TFmmu {
 public:
  EsiText Fmmu, OpOnly, Sm, Su;
  bool Decode_Fmmu(const pugi::xml_node& node, EsiReadContext& cx);
};

class TInitCmd {
 public:
  EsiText Index_, SubIndex, Data;
  bool DecodeInitCmd(const pugi::xml_node& node, EsiReadContext& cx);
};

class TAoE {
 public:
  EsiText AdsRouter, GenerateOwnNetId, InitializeOwnNetId;
  bool DecodeAoE(const pugi::xml_node& node, EsiReadContext& cx);
};

class TCoE {
 public:
  EsiText SdoInfo, PdoAssign, PdoConfig, PdoUpload, CompleteAccess, EdsFile, DS402Channels, SegmentedSdo, DiagHistory,
      SdoUploadWithMaxLength, TimeDistribution;
  std::vector<TInitCmd> InitCmdList;
  bool DecodeCoE(const pugi::xml_node& node, EsiReadContext& cx);
};

class TMailbox {
 public:
  EsiText DataLinkLayer, RealTimeMode;
  std::unique_ptr<TAoE> AoE;  // absent unless the element was read without error
  std::unique_ptr<TCoE> CoE;
  bool DecodeMailbox(const pugi::xml_node& node, EsiReadContext& cx);
};

// ---- Object dictionary -------------------------------------------------------------------

class TFlags {
 public:
  EsiText Access, AccReadRest, AccWriteRest, Category, PdoMapping, Attribute, SdoAccess, Backup, Setting;
  bool Decode_Flags(const pugi::xml_node& node, EsiReadContext& cx);
};

class TUnitType {
 public:
  EsiText NotationIndex, Index, Name, Symbol;
  bool Decode_UnitType(const pugi::xml_node& node, EsiReadContext& cx);
};

class TArrayInfo {
 public:
  EsiText LBound, Elements;
  bool Decode_ArrayInfo(const pugi::xml_node& node, EsiReadContext& cx);
};

class TSubItem {
 public:
  EsiText SubIdx, Name, DisplayName, SIType, Comment, BitSize, BitOffs;
  TFlags Flags;
  bool Decode_SubItem(const pugi::xml_node& node, EsiReadContext& cx);
};

class TEnumInfo {
 public:
  EsiText Text, Enum, Comment;
  bool Decode_EnumInfo(const pugi::xml_node& node, EsiReadContext& cx);
};

class TDicDataType {
 public:
  EsiText Index_, Name, BaseType, Comment, BitSize;
  std::vector<TArrayInfo> ArrayInfoList;  // only the first is used
  std::vector<TSubItem> SubItemList;
  std::vector<TEnumInfo> EnumInfoList;
  bool Decode_DataType(const pugi::xml_node& node, EsiReadContext& cx);
};

class TDicObject {
 public:
  EsiText Index_, Name, Comment, Type_, BitSize;
  TFlags Flags;
  bool Decode_Object(const pugi::xml_node& node, EsiReadContext& cx);
};

class TDictionary {
 public:
  std::vector<TUnitType> UnitTypes_List;
  std::vector<TDicDataType> DataTypes_List;
  std::vector<TDicObject> Objects_List;
  // The first data type named exactly NameDataType (letter case significant), or none.
  const TDicDataType* GetDataType(std::string_view NameDataType) const;
  bool Decode_Dictionary(const pugi::xml_node& node, EsiReadContext& cx);
  bool Decode_UnitTypes(const pugi::xml_node& node, EsiReadContext& cx);
  bool Decode_DataTypes(const pugi::xml_node& node, EsiReadContext& cx);
  bool Decode_Objects(const pugi::xml_node& node, EsiReadContext& cx);
};

class TProfile {
 public:
  EsiText ProfileNo, AddInfo;
  TDictionary Dictionary;
  bool Decode_Profile(const pugi::xml_node& node, EsiReadContext& cx);
};

// ---- Process data ------------------------------------------------------------------------

class TDataType {
 public:
  EsiText DataType = "INT", DScale, SwapData;
  bool Decode_DataType(const pugi::xml_node& node, EsiReadContext& cx);
};

class TEntry {
 public:
  EsiText Fixed, Index_, SubIndex, BitLen, Name, Comment;
  TDataType DataType;  // defaults when the entry has no DataType element
  bool GetFixed() const;
  bool Decode_Entry(const pugi::xml_node& node, EsiReadContext& cx);
};

// Members shared by the device's RxPdo and TxPdo. The per-slave mapping state (selection,
// removed entries, added variables) is kept by TESI_File, not here: the tree is shared.
class TPdoBase {
 public:
  EsiText Fixed, Mandatory, Virtual_, Sm, Su, PdoOrder, OSFac, OSMin, OSMax, OSIndexInc, OverwrittenByModule;
  EsiText Index_, Name;
  std::vector<EsiText> ExcludeList;
  std::vector<EsiText> ExcludeSmList;
  std::vector<TEntry> EntryList;
  bool GetFixed() const;

 protected:
  bool DecodePdo(const pugi::xml_node& node, EsiReadContext& cx);
};

class TRxPdo : public TPdoBase {
 public:
  bool Decode_RxPdo(const pugi::xml_node& node, EsiReadContext& cx) { return DecodePdo(node, cx); }
};

class TTxPdo : public TPdoBase {
 public:
  bool Decode_TxPdo(const pugi::xml_node& node, EsiReadContext& cx) { return DecodePdo(node, cx); }
};

// ---- Slots -------------------------------------------------------------------------------

class TModuleIdent {
 public:
  EsiText DataType, Default_;
  bool Decode_ModuleIdent(const pugi::xml_node& node, EsiReadContext& cx);
};

class TModuleClass {
 public:
  EsiText Class_, VendorId, Name;
  bool Decode_ModuleClass(const pugi::xml_node& node, EsiReadContext& cx);
};

class TSlot {
 public:
  EsiText SlotGroup, MinInstances, MaxInstances, SlotPdoIncrement, SlotGroupPdoIncrement, SlotIndexIncrement,
      SlotGroupIndexIncrement, TreeView, Name;
  std::vector<TModuleIdent> ModuleIdent_List;
  std::vector<TModuleClass> ModuleClass_List;
  bool Decode_Slot(const pugi::xml_node& node, EsiReadContext& cx);
};

class TSlotGroupData {
 public:
  EsiText SlotGroup, Name;
  bool Decode_SlotGroupData(const pugi::xml_node& node, EsiReadContext& cx);
};

class TModulePdoGroup {
 public:
  EsiText DataType, Alignment, RxPdo, TxPdo;
  bool Decode_ModulePdoGroup(const pugi::xml_node& node, EsiReadContext& cx);
};

class TSlotSelections {
 public:
  EsiText Name, ModuleIdent;
  bool Decode_SlotSelections(const pugi::xml_node& node, EsiReadContext& cx);
};

class TSlots {
 public:
  EsiText DownloadModuleIdentList, DownloadModuleAddressList, DownloadModuleListTransition, MaxSlotCount,
      MaxSlotGroupCount, SlotPdoIncrement, SlotGroupPdoIncrement, SlotIndexIncrement, SlotGroupIndexIncrement,
      IdentifyModuleBy;
  std::vector<TSlot> Slot_List;
  std::vector<TSlotGroupData> SlotGroupData_List;
  std::vector<TModulePdoGroup> ModulePdoGroup_List;
  std::vector<TSlotSelections> SlotSelections_List;
  bool Decode_Slots(const pugi::xml_node& node, EsiReadContext& cx);
};

// ---- Device ------------------------------------------------------------------------------

class TDevice {
 public:
  EsiText Invisible, Physics, CRC, Name, Comment, URL;
  TDeviceType DeviceType;
  TSlots Slots;
  TMailbox Mailbox;
  std::vector<TSm> Sm_List;
  std::vector<TFmmu> Fmmu_List;
  std::vector<TProfile> Profile_List;  // only the first is used
  std::vector<TRxPdo> RxPdo_List;      // outputs (master to slave)
  std::vector<TTxPdo> TxPdo_List;      // inputs (slave to master)
  bool DecodeDevice(const pugi::xml_node& node, EsiReadContext& cx);
};

// ---- Modules -----------------------------------------------------------------------------

class TModuleType {
 public:
  EsiText ModType, ModuleIdent, ModuleClass, ModulePdoGroup, SRA_ParameterSupported;
  bool DecodeModuleType(const pugi::xml_node& node, EsiReadContext& cx);
};

class TModCoE {
 public:
  EsiText EdsFile, ModuleOD;
  std::vector<TInitCmd> InitCmdList;
  bool DecodeCoE(const pugi::xml_node& node, EsiReadContext& cx);
};

class TModMailbox {
 public:
  std::unique_ptr<TModCoE> CoE;
  bool DecodeMailbox(const pugi::xml_node& node, EsiReadContext& cx);
};

class TModuleExclude {
 public:
  EsiText DataType, DependOnSlot, DependOnSlotGroup;
  bool DecodeModuleExclude(const pugi::xml_node& node, EsiReadContext& cx);
};

class TModulePdoBase {
 public:
  EsiText Fixed, Mandatory, Virtual_, Sm, Su, PdoOrder, OSFac, OSMin, OSMax, OSIndexInc, SafetyPdoType,
      SafetyConnNumber;
  EsiText Index_, Name;
  std::vector<TModuleExclude> ExcludeList;
  std::vector<EsiText> ExcludeSmList;
  std::vector<TEntry> EntryList;
  bool GetFixed() const;

 protected:
  bool DecodePdo(const pugi::xml_node& node, EsiReadContext& cx);
};

class TModuleRxPdo : public TModulePdoBase {
 public:
  bool Decode_ModuleRxPdo(const pugi::xml_node& node, EsiReadContext& cx) { return DecodePdo(node, cx); }
};

class TModuleTxPdo : public TModulePdoBase {
 public:
  bool Decode_ModuleTxPdo(const pugi::xml_node& node, EsiReadContext& cx) { return DecodePdo(node, cx); }
};

class TModule {
 public:
  EsiText CRC, Name;
  TModuleType ModuleType;
  std::unique_ptr<TModMailbox> Mailbox;  // absent unless read without error
  std::vector<TModuleRxPdo> ModuleRxPdo_List;
  std::vector<TModuleTxPdo> ModuleTxPdo_List;
  bool DecodeModule(const pugi::xml_node& node, EsiReadContext& cx);
};

// ---- Document ----------------------------------------------------------------------------

class TDescriptions {
 public:
  std::vector<TGroup> Groups;
  std::vector<TDevice> Devices;  // the device index used everywhere is the position here
  std::vector<TModule> Modules;  // of this file, or of its first InfoReference file
  bool DecodeDescriptions(const pugi::xml_node& node, const std::vector<EsiText>& InfoRef_SL, EsiReadContext& cx);
};

class TEtherCATInfo {
 public:
  EsiText Version;
  std::vector<EsiText> InfoRef_SL;  // only the first is followed
  std::unique_ptr<TVendor> Vendor;
  std::unique_ptr<TDescriptions> Descriptions;
  // Owns the characters of every text of this tree.
  TextArena Texts;

  TEtherCATInfo() = default;
  TEtherCATInfo(const TEtherCATInfo&) = delete;
  TEtherCATInfo& operator=(const TEtherCATInfo&) = delete;
  bool DecodeEtherCATInfo(const pugi::xml_node& node, EsiReadContext& cx);
};

// ---- Definition records (derived by TESI_File, edited by the dialogs) ---------------------

struct TCOE_Object {
  bool Enable = false;
  std::string Index_, SubIndex, Name, Type_, BitLength, BitOffset, Access;
  std::string PositionRead, BitAddressRead, TimeRead, PositionWrite, BitAddressWrite;
  bool OnChangeWrite = false, OnCMDWrite = false, OnTimerWrite = false;
  std::string TimeWrite, Mnemonic;
};

struct TInitCmdDef {
  std::string Index_, SubIndex, Data;
};

struct TPD_Entry_Def {
  std::string OrigIndex, Index, SubIndex, Name, Datatype, Bit_Len;
  std::string Position, StartBit, Mnemonic;
};

struct TPD_Def {
  bool Is_Slot = false;
  int Slot_No = -1;
  int Slot_InstanceNo = -1;
  int Fixed = 0;
  int Mandatory = 0;
  std::string OrigIndex, Index, Name;
  std::vector<TPD_Entry_Def> Entry_List;
};

struct TModuleForSlot {
  std::string ModuleIdent, ModuleClass, Name, ModuleName;
};

struct TSlot_Def {
  int MinInstances = -1;
  int MaxInstances = -1;
  int SlotPdoIncrement = -1;
  int SlotIndexIncrement = -1;
  std::vector<TModuleForSlot> Select_Module;
  bool ModuleIdent = true;
  // Module_List: the TSlot's ModuleIdent_List (ModuleIdent true) or ModuleClass_List (false),
  // in the shared tree; not owned. Null when the slot was not made from a TSlot.
  const std::vector<TModuleIdent>* Module_IdentList = nullptr;
  const std::vector<TModuleClass>* Module_ClassList = nullptr;
};

struct TPDOMapVar {
  std::string Name, Index_, SubIndex, DataType, BitSize;
};

// Module identifiers match when both read as ESI numbers of equal value ("#x100" and
// "#x0100"), otherwise when their texts are equal. Used wherever identifiers are compared.
bool SameModuleIdent(std::string_view a, std::string_view b);

}  // namespace rez
