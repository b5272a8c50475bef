// EtherCAT_Master.xml: round trips on real ESI files, the layout of the written document,
// the load order and its silent drops, unreadable files, and the decode cache.
#include <gtest/gtest.h>

#include <thread>

#include "core/common/Text.h"
#include "core/ecmaster/EcmTestSupport.h"
#include "core/ethercat/EtherCAT_Master_File.h"
#include "core/ethercat/EtherCAT_Rules.h"
#include "core/ethercat/PDO_Mapping.h"
#include "core/ethercat/Slot_Config.h"

using namespace rez;
using namespace ecm;

namespace {

// Checks how a TDevList is written to and read back from EtherCAT_Master.xml. It covers byte-exact
// round trips of shared ESI files after slot, mapping and placement edits, the element layout of
// BuildConfigurationDocument, and which hand-edited slaves Load_Configuration drops. It also
// covers how unreadable files are reported and how ESI_DecodeCache lets slaves share one decode.
// AddSlave, PlaceModules, EditMapping and Place call the same editing functions the window rules
// use, in that order, so the saved document carries every kind of change. Stations gives the
// fixture's two devices, and Device and ChildNames read a built document back.
TESI_File& AddSlave(TDevList& list, const TempProject& p, const fs::path& esi, int device) {
  ScriptedPrompt prompt;
  prompt.deviceAnswer = device;
  TAddSlaveResult r = Add_EtherCAT_Slave(list, p.Dir(), esi, prompt);
  EXPECT_EQ(r.outcome, TAddSlaveResult::Added) << esi << " " << r.error;
  return list.back();
}

// Every entry and every third CoE object gets a placement, so the round trip carries them.
void Place(TESI_File& f, int seed) {
  // The mnemonic holds non-ASCII text, so the round trip also covers UTF-8 characters.
  f.NodeAddress = std::to_string(1000 + seed);
  f.Mnemonic = "Slave " + std::to_string(seed) + " Zähler ✓";
  int n = 0;
  for (auto* list : {&f.PD_In_List, &f.PD_In_Slot_List, &f.PD_Out_List, &f.PD_Out_Slot_List})
    for (TPD_Def& pd : *list)
      for (TPD_Entry_Def& e : pd.Entry_List) {
        // The seed spreads positions per slave, and the modulo keeps them below 2000. Start bits
        // cycle through 0 to 7.
        e.Position = std::to_string((seed * 37 + n) % 2000);
        e.StartBit = std::to_string(n % 8);
        // Every other entry gets an empty mnemonic, so both empty and filled values are written.
        e.Mnemonic = n % 2 ? "" : "var " + std::to_string(n);
        ++n;
      }
  int k = 0;
  for (TCOE_Object& o : f.COE_Objects_List) {
    // k is incremented before the test, so objects 0, 3, 6 and so on get values, with k equal to
    // 1, 4, 7. Only those with even k, such as object 3, are enabled.
    if (k++ % 3) continue;
    o.Enable = k % 2 == 0;
    o.PositionRead = std::to_string(k % 2000);
    o.BitAddressRead = "3";
    o.TimeRead = "100";
    o.PositionWrite = std::to_string((k + 7) % 2000);
    o.BitAddressWrite = "8";
    o.OnChangeWrite = true;
    o.OnTimerWrite = k % 4 == 0;
    o.TimeWrite = "250";
    // The leading and trailing spaces must survive the round trip.
    o.Mnemonic = "  spaced  ";
  }
}

// Counts each kind of mapping edit across all slaves, so the round-trip test can prove that each
// kind happened.
struct MappingEdits {
  int selected = 0, deselected = 0, removed = 0, added = 0;
};

// Through the mapping hand-over: select what may be selected, drop one entry, add one
// variable, deselect one PDO that was mapped by default.
void EditMapping(TESI_File& f, MappingEdits& done) {
  PDO_Mapping_Begin(f);
  // PDO numbers run from 0 to n-1, counting inputs first and then outputs.
  int n = PdoCount(f);
  bool removed = false, added = false, deselected = false;
  for (int i = 0; i < n; ++i) {
    TPdoRef r = PdoOfNumber(f, i);
    const TPdoMapState& st = (r.Input ? f.TxPdo_Map : f.RxPdo_Map)[static_cast<size_t>(r.Index)];
    // Once per slave, the first mapped, non-editable PDO after PDO 0 is deselected.
    if (st.App_PDO_Map_Select && !deselected && i > 0 && !PdoEditable(f, i)) {
      PDO_Map_CheckBoxChange(f, i, false);
      deselected = true;
      ++done.deselected;
      continue;
    }
    // A select that is refused returns a message and is not counted.
    if (!st.App_PDO_Map_Select && !PDO_Map_CheckBoxChange(f, i, true)) ++done.selected;
    if (!st.App_PDO_Map_Select || !PdoEditable(f, i)) continue;
    // At most one entry per slave is removed, trying rows 1 and 2, and only while the PDO shows at
    // least two rows.
    for (int row = 1; !removed && Show_Data_PDO(f, i).size() >= 2 && row <= 2; ++row)
      if (Remove_PDO(f, i, row)) {
        removed = true;
        ++done.removed;
      }
    if (!added) {
      auto cands = Insert_PDO_Candidates(f, i);
      // The last candidate is added, at most once per slave.
      if (!cands.empty() && Insert_PDO_Add(f, i, cands.back())) {
        added = true;
        ++done.added;
      }
    }
  }
  // Commit turns the session's edits into the slave's PDO lists.
  PDO_Mapping_Commit(f);
}

void PlaceModules(TESI_File& f) {
  TSlotsEditor ed(f);
  int rows = static_cast<int>(ed.SlotRows().size());
  for (int r = 1; r <= rows; ++r) {
    size_t offers = ed.Offers(r).size();
    if (offers == 0) continue;
    // Every third row is cleared, and the other rows take offer 1 + (row mod offers). Row 1 with
    // three offers takes offer 2.
    if (r % 3 == 0)
      ed.ClearSlot(r);
    else
      ed.SelectModule(r, 1 + (r % static_cast<int>(offers)));
  }
  // The editor's changes reach f only here.
  Slots_Config_Apply(f, ed.CS_List);
}

}  // namespace

