/*
 * Tests the OPC UA variable table, a grid of rows 1..kOpcUaDataRows whose cells are texts, check
 * boxes and read-only locks. Save_OPC_UA_Server writes the table as XML and returns an error text
 * only on failure. Load_OPC_UA_Server resets the table, fills it from the file, and reports a
 * status with counts of loaded and skipped rows. VarSetLength applies the Type rule to Length, its
 * lock and an empty R/W cell, and Controllo_dati finds the first bad Position. Copy_Row and
 * Paste_Row_OPC_UA move rows through a clipboard and ask questions through a TRowPrompt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/opcua/OPC_UA_Server.h"
#include "core/opcua/OPC_UA_Table.h"
#include "support/TestFiles.h"

using namespace rez;
namespace fs = std::filesystem;
using rez::test::TempDir;
using rez::test::Slurp;
using rez::test::Spit;

namespace {

// REZ_TEST_DATA gives the test data folder, and these fixtures sit in its opcua subfolder.
const fs::path kData = fs::path(REZ_TEST_DATA) / "opcua";

// A row as "Enable|NodeType|Type|Position|StartBit|Length|Name|R/W|Swap|SwapWord|SwapAll|Mnemonic",
// with "#" after a locked Length.
std::string Row(const TRowGrid& g, int row) {
  // Column 0 is skipped, and check boxes appear as Y or N, so one string compares a whole row. A
  // locked Length shows its "#" even when its text is empty.
  std::string s;
  for (int c = 1; c < g.ColCount(); ++c) {
    if (c > 1) s += "|";
    s += g.IsCheckBox(c, row) ? (g.Checked(c, row) ? "Y" : "N") : g.Text(c, row);
    if (c == Col_Length && g.ReadOnly(c, row)) s += "#";
  }
  return s;
}
// A reset row: Enable ticked, the three swaps unticked, every text empty and nothing locked.
const std::string kBlankRow = "Y||||||||N|N|N|";

// Fills a row as a user would: Type chosen through the Type rule, then the other cells.
void Fill(TRowGrid& g, int row, const std::string& type, const std::string& position,
          const std::string& name = "v") {
  // Type is set before VarSetLength, so Length and its lock come from the Type rule, as when a
  // user picks a type; Position, StartBit and Name follow.
  g.SetText(Col_NodeType, row, "Numeric");
  g.SetText(Col_Type, row, type);
  VarSetLength(g, row);
  g.SetText(Col_Position, row, position);
  g.SetText(Col_StartBit, row, "0");
  g.SetText(Col_Name, row, name);
}

TOPC_UA_Table FreshTable() {
  TOPC_UA_Table t;
  // Reset_Table brings a new table to its starting state; tables filled only by Load_OPC_UA_Server
  // skip this, because the load resets first.
  Reset_Table(t);
  return t;
}

// Records every message number shown, in order. ConfirmYesNo gives back answer, which is yes
// unless a test changes it.
struct FakePrompt : TRowPrompt {
  std::vector<int> shown;
  bool answer = true;
  void ErrorBox(int m) override { shown.push_back(m); }
  bool ConfirmYesNo(int m) override {
    shown.push_back(m);
    return answer;
  }
};

}  // namespace

TEST(OpcUaFile, RoundTripKeepsTextsChecksAndLocks) {
  TempDir d;
  const fs::path f = d.path / "OPC_UA_Server.xml";
  TOPC_UA_Table t = FreshTable();
  // The texts hold XML special characters, non-ASCII letters and blanks at both ends. Row 2
  // carries an unticked Enable, a String length of 32 and Read Only, and all of it must come back
  // exactly, locks included.
  Fill(t, 1, "Int32", "0", "Temperature <A&B> \"x\"");
  t.SetChecked(Col_Swap, 1, true);
  t.SetText(Col_Mnemonic, 1, "  kept as typed  ");
  Fill(t, 2, "String", "1999", "Ünïcode");
  t.SetText(Col_Length, 2, "32");
  t.SetChecked(Col_Enable, 2, false);
  t.SetChecked(Col_SwapAll, 2, true);
  t.SetText(Col_ReadWrite, 2, "Read Only");
  Fill(t, 3, "Boolean", " 7 ");
  t.SetText(Col_StartBit, 3, "5");
  t.SetChecked(Col_SwapWord, 3, true);
  ASSERT_FALSE(Save_OPC_UA_Server(t, f));

  TOPC_UA_Table back;
  const TOPC_UA_Load info = Load_OPC_UA_Server(f, back);
  EXPECT_EQ(info.result.status, XmlLoadResult::Ok);
  EXPECT_EQ(info.rowsLoaded, 3);
  EXPECT_EQ(info.rowsNotLoaded, 0);
  // Every row is compared, so the untouched rows after 3 must load blank as well.
  for (int r = 1; r <= kOpcUaDataRows; ++r) ASSERT_EQ(Row(back, r), Row(t, r)) << "row " << r;
  EXPECT_EQ(Row(back, 2), "N|Numeric|String|1999|0|32|Ünïcode|Read Only|N|N|Y|");
}

TEST(OpcUaFile, LayoutIsRootCommentAndRowsWithAttributesInOrder) {
  TempDir d;
  const fs::path f = d.path / "OPC_UA_Server.xml";
  TOPC_UA_Table t = FreshTable();
  Fill(t, 1, "Int16", "10");
  ASSERT_FALSE(Save_OPC_UA_Server(t, f));
  // The exact text: tab indentation, every attribute in a fixed order even when empty, " />"
  // closing each row, and the version comment after the root element.
  EXPECT_EQ(
      Slurp(f),
      "<OPC_UA_Server>\n"
      "\t<OPC_UA_Server_Variables>\n"
      "\t\t<row Enable=\"Y\" NodeType=\"Numeric\" Type=\"Int16\" Position=\"10\" StartBit=\"0\" Length=\"2\" "
      "Name=\"v\" ReadWrite=\"Read/Write\" Swap=\"N\" SwapWord=\"N\" SwapAll=\"N\" Mnemonic=\"\" />\n"
      "\t</OPC_UA_Server_Variables>\n"
      "</OPC_UA_Server>\n"
      "<!--SW_VERSION = 1.000-->\n");
}

TEST(OpcUaFile, SaveStopsAtTheFirstRowWithoutType) {
  TempDir d;
  const fs::path f = d.path / "OPC_UA_Server.xml";
  TOPC_UA_Table t = FreshTable();
  // Row 4 has a Name but a Type that trims to empty, so saving stops there and the filled row 5 is
  // never written: three rows come back, and rows 4 and 5 are blank.
  for (int r : {1, 2, 3, 5}) Fill(t, r, "Byte", std::to_string(r));
  t.SetText(Col_Name, 4, "named, but no Type");
  t.SetText(Col_Type, 4, "  ");  // blank after trimming
  ASSERT_FALSE(Save_OPC_UA_Server(t, f));

  TOPC_UA_Table back;
  EXPECT_EQ(Load_OPC_UA_Server(f, back).rowsLoaded, 3);
  EXPECT_EQ(Row(back, 3), Row(t, 3));
  EXPECT_EQ(Row(back, 4), kBlankRow);
  EXPECT_EQ(Row(back, 5), kBlankRow);

  // A new table saves an empty variable list.
  ASSERT_FALSE(Save_OPC_UA_Server(FreshTable(), f));
  // The variable list element is still written for an empty table, with no child at all.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(f.c_str()));
  EXPECT_TRUE(doc.child("OPC_UA_Server").child("OPC_UA_Server_Variables"));
  EXPECT_FALSE(doc.child("OPC_UA_Server").child("OPC_UA_Server_Variables").first_child());
}

TEST(OpcUaFile, EachAttributeTakesItsOwnDefault) {
  TOPC_UA_Table t;
  // Five row elements fill rows 1 to 5 in file order. A loaded Length is kept even when it differs
  // from the Type rule, as Double with 5 shows. It is locked only for types the rule locks, so a
  // String length stays editable and an unknown "int32" leaves it unlocked.
  const TOPC_UA_Load info = Load_OPC_UA_Server(kData / "attribute_defaults.xml", t);
  ASSERT_EQ(info.result.status, XmlLoadResult::Ok);
  EXPECT_EQ(info.rowsLoaded, 5);
  // Missing Enable ticks, missing swaps untick, missing texts are empty (R/W too: the file's
  // ReadWrite overwrites what the Type rule filled in).
  EXPECT_EQ(Row(t, 1), kBlankRow);
  // Only "N" unticks; a missing Length leaves the locked cell empty.
  EXPECT_EQ(Row(t, 2), "N|Numeric|Int32|12|3|#|Speed||Y|Y|N|m/s");
  EXPECT_EQ(Row(t, 3), "Y||String|||32|||N|N|N|") << "a loaded String length stays editable";
  // The element's name does not matter; the comment before it is no row.
  EXPECT_EQ(Row(t, 4), "Y||Double|||5#||Read Only|N|N|N|");
  EXPECT_EQ(Row(t, 5), "Y||int32|||7|||N|N|N|") << "an unknown type leaves the Length alone";
  EXPECT_EQ(Row(t, 6), kBlankRow);

  // Choosing the Type again fills the empty R/W cell.
  VarSetLength(t, 3);
  EXPECT_EQ(Row(t, 3), "Y||String|||10||Read/Write|N|N|N|");
}

TEST(OpcUaFile, RowsBeyondTheTableAreCountedNotLoaded) {
  TempDir d;
  const fs::path f = d.path / "OPC_UA_Server.xml";
  std::string xml = "<OPC_UA_Server><OPC_UA_Server_Variables>";
  // 260 rows against a table of 250.
  for (int i = 1; i <= 260; ++i) xml += "<row Type=\"Byte\" Position=\"" + std::to_string(i) + "\"/>";
  Spit(f, xml + "</OPC_UA_Server_Variables></OPC_UA_Server>");

  TOPC_UA_Table t;
  const TOPC_UA_Load info = Load_OPC_UA_Server(f, t);
  EXPECT_EQ(info.result.status, XmlLoadResult::Ok);
  // The first 250 rows are loaded in file order, so row 250 holds Position 250; the last ten are
  // only counted.
  EXPECT_EQ(info.rowsLoaded, 250);
  EXPECT_EQ(info.rowsNotLoaded, 10);
  EXPECT_EQ(t.Text(Col_Position, 250), "250");
  // The warning names the file and both counts.
  const std::string warning = RowsNotLoadedWarning(info.rowsNotLoaded, f);
  EXPECT_NE(warning.find("OPC_UA_Server.xml holds 10 rows beyond the table's 250 rows"), std::string::npos)
      << warning;
}

// These files are never replaced silently: the editor asks first, so the load must say so.
TEST(OpcUaFile, UnreadableFilesLeaveAnEmptyTableAndTheFileAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"not_well_formed.xml", "not_well_formed.xml: line 3, column"},
      {"no_variables.xml", "no \"OPC_UA_Server_Variables\""},
      {"declaration_first.xml", "no \"OPC_UA_Server_Variables\""},  // the first node is the root
  };
  for (const auto& [name, says] : cases) {
    SCOPED_TRACE(name);
    const std::string before = Slurp(kData / name);
    TOPC_UA_Table t;
    // The table is filled before each load to show that an unreadable file still clears it. The
    // file's bytes are compared before and after to show the load does not write it.
    Fill(t, 1, "Int32", "5");
    const TOPC_UA_Load info = Load_OPC_UA_Server(kData / name, t);
    EXPECT_EQ(info.result.status, XmlLoadResult::Unreadable);
    EXPECT_NE(info.result.description.find(says), std::string::npos) << info.result.description;
    EXPECT_EQ(info.rowsLoaded, 0);
    EXPECT_EQ(Row(t, 1), kBlankRow);
    EXPECT_EQ(Slurp(kData / name), before);
  }
}

TEST(OpcUaFile, ShowResetsTheTableIncludingLocksDeleteRowLeft) {
  TempDir d;
  TOPC_UA_Table t = FreshTable();
  Fill(t, 250, "Float", "4");
  // Delete_Row with true locks every column of row 250 and leaves it as a reset row with Enable
  // ticked. Loading a file that does not exist then gives Missing, blanks every row and removes
  // every lock.
  Delete_Row(250, t, true);
  for (int c = 1; c < t.ColCount(); ++c) ASSERT_TRUE(t.ReadOnly(c, 250));
  EXPECT_EQ(Row(t, 250), "Y|||||#|||N|N|N|");

  const TOPC_UA_Load info = Load_OPC_UA_Server(d.path / "OPC_UA_Server.xml", t);  // no file yet
  EXPECT_EQ(info.result.status, XmlLoadResult::Missing);
  for (int r = 1; r <= kOpcUaDataRows; ++r) ASSERT_EQ(Row(t, r), kBlankRow) << "row " << r;
  for (int c = 1; c < t.ColCount(); ++c) EXPECT_FALSE(t.ReadOnly(c, 250)) << "column " << c;
}

TEST(OpcUaFile, WriteFailureReportsTheSystemText) {
  TempDir d;
  const fs::path f = d.path / "missing" / "OPC_UA_Server.xml";
  // The folder does not exist, so the write fails: Save returns a non-empty system error text and
  // no file appears. Success returns an empty result, which the ASSERT_FALSE checks elsewhere rely
  // on.
  const auto err = Save_OPC_UA_Server(FreshTable(), f);
  ASSERT_TRUE(err);
  EXPECT_FALSE(err->empty());
  EXPECT_FALSE(fs::exists(f));
}

TEST(OpcUaTypeRule, EveryTypeSetsItsLengthAndLock) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"Boolean", "1", true},      {"Signed Byte", "1", true}, {"Byte", "1", true},   {"Int16", "2", true},
      {"UInt16", "2", true},       {"Int32", "4", true},       {"UInt32", "4", true}, {"Int64", "8", true},
      {"UInt64", "8", true},       {"Float", "4", true},       {"Double", "8", true}, {"String", "10", false},
      {"ByteString", "10", false},
  };
  // The size check ties the cases to VarType, so adding a type without a case fails here. The
  // preset 99 is always replaced: fixed-size types lock their Length, String and ByteString get an
  // editable 10, and the empty R/W cell becomes Read/Write.
  ASSERT_EQ(std::size(cases), VarType().size());
  for (const auto& [type, length, locked] : cases) {
    SCOPED_TRACE(type);
    TOPC_UA_Table t = FreshTable();
    t.SetText(Col_Type, 1, type);
    t.SetText(Col_Length, 1, "99");
    VarSetLength(t, 1);
    EXPECT_EQ(t.Text(Col_Length, 1), length);
    EXPECT_EQ(t.ReadOnly(Col_Length, 1), locked);
    EXPECT_EQ(t.Text(Col_ReadWrite, 1), "Read/Write");
  }
}

TEST(OpcUaTypeRule, SwitchingTypesRelocksAndKeepsAChosenAccess) {
  TOPC_UA_Table t = FreshTable();
  t.SetText(Col_ReadWrite, 1, "Read Only");
  // A chosen Read Only survives every type change, and the String step unlocks Length, which the
  // next fixed type locks again. "Text" is not in VarType and comes after Byte, so its expected 1
  // and lock are what Byte left.
  const std::tuple<const char*, const char*, bool> steps[] = {
      {"Int32", "4", true}, {"String", "10", false}, {"Byte", "1", true}, {"Text", "1", true}};
  for (const auto& [type, length, locked] : steps) {
    t.SetText(Col_Type, 1, type);
    VarSetLength(t, 1);
    EXPECT_EQ(t.Text(Col_Length, 1), length) << type;
    EXPECT_EQ(t.ReadOnly(Col_Length, 1), locked) << type;
    EXPECT_EQ(t.Text(Col_ReadWrite, 1), "Read Only") << type;
  }
}

TEST(OpcUaCheck, FirstEnabledTypedRowWithPositionOutOfRange) {
  struct Case {
    const char* what;
    const char* type;
    const char* position;
    bool enabled;
    int failingRow;  // 0: passes
  };
  // Position must lie in 0..1999, and message 4527 carries the limit 2000. Only rows that are
  // ticked and whose Type is not blank after trimming are checked, and the first failure is the
  // one returned.
  const Case cases[] = {
      {"2000 refused", "Int32", "2000", true, 2},
      {"1999 accepted", "Int32", "1999", true, 0},
      {"0 accepted", "Int32", "0", true, 0},
      {"negative refused", "Int32", "-1", true, 2},
      {"not a number refused", "Int32", "ten", true, 2},
      {"empty refused", "Int32", "", true, 2},
      {"unticked row not checked", "Int32", "2000", false, 0},
      {"row without Type not checked", " ", "2000", true, 0},
      {"Type with blanks still counts", " Byte ", "2000", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOPC_UA_Table t = FreshTable();
    Fill(t, 1, "Int32", "100");
    Fill(t, 2, c.type, c.position);
    t.SetChecked(Col_Enable, 2, c.enabled);
    Fill(t, 3, "Int32", "5000");  // a later bad row is not the one reported
    const auto failure = Controllo_dati(t);
    ASSERT_TRUE(failure);
    // Row 3 always fails, so when row 2 passes or is skipped the failure moves on to row 3; a
    // fresh table has no failure at all.
    if (c.failingRow) {
      EXPECT_EQ(failure->row, c.failingRow);
    } else {
      EXPECT_EQ(failure->row, 3);
    }
    EXPECT_EQ(failure->message, 4527);
    EXPECT_EQ(failure->limit, 2000);
  }
  EXPECT_FALSE(Controllo_dati(FreshTable()));
}

TEST(OpcUaPaste, PastedRowKeepsItsLengthAndTakesTheTypesLock) {
  TOPC_UA_Table t = FreshTable();
  Fill(t, 1, "String", "0", "text");
  t.SetText(Col_Length, 1, "32");
  Fill(t, 2, "Int32", "40", "number");
  FakePrompt prompt;

  TRowClipboard clip;
  Copy_Row(t, 1, clip);
  // Pasting onto the used row 2 shows kMsgRowAlreadyUsed once and goes on, because the prompt
  // answers yes. The pasted String keeps its Length 32 unlocked, while the pasted UInt16 on row 1
  // gets Length 2 and the lock its type requires.
  EXPECT_EQ(Paste_Row_OPC_UA(t, 2, true, clip, prompt), TPasteResult::Pasted);
  EXPECT_EQ(prompt.shown, std::vector<int>{kMsgRowAlreadyUsed});
  EXPECT_EQ(Row(t, 2), Row(t, 1));
  EXPECT_EQ(t.Text(Col_Length, 2), "32");
  EXPECT_FALSE(t.ReadOnly(Col_Length, 2));

  Fill(t, 3, "UInt16", "50");
  Copy_Row(t, 3, clip);
  EXPECT_EQ(Paste_Row_OPC_UA(t, 1, true, clip, prompt), TPasteResult::Pasted);
  EXPECT_EQ(t.Text(Col_Length, 1), "2");
  EXPECT_TRUE(t.ReadOnly(Col_Length, 1));

  // Nothing copied since the show: refused, and the row keeps its Length.
  prompt.shown.clear();
  EXPECT_EQ(Paste_Row_OPC_UA(t, 2, false, clip, prompt), TPasteResult::NotCopied);
  EXPECT_EQ(prompt.shown, std::vector<int>{kMsgCopyBeforePaste});
  EXPECT_EQ(t.Text(Col_Length, 2), "32");
}
