// Row operations over a small in-memory table: column 1 is a check box (the "enable" column of
// the real tables), columns 2 and 3 are text.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/common/RowOps.h"

namespace rez {
namespace {

// Cells live in sparse maps keyed by column and row; a cell never set reads as unchecked, empty
// and editable. Counts include index 0 as the header, so MemGrid(3, 4) reports ColCount 4 and
// RowCount 5 with data rows 1..4.
class MemGrid : public TRowGrid {
 public:
  MemGrid(int dataCols, int dataRows, std::vector<int> checkCols = {1})
      : cols_(dataCols + 1), rows_(dataRows + 1), check_(checkCols) {}
  int ColCount() const override { return cols_; }
  int RowCount() const override { return rows_; }
  // Check box columns are fixed per column; the row argument is ignored.
  bool IsCheckBox(int c, int) const override {
    for (int k : check_)
      if (k == c) return true;
    return false;
  }
  bool Checked(int c, int r) const override { return Get(checked_, c, r, false); }
  void SetChecked(int c, int r, bool v) override { checked_[{c, r}] = v; }
  std::string Text(int c, int r) const override { return Get(text_, c, r, std::string()); }
  void SetText(int c, int r, const std::string& t) override { text_[{c, r}] = t; }
  bool ReadOnly(int c, int r) const override { return Get(ro_, c, r, false); }
  void SetReadOnly(int c, int r, bool v) override { ro_[{c, r}] = v; }

  // Row r as "[x]a|b" with a trailing "*" on read-only cells, for readable comparisons.
  std::string Row(int r) const {
    std::string s;
    for (int c = 1; c < cols_; ++c) {
      if (c > 1) s += "|";
      s += IsCheckBox(c, r) ? (Checked(c, r) ? "[x]" : "[ ]") : Text(c, r);
      if (ReadOnly(c, r)) s += "*";
    }
    return s;
  }
  // Read-only is set on every data column, including the check box.
  void Fill(int r, bool on, const std::string& a, const std::string& b, bool ro = false) {
    SetChecked(1, r, on);
    SetText(2, r, a);
    SetText(3, r, b);
    for (int c = 1; c < cols_; ++c) SetReadOnly(c, r, ro);
  }