TEST(EtherCATMasterFile, RoundTripOfRealFilesKeepsEveryByte) {
  REQUIRE_SHARED_ESI();
  TempProject p;
  TDevList list;
  MappingEdits edits;
  struct Pick {
    const char* file;
    int device;
  };
  const Pick picks[] = {
      {"BKxxxx (MDP)/Beckhoff BKxxxx MDP.xml", 0},  // class slots, modules in an InfoReference file
      {"INOVANCE_GL20_RTU_ECT32_3.1.2.0.xml", 0},   // slots, CoE, PDOs without Sm
      {"Beckhoff EL7xxx.xml", 0},                   // dictionary, exclude rules
      {"Copley_XE2_4.60.xml", 0},                   // slots by identifier with defaults
      {"Beckhoff EL1xxx.xml", 93},
      {"Beckhoff EK11xx.xml", 0},  // no CoE
  };
  const fs::path station = Fixture("station.xml");
  int seed = 0;
  for (const Pick& pick : picks) {
    TESI_File& f = AddSlave(list, p, EsiDir() / pick.file, pick.device);
    PlaceModules(f);
    EditMapping(f, edits);
    Place(f, seed++);
  }
  TESI_File& own = AddSlave(list, p, station, 0);  // a fixed entry, padding, exclude rules
  PlaceModules(own);
  EditMapping(own, edits);
  Place(own, seed++);
  // The second slave is disabled, so Enable has to survive as false.
  list[1].Enable = false;
  EXPECT_GT(edits.selected, 0);
  EXPECT_GT(edits.deselected, 0);
  EXPECT_GT(edits.removed, 0);
  EXPECT_GT(edits.added, 0);
  size_t slotPdos = 0;
  for (const TESI_File& f : list) slotPdos += f.PD_In_Slot_List.size() + f.PD_Out_Slot_List.size();
  EXPECT_GT(slotPdos, 0u);

  // DocumentText must equal the bytes Save_Configuration writes.
  std::string before = DocumentText(list);
  ASSERT_FALSE(Save_Configuration(list, p.Dir()));
  std::string saved = Slurp(p.MasterFile());
  EXPECT_EQ(saved, before);

  TDevList again;
  TConfigurationLoad load = Load_Configuration(again, p.Dir());
  ASSERT_EQ(load.status, XmlLoadResult::Ok) << load.description;
  // The file names no slave that cannot be restored, so none is dropped.
  EXPECT_EQ(load.dropped, 0);
  ASSERT_EQ(again.size(), list.size());
  // Saving the loaded list must reproduce the first file exactly.
  ASSERT_FALSE(Save_Configuration(again, p.Dir()));
  EXPECT_EQ(Slurp(p.MasterFile()), saved);
  EXPECT_FALSE(again[1].Enable);
  EXPECT_EQ(again[0].Mnemonic, "Slave 0 Zähler ✓");
}

