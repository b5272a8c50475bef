// TESI_File: derivation of slots, process data with slot shifts, CoE objects, start-up
// commands and insertable variables, and slot changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/ethercat/TESI_File.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

// Decodes with the file's own folder as the base for referenced files, records a failed decode
// with its error text without stopping the test, selects the device and derives its lists only
// when a tree was produced; after a failed decode the caller gets an object with no derived lists,
// which its later ASSERTs catch.
TESI_File Prepared(const fs::path& file, int device = 0) {
  TESI_File f;
  std::string error;
  EXPECT_TRUE(f.DecodeESI(file.string(), file.parent_path().string(), &error)) << error;
  f.DeviceIndex = device;
  if (f.EtherCATInfo) f.PrepareDevice();
  return f;
}

// Device 0 of the modular fixture under the test data folder is the starting point of most tests
// in this file.
TESI_File Modular() { return Prepared(fs::path(REZ_TEST_DATA) / "esi" / "modular.xml"); }

// Flattens PDOs into one vector, each PDO index followed by its entry indexes with a leading
// space, e.g. {"0x1A00", " 0x6000"}, so a single comparison checks order and nesting at once.
std::vector<std::string> Indexes(const std::vector<TPD_Def>& list) {
  std::vector<std::string> r;
  for (const TPD_Def& pd : list) {
    r.push_back(pd.Index);
    for (const TPD_Entry_Def& e : pd.Entry_List) r.push_back(" " + e.Index);
  }
  return r;
}

using V = std::vector<std::string>;

}  // namespace

TEST(EsiFileSlots, InstancesDefaultsAndIdentifierMatching) {
  TESI_File f = Modular();
  // These device-wide steps shift slot PDOs: each later slot PDO moves its PDO index by 1 and its
  // entry indexes by 16.
  EXPECT_EQ(f.SlotPdoIncrement, 1);
  EXPECT_EQ(f.SlotIndexIncrement, 16);
  ASSERT_EQ(f.Slots_List.size(), 3u);
  // The first slot derives three instances, each pre-filled with the slot's default module and
  // named with the instance number as suffix.
  const TSlot_Def& chan = f.Slots_List[0];
  EXPECT_EQ(chan.MaxInstances, 3);
  ASSERT_EQ(chan.Select_Module.size(), 3u);
  EXPECT_EQ(chan.Select_Module[0].ModuleName, "Chan_0");
  EXPECT_EQ(chan.Select_Module[2].ModuleName, "Chan_2");
  // The slot names "#x100", the module "#x0100": the same identifier.
  EXPECT_EQ(chan.Select_Module[1].ModuleIdent, "#x100");
  EXPECT_EQ(chan.Select_Module[1].Name, "Module 100");
  EXPECT_EQ(chan.Select_Module[1].ModuleClass, "AI");
  // ModuleIdent being set means this slot selects modules by identifier; its list holds two
  // identifiers.
  EXPECT_TRUE(chan.ModuleIdent);
  ASSERT_TRUE(chan.Module_IdentList);
  EXPECT_EQ(chan.Module_IdentList->size(), 2u);

  // The second slot has one instance but no default module, so identifier and display name stay
  // empty; its own index increment of 16 is added per position on top of the device's.
  const TSlot_Def& extra = f.Slots_List[1];
  ASSERT_EQ(extra.Select_Module.size(), 1u);
  EXPECT_EQ(extra.Select_Module[0].ModuleName, "Extra");
  EXPECT_EQ(extra.Select_Module[0].ModuleIdent, "");  // no default
  EXPECT_EQ(extra.Select_Module[0].Name, "");
  EXPECT_EQ(extra.SlotIndexIncrement, 16);

  // A slot whose instance count does not parse as decimal derives no instances; it selects by
  // class, so ModuleIdent is false and the class list is set.
  const TSlot_Def& hex = f.Slots_List[2];  // MaxInstances "#x2" is no decimal number
  EXPECT_TRUE(hex.Select_Module.empty());
  EXPECT_FALSE(hex.ModuleIdent);
  ASSERT_TRUE(hex.Module_ClassList);

  // Instances are counted over all slots: 3 + 1 + 0 = 4.
  EXPECT_EQ(f.Get_InstanceSlot_Number(), 4);
  int inst = -1;
  // Maps a flat instance number to its slot and the instance within it: 2 is slot 0, instance 2; 3
  // is past slot 0's three, so slot 1, instance 0; 4 and -1 lie outside every slot and give -1.
  EXPECT_EQ(f.Get_Slot_by_Instance_Index(2, inst), 0);
  EXPECT_EQ(inst, 2);
  EXPECT_EQ(f.Get_Slot_by_Instance_Index(3, inst), 1);
  EXPECT_EQ(inst, 0);
  EXPECT_EQ(f.Get_Slot_by_Instance_Index(4, inst), -1);
  EXPECT_EQ(inst, 0);
  EXPECT_EQ(f.Get_Slot_by_Instance_Index(-1, inst), -1);
}

