/*
 * Writes the EtherCAT master configuration to XML and reads it back. Writing makes one
 * EtherCAT_Device element per entry of the device list. Each element holds the ESI file name, the
 * device index, the selected slot modules, the sync-manager settings, the PDO mapping states, the
 * process-data placements and the CoE objects. Reading looks up the root by name and decodes the
 * ESI file each device names from the project's ESI_Files folder, directly or through a cache. It
 * lets the TESI_File prepare its lists from that ESI, then overwrites the user-editable fields
 * position by position. Devices whose file or index cannot be resolved are dropped and counted.
 */
#include "core/ethercat/EtherCAT_Master_File.h"

#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "core/common/FileIO.h"
#include "core/common/Text.h"

namespace rez {

namespace fs = std::filesystem;
using pugi::xml_node;

// Both paths are fixed names joined onto the project folder; nothing here checks that they exist.
fs::path EtherCATMasterFile(const fs::path& projectFolder) { return projectFolder / kEtherCATMasterFileName; }
fs::path ESIFilesFolder(const fs::path& projectFolder) { return projectFolder / kESIFilesFolderName; }

namespace {

// ---- Writing -------------------------------------------------------------------------------

void Leaf(xml_node parent, const char* name, std::string_view text) {
  // The element is appended even for empty text, so an empty value is saved as an element with no
  // content, which Text later reads back as "".
  xml_node n = parent.append_child(name);
  // The string_view is copied into a std::string because set_value needs a null-terminated string,
  // and a view need not end in one.
  if (!text.empty()) n.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

// The readers compare a flag with "1", so any other saved text reads back as false.
void Flag(xml_node parent, const char* name, bool value) { Leaf(parent, name, value ? "1" : "0"); }

void Number(xml_node parent, const char* name, long long value) { Leaf(parent, name, std::to_string(value)); }

// The six settings of the first sync manager of the given kind; none when there is no such Sm.
void SmSettings(xml_node parent, const TDevice& D, std::string_view kind, const char* suffix) {
  // The sync manager's kind is uppercased before comparing, so "Inputs" matches "INPUTS". With
  // suffix "_In" the elements are Start_Address_In, Min_Size_In and so on.
  for (const TSm& sm : D.Sm_List) {
    if (UpperCase(sm.Sm) != kind) continue;
    const std::string s = suffix;
    Leaf(parent, ("Start_Address" + s).c_str(), sm.StartAddress);
    Leaf(parent, ("Min_Size" + s).c_str(), sm.MinSize);
    Leaf(parent, ("Max_Size" + s).c_str(), sm.MaxSize);
    Leaf(parent, ("Default_Size" + s).c_str(), sm.DefaultSize);
    Leaf(parent, ("Control_Byte" + s).c_str(), sm.ControlByte);
    Leaf(parent, ("Enable" + s).c_str(), sm.Enable);
    return;
  }
}

// Writes one pdoName element per PDO of the device, even when `map` is shorter; those PDOs get a
// default state. Added variables are saved as their index in `vars`. For example, with vars [a, b,
// c] and List_AddPDO [c] the output is Add_PDO Index 2. ApplyMapping turns such indices back into
// entries of the vars list of the loaded device.
template <class P>
void MappingList(xml_node parent, const char* pdoName, const std::vector<P>& pdos,
                 const std::vector<TPdoMapState>& map,
                 const std::vector<std::shared_ptr<const TPDOMapVar>>& vars) {
  // Added variables are written by their position among the insertable ones; an object that
  // is not (or no longer) there is left out.
  std::unordered_map<const TPDOMapVar*, size_t> position;
  for (size_t i = 0; i < pdos.size(); ++i) {
    // A default-constructed state for PDOs beyond the end of `map`: unselected, no entry removed,
    // nothing added.
    static const TPdoMapState kNone;
    const TPdoMapState& st = i < map.size() ? map[i] : kNone;
    xml_node pdo = parent.append_child(pdoName);
    Flag(pdo, "PDO_Map_Select", st.PDO_Map_Select);
    xml_node entries = pdo.append_child("Entry_List");
    for (size_t j = 0; j < pdos[i].EntryList.size(); ++j)
      Flag(entries.append_child("Entry"), "Removed", j < st.Entries.size() && st.Entries[j].Removed);
    xml_node added = pdo.append_child("Add_PDO_List");
    // The pointer-to-index table is built only once, on the first PDO that has added variables,
    // and is shared by the later PDOs because `vars` is the same for all.
    if (!st.List_AddPDO.empty() && position.empty())
      for (size_t k = 0; k < vars.size(); ++k) position.emplace(vars[k].get(), k);
    for (const auto& v : st.List_AddPDO) {
      auto it = position.find(v.get());
      if (it != position.end())
        Number(added.append_child("Add_PDO"), "Index", static_cast<long long>(it->second));
    }
  }
}

void ProcessDataList(xml_node parent, const char* pdoName, const std::vector<TPD_Def>& device,
                     const std::vector<TPD_Def>& slots) {
  // Device PDOs are written first and slot PDOs after them, under the same element name.
  // ApplyPlacements tells them apart only by Is_Slot and by position after the first slot element.
  for (const auto* list : {&device, &slots}) {
    for (const TPD_Def& pd : *list) {
      xml_node p = parent.append_child(pdoName);
      Flag(p, "Is_Slot", pd.Is_Slot);
      Number(p, "Slot_Number", pd.Slot_No);
      Number(p, "Slot_Instance_Number", pd.Slot_InstanceNo);
      Number(p, "Fixed", pd.Fixed);
      Number(p, "Mandatory", pd.Mandatory);
      Leaf(p, "Original_Index", pd.OrigIndex);
      Leaf(p, "Index", pd.Index);
      Leaf(p, "Name", pd.Name);
      xml_node entries = p.append_child("Entry_List");
      for (const TPD_Entry_Def& e : pd.Entry_List) {
        xml_node n = entries.append_child("Entry");
        Leaf(n, "Original_Index", e.OrigIndex);
        Leaf(n, "Index", e.Index);
        Leaf(n, "SubIndex", e.SubIndex);
        Leaf(n, "Name", e.Name);
        Leaf(n, "Datatype", e.Datatype);
        Leaf(n, "Bit_Len", e.Bit_Len);
        Leaf(n, "Position", e.Position);
        Leaf(n, "StartBit", e.StartBit);
        Leaf(n, "Mnemonic", e.Mnemonic);
      }
    }
  }
}

// The ESI file name and device index are enough to decode the device again. Everything else
// written here is either user state that ReadDevice applies back, or a copy of ESI data.
void WriteDevice(xml_node list, const TESI_File& f) {
  const TEtherCATInfo& info = *f.EtherCATInfo;
  const TDevice& D = f.Device();
  xml_node dev = list.append_child("EtherCAT_Device");
  Leaf(dev, "ESI_FileName", f.ESIFileName);
  // Without a vendor in the ESI file, the name and the id are written from an empty EsiText.
  Leaf(dev, "Vendor_Name", info.Vendor ? info.Vendor->Name : EsiText());
  Leaf(dev, "Vendor_ID", EsiNumberText(info.Vendor ? info.Vendor->Id : EsiText()));
  xml_node refs = dev.append_child("Info_References");
  for (EsiText r : info.InfoRef_SL) Leaf(refs, "Info_Reference", r);
  Number(dev, "Device_Index", f.DeviceIndex);
  // Written as the words True/False rather than as a Flag; ReadDevice treats any text other than
  // "False" as enabled.
  Leaf(dev, "Enable", f.Enable ? "True" : "False");
  Leaf(dev, "Device_Name", D.Name);
  Leaf(dev, "Product_Code", EsiNumberText(D.DeviceType.ProductCode));
  Leaf(dev, "Revision_Number", EsiNumberText(D.DeviceType.RevisionNo));
  Leaf(dev, "Node_Address", f.NodeAddress);
  Leaf(dev, "Mnemonic", f.Mnemonic);
  // The alignment of the first module PDO group, or "0" when the device has none.
  Leaf(dev, "Alignment",
       D.Slots.ModulePdoGroup_List.empty() ? EsiText("0") : D.Slots.ModulePdoGroup_List[0].Alignment);

  // One Slot_Conf per slot in list order; ApplySlots matches them back by position, not by name.
  xml_node slots = dev.append_child("Slots_Conf");
  for (const TSlot_Def& s : f.Slots_List) {
    xml_node selected = slots.append_child("Slot_Conf").append_child("Selected_Modules");
    for (const TModuleForSlot& m : s.Select_Module) {
      xml_node n = selected.append_child("Selected_Module");
      Leaf(n, "Name_Module", m.ModuleIdent);
      Leaf(n, "Name_Class", m.ModuleClass);
      Leaf(n, "Name_Description", m.Name);
      Leaf(n, "Name", m.ModuleName);
    }
  }

  xml_node pdConf = dev.append_child("ProcessData_Conf");
  SmSettings(pdConf, D, "INPUTS", "_In");
  SmSettings(pdConf, D, "OUTPUTS", "_Out");
  xml_node mbConf = dev.append_child("Mailbox_Conf");
  SmSettings(mbConf, D, "MBOXIN", "_In");
  SmSettings(mbConf, D, "MBOXOUT", "_Out");

  xml_node mapping = dev.append_child("PDO_Mapping");
  MappingList(mapping.append_child("PDO_Mapping_Inputs"), "TxPdo", D.TxPdo_List, f.TxPdo_Map,
              f.List_In_Elemnts_PDO);
  MappingList(mapping.append_child("PDO_Mapping_Outputs"), "RxPdo", D.RxPdo_List, f.RxPdo_Map,
              f.List_Out_Elemnts_PDO);

  ProcessDataList(dev.append_child("ProcessData_List_Input"), "ProcessData_Input", f.PD_In_List,
                  f.PD_In_Slot_List);
  ProcessDataList(dev.append_child("ProcessData_List_Output"), "ProcessData_Output", f.PD_Out_List,
                  f.PD_Out_Slot_List);

  // The CoE block, and with it the object and init-command lists, is written only for a device
  // with a CoE mailbox. For other devices ApplyCoE finds no CoE_Object_List and applies nothing.
  if (const TCoE* coe = D.Mailbox.CoE.get()) {
    xml_node c = dev.append_child("CoE");
    Leaf(c, "SdoInfo", coe->SdoInfo);
    Leaf(c, "PdoAssign", coe->PdoAssign);
    Leaf(c, "PdoConfig", coe->PdoConfig);
    Leaf(c, "PdoUpload", coe->PdoUpload);
    Leaf(c, "CompleteAccess", coe->CompleteAccess);
    Leaf(c, "SegmentedSdo", coe->SegmentedSdo);
    Leaf(c, "DiagHistory", coe->DiagHistory);
    Leaf(c, "SdoUploadWithMaxLength", coe->SdoUploadWithMaxLength);
    Leaf(c, "TimeDistribution", coe->TimeDistribution);
    Leaf(c, "EdsFile", coe->EdsFile);
    Leaf(c, "DS402Channels", coe->DS402Channels);
    xml_node objects = c.append_child("CoE_Object_List");
    for (const TCOE_Object& o : f.COE_Objects_List) {
      xml_node n = objects.append_child("CoE_Object");
      Flag(n, "Enable", o.Enable);
      Leaf(n, "Index", o.Index_);
      Leaf(n, "SubIndex", o.SubIndex);
      Leaf(n, "Name", o.Name);
      Leaf(n, "Type", o.Type_);
      Leaf(n, "BitLength", o.BitLength);
      Leaf(n, "BitOffset", o.BitOffset);
      Leaf(n, "Access", o.Access);
      Leaf(n, "PositionRead", o.PositionRead);
      Leaf(n, "BitAddressRead", o.BitAddressRead);
      Leaf(n, "TimeRead", o.TimeRead);
      Leaf(n, "PositionWrite", o.PositionWrite);
      Leaf(n, "BitAddressWrite", o.BitAddressWrite);
      Flag(n, "OnChangeWrite", o.OnChangeWrite);
      Flag(n, "OnCMDWrite", o.OnCMDWrite);
      Flag(n, "OnTimerWrite", o.OnTimerWrite);
      Leaf(n, "TimeWrite", o.TimeWrite);
      Leaf(n, "Mnemonic", o.Mnemonic);
    }
    xml_node cmds = c.append_child("InitCmd_List");
    for (const TInitCmdDef& ic : f.Init_Command_List) {
      xml_node n = cmds.append_child("InitCmd");
      Leaf(n, "Index", ic.Index_);
      Leaf(n, "SubIndex", ic.SubIndex);
      Leaf(n, "Data", ic.Data);
    }
  }
}

// ---- Reading -------------------------------------------------------------------------------

// Element children of one name, in document order (text, whitespace and comments are not
// elements and never count).
template <class F>
void EachChild(xml_node parent, const char* name, F&& f) {
  // child(name) and next_sibling(name) already filter by name. A null parent yields no children,
  // so a missing section applies nothing.
  for (xml_node c = parent.child(name); c; c = c.next_sibling(name))
    if (c.type() == pugi::node_element) f(c);
}

// Returns "" for a null node or an element without text, so an absent field reads as empty.
std::string Text(xml_node n) { return n.child_value(); }

// Calls f(i, child) for the first child element named names[i], for each name that is
// there, in one pass over the children: a project holds hundreds of thousands of CoE objects
// and entries, and a lookup per field would walk each of them again and again.
template <size_t N, class F>
void EachField(xml_node parent, const char* const (&names)[N], F&& f) {
  // Only the first element of each name is reported. The first-character test skips most strcmp
  // calls, so each child costs at most N cheap comparisons.
  bool seen[N] = {};
  for (xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const char* n = c.name();
    for (size_t i = 0; i < N; ++i)
      if (!seen[i] && n[0] == names[i][0] && std::strcmp(n, names[i]) == 0) {
        seen[i] = true;
        f(i, c);
        break;
      }
  }
}

// A name that can only denote a file directly inside ESI_Files.
bool IsPlainFileName(std::string_view name) {
  // Rejects names such as "sub/x.xml", "..\\x.xml" or "C:x.xml", so joining the name onto esiDir
  // cannot leave that folder.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

// Only the slots and modules that Prepare_Slots created are updated, by position. Extra saved
// elements are ignored, and missing ones leave the prepared values. Each of the four names is
// assigned even when its element is absent, and then becomes "".
void ApplySlots(xml_node dev, TESI_File& f) {
  xml_node conf = dev.child("Slots_Conf");
  size_t i = 0;
  EachChild(conf, "Slot_Conf", [&](xml_node slot) {
    if (i >= f.Slots_List.size()) return;
    TSlot_Def& sd = f.Slots_List[i++];
    size_t j = 0;
    EachChild(slot.child("Selected_Modules"), "Selected_Module", [&](xml_node m) {
      if (j >= sd.Select_Module.size()) return;
      TModuleForSlot& inst = sd.Select_Module[j++];
      inst.ModuleIdent = Text(m.child("Name_Module"));
      inst.ModuleClass = Text(m.child("Name_Class"));
      inst.Name = Text(m.child("Name_Description"));
      inst.ModuleName = Text(m.child("Name"));
    });
  });
}

// Saved PDOs beyond map.size() are ignored. Removed is set only for the entries that exist.
// List_AddPDO is cleared and rebuilt from the indices.
void ApplyMapping(xml_node list, const char* pdoName, std::vector<TPdoMapState>& map,
                  const std::vector<std::shared_ptr<const TPDOMapVar>>& vars) {
  size_t i = 0;
  EachChild(list, pdoName, [&](xml_node pdo) {
    if (i >= map.size()) return;
    TPdoMapState& st = map[i++];
    st.PDO_Map_Select = Text(pdo.child("PDO_Map_Select")) == "1";
    size_t j = 0;
    EachChild(pdo.child("Entry_List"), "Entry", [&](xml_node e) {
      if (j < st.Entries.size()) st.Entries[j++].Removed = Text(e.child("Removed")) == "1";
    });
    st.List_AddPDO.clear();
    EachChild(pdo.child("Add_PDO_List"), "Add_PDO", [&](xml_node a) {
      // A missing or non-numeric index gives -1 and is skipped, as is one past the end of vars:
      // Index "5" with three variables adds nothing.
      int k = StrToIntDef(Text(a.child("Index")), -1);
      if (k >= 0 && static_cast<size_t>(k) < vars.size())
        st.List_AddPDO.push_back(vars[static_cast<size_t>(k)]);
    });
  });
}

// Placements of the entries: device PDOs by their position, slot PDOs by their position
// after the first Is_Slot "1" element. The first element or entry without counterpart ends
// the list; what was applied before stays.
void ApplyPlacements(xml_node list, const char* pdoName, std::vector<TPD_Def>& device,
                     std::vector<TPD_Def>& slots) {
  // Without the section the prepared placements stay unchanged.
  if (!list) return;
  std::vector<xml_node> items;
  EachChild(list, pdoName, [&](xml_node p) { items.push_back(p); });
  // items.size() stands for "no slot element". Slot items always come at or after k0, so k - k0
  // below cannot wrap. For example, with items [device, device, slot, slot], k0 is 2 and the third
  // item updates slots[0].
  size_t k0 = items.size();
  for (size_t k = 0; k < items.size(); ++k)
    if (Text(items[k].child("Is_Slot")) == "1") {
      k0 = k;
      break;
    }
  for (size_t k = 0; k < items.size(); ++k) {
    bool isSlot = Text(items[k].child("Is_Slot")) == "1";
    TPD_Def* pd = nullptr;
    if (isSlot) {
      if (k - k0 < slots.size()) pd = &slots[k - k0];
    } else if (k < device.size()) {
      pd = &device[k];
    }
    // The first item without a prepared counterpart ends the whole list, not just this item.
    if (!pd) return;
    bool failed = false;
    size_t j = 0;
    EachChild(items[k].child("Entry_List"), "Entry", [&](xml_node e) {
      if (failed) return;
      // A saved entry beyond the prepared ones stops the list. The entries applied before it, in
      // this item and in earlier ones, stay.
      if (j >= pd->Entry_List.size()) {
        failed = true;
        return;
      }
      TPD_Entry_Def& en = pd->Entry_List[j++];
      static const char* const kNames[] = {"Position", "StartBit", "Mnemonic"};
      std::string* fields[] = {&en.Position, &en.StartBit, &en.Mnemonic};
      // Only Position, StartBit and Mnemonic are restored; the other entry fields come from the
      // ESI data. An absent field keeps its prepared value.
      EachField(e, kNames, [&](size_t i, xml_node c) { *fields[i] = Text(c); });
    });
    if (failed) return;
  }
}

void ApplyCoE(xml_node dev, TESI_File& f) {
  xml_node list = dev.child("CoE").child("CoE_Object_List");
  size_t k = 0;
  EachChild(list, "CoE_Object", [&](xml_node n) {
    if (k >= f.COE_Objects_List.size()) return;
    TCOE_Object& o = f.COE_Objects_List[k++];
    // The first seven names map to `texts` and the last four to `flags`, so both arrays must stay
    // in this order. For example, i = 8 ("OnChangeWrite") sets flags[1].
    static const char* const kNames[] = {"PositionRead",    "BitAddressRead", "TimeRead",    "PositionWrite",
                                         "BitAddressWrite", "TimeWrite",      "Mnemonic",    "Enable",
                                         "OnChangeWrite",   "OnCMDWrite",     "OnTimerWrite"};
    std::string* texts[] = {&o.PositionRead,    &o.BitAddressRead, &o.TimeRead, &o.PositionWrite,
                            &o.BitAddressWrite, &o.TimeWrite,      &o.Mnemonic};
    bool* flags[] = {&o.Enable, &o.OnChangeWrite, &o.OnCMDWrite, &o.OnTimerWrite};
    EachField(n, kNames, [&](size_t i, xml_node c) {
      if (i < std::size(texts))
        *texts[i] = Text(c);
      else
        *flags[i - std::size(texts)] = Text(c) == "1";
    });
  });
}

// One EtherCAT_Device; false when the slave is dropped.
bool ReadDevice(xml_node dev, const fs::path& esiDir, ESI_DecodeCache* cache, TESI_File& f) {
  std::string name = Text(dev.child("ESI_FileName"));
  // A missing or non-numeric Device_Index reads as -1, so the slave is dropped.
  int deviceIndex = StrToIntDef(Text(dev.child("Device_Index")), -1);
  if (deviceIndex < 0 || !IsPlainFileName(name)) return false;
  fs::path esi = esiDir / Utf8Path(name);
  std::error_code ec;
  if (!fs::is_regular_file(esi, ec)) return false;
  // The cache is given the same esiDir as a direct decode, so module files referenced by the ESI
  // resolve the same way either way.
  std::shared_ptr<const TEtherCATInfo> info = cache ? cache->Get(esi, esiDir) : DecodeESIFile(esi, esiDir);
  // Dropped also when the ESI file decodes without descriptions, or has fewer devices than the
  // saved index.
  if (!info || !info->Descriptions || static_cast<size_t>(deviceIndex) >= info->Descriptions->Devices.size())
    return false;
  f.SetDecodedESI(std::move(info), name);
  f.DeviceIndex = deviceIndex;
  f.Enable = Text(dev.child("Enable")) != "False";
  f.NodeAddress = Text(dev.child("Node_Address"));
  f.Mnemonic = Text(dev.child("Mnemonic"));

  // The order matters: every step works on the lists the one before prepared.
  f.Prepare_Slots();
  ApplySlots(dev, f);
  f.Prepare_ProcessDataLists();
  f.Prepare_COE_Objects();
  f.Prepare_Init_Command();
  // Without a saved PDO_Mapping the prepared mapping and the in/out PDO lists stay as
  // Prepare_ProcessDataLists left them. With one, the in and out lists are deleted and created
  // again after the states are applied.
  if (xml_node mapping = dev.child("PDO_Mapping")) {
    ApplyMapping(mapping.child("PDO_Mapping_Inputs"), "TxPdo", f.TxPdo_Map, f.List_In_Elemnts_PDO);
    ApplyMapping(mapping.child("PDO_Mapping_Outputs"), "RxPdo", f.RxPdo_Map, f.List_Out_Elemnts_PDO);
    f.Delete_List_PDO_In();
    f.Create_List_PDO_In();
    f.Delete_List_PDO_Out();
    f.Create_List_PDO_Out();
  }
  ApplyPlacements(dev.child("ProcessData_List_Input"), "ProcessData_Input", f.PD_In_List, f.PD_In_Slot_List);
  ApplyPlacements(dev.child("ProcessData_List_Output"), "ProcessData_Output", f.PD_Out_List,
                  f.PD_Out_Slot_List);
  ApplyCoE(dev, f);
  return true;
}

// Searches only the top-level nodes by name, so a declaration, comments or a doctype before the
// root do not matter. Returns a null node when there is no such element.
xml_node TopElement(const pugi::xml_document& doc, const char* name) {
  for (xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && std::string_view(n.name()) == name) return n;
  return {};
}

}  // namespace

void BuildConfigurationDocument(const TDevList& DevList, pugi::xml_document& doc) {
  // Earlier content of `doc` is discarded; devices are written in DevList order.
  doc.reset();
  xml_node list = doc.append_child("EtherCAT_Master").append_child("EtherCAT_List_Devices");
  for (const TESI_File& f : DevList) WriteDevice(list, f);
}

std::optional<std::string> Save_Configuration(const TDevList& DevList, const fs::path& projectFolder) {
  pugi::xml_document doc;
  BuildConfigurationDocument(DevList, doc);
  // With the declaration: the texts are UTF-8 (ESI names may be any script), and both
  // readers look the root up by name rather than taking the first node.
  return SaveXmlFile(doc, EtherCATMasterFile(projectFolder), true);
}

// Appends to DevList without clearing it. The description starts with the bare file name and a
// colon, which Load_Configuration replaces with the full path.
TConfigurationLoad ReadConfigurationDocument(const pugi::xml_document& doc, TDevList& DevList,
                                             const fs::path& projectFolder, ESI_DecodeCache* cache) {
  TConfigurationLoad r;
  xml_node root = TopElement(doc, "EtherCAT_Master");
  xml_node list = root.child("EtherCAT_List_Devices");
  if (!list || list.type() != pugi::node_element) {
    // A well-formed file that is not ours: saving an empty list over it would lose it.
    r.status = XmlLoadResult::Unreadable;
    r.description =
        std::string(kEtherCATMasterFileName) + ": line 1, column 1: " +
        (root ? "EtherCAT_Master has no EtherCAT_List_Devices element" : "no EtherCAT_Master element");
    return r;
  }
  // Ok even when every device was dropped; `dropped` counts them.
  r.status = XmlLoadResult::Ok;
  fs::path esiDir = ESIFilesFolder(projectFolder);
  EachChild(list, "EtherCAT_Device", [&](xml_node dev) {
    TESI_File f;
    if (ReadDevice(dev, esiDir, cache, f))
      DevList.push_back(std::move(f));
    else
      ++r.dropped;
  });
  // Called once, after all devices have been decoded.
  if (cache) cache->Prune();
  return r;
}

TConfigurationLoad Load_Configuration(TDevList& DevList, const fs::path& projectFolder,
                                      ESI_DecodeCache* cache) {
  pugi::xml_document doc;
  fs::path file = EtherCATMasterFile(projectFolder);
  // Leaf texts keep whitespace-only values (a description of blanks is what was typed);
  // the whitespace between elements is dropped.
  XmlLoadResult loaded = LoadXmlFile(file, doc, kProjectParseOptions | pugi::parse_ws_pcdata_single);
  TConfigurationLoad r;
  r.status = loaded.status;
  r.description = loaded.description;
  // A file that could not be loaded or parsed returns with LoadXmlFile's status and description,
  // and DevList is left untouched.
  if (loaded.status != XmlLoadResult::Ok) return r;
  r = ReadConfigurationDocument(doc, DevList, projectFolder, cache);
  if (r.status == XmlLoadResult::Unreadable)
    r.description = PathToUtf8(file) + r.description.substr(r.description.find(':'));
  return r;
}

// Empties the list by removing elements from the back, so they are destroyed last to first.
void Clear_Configuration(TDevList& DevList) {
  while (!DevList.empty()) DevList.pop_back();
}

}  // namespace rez