TEST(EtherCATMasterFile, EmptyListIsAnEmptyDeviceList) {
  TempProject p;
  ASSERT_FALSE(Save_Configuration({}, p.Dir()));
  // An empty list still writes the root and a self-closing device list, with tab indentation.
  EXPECT_EQ(Slurp(p.MasterFile()),
            "<?xml version=\"1.0\"?>\n<EtherCAT_Master>\n\t<EtherCAT_List_Devices />\n</EtherCAT_Master>\n");
  TDevList list;
  TConfigurationLoad load = Load_Configuration(list, p.Dir());
  EXPECT_EQ(load.status, XmlLoadResult::Ok);
  EXPECT_TRUE(list.empty());
}

namespace {

// Station A (modular, with CoE) and Station B (no CoE, no Inputs Sm) from the fixture.
TDevList Stations(const TempProject& p) {
  TDevList list;
  AddSlave(list, p, Fixture("station.xml"), 0);
  AddSlave(list, p, Fixture("station.xml"), 1);
  return list;
}

// Returns the i-th EtherCAT_Device, counting from 0. Past the end the result is a null node.
pugi::xml_node Device(const pugi::xml_document& doc, int i) {
  pugi::xml_node d = doc.child("EtherCAT_Master").child("EtherCAT_List_Devices").child("EtherCAT_Device");
  while (i-- > 0) d = d.next_sibling("EtherCAT_Device");
  return d;
}

// Collects element, text and comment child names in document order.
std::vector<std::string> ChildNames(pugi::xml_node n) {
  std::vector<std::string> names;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) names.push_back(c.name());
  return names;
}

}  // namespace