TEST(EsiFileSlots, ModuleIdentifiersMatchByValue) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"#x100", "#x0100", true}, {"#X100", "256", true},  {"#x100", "#x101", false},
               {"abc", "abc", true},      {"abc", "ABC", false},   {"", "", true},
               {"#x100", "", false},      {"1 ", "1", false}};
  // Identifiers that both read as numbers compare by value, with a case-insensitive "#x" hex
  // prefix ("#X100" equals 256); other text compares exactly and case-sensitively, so "1 " with
  // its trailing space differs from "1".
  for (const Case& c : cases) EXPECT_EQ(SameModuleIdent(c.a, c.b), c.same) << c.a << " / " << c.b;
  TESI_File f = Modular();
  // With true the lookup is by identifier value, so leading zeros do not matter; with false it is
  // by class text, which must match exactly.
  ASSERT_TRUE(f.GetModuleByName("#x00000200", true));
  EXPECT_EQ(f.GetModuleByName("#x00000200", true)->Name, "Module 200");
  EXPECT_EQ(f.GetModuleByName("DI", false)->Name, "Module 200");
  EXPECT_FALSE(f.GetModuleByName("di", false));  // classes stay exact text
  EXPECT_FALSE(f.GetModuleByModuleIdent("#x300"));
}

TEST(EsiFileProcessData, DevicePdosAndSlotShifts) {
  TESI_File f = Modular();
  // The device has two TxPdos, but only the one assigned to a sync manager is mapped at first, so
  // the input list holds one PDO.
  ASSERT_EQ(f.PD_In_List.size(), 1u);  // the TxPdo without Sm is not mapped at first
  EXPECT_EQ(f.PD_In_List[0].Name, "Status");
  EXPECT_EQ(f.PD_In_List[0].Index, "#x1a00");
  EXPECT_EQ(f.PD_In_List[0].Fixed, 1);
  EXPECT_EQ(f.PD_In_List[0].Mandatory, 1);
  EXPECT_EQ(f.PD_In_List[0].Entry_List[0].Index, "#x6000");
  EXPECT_EQ(f.PD_In_List[0].Entry_List[0].Datatype, "UINT");
  ASSERT_EQ(f.PD_Out_List.size(), 1u);
  // TxPdo_Map runs parallel to the device's TxPdos; only the first starts selected.
  EXPECT_TRUE(f.TxPdo_Map[0].PDO_Map_Select);
  EXPECT_FALSE(f.TxPdo_Map[1].PDO_Map_Select);
  // Three instances of module #x0100, device increments #x1 (PDO) and #x10 (index).
  EXPECT_EQ(Indexes(f.PD_In_Slot_List), (V{"0x1A00", " 0x6000", "0x1A01", " 0x6010", "0x1A02", " 0x6020"}));
  // Each slot PDO records the slot and instance it came from, and OrigIndex keeps the module's
  // unshifted text, while Index holds the shifted value written as uppercase "0x".
  EXPECT_EQ(f.PD_In_Slot_List[1].Slot_No, 0);
  EXPECT_EQ(f.PD_In_Slot_List[1].Slot_InstanceNo, 1);
  EXPECT_EQ(f.PD_In_Slot_List[1].OrigIndex, "#x1a00");
  EXPECT_TRUE(f.PD_In_Slot_List[1].Is_Slot);
  EXPECT_TRUE(f.PD_Out_Slot_List.empty());
  // False counts entries of device PDOs only (1); true adds the three slot entries, giving 4; the
  // output side has one device entry and no slot entries.
  EXPECT_EQ(f.GetPDInputEntryNum(false), 1);
  EXPECT_EQ(f.GetPDInputEntryNum(true), 4);
  EXPECT_EQ(f.GetPDOutputEntryNum(true), 1);
}

