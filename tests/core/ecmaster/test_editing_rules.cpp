// The EtherCAT master window's rules without the window: adding a slave (copies, InfoReference
// files, device choice), removing and moving, slot placement, the PDO mapping hand-over with
// its exclusion and overlap rules, and Check_Configuration.
#include <gtest/gtest.h>

#include <functional>

#include "core/ecmaster/EcmTestSupport.h"
#include "core/ethercat/EtherCAT_Rules.h"
#include "core/ethercat/PDO_Mapping.h"
#include "core/ethercat/Slot_Config.h"

using namespace rez;
using namespace ecm;

namespace {

// Exercises the master window's editing rules directly on TDevList and TESI_File values, with
// ScriptedPrompt answering device choices and confirmations. Slaves are added with
// Add_EtherCAT_Slave, then removed or moved by 1-based row. Slot edits go to a TSlotsEditor's own
// CS_List and reach the slave only through Slots_Config_Apply. PDO mapping edits happen between
// PDO_Mapping_Begin and PDO_Mapping_Commit or PDO_Mapping_Cancel, and Check_Configuration
// validates finished lists. Most tests start from a fresh StationA copy of the fixture's first
// device, so one test's edits never reach another. The rule that fired is identified by the
// returned message's Number and Args.
TESI_File StationA(const TempProject& p) {
  TDevList list;
  ScriptedPrompt prompt;
  prompt.deviceAnswer = 0;
  EXPECT_EQ(Add_EtherCAT_Slave(list, p.Dir(), Fixture("station.xml"), prompt).outcome,
            TAddSlaveResult::Added);
  // A failed add is already reported by the EXPECT above. In that case a default TESI_File is
  // returned rather than back() of an empty list.
  return list.empty() ? TESI_File() : list.back();
}

// The fixture's modules, kept apart from the main file behind an InfoReference.
void WriteSplitStation(const fs::path& dir, const std::string& reference, const fs::path& modulesAt) {
  std::string main = Slurp(Fixture("station.xml"));
  // 10 is the length of "</Modules>", so the cut runs from the opening tag through the closing
  // one.
  size_t mods = main.find("<Modules>"), end = main.find("</Modules>") + 10;
  std::string modules = main.substr(mods, end - mods);
  main.erase(mods, end - mods);
  // The reference text goes in verbatim before <Vendor>, so backslash, ".." and absolute forms
  // reach the add step unchanged.
  main.insert(main.find("<Vendor>"), "<InfoReference>" + reference + "</InfoReference>\n  ");
  WriteAll(dir / "main.xml", main);
  // With an empty modulesAt only the main file is written, and its reference points at nothing.
  if (!modulesAt.empty()) WriteAll(modulesAt, "<EtherCATModule>" + modules + "</EtherCATModule>");
}

}  // namespace

// ---- Adding ---------------------------------------------------------------------------------

TEST(AddEtherCATSlave, CopiesTheFileAndItsModuleFileAndAppendsAnEnabledSlave) {
  TempProject p;
  // The reference uses a backslash and a Sub folder. The add has to resolve it beside main.xml and
  // recreate Sub/mods.xml inside ESI_Files.
  WriteSplitStation(p.Outside(), "Sub\\mods.xml", p.Outside() / "Sub" / "mods.xml");
  TDevList list;
  ScriptedPrompt prompt;
  prompt.deviceAnswer = 0;
  TAddSlaveResult r = Add_EtherCAT_Slave(list, p.Dir(), p.Outside() / "main.xml", prompt);
  ASSERT_EQ(r.outcome, TAddSlaveResult::Added) << r.error;
  EXPECT_TRUE(fs::exists(p.EsiFiles() / "main.xml"));
  // The module file is copied byte for byte.
  EXPECT_EQ(Slurp(p.EsiFiles() / "Sub" / "mods.xml"), Slurp(p.Outside() / "Sub" / "mods.xml"));
  ASSERT_EQ(list.size(), 1u);
  const TESI_File& f = list[0];
  EXPECT_EQ(f.ESIFileName, "main.xml");
  EXPECT_EQ(f.DeviceIndex, 0);
  EXPECT_TRUE(f.Enable);
  EXPECT_EQ(f.NodeAddress, "");
  EXPECT_EQ(f.Mnemonic, "");
  EXPECT_EQ(f.PD_In_Slot_List.size(), 4u);  // the default module in the four Chan instances
  // The device list is shown exactly once for this add.
  ASSERT_EQ(prompt.selections.size(), 1u);
  // Three devices: the rows show the file's own notation.
  ASSERT_EQ(prompt.selections[0].size(), 3u);
  EXPECT_EQ(prompt.selections[0][1].DeviceName, "Station B");
  EXPECT_EQ(prompt.selections[0][1].VendorName, "Prüfstand Maker");
  EXPECT_EQ(prompt.selections[0][1].ProductCode, "#x00010002");
  EXPECT_EQ(prompt.selections[0][1].RevisionNumber, "#x00000001");

  // Saved and loaded from ESI_Files, the module file is found there.
  ASSERT_FALSE(Save_Configuration(list, p.Dir()));
  TDevList loaded;
  ASSERT_TRUE(Load_Configuration(loaded, p.Dir()));
  ASSERT_EQ(loaded.size(), 1u);
  // DocumentText renders the whole master document, so any field lost between save and load would
  // show as a difference.
  EXPECT_EQ(DocumentText(loaded), DocumentText(list));
}