TEST(EtherCATMasterFile, LayoutOfOneSlave) {
  TempProject p;
  TDevList list = Stations(p);
  pugi::xml_document doc;
  BuildConfigurationDocument(list, doc);
  pugi::xml_node a = Device(doc, 0), b = Device(doc, 1);
  using V = std::vector<std::string>;
  EXPECT_EQ(ChildNames(a), (V{"ESI_FileName", "Vendor_Name", "Vendor_ID", "Info_References", "Device_Index",
                              "Enable", "Device_Name", "Product_Code", "Revision_Number", "Node_Address",
                              "Mnemonic", "Alignment", "Slots_Conf", "ProcessData_Conf", "Mailbox_Conf",
                              "PDO_Mapping", "ProcessData_List_Input", "ProcessData_List_Output", "CoE"}));
  // Vendor ID and product code are written as "0x" with eight hex digits. SlaveRow shows the same
  // product code with "#x".
  EXPECT_STREQ(a.child_value("Vendor_ID"), "0x00000ABC");
  EXPECT_STREQ(a.child_value("Product_Code"), "0x00010001");
  EXPECT_STREQ(a.child_value("Enable"), "True");
  EXPECT_STREQ(a.child_value("Alignment"), "2");
  EXPECT_STREQ(b.child_value("Alignment"), "0");
  // Sync-manager texts are copied as the ESI file writes them.
  EXPECT_EQ(ChildNames(a.child("ProcessData_Conf")),
            (V{"Start_Address_In", "Min_Size_In", "Max_Size_In", "Default_Size_In", "Control_Byte_In",
               "Enable_In", "Start_Address_Out", "Min_Size_Out", "Max_Size_Out", "Default_Size_Out",
               "Control_Byte_Out", "Enable_Out"}));
  EXPECT_STREQ(a.child("ProcessData_Conf").child_value("Start_Address_In"), "#x1180");
  EXPECT_STREQ(a.child("Mailbox_Conf").child_value("Start_Address_In"), "#x1080");
  EXPECT_STREQ(a.child("Mailbox_Conf").child_value("Start_Address_Out"), "#x1000");
  // Station B: no Inputs Sm, no mailbox Sm, no CoE.
  EXPECT_EQ(ChildNames(b.child("ProcessData_Conf")),
            (V{"Start_Address_Out", "Min_Size_Out", "Max_Size_Out", "Default_Size_Out", "Control_Byte_Out",
               "Enable_Out"}));
  EXPECT_TRUE(ChildNames(b.child("Mailbox_Conf")).empty());
  EXPECT_FALSE(b.child("CoE"));
  EXPECT_EQ(ChildNames(a.child("CoE")),
            (V{"SdoInfo", "PdoAssign", "PdoConfig", "PdoUpload", "CompleteAccess", "SegmentedSdo",
               "DiagHistory", "SdoUploadWithMaxLength", "TimeDistribution", "EdsFile", "DS402Channels",
               "CoE_Object_List", "InitCmd_List"}));
  EXPECT_STREQ(a.child("CoE").child_value("CompleteAccess"), "1");
  EXPECT_STREQ(a.child("CoE").child_value("EdsFile"), "sta.eds");
  // Slot PDOs come after the device's own.
  V inputs;
  for (pugi::xml_node pd : a.child("ProcessData_List_Input").children("ProcessData_Input"))
    inputs.push_back(std::string(pd.child_value("Is_Slot")) + pd.child_value("Index"));
  // Is_Slot is prefixed to each index. The device PDO keeps the ESI's "#x1a00", while slot PDOs
  // use the generated "0x1A80" and onward.
  EXPECT_EQ(inputs, (V{"0#x1a00", "10x1A80", "10x1A81", "10x1A82", "10x1A83"}));
  // Start-up commands of the placed modules first, then the device's.
  pugi::xml_node cmd = a.child("CoE").child("InitCmd_List").last_child();
  // The last start-up command is the device's own.
  EXPECT_STREQ(cmd.child_value("Index"), "0x8000");
  EXPECT_STREQ(cmd.child_value("Data"), "0100");
}

TEST(EtherCATMasterFile, AddedVariablesAreWrittenByTheirPositionAmongTheInsertableOnes) {
  TempProject p;
  TDevList list = Stations(p);
  TESI_File& a = list[0];
  PDO_Mapping_Begin(a);
  // Status word 6000:1 is mapped; the variable "Status" is the object (sub index 0), so it
  // stays on offer.
  auto cands = Insert_PDO_Candidates(a, 0);
  // Four candidates are offered: Status, Pair\Lo, Pair\Hi and In extra.
  ASSERT_EQ(cands.size(), 4u);
  EXPECT_EQ(cands[1]->Name, "Pair\\Lo");
  Insert_PDO_Add(a, 0, cands[3]);  // "In extra", position 3 of the input variables
  PDO_Mapping_Commit(a);
  pugi::xml_document doc;
  BuildConfigurationDocument(list, doc);
  pugi::xml_node tx = Device(doc, 0).child("PDO_Mapping").child("PDO_Mapping_Inputs").child("TxPdo");
  // The written Index is the variable's position among the insertable variables, here 3, not its
  // object index.
  EXPECT_STREQ(tx.child("Add_PDO_List").child("Add_PDO").child_value("Index"), "3");
  ASSERT_EQ(a.PD_In_List.size(), 1u);
  // After the commit, the added variable ends the rebuilt entry list.
  EXPECT_EQ(a.PD_In_List[0].Entry_List.back().Name, "In extra");
}