TEST(EsiFileProcessData, PlacingAndClearingModulesRenumbers) {
  TESI_File f = Modular();
  int in = 0, out = 0;
  // The first instance of slot 0 gives 1 for inputs; a direction without PDOs, like outputs here
  // or the still empty "Extra" slot, gives -1.
  f.GetStartIndexSlotPD(0, 0, in, out);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, -1);
  f.GetStartIndexSlotPD(1, 0, in, out);
  EXPECT_EQ(in, -1);

  // Module #x200 (two input PDOs, one output PDO) into "Extra", which adds 16 per position
  // to the device's 0x10: its first PDO has k = 3, its second k = 4.
  EXPECT_TRUE(f.Apply_Slot_Module(1, 0, {"#x200", "DI", "Module 200", ""}));
  // The slot lists are checked only after CalcNewIndex has run, which follows every module change
  // in these tests.
  f.CalcNewIndex();
  EXPECT_EQ(Indexes(f.PD_In_Slot_List), (V{"0x1A00", " 0x6000", "0x1A01", " 0x6010", "0x1A02", " 0x6020", "0x1A03",
                                           " 0x6060", " 0x0060", "0x1A05", " 0x6080"}));
  // Outputs are counted separately: no earlier slot PDO is an output, so the module's output PDO
  // has k = 0 and keeps 0x1600 and 0x7000.
  EXPECT_EQ(Indexes(f.PD_Out_Slot_List), (V{"0x1600", " 0x7000"}));
  EXPECT_EQ(f.Slots_List[1].Select_Module[0].Name, "Module 200");
  // The same identifier written differently is no change.
  EXPECT_FALSE(f.Apply_Slot_Module(1, 0, {"#x0200", "DI", "Module 200", ""}));

  // Clearing the first instance moves every later slot PDO down one position.
  EXPECT_TRUE(f.Apply_Slot_Module(0, 0, {}));
  f.CalcNewIndex();
  EXPECT_EQ(Indexes(f.PD_In_Slot_List),
            (V{"0x1A00", " 0x6000", "0x1A01", " 0x6010", "0x1A02", " 0x6040", " 0x0040", "0x1A04", " 0x6060"}));
  // The cleared instance loses its identifier but keeps its instance name.
  EXPECT_EQ(f.Slots_List[0].Select_Module[0].ModuleIdent, "");
  EXPECT_EQ(f.Slots_List[0].Select_Module[0].ModuleName, "Chan_0");
}

