/*
 * Decodes an ESI XML document into a shared TEtherCATInfo tree and derives the working lists of
 * one slave from the chosen device. These lists are slot instances, process-data PDOs of the
 * device and of its slot modules, dictionary variables offered for mapping, CoE objects and
 * start-up init commands. PrepareDevice runs the derivations with slots first, because slot
 * process data and init commands read Slots_List. Every derivation draws from one budget (Spend
 * against kMaxDerivedItems), so an oversized document stops adding items. Slot edits go through
 * Apply_Slot_Module, after which CalcNewIndex reapplies index shifts. The per-PDO mapping state
 * turns into the device PDO lists through Create_List_PDO_In/Out.
 */
#include "core/ethercat/TESI_File.h"

#include <pugixml.hpp>

#include <new>
#include <stdexcept>

#include "core/common/FileIO.h"
#include "core/common/Text.h"
#include "core/ethercat/ESI_Reader.h"
#include "core/ethercat/EsiXml.h"

namespace rez {

// ---- Decoding ----------------------------------------------------------------------------

namespace {

// The decoded tree of the document `load` reads.
template <class Load>
std::shared_ptr<const TEtherCATInfo> DecodeDocument(Load&& load, const std::filesystem::path& originDir,
                                                    std::string* error) {
  // Only EsiReadError and bad_alloc are turned into an error text and a null result; any other
  // exception leaves this function.
  try {
    EsiXmlDocument xml;
    if (!load(xml)) return nullptr;
    pugi::xml_node root;
    // The first top-level element named EtherCATInfo becomes the root; comments, declarations and
    // other elements before it are skipped.
    for (pugi::xml_node n = xml.doc.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element && std::string_view(n.name()) == "EtherCATInfo") {
        root = n;
        break;
      }
    if (!root) {
      if (error) *error = "no EtherCATInfo element";
      return nullptr;
    }
    auto info = std::make_shared<TEtherCATInfo>();
    EsiReadContext cx{info->Texts, originDir};
    if (!info->DecodeEtherCATInfo(root, cx)) {
      if (error) *error = "the EtherCATInfo element is empty";
      return nullptr;
    }
    return info;
  } catch (const EsiReadError&) {
    if (error) *error = "an element of a Vendor, Descriptions, Group, Device or Module cannot be read";
  } catch (const std::bad_alloc&) {
    if (error) *error = "not enough memory";
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const TEtherCATInfo> DecodeESIBytes(std::string bytes, const std::filesystem::path& originDir,
                                                    std::string* error) {
  // The bytes are moved into the parser. The reference capture is sound because DecodeDocument
  // calls the loader before returning.
  return DecodeDocument([&](EsiXmlDocument& xml) { return ParseEsiXml(std::move(bytes), xml, error); }, originDir,
                        error);
}

std::shared_ptr<const TEtherCATInfo> DecodeESIFile(const std::filesystem::path& file,
                                                   const std::filesystem::path& originDir, std::string* error) {
  std::error_code ec;
  // The error_code overload reports a missing path or a directory as "file not found" without
  // throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = "file not found";
    return nullptr;
  }
  return DecodeDocument([&](EsiXmlDocument& xml) { return LoadEsiXmlFile(file, xml, error); }, originDir, error);
}

bool TESI_File::DecodeESI(const std::string& ESI_File, const std::string& OriginPath, std::string* error) {
  // Reset first, so a failed decode never leaves a tree from an earlier file.
  EtherCATInfo.reset();
  std::filesystem::path file = Utf8Path(ESI_File);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = "file not found";
    return false;
  }
  // The file name is recorded before decoding and stays set even when decoding fails.
  ESIFileName = PathToUtf8(file.filename());
  EtherCATInfo = DecodeESIFile(file, OriginPath.empty() ? std::filesystem::path() : Utf8Path(OriginPath), error);
  return EtherCATInfo != nullptr;
}

void TESI_File::SetDecodedESI(std::shared_ptr<const TEtherCATInfo> info, std::string fileName) {
  EtherCATInfo = std::move(info);
  ESIFileName = std::move(fileName);
}

// ---- Helpers -----------------------------------------------------------------------------

bool TESI_File::HasDevice() const {
  return EtherCATInfo && EtherCATInfo->Descriptions && DeviceIndex >= 0 &&
         static_cast<size_t>(DeviceIndex) < EtherCATInfo->Descriptions->Devices.size();
}

const TDevice& TESI_File::Device() const {
  // Every derivation reaches Device, so calling one without HasDevice being true throws
  // logic_error.
  if (!HasDevice()) throw std::logic_error("TESI_File: no device chosen");
  return EtherCATInfo->Descriptions->Devices[static_cast<size_t>(DeviceIndex)];
}

const TProfile* TESI_File::Profile() const {
  const TDevice& d = Device();
  // Only the first profile is used; without one, the dictionary-based derivations add nothing.
  return d.Profile_List.empty() ? nullptr : &d.Profile_List.front();
}

bool TESI_File::Spend(size_t n) {
  // All or nothing: with a limit of 10, derived_ 9 and n 3, the call refuses and derived_ stays 9.
  if (derived_ + n > kMaxDerivedItems) return false;
  derived_ += n;
  return true;
}

const TDicDataType* TESI_File::FindType(const TDictionary& d, std::string_view name) {
  // The index is cached per dictionary address and rebuilt when a different dictionary is queried.
  if (typeIndexOf_ != &d) {
    typeIndex_.clear();
    typeIndex_.reserve(d.DataTypes_List.size());
    for (const TDicDataType& t : d.DataTypes_List) typeIndex_.emplace(t.Name, &t);  // the first of a name wins
    typeIndexOf_ = &d;
  }
  auto it = typeIndex_.find(name);
  return it == typeIndex_.end() ? nullptr : it->second;
}

namespace {

std::string S(std::string_view v) { return std::string(v); }

bool HasLetter(std::string_view flags, char upper) {
  // Matches the upper-case letter and its lower-case form, so 'T' also matches "t".
  for (char c : flags)
    if (c == upper || c == upper - 'A' + 'a') return true;
  return false;
}

// Index text of a computed index; hostile values wrap instead of overflowing.
std::string ShiftedIndex(long long shift, std::string_view orig) {
  // The sum is reduced modulo 2^32. Example: original value 6656 with shift 16 gives the text of
  // 6672.
  return IndexText(static_cast<uint32_t>(static_cast<unsigned long long>(shift + EsiNumber(orig, 0))));
}

// Absent or non-positive increments, including the -1 default, add no shift. Example: increment 16
// with k 3 gives 48.
long long Step(int increment, long long k) { return increment > 0 ? static_cast<long long>(increment) * k : 0; }

// A PDO entry as the process-data lists hold it; `shiftLater`: Index is rewritten as a
// computed index text (slot PDOs are shifted afterwards).
TPD_Entry_Def MakeEntry(const TEntry& e, bool shiftLater) {
  TPD_Entry_Def d;
  d.OrigIndex = S(e.Index_);
  // Slot entries get a normalised index text, since ShiftSlotPd rewrites Index from OrigIndex
  // anyway. Device entries keep the ESI text.
  d.Index = shiftLater ? IndexText(static_cast<uint32_t>(EsiNumber(e.Index_, 0))) : d.OrigIndex;
  d.SubIndex = S(e.SubIndex);
  d.Name = S(e.Name);
  d.Datatype = S(e.DataType.DataType);
  d.Bit_Len = S(e.BitLen);
  return d;
}

template <class P>
void FillEntries(TPD_Def& pd, const P& pdo, bool shiftLater) {
  pd.Entry_List.reserve(pdo.EntryList.size());
  for (const TEntry& e : pdo.EntryList) pd.Entry_List.push_back(MakeEntry(e, shiftLater));
}

// A device PDO's row, without its entries.
TPD_Def DevicePdRow(const TPdoBase& p) {
  TPD_Def pd;
  pd.Fixed = EsiBool(p.Fixed) ? 1 : 0;
  pd.Mandatory = EsiBool(p.Mandatory) ? 1 : 0;
  pd.OrigIndex = S(p.Index_);
  pd.Index = pd.OrigIndex;
  pd.Name = S(p.Name);
  return pd;
}

TPD_Def MakeDevicePd(const TPdoBase& p) {
  TPD_Def pd = DevicePdRow(p);
  FillEntries(pd, p, false);
  return pd;
}

}  // namespace

template <class P>
TPD_Def TESI_File::MakeSlotPd(const P& p, int slot, int instance) {
  // Slot_No and Slot_InstanceNo tie the PDO to its instance; Delete_PD_Slot and
  // GetStartIndexSlotPD find it by them.
  TPD_Def pd;
  pd.Is_Slot = true;
  pd.Slot_No = slot;
  pd.Slot_InstanceNo = instance;
  pd.Fixed = EsiBool(p.Fixed) ? 1 : 0;
  pd.Mandatory = EsiBool(p.Mandatory) ? 1 : 0;
  pd.OrigIndex = S(p.Index_);
  pd.Index = IndexText(static_cast<uint32_t>(EsiNumber(p.Index_, 0)));
  pd.Name = S(p.Name);
  FillEntries(pd, p, true);
  return pd;
}

void TESI_File::ShiftSlotPd(TPD_Def& pd, long long k) const {
  int slotPdo = -1, slotIndex = -1;
  if (pd.Slot_No >= 0 && static_cast<size_t>(pd.Slot_No) < Slots_List.size()) {
    slotPdo = Slots_List[static_cast<size_t>(pd.Slot_No)].SlotPdoIncrement;
    slotIndex = Slots_List[static_cast<size_t>(pd.Slot_No)].SlotIndexIncrement;
  }
  // Shifts always start from OrigIndex, so recomputing with the same k gives the same text. An
  // out-of-range Slot_No leaves only the device-level increments. Example: device SlotPdoIncrement
  // 1, slot increment -1, k 2 gives the original index plus 2.
  long long pdoShift = Step(SlotPdoIncrement, k) + Step(slotPdo, k);
  long long entryShift = Step(SlotIndexIncrement, k) + Step(slotIndex, k);
  pd.Index = ShiftedIndex(pdoShift, pd.OrigIndex);
  for (TPD_Entry_Def& e : pd.Entry_List) e.Index = ShiftedIndex(entryShift, e.OrigIndex);
}

// ---- Derivation --------------------------------------------------------------------------

bool TESI_File::PrepareDevice() {
  // Slots first: process data and init commands both read the slot instances built here.
  Prepare_Slots();
  Prepare_ProcessDataLists();
  Prepare_COE_Objects();
  Prepare_Init_Command();
  return true;
}

bool TESI_File::Prepare_Slots() {
  const TDevice& D = Device();
  SlotPdoIncrement = EsiNumber(D.Slots.SlotPdoIncrement, -1);
  SlotIndexIncrement = EsiNumber(D.Slots.SlotIndexIncrement, -1);
  Slots_List.reserve(D.Slots.Slot_List.size());
  for (const TSlot& s : D.Slots.Slot_List) {
    int Min = StrToIntDef(s.MinInstances, 0);
    int Max = StrToIntDef(s.MaxInstances, 0);
    std::string def;
    bool byIdent = true;
    // The loop does not stop at a match, so the last identifier marked Default "1" wins.
    if (!s.ModuleIdent_List.empty()) {
      for (const TModuleIdent& mi : s.ModuleIdent_List)
        if (mi.Default_ == "1") def = S(mi.DataType);
    } else if (!s.ModuleClass_List.empty()) {
      // With both lists empty, byIdent stays true and the slot points at an empty identifier list,
      // so it offers nothing.
      byIdent = false;
    }
    TSlot_Def sd;
    sd.MinInstances = Min;
    sd.SlotPdoIncrement = EsiNumber(s.SlotPdoIncrement, -1);
    sd.SlotIndexIncrement = EsiNumber(s.SlotIndexIncrement, -1);
    sd.ModuleIdent = byIdent;
    if (byIdent)
      sd.Module_IdentList = &s.ModuleIdent_List;
    else
      sd.Module_ClassList = &s.ModuleClass_List;
    // An empty identifier names no module, so an instance without default stays empty.
    const TModule* m = def.empty() ? nullptr : GetModuleByModuleIdent(def);
    int count = 0;
    // Each instance costs one unit of the budget; count keeps how many were really made.
    for (int i = 0; i < Max && Spend(); ++i, ++count) {
      TModuleForSlot inst;
      // Example: slot "S" with Max 3 gives "S_0", "S_1", "S_2"; with Max 1 the name stays "S".
      inst.ModuleName = Max == 1 ? S(s.Name) : S(s.Name) + "_" + std::to_string(i);
      inst.ModuleIdent = def;
      if (m) {
        inst.ModuleClass = S(m->ModuleType.ModuleClass);
        inst.Name = S(m->Name);
      }
      sd.Select_Module.push_back(std::move(inst));
    }
    // MaxInstances is the number actually created, which can be below Max once the budget runs
    // out. A negative Max is kept, and the loop made no instances for it.
    sd.MaxInstances = Max < 0 ? Max : count;
    Slots_List.push_back(std::move(sd));
  }
  return true;
}

// Each PDO's state gets one entry state per ESI entry, all at their defaults.
void TESI_File::Init_PDO_Map_State() {
  const TDevice& D = Device();
  TxPdo_Map.assign(D.TxPdo_List.size(), {});
  for (size_t i = 0; i < D.TxPdo_List.size(); ++i) TxPdo_Map[i].Entries.resize(D.TxPdo_List[i].EntryList.size());
  RxPdo_Map.assign(D.RxPdo_List.size(), {});
  for (size_t i = 0; i < D.RxPdo_List.size(); ++i) RxPdo_Map[i].Entries.resize(D.RxPdo_List[i].EntryList.size());
}

bool TESI_File::Prepare_ProcessDataLists() {
  const TDevice& D = Device();
  // Existing mapping state is kept when its sizes still match the device's PDO counts.
  if (TxPdo_Map.size() != D.TxPdo_List.size() || RxPdo_Map.size() != D.RxPdo_List.size()) Init_PDO_Map_State();
  for (size_t i = 0; i < D.TxPdo_List.size(); ++i) {
    const TTxPdo& p = D.TxPdo_List[i];
    // Only TxPdos on sync manager "3" with at least one entry are taken, and each taken PDO is
    // marked selected. RxPdos below need sync manager "2".
    if (p.Sm != "3" || p.EntryList.empty() || !Spend(1 + p.EntryList.size())) continue;
    PD_In_List.push_back(MakeDevicePd(p));
    TxPdo_Map[i].PDO_Map_Select = true;
  }
  for (size_t i = 0; i < D.RxPdo_List.size(); ++i) {
    const TRxPdo& p = D.RxPdo_List[i];
    if (p.Sm != "2" || p.EntryList.empty() || !Spend(1 + p.EntryList.size())) continue;
    PD_Out_List.push_back(MakeDevicePd(p));
    RxPdo_Map[i].PDO_Map_Select = true;
  }
  // kIn and kOut count PDOs per direction over all instances, so each slot PDO is shifted by its
  // running position, the same k that CalcNewIndex uses when the lists start empty.
  long long kIn = 0, kOut = 0;
  for (size_t s = 0; s < Slots_List.size(); ++s) {
    const TSlot_Def& sd = Slots_List[s];
    for (size_t i = 0; i < sd.Select_Module.size(); ++i) {
      const std::string& ident = sd.Select_Module[i].ModuleIdent;
      if (ident.empty()) continue;
      const TModule* m = GetModuleByModuleIdent(ident);
      if (!m) continue;
      for (const TModuleTxPdo& p : m->ModuleTxPdo_List) {
        if (p.Sm != "3" || p.EntryList.empty() || !Spend(1 + p.EntryList.size())) continue;
        PD_In_Slot_List.push_back(MakeSlotPd(p, static_cast<int>(s), static_cast<int>(i)));
        ShiftSlotPd(PD_In_Slot_List.back(), kIn++);
      }
      for (const TModuleRxPdo& p : m->ModuleRxPdo_List) {
        if (p.Sm != "2" || p.EntryList.empty() || !Spend(1 + p.EntryList.size())) continue;
        PD_Out_Slot_List.push_back(MakeSlotPd(p, static_cast<int>(s), static_cast<int>(i)));
        ShiftSlotPd(PD_Out_Slot_List.back(), kOut++);
      }
    }
  }
  // Each dictionary object is offered from subindex "0", its own type and its PdoMapping flags.
  if (const TProfile* prof = Profile())
    for (const TDicObject& o : prof->Dictionary.Objects_List)
      SalvaListePDOMapping(o.Name, o.Index_, "0", o.Type_, o.BitSize, o.Flags.PdoMapping);
  return true;
}

void TESI_File::SalvaListePDOMapping(std::string_view Name, std::string_view Index, std::string_view SubInd,
                                     std::string_view DataType, std::string_view BitSize, std::string_view FlagPDO) {
  SalvaRec(Name, Index, SubInd, DataType, BitSize, FlagPDO, 0);
}

void TESI_File::SalvaRec(std::string_view Name, std::string_view Index, std::string_view SubInd,
                         std::string_view DataType, std::string_view BitSize, std::string_view FlagPDO, int depth) {
  const TProfile* prof = Profile();
  if (!prof) return;
  // A 'T' flag offers the variable as input and an 'R' flag as output; a variable with both goes
  // into both lists as separate objects.
  bool in = HasLetter(FlagPDO, 'T'), out = HasLetter(FlagPDO, 'R');
  auto add = [&](std::string name, std::string_view subIndex, std::string_view dataType, std::string_view bitSize) {
    if (!Spend((in ? 1 : 0) + (out ? 1 : 0))) return;
    TPDOMapVar v{std::move(name), S(Index), S(subIndex), S(dataType), S(bitSize)};
    // With both directions the input list gets a copy, because v is moved into the output list
    // next.
    if (in && out) List_In_Elemnts_PDO.push_back(std::make_shared<const TPDOMapVar>(v));
    else if (in) List_In_Elemnts_PDO.push_back(std::make_shared<const TPDOMapVar>(std::move(v)));
    if (out) List_Out_Elemnts_PDO.push_back(std::make_shared<const TPDOMapVar>(std::move(v)));
  };
  // A type missing from the dictionary is offered as given, with the object's own bit size.
  const TDicDataType* t = FindType(prof->Dictionary, DataType);
  if (!t) {
    add(S(Name), SubInd, DataType, BitSize);
  } else if (!t->SubItemList.empty()) {
    // Depth is capped at kMaxTypeDepth. Sub item names join with a backslash, as "Obj\Sub", and a
    // sub item's non-empty SubIdx and PdoMapping replace the inherited ones.
    if (depth >= kMaxTypeDepth) return;
    for (const TSubItem& si : t->SubItemList)
      SalvaRec(si.Name.empty() ? S(Name) : S(Name) + "\\" + S(si.Name), Index, si.SubIdx.empty() ? SubInd : si.SubIdx,
               si.SIType, si.BitSize, si.Flags.PdoMapping.empty() ? FlagPDO : si.Flags.PdoMapping, depth + 1);
  } else if (!t->ArrayInfoList.empty()) {
    if (!in && !out) return;
    const TDicDataType* b = FindType(prof->Dictionary, t->BaseType);
    long long first = StrToIntDef(t->ArrayInfoList.front().LBound, 0);
    long long count = StrToIntDef(t->ArrayInfoList.front().Elements, 0);
    // Example: LBound 1 and Elements 3 give "Name_1" to "Name_3" with subindexes 1 to 3. The bit
    // size comes from the base type and is empty when the base type is unknown.
    for (long long c = first; c < first + count; ++c) {
      if (derived_ >= kMaxDerivedItems) return;
      std::string sub = std::to_string(c);
      add(S(Name) + "_" + sub, sub, t->BaseType, b ? b->BitSize : EsiText());
    }
  } else if (!t->BaseType.empty() || !t->EnumInfoList.empty()) {
    // derived and enumeration types are not offered
  } else {
    // A plain type uses its own BitSize, not the one passed in.
    add(S(Name), SubInd, DataType, t->BitSize);
  }
}

bool TESI_File::Prepare_COE_Objects() {
  const TProfile* prof = Profile();
  if (!prof) return true;
  // Objects whose type is not in the dictionary produce no CoE object.
  for (const TDicObject& o : prof->Dictionary.Objects_List)
    if (const TDicDataType* t = FindType(prof->Dictionary, o.Type_))
      CoERec(*prof, *t, o.Index_, "0", o.Name, o.BitSize, "0", o.Flags.Access, 0);
  return true;
}

bool TESI_File::Prepare_COE_Objects_DataType(const TProfile& app_Profile, const TDicDataType& app_DataType,
                                              std::string_view Index_, std::string_view SubIndex,
                                              std::string_view Name, std::string_view BitSize,
                                              std::string_view BitOffset, std::string_view Access) {
  CoERec(app_Profile, app_DataType, Index_, SubIndex, Name, BitSize, BitOffset, Access, 0);
  return true;
}

void TESI_File::CoERec(const TProfile& p, const TDicDataType& t, std::string_view Index_, std::string_view SubIndex,
                       std::string_view Name, std::string_view BitSize, std::string_view BitOffset,
                       std::string_view Access, int depth) {
  auto add = [&](std::string_view sub, std::string_view type, std::string_view bitLength, std::string_view offset) {
    if (!Spend()) return;
    TCOE_Object o;
    o.Index_ = S(Index_);
    o.SubIndex = S(sub);
    o.Name = S(Name);
    o.Type_ = S(type);
    o.BitLength = S(bitLength);
    o.BitOffset = S(offset);
    o.Access = S(Access);
    COE_Objects_List.push_back(std::move(o));
  };
  // Arrays need a known base type. Offsets advance by the base type's bit size, or by 8 when it
  // cannot be parsed. Example: BitOffset 0, a 16-bit base, LBound 1 and Elements 2 give subindexes
  // 1 and 2 at offsets 0 and 16.
  if (!t.ArrayInfoList.empty()) {
    const TDicDataType* b = FindType(p.Dictionary, t.BaseType);
    if (!b) return;
    long long offset = StrToIntDef(BitOffset, 0);
    long long step = StrToIntDef(b->BitSize, 8);
    long long sub = StrToIntDef(t.ArrayInfoList.front().LBound, 0);
    long long count = StrToIntDef(t.ArrayInfoList.front().Elements, 0);
    for (long long c = 0; c < count && derived_ < kMaxDerivedItems; ++c, ++sub, offset += step)
      add(std::to_string(sub), t.BaseType, b->BitSize, std::to_string(offset));
  } else if (!t.SubItemList.empty()) {
    if (depth >= kMaxTypeDepth) return;
    // Sub items with an unknown type are skipped, and each sub item carries its own offset and
    // access flags.
    for (const TSubItem& si : t.SubItemList)
      if (const TDicDataType* t2 = FindType(p.Dictionary, si.SIType))
        CoERec(p, *t2, Index_, si.SubIdx, si.Name, si.BitSize, si.BitOffs, si.Flags.Access, depth + 1);
  } else if (t.EnumInfoList.empty()) {
    // A plain type defaults the subindex to "0" and falls back to the passed bit size when the
    // type has none.
    add(SubIndex.empty() ? "0" : SubIndex, t.Name, t.BitSize.empty() ? BitSize : t.BitSize, BitOffset);
  } else {
    // Enumerations are recorded under their base type.
    add(SubIndex, t.BaseType, t.BitSize, BitOffset);
  }
}

bool TESI_File::Clear_Init_Command() {
  Init_Command_List.clear();
  return true;
}

bool TESI_File::Prepare_Init_Command() {
  Clear_Init_Command();
  const TDevice& D = Device();
  // n numbers the slot init commands across all instances, and each command is shifted by the
  // increments times n.
  long long n = 0;
  for (const TSlot_Def& sd : Slots_List) {
    for (const TModuleForSlot& inst : sd.Select_Module) {
      if (inst.ModuleIdent.empty()) continue;
      const TModule* m = GetModuleByModuleIdent(inst.ModuleIdent);
      if (!m || !m->Mailbox || !m->Mailbox->CoE) continue;
      for (const TInitCmd& c : m->Mailbox->CoE->InitCmdList) {
        // Running out of budget ends the whole rebuild, so the device's own commands are dropped
        // too.
        if (!Spend()) return true;
        long long shift = Step(SlotIndexIncrement, n) + Step(sd.SlotIndexIncrement, n);
        Init_Command_List.push_back({ShiftedIndex(shift, c.Index_), S(c.SubIndex), S(c.Data)});
        ++n;
      }
    }
  }
  if (D.Mailbox.CoE)
    for (const TInitCmd& c : D.Mailbox.CoE->InitCmdList) {
      if (!Spend()) return true;
      // Device commands get no shift; their index passes through IndexText only to match the slot
      // commands' text form.
      Init_Command_List.push_back({ShiftedIndex(0, c.Index_), S(c.SubIndex), S(c.Data)});
    }
  return true;
}

// ---- Slot instances and slot process data --------------------------------------------------

int TESI_File::Get_InstanceSlot_Number() const {
  // Slots with a non-positive MaxInstances contribute no instances.
  long long n = 0;
  for (const TSlot_Def& s : Slots_List)
    if (s.MaxInstances > 0) n += s.MaxInstances;
  return static_cast<int>(n);
}

// Example: two slots with MaxInstances 2 and 3. Index 3 gives slot 1 with Instance 1, and index 5
// gives -1 with Instance 0.
int TESI_File::Get_Slot_by_Instance_Index(int InstanceIndex, int& Instance) const {
  Instance = 0;
  if (InstanceIndex < 0) return -1;
  int base = 0;
  for (size_t s = 0; s < Slots_List.size(); ++s) {
    int max = Slots_List[s].MaxInstances > 0 ? Slots_List[s].MaxInstances : 0;
    if (InstanceIndex < base + max) {
      Instance = InstanceIndex - base;
      return static_cast<int>(s);
    }
    base += max;
  }
  return -1;
}

namespace {
int EntryCount(const std::vector<TPD_Def>& list) {
  size_t n = 0;
  for (const TPD_Def& pd : list) n += pd.Entry_List.size();
  return static_cast<int>(n);
}
}  // namespace

int TESI_File::GetPDInputEntryNum(bool WithSlots) const {
  return EntryCount(PD_In_List) + (WithSlots ? EntryCount(PD_In_Slot_List) : 0);
}

int TESI_File::GetPDOutputEntryNum(bool WithSlots) const {
  return EntryCount(PD_Out_List) + (WithSlots ? EntryCount(PD_Out_Slot_List) : 0);
}

// Removes every slot PDO of that instance in both directions.
bool TESI_File::Delete_PD_Slot(int SlotNum, int InstanceNum) {
  auto drop = [&](std::vector<TPD_Def>& list) {
    std::erase_if(list, [&](const TPD_Def& pd) { return pd.Slot_No == SlotNum && pd.Slot_InstanceNo == InstanceNum; });
  };
  drop(PD_In_Slot_List);
  drop(PD_Out_Slot_List);
  return true;
}

void TESI_File::GetStartIndexSlotPD(int SlotNum, int InstanceNum, int& IndIn, int& IndOut) const {
  // Finds the first PDO ordered after the instance by slot and then by instance, so inserting
  // there keeps that order; -1 means append.
  auto first = [&](const std::vector<TPD_Def>& list) {
    for (size_t k = 0; k < list.size(); ++k) {
      const TPD_Def& pd = list[k];
      if (pd.Slot_No > SlotNum || (pd.Slot_No == SlotNum && pd.Slot_InstanceNo > InstanceNum))
        return static_cast<int>(k);
    }
    return -1;
  };
  IndIn = first(PD_In_Slot_List);
  IndOut = first(PD_Out_Slot_List);
}

bool TESI_File::Add_PD_Slot(int SlotNum, int InstanceNum, std::string_view NameModule) {
  int indIn, indOut;
  GetStartIndexSlotPD(SlotNum, InstanceNum, indIn, indOut);
  const TModule* m = GetModuleByModuleIdent(NameModule);
  // An unknown module inserts nothing and returns false; Apply_Slot_Module still records the new
  // identifier.
  if (!m) return false;
  auto insert = [&](std::vector<TPD_Def>& list, int& at, TPD_Def pd) {
    if (at < 0) {
      list.push_back(std::move(pd));
    } else {
      list.insert(list.begin() + at, std::move(pd));
      // Advancing the position keeps the module's PDOs in ESI order.
      ++at;
    }
  };
  // The same sync-manager filters apply as in Prepare_ProcessDataLists; the new PDOs stay
  // unshifted until CalcNewIndex.
  for (const TModuleTxPdo& p : m->ModuleTxPdo_List)
    if (p.Sm == "3" && !p.EntryList.empty() && Spend(1 + p.EntryList.size()))
      insert(PD_In_Slot_List, indIn, MakeSlotPd(p, SlotNum, InstanceNum));
  for (const TModuleRxPdo& p : m->ModuleRxPdo_List)
    if (p.Sm == "2" && !p.EntryList.empty() && Spend(1 + p.EntryList.size()))
      insert(PD_Out_Slot_List, indOut, MakeSlotPd(p, SlotNum, InstanceNum));
  return true;
}

void TESI_File::CalcNewIndex() {
  for (size_t k = 0; k < PD_In_Slot_List.size(); ++k) ShiftSlotPd(PD_In_Slot_List[k], static_cast<long long>(k));
  for (size_t k = 0; k < PD_Out_Slot_List.size(); ++k) ShiftSlotPd(PD_Out_Slot_List[k], static_cast<long long>(k));
}

bool TESI_File::Apply_Slot_Module(int SlotNum, int InstanceNum, const TModuleForSlot& placed) {
  if (SlotNum < 0 || static_cast<size_t>(SlotNum) >= Slots_List.size()) return false;
  TSlot_Def& sd = Slots_List[static_cast<size_t>(SlotNum)];
  if (InstanceNum < 0 || static_cast<size_t>(InstanceNum) >= sd.Select_Module.size()) return false;
  TModuleForSlot& inst = sd.Select_Module[static_cast<size_t>(InstanceNum)];
  // An unchanged identifier changes nothing, not even the module name or class.
  if (SameModuleIdent(inst.ModuleIdent, placed.ModuleIdent)) return false;
  // An empty identifier only deletes, which leaves the instance empty.
  Delete_PD_Slot(SlotNum, InstanceNum);
  if (!placed.ModuleIdent.empty()) Add_PD_Slot(SlotNum, InstanceNum, placed.ModuleIdent);
  inst.ModuleIdent = placed.ModuleIdent;
  inst.ModuleClass = placed.ModuleClass;
  inst.Name = placed.Name;
  return true;
}

// ---- Mapped device PDOs --------------------------------------------------------------------

namespace {
template <class P>
void CreateList(std::vector<TPD_Def>& out, const std::vector<P>& pdos, const std::vector<TPdoMapState>& map) {
  // PDO i is paired with map state i, and the loop stops at the shorter of the two lists.
  for (size_t i = 0; i < pdos.size() && i < map.size(); ++i) {
    const TPdoMapState& st = map[i];
    if (!st.PDO_Map_Select) continue;
    const P& p = pdos[i];
    TPD_Def pd = DevicePdRow(p);
    for (size_t e = 0; e < p.EntryList.size(); ++e) {
      // Removed is the committed state; GetPDOCount reads the App_Rem working copy instead.
      if (e < st.Entries.size() && st.Entries[e].Removed) continue;
      pd.Entry_List.push_back(MakeEntry(p.EntryList[e], false));
    }
    // Added variables follow the kept entries in list order, and null pointers are skipped.
    for (const auto& v : st.List_AddPDO) {
      if (!v) continue;
      TPD_Entry_Def d;
      d.OrigIndex = v->Index_;
      d.Index = v->Index_;
      d.SubIndex = v->SubIndex;
      d.Name = v->Name;
      d.Datatype = v->DataType;
      d.Bit_Len = v->BitSize;
      pd.Entry_List.push_back(std::move(d));
    }
    out.push_back(std::move(pd));
  }
}
}  // namespace

// Create appends, so the list must be deleted first to avoid duplicates.
void TESI_File::Delete_List_PDO_In() { PD_In_List.clear(); }
void TESI_File::Delete_List_PDO_Out() { PD_Out_List.clear(); }
void TESI_File::Create_List_PDO_In() { CreateList(PD_In_List, Device().TxPdo_List, TxPdo_Map); }
void TESI_File::Create_List_PDO_Out() { CreateList(PD_Out_List, Device().RxPdo_List, RxPdo_Map); }

// Counts the working copy: entries not marked App_Rem plus the working additions; an index out of
// range gives 0.
int TESI_File::GetPDOCount(bool Input, int PdoIndex) const {
  const std::vector<TPdoMapState>& map = Input ? TxPdo_Map : RxPdo_Map;
  if (PdoIndex < 0 || static_cast<size_t>(PdoIndex) >= map.size()) return 0;
  const TPdoMapState& st = map[static_cast<size_t>(PdoIndex)];
  int n = 0;
  for (const TEntryMapState& e : st.Entries)
    if (!e.App_Rem) ++n;
  return n + static_cast<int>(st.List_AppAddPDO.size());
}

// ---- Modules -------------------------------------------------------------------------------

const TModule* TESI_File::GetModuleByName(std::string_view Name, bool ModIdent) const {
  if (!EtherCATInfo || !EtherCATInfo->Descriptions) return nullptr;
  for (const TModule& m : EtherCATInfo->Descriptions->Modules)
    if (ModIdent ? SameModuleIdent(m.ModuleType.ModuleIdent, Name) : m.ModuleType.ModuleClass == Name) return &m;
  return nullptr;
}

const TModule* TESI_File::GetModuleByModuleIdent(std::string_view ModuleIdent) const {
  return GetModuleByName(ModuleIdent, true);
}

}  // namespace rez