namespace {

// Replaces only the first occurrence. A missing text fails the test and leaves s unchanged.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

}  // namespace

TEST(EtherCATMasterFile, LoadingDropsSlavesItCannotRestoreAndReadsEnableStrictly) {
  TempProject p;
  TDevList list = Stations(p);
  // Four more copies of Station B make six slaves.
  list.push_back(list[1]);
  list.push_back(list[1]);
  list.push_back(list[1]);
  list.push_back(list[1]);
  ASSERT_FALSE(Save_Configuration(list, p.Dir()));
  std::string text = Slurp(p.MasterFile());
  // Slave 2: lower-case false; 3: index past the devices; 4: negative; 5: a name that leaves
  // ESI_Files; 6: a file that is gone.
  WriteAll(p.Outside() / "station.xml", Slurp(Fixture("station.xml")));
  // The match includes the newline and three tabs the writer puts between the two elements.
  std::string dev = "<Device_Index>1</Device_Index>\n\t\t\t<Enable>True</Enable>";
  size_t at = text.find(dev);
  // The first match is slave 2, because slave 1 has device index 0.
  text.replace(at, dev.size(), "<Device_Index>1</Device_Index>\n\t\t\t<Enable>false</Enable>");
  // Each search starts after the previous match, so it reaches slaves 3 and then 4.
  at = text.find(dev, at + 1);
  text.replace(at, dev.size(), "<Device_Index>3</Device_Index><Enable>True</Enable>");
  at = text.find(dev, at + 1);
  text.replace(at, dev.size(), "<Device_Index>-1</Device_Index><Enable>True</Enable>");
  std::string name = "<ESI_FileName>station.xml</ESI_FileName>";
  // The last file name belongs to slave 6, and the one found before it to slave 5.
  at = text.rfind(name);
  text.replace(at, name.size(), "<ESI_FileName>gone.xml</ESI_FileName>");
  at = text.rfind(name, at - 1);
  text.replace(at, name.size(), "<ESI_FileName>../outside/station.xml</ESI_FileName>");
  WriteAll(p.MasterFile(), text);

  TDevList loaded;
  TConfigurationLoad load = Load_Configuration(loaded, p.Dir());
  ASSERT_EQ(load.status, XmlLoadResult::Ok);
  // Slaves 3 to 6 are dropped. The file still counts as readable.
  EXPECT_EQ(load.dropped, 4);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(loaded[1].Enable);  // only "False" disables
  EXPECT_EQ(loaded[1].DeviceIndex, 1);
  // Station B has no CoE, so none is restored.
  EXPECT_TRUE(loaded[1].COE_Objects_List.empty());
}

TEST(EtherCATMasterFile, SlotPlacementsMapBackThroughTheFirstSlotElement) {
  TempProject p;
  TDevList list = Stations(p);
  ASSERT_FALSE(Save_Configuration(list, p.Dir()));
  pugi::xml_document doc;
  ASSERT_TRUE(LoadXmlFile(p.MasterFile(), doc));
  pugi::xml_node in = Device(doc, 0).child("ProcessData_List_Input");
  int k = 0;
  // Every input entry is numbered in file order. The device PDO's two entries get 100 and 101, and
  // the slot PDOs get 102 onward.
  for (pugi::xml_node pd : in.children("ProcessData_Input"))
    for (pugi::xml_node e : pd.child("Entry_List").children("Entry"))
      e.child("Position").text().set(std::to_string(100 + k++).c_str());
  // The third slot PDO's only entry gets two entries in the file: the extra one has no
  // counterpart and ends the section, the fourth slot PDO keeps its empty placement.
  pugi::xml_node third = in.first_child().next_sibling().next_sibling().next_sibling();
  // The duplicate was copied after numbering, so it also holds 104.
  third.child("Entry_List").append_copy(third.child("Entry_List").first_child());
  // SaveXmlFile returns a false value when it succeeds.
  ASSERT_FALSE(SaveXmlFile(doc, p.MasterFile(), true));

  TDevList loaded;
  ASSERT_TRUE(Load_Configuration(loaded, p.Dir()));
  const TESI_File& a = loaded[0];
  EXPECT_EQ(a.PD_In_List[0].Entry_List[0].Position, "100");
  EXPECT_EQ(a.PD_In_List[0].Entry_List[1].Position, "101");
  EXPECT_EQ(a.PD_In_Slot_List[0].Entry_List[0].Position, "102");
  EXPECT_EQ(a.PD_In_Slot_List[1].Entry_List[0].Position, "103");
  EXPECT_EQ(a.PD_In_Slot_List[2].Entry_List[0].Position, "104");
  // The extra entry ended the section, so 105 never reached the fourth slot PDO.
  EXPECT_EQ(a.PD_In_Slot_List[3].Entry_List[0].Position, "");
}