 private:
  template <class M, class V>
  static V Get(const M& m, int c, int r, V def) {
    auto it = m.find({c, r});
    return it == m.end() ? def : it->second;
  }
  int cols_, rows_;
  std::vector<int> check_;
  std::map<std::pair<int, int>, bool> checked_, ro_;
  std::map<std::pair<int, int>, std::string> text_;
};

// Records every error and question number in call order and answers every question with answer.
struct Prompt : TRowPrompt {
  std::vector<int> errors, questions;
  bool answer = false;
  void ErrorBox(int n) override { errors.push_back(n); }
  bool ConfirmYesNo(int n) override {
    questions.push_back(n);
    return answer;
  }
};

// Row 2 is the only unchecked and the only read-only row, so moves that carry flags are visible.
MemGrid FourRows() {
  MemGrid g(3, 4);
  g.Fill(1, true, "a", "1");
  g.Fill(2, false, "b", "2", true);
  g.Fill(3, true, "c", "3");
  g.Fill(4, true, "d", "4");
  return g;
}

TEST(DeleteRow, MovesRowsUpWithReadOnlyFlagsAndBlanksLastRowReadOnly) {
  MemGrid g = FourRows();
  // Rows 2..4 move up one with their read-only flags; the freed last row becomes blank and
  // read-only.
  Delete_Row(1, g, false);
  EXPECT_EQ(g.Row(1), "[ ]*|b*|2*");
  EXPECT_EQ(g.Row(2), "[x]|c|3");
  EXPECT_EQ(g.Row(3), "[x]|d|4");
  EXPECT_EQ(g.Row(4), "[ ]*|*|*");
}

TEST(DeleteRow, LastRowOnlyBlanksItAndEnableFirstChecksColumnOne) {
  MemGrid g = FourRows();
  // Deleting the last row only blanks it; with the flag set, column 1 of the blank row comes out
  // checked.
  Delete_Row(4, g, true);
  EXPECT_EQ(g.Row(3), "[x]|c|3");
  EXPECT_EQ(g.Row(4), "[x]*|*|*");
}

TEST(InsertRow, MovesRowsDownLosingTheLastAndBlankRowIsEditable) {
  MemGrid g = FourRows();
  for (int c = 1; c <= 3; ++c) g.SetReadOnly(c, 1, true);
  // Rows move down with their flags and row 4's contents are lost; the new row is editable, and
  // checked because the flag is set.
  Insert_Row(1, g, true);
  EXPECT_EQ(g.Row(1), "[x]||");
  EXPECT_EQ(g.Row(2), "[x]*|a*|1*");
  EXPECT_EQ(g.Row(3), "[ ]*|b*|2*");
  EXPECT_EQ(g.Row(4), "[x]|c|3");
}

TEST(InsertRow, AtLastRowBlanksItEditable) {
  MemGrid g = FourRows();
  g.Fill(4, true, "d", "4", true);
  Insert_Row(4, g, false);
  EXPECT_EQ(g.Row(3), "[x]|c|3");
  EXPECT_EQ(g.Row(4), "[ ]||");
}

TEST(InsertRow, AfterDeleteAtSameRowRestoresTheOtherRows) {
  // Delete then insert at row 2 brings rows 3 and 4 back where they were, leaving row 2 blank and
  // editable.
  MemGrid before = FourRows(), g = FourRows();
  Delete_Row(2, g, false);
  Insert_Row(2, g, false);
  EXPECT_EQ(g.Row(1), before.Row(1));
  EXPECT_EQ(g.Row(2), "[ ]||");
  EXPECT_EQ(g.Row(3), before.Row(3));
  EXPECT_EQ(g.Row(4), before.Row(4));
}

TEST(RowOps, RowOutsideDataRowsChangesNothing) {
  MemGrid g = FourRows(), before = FourRows();
  TRowClipboard clip;
  // Rows 0 and 5 lie outside data rows 1..4, and row 9 gives no copy, so the clipboard stays
  // empty.
  Delete_Row(0, g, true);
  Insert_Row(5, g, true);
  Copy_Row(g, 9, clip);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.Row(r), before.Row(r));
  EXPECT_TRUE(clip.values.empty());
}

TEST(CopyRow, StoresCheckBoxesAsYNWithTheirColumnFlags) {
  MemGrid g = FourRows();
  TRowClipboard clip;
  Copy_Row(g, 2, clip);
  // Row 2 is unchecked, hence "N"; the flags record which columns held check boxes.
  EXPECT_EQ(clip.values, (std::vector<std::string>{"N", "b", "2"}));
  EXPECT_EQ(clip.checkBoxColumns, (std::vector<bool>{true, false, false}));
}

TEST(PasteRow, RefusesWithoutCopyAndAcrossColumnCounts) {
  MemGrid g = FourRows(), wide(4, 2);
  TRowClipboard clip;
  Prompt p;
  // An empty clipboard refuses with an error box; a clipboard from a four-column grid refuses
  // against three columns. Neither asks a question nor touches the row.
  EXPECT_EQ(Paste_Row(g, 1, false, clip, p), TPasteResult::NotCopied);
  Copy_Row(wide, 1, clip);
  EXPECT_EQ(Paste_Row(g, 1, true, clip, p), TPasteResult::ColumnMismatch);
  EXPECT_EQ(p.errors, (std::vector<int>{kMsgCopyBeforePaste, kMsgCopyValuesMismatch}));
  EXPECT_TRUE(p.questions.empty());
  EXPECT_EQ(g.Row(1), "[x]|a|1");
}

TEST(PasteRow, UsedRowIsOverwrittenOnlyAfterYesAndKeepsReadOnlyFlags) {
  MemGrid g = FourRows();
  TRowClipboard clip;
  Copy_Row(g, 1, clip);
  Prompt no;
  // Row 2 holds text, so pasting asks first; a No leaves it unchanged.
  EXPECT_EQ(Paste_Row(g, 2, true, clip, no), TPasteResult::Declined);
  EXPECT_EQ(g.Row(2), "[ ]*|b*|2*");
  Prompt yes;
  yes.answer = true;
  EXPECT_EQ(Paste_Row(g, 2, true, clip, yes), TPasteResult::Pasted);
  EXPECT_EQ(yes.questions, std::vector<int>{kMsgRowAlreadyUsed});
  // Values are copied but the target's read-only marks stay.
  EXPECT_EQ(g.Row(2), "[x]*|a*|1*");
}

TEST(PasteRow, RowWithOnlyCheckBoxesSetOrBlanksIsJudgedByItsTextCells) {
  struct Case {
    std::string a, b;
    bool asks;
  };
  // Only a non-empty text cell makes the row count as used; a single blank does, while a ticked
  // box alone does not.
  for (const Case& c : {Case{"", "", false}, Case{" ", "", true}, Case{"", "x", true}}) {
    MemGrid g = FourRows();
    g.Fill(3, true, c.a, c.b);
    TRowClipboard clip;
    Copy_Row(g, 2, clip);
    Prompt p;
    p.answer = true;
    EXPECT_EQ(Paste_Row(g, 3, true, clip, p), TPasteResult::Pasted);
    EXPECT_EQ(!p.questions.empty(), c.asks) << "'" << c.a << "' '" << c.b << "'";
    EXPECT_EQ(g.Row(3), "[ ]|b|2");
  }
}

TEST(PasteRow, UsesTheClipboardCopiedFromAnotherTableOfTheSameWidth) {
  // The copied row has its check box in column 3, so the clipboard flags differ from the target's
  // layout.
  MemGrid other(3, 2, {3});  // a check box in column 3 instead of 1
  other.SetChecked(1, 1, false);
  other.SetText(1, 1, "x");
  other.SetText(2, 1, "y");
  other.SetChecked(3, 1, true);
  TRowClipboard clip;
  Copy_Row(other, 1, clip);
  MemGrid g = FourRows();
  Prompt p;
  p.answer = true;
  EXPECT_EQ(Paste_Row(g, 4, true, clip, p), TPasteResult::Pasted);
  // Column 1 of the target is a check box but the clipboard holds text for it: the flags of
  // the copied row decide, so the cell's text is set and its check box is left alone.
  EXPECT_EQ(g.Text(1, 4), "x");
  EXPECT_EQ(g.Text(2, 4), "y");
  EXPECT_TRUE(g.Checked(3, 4));
  // Column 1's box keeps its earlier state because the clipboard marks that column as text.
  EXPECT_TRUE(g.Checked(1, 4));  // row 4 was enabled; a text entry does not touch the box
}

TEST(JumpNextField, MovesAlongRowsAndWrapsToTheFirstRow) {
  struct Case {
    bool option;
    int key, col, row;
    bool consumed;
    int toCol, toRow;
  };
  // 3 data columns and 4 data rows: ColCount 4, RowCount 5.
  const Case cases[] = {
      {true, kKeyEnter, 1, 1, true, 2, 1},   {true, kKeyEnter, 3, 1, true, 1, 2},
      {true, kKeyEnter, 3, 4, true, 1, 1},   {true, kKeyEnter, 0, 2, true, 0, 2},
      {false, kKeyEnter, 1, 1, false, 1, 1}, {true, 9, 1, 1, false, 1, 1},
  };
  for (const Case& c : cases) {
    // A consumed key is cleared to 0. Enter moves right, from column 3 to column 1 of the next
    // row, and from the last row back to row 1. Column 0 is consumed without moving. With the
    // option off, or with any other key, nothing changes.
    int key = c.key, col = c.col, row = c.row;
    EXPECT_EQ(Jump_Next_Field(c.option, key, col, row, 4, 5), c.consumed);
    EXPECT_EQ(key, c.consumed ? 0 : c.key);
    EXPECT_EQ(col, c.toCol);
    EXPECT_EQ(row, c.toRow);
  }
}

TEST(AutoSize, OnlyHeaderRowWithOptionOn) {
  // Only header row 0 with the option on asks for auto-size.
  EXPECT_TRUE(Auto_Size_Wanted(true, 0, 2));
  EXPECT_FALSE(Auto_Size_Wanted(true, 1, 2));
  EXPECT_FALSE(Auto_Size_Wanted(false, 0, 2));
}

}  // namespace
}  // namespace rez