TEST(AddEtherCATSlave, DeviceChoice) {
  TempProject p;
  struct Case {
    int answer;
    bool added;
  } cases[] = {{1, true}, {2, true}, {-1, false}, {3, false}};
  for (const Case& c : cases) {
    // The list already holds one slave, so a new slave lands at index 1.
    TDevList list(1, StationA(p));
    ScriptedPrompt prompt;
    prompt.deviceAnswer = c.answer;
    TAddSlaveResult r = Add_EtherCAT_Slave(list, p.Dir(), Fixture("station.xml"), prompt);
    EXPECT_EQ(r.outcome, c.added ? TAddSlaveResult::Added : TAddSlaveResult::NotAdded) << c.answer;
    // A refused device choice gives NotAdded and carries no message.
    EXPECT_FALSE(r.message);
    ASSERT_EQ(list.size(), c.added ? 2u : 1u);
    if (c.added) {
      EXPECT_EQ(list[1].DeviceIndex, c.answer);
    }
  }
}

TEST(AddEtherCATSlave, MissingOrEscapingModuleFileRefusesWith5420AndKeepsTheCopies) {
  TempProject p;
  // The four references are a missing file under Sub, one climbing out with "..", a rooted path
  // and a drive path, and all of them must be refused with 5420.
  const std::string refs[] = {"Sub\\absent.xml", "..\\outside\\evil.xml", "/etc/passwd", "C:\\x.xml"};
  for (const std::string& ref : refs) {
    WriteSplitStation(p.Outside(), ref, {});
    // A real evil.xml exists under Root()/outside, and the checks after the loop confirm that
    // nothing was copied from it into the project.
    WriteAll(p.Root() / "outside" / "evil.xml", "<EtherCATModule/>");
    TDevList list;
    ScriptedPrompt prompt;
    TAddSlaveResult r = Add_EtherCAT_Slave(list, p.Dir(), p.Outside() / "main.xml", prompt);
    EXPECT_EQ(r.outcome, TAddSlaveResult::Refused) << ref;
    EXPECT_EQ(r.message.Number, 5420);
    EXPECT_TRUE(list.empty());
    // The refused add still leaves its copy of main.xml in ESI_Files.
    EXPECT_TRUE(fs::exists(p.EsiFiles() / "main.xml"));
  }
  // Nothing was written beside or above ESI_Files.
  EXPECT_FALSE(fs::exists(p.Dir() / "outside"));
  EXPECT_FALSE(fs::exists(p.EsiFiles() / "evil.xml"));
}

TEST(AddEtherCATSlave, FlattenedModuleFileIsFoundByItsBaseNameAndCopiedToTheReferencedPath) {
  TempProject p;
  // The module file sits directly beside main.xml, while the reference says Sub\mods.xml.
  WriteSplitStation(p.Outside(), "Sub\\mods.xml", p.Outside() / "mods.xml");
  TDevList list;
  ScriptedPrompt prompt;
  prompt.deviceAnswer = 0;
  ASSERT_EQ(Add_EtherCAT_Slave(list, p.Dir(), p.Outside() / "main.xml", prompt).outcome,
            TAddSlaveResult::Added);
  // The copy is placed at the referenced relative path, not beside main.xml.
  EXPECT_TRUE(fs::exists(p.EsiFiles() / "Sub" / "mods.xml"));
  EXPECT_EQ(list[0].PD_In_Slot_List.size(), 4u);
}

TEST(AddEtherCATSlave, FileAlreadyInESIFilesIsUsedInPlaceWithoutTheReferenceCheck) {
  TempProject p;
  // Its module file is missing: picked from ESI_Files, that is not checked.
  WriteSplitStation(p.EsiFiles(), "Sub\\absent.xml", {});
  std::string before = Slurp(p.EsiFiles() / "main.xml");
  TDevList list;
  ScriptedPrompt prompt;
  prompt.deviceAnswer = 1;
  // The "." segment must not stop the path from being recognised as inside ESI_Files.
  fs::path picked = p.Dir() / "." / "ESI_Files" / "main.xml";
  ASSERT_EQ(Add_EtherCAT_Slave(list, p.Dir(), picked, prompt).outcome, TAddSlaveResult::Added);
  EXPECT_TRUE(IsInESIFilesFolder(picked, p.Dir()));
  // A file picked in place is not rewritten.
  EXPECT_EQ(Slurp(p.EsiFiles() / "main.xml"), before);
  EXPECT_EQ(list[0].ESIFileName, "main.xml");
  // Another folder that differs only in letter case is another folder here: copied.
  WriteSplitStation(p.Dir() / "esi_files", "Sub\\absent.xml", {});
  // The folder names are compared with their letter case.
  EXPECT_FALSE(IsInESIFilesFolder(p.Dir() / "esi_files" / "main.xml", p.Dir()));
}