TEST(EsiFileProcessData, MappingStateRebuildsTheDeviceLists) {
  TESI_File f = Modular();
  // The input variables list holds the dictionary objects that may be added to a PDO; this test
  // needs at least one of them.
  ASSERT_FALSE(f.List_In_Elemnts_PDO.empty());
  // Selecting the second TxPdo, removing its middle entry and adding one variable are all held in
  // the map state; the input list is rebuilt from it by the Delete/Create pair.
  TPdoMapState& opt = f.TxPdo_Map[1];
  opt.PDO_Map_Select = true;
  opt.Entries[1].Removed = true;
  opt.List_AddPDO.push_back(f.List_In_Elemnts_PDO[0]);
  f.Delete_List_PDO_In();
  f.Create_List_PDO_In();
  ASSERT_EQ(f.PD_In_List.size(), 2u);
  // The rebuilt PDO keeps E1 and E3 with E2 dropped, then appends the added variable with its name
  // and Index_.
  const TPD_Def& pd = f.PD_In_List[1];
  EXPECT_EQ(pd.Name, "Optional");
  ASSERT_EQ(pd.Entry_List.size(), 3u);
  EXPECT_EQ(pd.Entry_List[0].Name, "E1");
  EXPECT_EQ(pd.Entry_List[1].Name, "E3");
  EXPECT_EQ(pd.Entry_List[1].Datatype, "INT");
  EXPECT_EQ(pd.Entry_List[2].Name, f.List_In_Elemnts_PDO[0]->Name);
  EXPECT_EQ(pd.Entry_List[2].Index, f.List_In_Elemnts_PDO[0]->Index_);

  // App_Rem and the app-added list are set before the counts are taken.
  opt.Entries[0].App_Rem = true;
  opt.List_AppAddPDO = {f.List_In_Elemnts_PDO[0], f.List_In_Elemnts_PDO[1]};
  EXPECT_EQ(f.GetPDOCount(true, 1), 4);
  EXPECT_EQ(f.GetPDOCount(false, 0), 1);

  // A copy is an independent slave over the same tree.
  TESI_File copy = f;
  // Changing the copy's map state and rebuilding its list leaves the original's list at two PDOs,
  // while both keep pointing to the same decoded tree.
  copy.TxPdo_Map[1].PDO_Map_Select = false;
  copy.Delete_List_PDO_In();
  copy.Create_List_PDO_In();
  EXPECT_EQ(copy.PD_In_List.size(), 1u);
  EXPECT_EQ(f.PD_In_List.size(), 2u);
  EXPECT_EQ(copy.EtherCATInfo, f.EtherCATInfo);
}

TEST(EsiFileDictionary, InsertableVariables) {
  TESI_File f = Modular();
  V in, out;
  // Each variable is rendered as Name|SubIndex|DataType|BitSize for a single vector comparison.
  for (const auto& v : f.List_In_Elemnts_PDO) in.push_back(v->Name + "|" + v->SubIndex + "|" + v->DataType + "|" + v->BitSize);
  for (const auto& v : f.List_Out_Elemnts_PDO) out.push_back(v->Name + "|" + v->SubIndex + "|" + v->DataType + "|" + v->BitSize);
  // Record sub items with their own flags, the array for both directions, the enumeration
  // and the self-referencing type contribute nothing, an unknown type is offered as it is.
  EXPECT_EQ(in, (V{"Rec\\First|1|UINT|16", "Rec\\Second|2|UINT|16", "Arr_1|1|USINT|8", "Arr_2|2|USINT|8",
                   "Arr_3|3|USINT|8", "Unknown|0|NOPE|4"}));
  EXPECT_EQ(out, (V{"Plain|0|UINT|16", "Arr_1|1|USINT|8", "Arr_2|2|USINT|8", "Arr_3|3|USINT|8"}));
  // Both directions get their own objects.
  EXPECT_NE(f.List_In_Elemnts_PDO[2].get(), f.List_Out_Elemnts_PDO[1].get());
}

TEST(EsiFileDictionary, CoEObjects) {
  TESI_File f = Modular();
  V got;
  // Each row reads Index|SubIndex|Name|Type|BitLength|BitOffset|Access; records and arrays expand
  // to one row per sub item, with the offset running up by each item's size: 0 and 16 for two
  // UINTs, 0, 8 and 16 for three USINTs.
  for (const TCOE_Object& o : f.COE_Objects_List)
    got.push_back(o.Index_ + "|" + o.SubIndex + "|" + o.Name + "|" + o.Type_ + "|" + o.BitLength + "|" + o.BitOffset +
                  "|" + o.Access);
  EXPECT_EQ(got, (V{"#x1000|0|Plain|UINT|16|0|rw", "#x6000|1|First|UINT|16|0|ro", "#x6000|2|Second|UINT|16|16|ro",
                    "#x7000|1|Arr|USINT|8|0|rw", "#x7000|2|Arr|USINT|8|8|rw", "#x7000|3|Arr|USINT|8|16|rw",
                    "#x8000|0|Mode|USINT|8|0|rw"}));
  // A CoE object starts with Enable off.
  EXPECT_FALSE(f.COE_Objects_List[0].Enable);
}