TEST(EtherCATMasterFile, UnreadableFileIsReportedNeverAnEmptyList) {
  TempProject p;
  struct Case {
    const char* text;
    const char* where;
  } cases[] = {
      {"<EtherCAT_Master>\n  <EtherCAT_List_Devices>\n  </EtherCAT_Master>\n", "line 3, column"},
      {"", "line 1, column 1"},
      {"<Other><EtherCAT_List_Devices/></Other>", "no EtherCAT_Master element"},
      {"<EtherCAT_Master/>", "no EtherCAT_List_Devices element"},
  };
  for (const Case& c : cases) {
    WriteAll(p.MasterFile(), c.text);
    // The list is filled beforehand, so a failed load can be seen to leave it alone.
    TDevList list = Stations(p);
    TConfigurationLoad load = Load_Configuration(list, p.Dir());
    EXPECT_EQ(load.status, XmlLoadResult::Unreadable) << c.text;
    EXPECT_NE(load.description.find(c.where), std::string::npos) << load.description;
    EXPECT_NE(load.description.find("EtherCAT_Master.xml"), std::string::npos) << load.description;
    EXPECT_EQ(list.size(), 2u);  // nothing appended, nothing cleared
  }
  std::error_code ec;
  // The error_code overload does not throw if removal fails.
  fs::remove(p.MasterFile(), ec);
  TDevList list;
  // A missing file is reported as Missing, apart from Unreadable.
  EXPECT_EQ(Load_Configuration(list, p.Dir()).status, XmlLoadResult::Missing);
}

TEST(EtherCATMasterFile, WhitespaceAndCommentsBetweenElementsAreIgnored) {
  TempProject p;
  TDevList list = Stations(p);
  list[0].NodeAddress = " ";
  list[0].PD_In_List[0].Entry_List[0].Position = "7";
  ASSERT_FALSE(Save_Configuration(list, p.Dir()));
  std::string text = Slurp(p.MasterFile());
  // A comment and blank lines go right inside the device element.
  text = Replace(text, "<EtherCAT_Device>", "<EtherCAT_Device><!-- note -->\n   \n");
  text = Replace(text, "<Entry_List>", "<Entry_List>  <!-- x --> ");
  WriteAll(p.MasterFile(), text);
  TDevList loaded;
  ASSERT_TRUE(Load_Configuration(loaded, p.Dir()));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].NodeAddress, " ");  // a typed blank survives
  EXPECT_EQ(loaded[0].PD_In_List[0].Entry_List[0].Position, "7");
}

// ---- Decode cache ------------------------------------------------------------------------------