TEST(AddEtherCATSlave, NotAnEsiFileAddsNothingSilently) {
  TempProject p;
  // The tags are never closed, so the file is not well-formed.
  WriteAll(p.Outside() / "broken.xml", "<EtherCATInfo><Descriptions>");
  // This file is well-formed but lists no device.
  WriteAll(p.Outside() / "nodevice.xml",
           "<EtherCATInfo><Descriptions><Devices/></Descriptions></EtherCATInfo>");
  for (const char* name : {"broken.xml", "nodevice.xml"}) {
    TDevList list;
    ScriptedPrompt prompt;
    TAddSlaveResult r = Add_EtherCAT_Slave(list, p.Dir(), p.Outside() / name, prompt);
    // A file that is not well-formed fails the reference check first (message 5420).
    EXPECT_EQ(r.outcome,
              std::string(name) == "broken.xml" ? TAddSlaveResult::Refused : TAddSlaveResult::NotAdded);
    EXPECT_TRUE(list.empty());
    // Neither file reaches the device prompt.
    EXPECT_TRUE(prompt.selections.empty());
  }
}

// ---- Removing and moving ----------------------------------------------------------------------

TEST(EtherCATSlaveList, RemoveAsksAndMovesStopAtTheEnds) {
  TempProject p;
  // Three copies of one slave. Their Mnemonic values 1, 2 and 3 make the order readable.
  TDevList list(3, StationA(p));
  for (size_t i = 0; i < list.size(); ++i) list[i].Mnemonic = std::to_string(i + 1);
  auto order = [&] {
    std::string s;
    for (const TESI_File& f : list) s += f.Mnemonic;
    return s;
  };
  // Moves take a 1-based row and return the new row, or 0 when the slave is already at that end.
  // Move_Up(3) returns 2 and gives "132". Move_Down(1) then gives "312".
  EXPECT_EQ(EtherCAT_Slave_Move_Up(list, 1), 0);
  EXPECT_EQ(EtherCAT_Slave_Move_Down(list, 3), 0);
  EXPECT_EQ(EtherCAT_Slave_Move_Up(list, 3), 2);
  EXPECT_EQ(order(), "132");
  EXPECT_EQ(EtherCAT_Slave_Move_Down(list, 1), 2);
  EXPECT_EQ(order(), "312");

  ScriptedPrompt prompt;
  prompt.confirmAnswer = false;
  // When the prompt declines, the list is left as it was.
  EXPECT_FALSE(Remove_EtherCAT_Slave(list, 2, prompt));
  EXPECT_FALSE(Remove_EtherCAT_Slave(list, 4, prompt));  // no such row: not even asked
  // Only the request for an existing row reached the prompt, and it asked with message 5421.
  EXPECT_EQ(prompt.confirmed, std::vector<int>{5421});
  prompt.confirmAnswer = true;
  // Once confirmed, row 2 (mnemonic "1") is removed from "312", leaving "32".
  EXPECT_TRUE(Remove_EtherCAT_Slave(list, 2, prompt));
  EXPECT_EQ(order(), "32");
}

// ---- Slots ----------------------------------------------------------------------------------

TEST(SlotConfig, MinimumInstancesAreCheckedOnOk) {
  TempProject p;
  TESI_File f = StationA(p);
  // The editor works on its own copy, so f is untouched until Slots_Config_Apply.
  TSlotsEditor ed(f);
  // Chan has MinInstances 2 and four instances holding the default module.
  for (int row : {1, 2, 3, 4}) EXPECT_TRUE(ed.ClearSlot(row));
  // SelectModule takes a 1-based row and a 1-based offer number.
  EXPECT_TRUE(ed.SelectModule(2, 1));
  TEtherCATMessage m = ed.Check();
  // This rule has no message number, only the fixed text, so Number is 0.
  EXPECT_EQ(m.FixedText, "Error!! the Minimun Modules selected mus be 2");
  EXPECT_EQ(m.Number, 0);
  EXPECT_TRUE(ed.SelectModule(4, 2));
  // With two instances filled, the minimum of 2 is met and Check returns an empty message.
  EXPECT_FALSE(ed.Check());
  // Nothing reached the slave before the apply step.
  EXPECT_EQ(f.PD_In_Slot_List.size(), 4u);
  // Apply returns true because the slot list changed.
  EXPECT_TRUE(Slots_Config_Apply(f, ed.CS_List));
  ASSERT_EQ(f.PD_In_Slot_List.size(), 2u);
  // Only the two filled instances produce slot PDOs, one for each module placed in rows 2 and 4.
  EXPECT_EQ(f.PD_In_Slot_List[0].Name, "In 100");
  EXPECT_EQ(f.PD_In_Slot_List[1].Name, "In 200");
  EXPECT_EQ(f.PD_In_Slot_List[1].Index, "0x1A91");  // second slot PDO: one increment
}