TEST(EsiFileInitCommands, ModulesFirstShiftedPerCommandThenDevice) {
  TESI_File f = Modular();
  V got;
  // Module commands come first, instance by instance, and the six of them step by 0x10 one after
  // another (0x8000, 0x8011, 0x8020, ...); the device's own command comes last, unshifted.
  for (const TInitCmdDef& c : f.Init_Command_List) got.push_back(c.Index_ + "/" + c.SubIndex + "/" + c.Data);
  EXPECT_EQ(got, (V{"0x8000/1/0A", "0x8011/2/0B", "0x8020/1/0A", "0x8031/2/0B", "0x8040/1/0A", "0x8051/2/0B",
                    "0x8000/1/01"}));
  // Clearing instance 1 drops its two commands, 7 → 5; after rebuilding, old instance 2's first
  // command takes the freed position and becomes 0x8020.
  f.Apply_Slot_Module(0, 1, {});
  f.Prepare_Init_Command();
  EXPECT_EQ(f.Init_Command_List.size(), 5u);
  EXPECT_EQ(f.Init_Command_List[2].Index_, "0x8020");
}

TEST(EsiFileHostile, HugeCountsAreCutOff) {
  // A slot of two billion instances and an array of two billion elements: the derivation
  // stops at its limit instead of exhausting memory.
  auto info = DecodeESIBytes(
      "<EtherCATInfo><Descriptions><Devices><Device><Slots><Slot MaxInstances=\"2000000000\"><Name>S</Name>"
      "</Slot></Slots><Profile><Dictionary><DataTypes><DataType><Name>B</Name><BitSize>1</BitSize></DataType>"
      "<DataType><Name>A</Name><BaseType>B</BaseType><ArrayInfo><Elements>2000000000</Elements></ArrayInfo>"
      "</DataType></DataTypes><Objects><Object><Index>#x1</Index><Name>O</Name><Type>A</Type><Flags>"
      "<PdoMapping>T</PdoMapping></Flags></Object></Objects></Dictionary></Profile></Device></Devices>"
      "</Descriptions></EtherCATInfo>",
      {});
  ASSERT_TRUE(info);
  TESI_File f;
  // SetDecodedESI attaches a tree that is already decoded, together with a file name, instead of
  // reading a file through DecodeESI.
  f.SetDecodedESI(info, "hostile.xml");
  f.DeviceIndex = 0;
  EXPECT_TRUE(f.PrepareDevice());
  // Slot instances, input variables and CoE rows together stay within kMaxDerivedItems, and a
  // total above zero shows derivation still yields items up to that limit.
  size_t total = f.Get_InstanceSlot_Number() + f.List_In_Elemnts_PDO.size() + f.COE_Objects_List.size();
  EXPECT_LE(total, TESI_File::kMaxDerivedItems);
  EXPECT_GT(total, 0u);
}

// ---- Real vendor files -----------------------------------------------------------------------

namespace {
// REZ_ESI_DIR is a build-time macro pointing at the folder of real device description files.
fs::path EsiDir() { return fs::path(REZ_ESI_DIR); }
}  // namespace

TEST(EsiRealFiles, EveryWellFormedFileDecodesWithTheListedCounts) {
  // The test is skipped, not failed, when the manifest is absent.
  if (!fs::exists(EsiDir() / "MANIFEST.tsv")) GTEST_SKIP() << "no ../shared/esi";
  std::ifstream in(EsiDir() / "MANIFEST.tsv");
  std::string line;
  // The manifest's first line is its header and is discarded.
  std::getline(in, line);
  int files = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> col;
    size_t b = 0;
    // Splits on tabs and keeps empty fields; the text after the last tab is pushed after the loop.
    for (size_t e; (e = line.find('\t', b)) != std::string::npos; b = e + 1) col.push_back(line.substr(b, e - b));
    col.push_back(line.substr(b));
    // Columns used: 0 file name, 5 device count, 6 module count, 8 "y" for files with an
    // InfoReference, 14 "y" for well-formed, 15 root element name.
    ASSERT_GT(col.size(), 15u);
    const std::string& name = col[0];
    bool wellFormed = col[14] == "y";
    bool isEsi = wellFormed && col[15] == "EtherCATInfo";
    fs::path file = EsiDir() / name;
    std::string error;
    auto info = DecodeESIFile(file, file.parent_path(), &error);
    // Decoding must succeed exactly for well-formed files whose root is EtherCATInfo.
    EXPECT_EQ(static_cast<bool>(info), isEsi) << name << ": " << error;
    ++files;
    if (!info || col[15] != "EtherCATInfo") continue;
    EXPECT_EQ(info->Descriptions->Devices.size(), std::stoul(col[5])) << name;
    // Module counts of the manifest are those of the file itself (no InfoReference).
    if (col[8] != "y") {
      EXPECT_EQ(info->Descriptions->Modules.size(), std::stoul(col[6])) << name;
    }
    // Every device derives without fault.
    TESI_File f;
    f.SetDecodedESI(info, file.filename().string());
    // Every seventh device is derived, each on its own copy so that no derived state carries from
    // one device to the next.
    for (size_t d = 0; d < info->Descriptions->Devices.size(); d += 7) {
      TESI_File s = f;
      s.DeviceIndex = static_cast<int>(d);
      EXPECT_TRUE(s.PrepareDevice());
    }
  }
  // At least 30 manifest rows must have been checked.
  EXPECT_GE(files, 30);
}