TEST(EsiDecodeCache, SlavesOfOneFileShareOneDecodeUntilTheFileChanges) {
  TempProject p;
  TDevList list = Stations(p);
  // The third slave uses the same ESI file as the first.
  list.push_back(list[0]);
  ASSERT_FALSE(Save_Configuration(list, p.Dir()));

  ESI_DecodeCache cache;
  TDevList loaded;
  ASSERT_TRUE(Load_Configuration(loaded, p.Dir(), &cache));
  ASSERT_EQ(loaded.size(), 3u);
  // One decode serves all three slaves, because they name one file.
  EXPECT_EQ(cache.Decodes(), 1u);
  EXPECT_EQ(loaded[0].EtherCATInfo.get(), loaded[2].EtherCATInfo.get());
  EXPECT_EQ(DocumentText(loaded), DocumentText(list));

  // Reloading after clearing hits the cache.
  Clear_Configuration(loaded);
  ASSERT_TRUE(Load_Configuration(loaded, p.Dir(), &cache));
  EXPECT_EQ(cache.Decodes(), 1u);  // shown again: nothing decoded

  // The same size, a new time: decoded again, and the new text is seen.
  fs::path esi = p.EsiFiles() / "station.xml";
  std::string text = Slurp(esi);
  // "B" becomes "b", so the size stays the same and only the time can reveal the change.
  WriteAll(esi, Replace(text, "<Name>Station B</Name>", "<Name>Station b</Name>"));
  // The time is moved two seconds ahead, so the change is seen even with coarse file times.
  fs::last_write_time(esi, fs::last_write_time(esi) + std::chrono::seconds(2));
  Clear_Configuration(loaded);
  ASSERT_TRUE(Load_Configuration(loaded, p.Dir(), &cache));
  EXPECT_EQ(cache.Decodes(), 2u);
  EXPECT_EQ(SlaveRow(loaded[1]).DeviceName, "Station b");
  // The new decode replaces the old entry instead of adding one.
  EXPECT_EQ(cache.Size(), 1u);
}

TEST(EsiDecodeCache, TheInfoReferenceFileAndTheLookupFolderAreKeys) {
  TempProject p;
  fs::path dir = p.Outside();
  std::string main = Slurp(Fixture("station.xml"));
  size_t mods = main.find("<Modules>"), end = main.find("</Modules>") + 10;
  std::string modules = main.substr(mods, end - mods);
  main.erase(mods, end - mods);
  // The referenced Sub\mods.xml does not exist yet.
  main = Replace(main, "<Vendor>", "<InfoReference>Sub\\mods.xml</InfoReference>\n  <Vendor>");
  WriteAll(dir / "main.xml", main);

  ESI_DecodeCache cache;
  auto info = cache.Get(dir / "main.xml", dir);
  ASSERT_TRUE(info);
  // A missing module file still decodes, with no modules.
  EXPECT_TRUE(info->Descriptions->Modules.empty());
  // An unchanged file returns the same shared object.
  EXPECT_EQ(cache.Get(dir / "main.xml", dir), info);

  // The module file appears: decoded again, with the modules.
  WriteAll(dir / "Sub" / "mods.xml", "<EtherCATModule>" + modules + "</EtherCATModule>");
  auto withModules = cache.Get(dir / "main.xml", dir);
  ASSERT_TRUE(withModules);
  // The fixture's four modules are found now.
  EXPECT_EQ(withModules->Descriptions->Modules.size(), 4u);
  EXPECT_EQ(cache.Decodes(), 2u);
  // Looked up in another folder: another entry.
  EXPECT_NE(cache.Get(dir / "main.xml", p.Dir()), withModules);
  EXPECT_EQ(cache.Decodes(), 3u);

  // The module file changes: decoded again.
  WriteAll(dir / "Sub" / "mods.xml", "<EtherCATModule></EtherCATModule>");
  // The new time is five seconds past main.xml, so the change is certain to be seen.
  fs::last_write_time(dir / "Sub" / "mods.xml",
                      fs::last_write_time(dir / "main.xml") + std::chrono::seconds(5));
  EXPECT_TRUE(cache.Get(dir / "main.xml", dir)->Descriptions->Modules.empty());

  // A file that cannot be decoded gives null with the reason; a missing one too.
  WriteAll(dir / "bad.xml", "<EtherCATInfo>");
  std::string error;
  // Null comes with a non-empty reason in error.
  EXPECT_FALSE(cache.Get(dir / "bad.xml", dir, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(cache.Get(dir / "none.xml", dir, &error));
}