TEST(SlotConfig, RowsAndOffers) {
  TempProject p;
  TESI_File f = StationA(p);
  TSlotsEditor ed(f);
  std::vector<TSlotsEditor::Row> rows = ed.SlotRows();
  // The editor shows five rows: the four Chan instances and one Bus slot.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].Slot, "Chan_0");
  EXPECT_EQ(rows[0].Module, "Module 100");
  // The row shows the identifier as the file spells it. Offers for this row show "#x0100", which
  // is matched by value.
  EXPECT_EQ(rows[0].Ident, "#x100");
  EXPECT_EQ(rows[0].Class, "AI");
  EXPECT_EQ(rows[4].Slot, "Bus");
  EXPECT_EQ(rows[4].Module, "");
  // By identifier: one module per identifier, matched by value (#x100 = #x0100).
  const auto& byIdent = ed.Offers(1);
  ASSERT_EQ(byIdent.size(), 2u);
  EXPECT_EQ(byIdent[0].ModuleIdent, "#x0100");
  EXPECT_EQ(byIdent[1].Name, "Module 200");
  // By class: every module of the class, in module order.
  std::vector<std::string> names;
  for (const TModuleForSlot& m : ed.Offers(5)) names.push_back(m.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Module 200", "Module 300", "Module 400"}));
  // There is no row 6, so there is nothing to offer.
  EXPECT_TRUE(ed.Offers(6).empty());
  EXPECT_FALSE(ed.SelectModule(6, 1));
  // Row 5 has only three offers, so offer 4 is refused, as is any selection for a missing row.
  EXPECT_FALSE(ed.SelectModule(5, 4));
  EXPECT_TRUE(ed.SelectModule(5, 3));
  EXPECT_EQ(ed.SlotRows()[4].Module, "Module 400");
  // Placing a module leaves the slot name as it was.
  EXPECT_EQ(ed.SlotRows()[4].Slot, "Bus");
}

TEST(SlotConfig, ClearAndPlaceTheSameModuleAgainLeavesThePdosAlone) {
  TempProject p;
  TESI_File f = StationA(p);
  // A placement is set so that a rebuild would be noticed.
  f.PD_In_Slot_List[1].Entry_List[0].Position = "12";
  TSlotsEditor ed(f);
  ed.ClearSlot(2);
  ed.SelectModule(2, 1);
  // Putting back the same module yields the old state. Apply returns false and rebuilds nothing.
  EXPECT_FALSE(Slots_Config_Apply(f, ed.CS_List));
  EXPECT_EQ(f.PD_In_Slot_List[1].Entry_List[0].Position, "12");
  // There are five start-up commands: one per filled Chan instance plus the device's own command.
  EXPECT_EQ(f.Init_Command_List.size(), 5u);
}

TEST(SlotConfig, ClearingTheFirstOfThreeRenumbersTheRest) {
  TempProject p;
  TESI_File f = StationA(p);
  TSlotsEditor ed(f);
  ed.ClearSlot(4);  // three filled instances left: Chan_0, Chan_1, Chan_2
  ASSERT_TRUE(Slots_Config_Apply(f, ed.CS_List));
  auto indexes = [&] {
    std::vector<std::string> r;
    // Lists each slot PDO as "PDO index/first entry index", followed by every start-up command
    // index.
    for (const TPD_Def& pd : f.PD_In_Slot_List) r.push_back(pd.Index + "/" + pd.Entry_List[0].Index);
    for (const TInitCmdDef& c : f.Init_Command_List) r.push_back(c.Index_);
    return r;
  };
  using V = std::vector<std::string>;
  // Each filled instance advances the PDO index by 1 and the entry and command indexes by 0x10
  // from the module's base. The device's 0x8000 command comes last.
  EXPECT_EQ(indexes(),
            (V{"0x1A80/0x6100", "0x1A81/0x6110", "0x1A82/0x6120", "0x8100", "0x8110", "0x8120", "0x8000"}));
  TSlotsEditor again(f);
  // Clearing Chan_0 renumbers the remaining two from the first instance's numbers.
  again.ClearSlot(1);
  ASSERT_TRUE(Slots_Config_Apply(f, again.CS_List));
  EXPECT_EQ(indexes(), (V{"0x1A80/0x6100", "0x1A81/0x6110", "0x8100", "0x8110", "0x8000"}));
  // The first remaining slot PDO still records the instance it sits in, Chan_1, which is 1.
  EXPECT_EQ(f.PD_In_Slot_List[0].Slot_InstanceNo, 1);
  EXPECT_EQ(f.Slots_List[0].Select_Module[0].Name, "");
  // The cleared instance keeps its slot instance name and has an empty module name.
  EXPECT_EQ(f.Slots_List[0].Select_Module[0].ModuleName, "Chan_0");
}

TEST(SlotConfig, TheWindowOpensOnlyForASelectedSlaveWithSlots) {
  TempProject p;
  TDevList list;
  ScriptedPrompt prompt;
  prompt.deviceAnswer = 1;
  // Device 1 has no slots. StationA is put in front, so row 1 has slots and row 2 does not.
  Add_EtherCAT_Slave(list, p.Dir(), Fixture("station.xml"), prompt);
  list.insert(list.begin(), StationA(p));
  // Rows 0 and 3 select no slave, which gives 5423.
  EXPECT_EQ(Slots_Config_Check(list, 0).Number, 5423);
  EXPECT_EQ(Slots_Config_Check(list, 3).Number, 5423);
  // A slave without slots gives 5422 as a warning.
  EXPECT_EQ(Slots_Config_Check(list, 2).Number, 5422);
  EXPECT_EQ(Slots_Config_Check(list, 2).Box, TEtherCATMessage::Warning);
  EXPECT_FALSE(Slots_Config_Check(list, 1));
}

// ---- PDO mapping ------------------------------------------------------------------------------

namespace {
// PDO numbers of Station A: TxPdo 1A00 Status (fixed, mapped), 1A01 Exc1 (excludes 1A02),
// 1A02 Exc2 (excludes 1A01), 1A03 OverA (6030:1..3, :2 fixed), 1A04 OverB (6030:1); then
// RxPdo 1600 Control (mapped), 1601 Extra out.
enum { kStatus, kExc1, kExc2, kOverA, kOverB, kControl, kExtraOut };

// The PDO number indexes PDO_Map_Rows, counting inputs first and then outputs, in the order of the
// enum above.
bool Selected(const TESI_File& f, int pdo) {
  return PDO_Map_Rows(f)[static_cast<size_t>(pdo)].Selected == "Y";
}
}  // namespace

TEST(PdoMapping, ExclusionRules) {
  TempProject p;
  TESI_File f = StationA(p);
  // From here until Commit or Cancel, checkbox and entry edits act on the mapping session.
  PDO_Mapping_Begin(f);
  // Unselected PDOs that exclude it do not count.
  EXPECT_FALSE(PDO_Map_CheckBoxChange(f, kExc1, true));
  // Exc1 (selected) lists 1A02: refused; the other way round too.
  EXPECT_EQ(PDO_Map_CheckBoxChange(f, kExc2, true).Number, 5728);
  EXPECT_FALSE(Selected(f, kExc2));
  // Deselecting Exc1 removes the only selected PDO that excludes Exc2.
  PDO_Map_CheckBoxChange(f, kExc1, false);
  EXPECT_FALSE(PDO_Map_CheckBoxChange(f, kExc2, true));
  EXPECT_EQ(PDO_Map_CheckBoxChange(f, kExc1, true).Number, 5728);
  // Padding entries (index 0) of Status and Exc2 are no shared object.
  EXPECT_TRUE(Selected(f, kExc2));
}

TEST(PdoMapping, OverlapRuleAndRemovedEntries) {
  TempProject p;
  TESI_File f = StationA(p);
  PDO_Mapping_Begin(f);
  // OverA can be selected because no selected input PDO shares its objects.
  EXPECT_FALSE(PDO_Map_CheckBoxChange(f, kOverA, true));
  // OverB maps 6030:1, which OverA already maps, so it is refused with 5729.
  EXPECT_EQ(PDO_Map_CheckBoxChange(f, kOverB, true).Number, 5729);
  // Removing 6030:1 from OverA frees it.
  EXPECT_TRUE(Remove_PDO(f, kOverA, 1));
  EXPECT_FALSE(PDO_Map_CheckBoxChange(f, kOverB, true));
  // Now OverA's own entries count in full against the selected OverB.
  PDO_Map_CheckBoxChange(f, kOverA, false);
  EXPECT_EQ(PDO_Map_CheckBoxChange(f, kOverA, true).Number, 5729);
  // Outputs are another group.
  EXPECT_FALSE(PDO_Map_CheckBoxChange(f, kExtraOut, true));
}

TEST(PdoMapping, EntryGridRemoveAndInsert) {
  TempProject p;
  TESI_File f = StationA(p);
  PDO_Mapping_Begin(f);
  // Only a selected PDO can take added variables.
  PDO_Map_CheckBoxChange(f, kOverA, true);
  auto names = [&](int pdo) {
    std::vector<std::string> r;
    for (const TPdoEntryRow& e : Show_Data_PDO(f, pdo)) r.push_back(e.Name);
    return r;
  };
  using V = std::vector<std::string>;
  // 6030:1 and 6030:2 are in OverA: the variables Pair\Lo and Pair\Hi are not offered.
  auto cands = Insert_PDO_Candidates(f, kOverA);
  V offered;
  for (const auto& c : cands) offered.push_back(c->Name);
  // The two variables offered are those not already mapped.
  EXPECT_EQ(offered, (V{"Status", "In extra"}));
  // cands[1] is "In extra".
  ASSERT_TRUE(Insert_PDO_Add(f, kOverA, cands[1]));
  EXPECT_EQ(f.TxPdo_Map[kOverA].List_AppAddPDO[0], f.List_In_Elemnts_PDO[3]);  // the same object
  EXPECT_EQ(names(kOverA), (V{"A1", "A2", "A3", "In extra"}));
  // The count covers OverA's three entries plus the one added variable.
  EXPECT_EQ(f.GetPDOCount(true, kOverA), 4);
  EXPECT_FALSE(Remove_PDO(f, kOverA, 2));  // A2 is fixed
  // Removing A1 succeeds because it is not fixed.
  EXPECT_TRUE(Remove_PDO(f, kOverA, 1));
  EXPECT_EQ(names(kOverA), (V{"A2", "A3", "In extra"}));
  EXPECT_TRUE(Remove_PDO(f, kOverA, 3));  // past the entries: the added variable
  // After the added variable is gone, row 3 is past everything, so the call returns false.
  EXPECT_FALSE(Remove_PDO(f, kOverA, 3));
  EXPECT_EQ(names(kOverA), (V{"A2", "A3"}));
  // A fixed PDO: nothing changes, and the buttons are off.
  EXPECT_FALSE(PdoEditable(f, kStatus));
  EXPECT_FALSE(Remove_PDO(f, kStatus, 1));
  // The row grid shows the flag as the text "False".
  EXPECT_EQ(PDO_Map_Rows(f)[kStatus].Editable, "False");
  // Not selected: nothing to offer.
  EXPECT_TRUE(Insert_PDO_Candidates(f, kOverB).empty());
  // Unchecking restores every entry and drops the added variables.
  Insert_PDO_Add(f, kOverA, f.List_In_Elemnts_PDO[0]);
  PDO_Map_CheckBoxChange(f, kOverA, false);
  EXPECT_EQ(names(kOverA), (V{"A1", "A2", "A3"}));
}

TEST(PdoMapping, CandidatesCompareSubIndexesAsWholeNumbers) {
  TempProject p;
  std::string text = Slurp(Fixture("station.xml"));
  // OverB maps 6050 with sub index "00": the variable "In extra" (6050, "0") is taken.
  size_t at = text.find("<Name>B1</Name>");
  text.replace(text.rfind("<Index>#x6030</Index><SubIndex>1</SubIndex>", at), 43,
               "<Index>#x6050</Index><SubIndex>00</SubIndex>");
  WriteAll(p.Outside() / "s.xml", text);
  TDevList list;
  ScriptedPrompt prompt;
  prompt.deviceAnswer = 0;
  ASSERT_EQ(Add_EtherCAT_Slave(list, p.Dir(), p.Outside() / "s.xml", prompt).outcome, TAddSlaveResult::Added);
  TESI_File& f = list[0];
  PDO_Mapping_Begin(f);
  // Selecting OverB succeeds, since no selected input PDO maps 6050.
  ASSERT_FALSE(PDO_Map_CheckBoxChange(f, kOverB, true));
  std::vector<std::string> offered;
  for (const auto& c : Insert_PDO_Candidates(f, kStatus)) offered.push_back(c->Name);
  // "In extra" is missing because OverB maps 6050 with sub index "00", which equals its "0" as a
  // number.
  EXPECT_EQ(offered, (std::vector<std::string>{"Status", "Pair\\Lo", "Pair\\Hi"}));
}

TEST(PdoMapping, CommitRebuildsOnlyOnChangeAndCancelLeavesNoTrace) {
  TempProject p;
  TESI_File f = StationA(p);
  // A placement is set so that a rebuild would be noticed.
  f.PD_In_List[0].Entry_List[0].Position = "5";
  PDO_Mapping_Begin(f);
  // Nothing changed, so Commit returns false and the lists are not rebuilt.
  EXPECT_FALSE(PDO_Mapping_Commit(f));
  EXPECT_EQ(f.PD_In_List[0].Entry_List[0].Position, "5");  // not rebuilt

  // Cancel: the next showing starts from the committed state.
  PDO_Mapping_Begin(f);
  PDO_Map_CheckBoxChange(f, kOverA, true);
  Remove_PDO(f, kOverA, 1);
  // Cancel discards the selection and the removal.
  PDO_Mapping_Cancel(f);
  PDO_Mapping_Begin(f);
  EXPECT_FALSE(Selected(f, kOverA));
  // OverA shows its three entries again.
  EXPECT_EQ(Show_Data_PDO(f, kOverA).size(), 3u);
  EXPECT_FALSE(PDO_Mapping_Commit(f));

  PDO_Mapping_Begin(f);
  PDO_Map_CheckBoxChange(f, kOverA, true);
  // Removes A3.
  Remove_PDO(f, kOverA, 3);
  Insert_PDO_Add(f, kOverA, f.List_In_Elemnts_PDO[0]);
  // The mapping changed, so Commit returns true and rebuilds the PDO lists.
  EXPECT_TRUE(PDO_Mapping_Commit(f));
  // Two input PDOs are mapped now: the default Status PDO and OverA.
  ASSERT_EQ(f.PD_In_List.size(), 2u);
  EXPECT_EQ(f.PD_In_List[0].Entry_List[0].Position, "");  // rebuilt: placements start empty
  std::vector<std::string> entries;
  for (const TPD_Entry_Def& e : f.PD_In_List[1].Entry_List) entries.push_back(e.Name);
  // OverA's remaining entries come first, then the added variable.
  EXPECT_EQ(entries, (std::vector<std::string>{"A1", "A2", "Status"}));
  EXPECT_TRUE(f.TxPdo_Map[kOverA].List_AppAddPDO.empty());
  // The same added list again (same object): no change.
  PDO_Mapping_Begin(f);
  EXPECT_FALSE(PDO_Mapping_Commit(f));
}

// ---- Check_Configuration -------------------------------------------------------------------

namespace {

// Station A with every value valid: node address, every entry, every CoE object enabled.
TDevList ValidStations(const TempProject& p) {
  // Two copies of StationA, both filled with values at the edge of what is accepted.
  TDevList list(2, StationA(p));
  for (TESI_File& f : list) {
    f.NodeAddress = "1001";
    for (auto* l : {&f.PD_In_List, &f.PD_In_Slot_List, &f.PD_Out_List, &f.PD_Out_Slot_List})
      for (TPD_Def& pd : *l)
        for (TPD_Entry_Def& e : pd.Entry_List) {
          // Position 1999 and start bit 7 are the largest accepted values, since 2000 and 8 fail
          // in the cases below.
          e.Position = "1999";
          e.StartBit = "7";
        }
    for (TCOE_Object& o : f.COE_Objects_List) {
      o.Enable = true;
      o.PositionRead = o.PositionWrite = "0";
      o.BitAddressRead = "7";
      // Write bit 8 is accepted, where read bit 8 fails (message 5415) and write bit 9 fails
      // (message 5418).
      o.BitAddressWrite = "8";
      // 1000000000 is the largest accepted time, since 1000000001 fails.
      o.TimeRead = o.TimeWrite = "1000000000";
    }
  }
  return list;
}

}  // namespace

TEST(CheckConfiguration, RulesInOrderWithRowsAndLimit) {
  TempProject p;
  // The untouched valid list yields no message.
  ASSERT_FALSE(Check_Configuration(ValidStations(p)));
  // Station A: 2 device input entries then 4 slot input entries; 1 device output entry then
  // 4 slot output entries. CoE objects: 0 Status ro, 1 Pair\Lo ro, 2 Pair\Hi ro, 3 In extra
  // ro, 4 Control rw, 5 Out extra wo.
  struct Case {
    const char* what;
    std::function<void(TESI_File&)> edit;
    int number;
    // Args hold the 1-based slave number, then the 1-based item number counted across device and
    // slot lists, then the upper limit 1999 for position rules.
    std::vector<long long> args;
  };
  const Case cases[] = {
      {"node address", [](TESI_File& f) { f.NodeAddress = "65536"; }, 5405, {2}},
      {"node address text", [](TESI_File& f) { f.NodeAddress = "abc"; }, 5405, {2}},
      {"input position",
       [](TESI_File& f) { f.PD_In_List[0].Entry_List[1].Position = "2000"; },
       5406,
       {2, 2, 1999}},
      {"input start bit 8", [](TESI_File& f) { f.PD_In_List[0].Entry_List[0].StartBit = "8"; }, 5407, {2, 1}},
      {"slot input position",
       [](TESI_File& f) { f.PD_In_Slot_List[1].Entry_List[0].Position = "-1"; },
       5408,
       {2, 4, 1999}},
      {"slot input start bit",
       [](TESI_File& f) { f.PD_In_Slot_List[3].Entry_List[0].StartBit = ""; },
       5409,
       {2, 6}},
      {"output position",
       [](TESI_File& f) { f.PD_Out_List[0].Entry_List[0].Position = "x"; },
       5410,
       {2, 1, 1999}},
      {"output start bit", [](TESI_File& f) { f.PD_Out_List[0].Entry_List[0].StartBit = "9"; }, 5411, {2, 1}},
      {"slot output position",
       [](TESI_File& f) { f.PD_Out_Slot_List[0].Entry_List[0].Position = "2000"; },
       5412,
       {2, 2, 1999}},
      {"slot output start bit",
       [](TESI_File& f) { f.PD_Out_Slot_List[3].Entry_List[0].StartBit = "8"; },
       5413,
       {2, 5}},
      {"position read",
       [](TESI_File& f) { f.COE_Objects_List[1].PositionRead = "2000"; },
       5414,
       {2, 2, 1999}},
      {"start bit read 8", [](TESI_File& f) { f.COE_Objects_List[0].BitAddressRead = "8"; }, 5415, {2, 1}},
      {"time read", [](TESI_File& f) { f.COE_Objects_List[4].TimeRead = "1000000001"; }, 5416, {2, 5}},
      {"position write", [](TESI_File& f) { f.COE_Objects_List[5].PositionWrite = ""; }, 5417, {2, 6, 1999}},
      {"start bit write 9", [](TESI_File& f) { f.COE_Objects_List[4].BitAddressWrite = "9"; }, 5418, {2, 5}},
      {"time write", [](TESI_File& f) { f.COE_Objects_List[5].TimeWrite = "-5"; }, 5419, {2, 6}},
      // The first failing rule wins: node address before entries, entries before CoE,
      // inputs before outputs, read rules before write rules.
      {"order",
       [](TESI_File& f) {
         // Three rules fail at once, and the slot input start bit wins. That is item 3, the first
         // slot entry after the two device entries.
         f.COE_Objects_List[0].PositionRead = "9999";
         f.PD_Out_List[0].Entry_List[0].Position = "9999";
         f.PD_In_Slot_List[0].Entry_List[0].StartBit = "9";
       },
       5409,
       {2, 3}},
      {"read before write",
       [](TESI_File& f) {
         f.COE_Objects_List[4].PositionWrite = "9999";
         // A read-time failure comes before a write-position failure on the same object.
         f.COE_Objects_List[4].TimeRead = "x";
       },
       5416,
       {2, 5}},
      // Not checked at all.
      {"disabled object",
       [](TESI_File& f) {
         f.COE_Objects_List[1].Enable = false;
         f.COE_Objects_List[1].PositionRead = "x";
       },
       0,
       {}},
      {"write rules for a read-only object",
       [](TESI_File& f) { f.COE_Objects_List[0].PositionWrite = "x"; },
       0,
       {}},
      {"read rules for a write-only object",
       [](TESI_File& f) { f.COE_Objects_List[5].PositionRead = "x"; },
       0,
       {}},
      {"unknown access",
       [](TESI_File& f) {
         // "const" is none of the known access values, so neither read nor write rules apply.
         f.COE_Objects_List[0].Access = "const";
         f.COE_Objects_List[0].PositionRead = "x";
       },
       0,
       {}},
      {"lower-case ro with a blank: read rules only",
       [](TESI_File& f) {
         // The access text is trimmed before it is compared, so " ro " counts as read-only.
         f.COE_Objects_List[4].Access = " ro ";
         f.COE_Objects_List[4].PositionWrite = "x";
       },
       0,
       {}},
      {"same, read rule fails",
       [](TESI_File& f) {
         f.COE_Objects_List[4].Access = "ro ";
         f.COE_Objects_List[4].PositionRead = "x";
       },
       5414,
       {2, 5, 1999}},
      {"disabled slave",
       [](TESI_File& f) {
         // A disabled slave is not checked at all.
         f.Enable = false;
         f.NodeAddress = "x";
         f.PD_In_List[0].Entry_List[0].Position = "x";
       },
       0,
       {}},
  };
  for (const Case& c : cases) {
    TDevList list = ValidStations(p);
    // Only the second slave is edited, so a failing rule always reports slave 2.
    c.edit(list[1]);
    TEtherCATMessage m = Check_Configuration(list);
    EXPECT_EQ(m.Number, c.number) << c.what;
    // Only the first ArgCount values of Args are meaningful.
    std::vector<long long> args(m.Args.begin(), m.Args.begin() + m.ArgCount);
    EXPECT_EQ(args, c.args) << c.what;
  }
  // The first slave fails before the second.
  TDevList list = ValidStations(p);
  list[1].NodeAddress = "x";
  list[0].COE_Objects_List[0].TimeRead = "x";
  // The first slave's CoE failure is reported before the second slave's node address.
  EXPECT_EQ(Check_Configuration(list).Args[0], 1);
}

TEST(EtherCATGrids, ProcessDataRowsCountAcrossDeviceAndSlotPdos) {
  TempProject p;
  TESI_File f = StationA(p);
  // Inputs give six rows: two device entries, then one entry for each of the four slot PDOs.
  std::vector<TProcessDataRow> rows = ProcessDataRows(f, true);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].Slot, "");
  // Each name joins the device, PDO and entry names with underscores.
  EXPECT_EQ(rows[0].Name, "Station A_Status_Status word");
  EXPECT_EQ(rows[2].Slot, "Slot");
  EXPECT_EQ(rows[2].Name, "Station A_In 100_V");
  // Rows are 1-based, so row 3 is the first slot entry.
  ASSERT_NE(ProcessDataEntry(f, true, 3), nullptr);
  // The returned pointer goes straight into f's own entry.
  ProcessDataEntry(f, true, 3)->Position = "44";
  EXPECT_EQ(f.PD_In_Slot_List[0].Entry_List[0].Position, "44");
  // There are only six rows, so row 7 gives nullptr.
  EXPECT_EQ(ProcessDataEntry(f, true, 7), nullptr);
  EXPECT_EQ(ProcessDataEntry(f, false, 1), &f.PD_Out_List[0].Entry_List[0]);
  TSlaveRow row = SlaveRow(f);
  EXPECT_EQ(row.Enable, "Y");
  EXPECT_EQ(row.ProductCode, "#x00010001");
  EXPECT_EQ(row.VendorName, "Prüfstand Maker");
}