TEST(EsiRealFiles, DerivedFacts) {
  if (!fs::exists(EsiDir() / "MANIFEST.tsv")) GTEST_SKIP() << "no ../shared/esi";
  {
    // Slots name "#x100", the modules "#x0100"; SlotPdoIncrement 16, SlotIndexIncrement #x800.
    TESI_File f = Prepared(EsiDir() / "ETG2001_ModulesSlots_CiA402.xml");
    ASSERT_EQ(f.Slots_List.size(), 2u);
    EXPECT_EQ(f.Slots_List[1].Select_Module[0].ModuleName, "Axis 2");
    EXPECT_EQ(f.Slots_List[1].Select_Module[0].Name, "Position Mode; synchronous with process data");
    ASSERT_EQ(f.PD_In_Slot_List.size(), 2u);
    // The second axis moves by the PDO step of 16, 0x1A00 + 0x10 = 0x1A10, and its entries by
    // #x800, 0x6064 + 0x800 = 0x6864.
    EXPECT_EQ(f.PD_In_Slot_List[1].Index, "0x1A10");
    EXPECT_EQ(f.PD_In_Slot_List[1].Entry_List[0].Index, "0x6864");
    EXPECT_EQ(f.PD_Out_Slot_List[1].Index, "0x1610");
  }
  {
    // Modules in "Beckhoff BKxxxx MDP\BKxxxxModules.xml"; a class slot of 254 terminals.
    TESI_File f = Prepared(EsiDir() / "BKxxxx (MDP)" / "Beckhoff BKxxxx MDP.xml");
    EXPECT_EQ(f.EtherCATInfo->Descriptions->Devices.size(), 2u);
    EXPECT_EQ(f.EtherCATInfo->Descriptions->Modules.size(), 166u);
    ASSERT_EQ(f.Slots_List.size(), 1u);
    EXPECT_FALSE(f.Slots_List[0].ModuleIdent);
    EXPECT_EQ(f.Slots_List[0].Select_Module.size(), 254u);
    EXPECT_EQ(f.Slots_List[0].Select_Module[253].ModuleName, "Terminals_253");
  }
  {
    // Two axes with one module start-up command each, the second shifted by #x800.
    TESI_File f = Prepared(EsiDir() / "Copley_XE2_4.60.xml");
    ASSERT_EQ(f.Init_Command_List.size(), 2u);
    EXPECT_EQ(f.Init_Command_List[0].Index_, "0x6060");
    EXPECT_EQ(f.Init_Command_List[1].Index_, "0x6860");
    EXPECT_EQ(f.PD_In_Slot_List[1].Index, "0x1B40");
  }
  {
    // The vendor name is read from the file, and the large dictionary yields over 29000 CoE rows.
    TESI_File f = Prepared(EsiDir() / "Beckhoff ELM37xx.xml");
    EXPECT_EQ(f.EtherCATInfo->Vendor->Name, "Beckhoff Automation GmbH & Co. KG");
    EXPECT_GT(f.COE_Objects_List.size(), 29000u);
  }
}
