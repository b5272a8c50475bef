/*
 * Row edits that keep the row count fixed: Delete_Row and Insert_Row shift whole rows with CopyRow
 * and blank the freed row, while Copy_Row fills a TRowClipboard that Paste_Row checks against the
 * grid's column count before writing it back. Column 0 is never written here. Auto_Size_Wanted and
 * Jump_Next_Field only compute decisions from the option and coordinates they are given.
 */
#include "core/common/RowOps.h"

namespace rez {
namespace {

bool IsDataRow(const TRowGrid& g, int row) { return row >= 1 && row < g.RowCount(); }

// Check-box cells carry their state and other cells their text; the source's read-only flag goes
// along in both cases.
void CopyCell(TRowGrid& g, int col, int from, int to) {
  if (g.IsCheckBox(col, from))
    g.SetChecked(col, to, g.Checked(col, from));
  else
    g.SetText(col, to, g.Text(col, from));
  g.SetReadOnly(col, to, g.ReadOnly(col, from));
}

void CopyRow(TRowGrid& g, int from, int to) {
  for (int c = 1; c < g.ColCount(); ++c) CopyCell(g, c, from, to);
}

void BlankRow(TRowGrid& g, int row, bool enableFirst, bool readOnly) {
  for (int c = 1; c < g.ColCount(); ++c) {
    if (g.IsCheckBox(c, row))
      g.SetChecked(c, row, c == 1 && enableFirst);
    else
      g.SetText(c, row, "");
    g.SetReadOnly(c, row, readOnly);
  }
}

}  // namespace

// With RowCount 5, deleting row 2 copies row 3 into 2 and row 4 into 3, then blanks row 4 as
// read-only.
void Delete_Row(int row, TRowGrid& grid, bool enableFirst) {
  if (!IsDataRow(grid, row)) return;
  const int last = grid.RowCount() - 1;
  for (int i = row; i < last; ++i) CopyRow(grid, i + 1, i);
  BlankRow(grid, last, enableFirst, true);
}

void Insert_Row(int row, TRowGrid& grid, bool enableFirst) {
  if (!IsDataRow(grid, row)) return;
  const int last = grid.RowCount() - 1;
  // Runs bottom-up so each row is copied before it is overwritten; with RowCount 5 and row 2 it
  // copies 3 into 4, then 2 into 3.
  for (int i = last - 1; i >= row; --i) CopyRow(grid, i, i + 1);
  BlankRow(grid, row, enableFirst, false);
}

void Copy_Row(const TRowGrid& grid, int row, TRowClipboard& clipboard) {
  // Cleared first, so a header or out-of-range row leaves an empty clipboard, which Paste_Row
  // refuses as a column mismatch whenever the grid has data columns.
  clipboard.Clear();
  if (!IsDataRow(grid, row)) return;
  const int n = grid.ColCount() - 1;
  clipboard.checkBoxColumns.assign(n > 0 ? n : 0, false);
  for (int c = 1; c < grid.ColCount(); ++c) {
    if (grid.IsCheckBox(c, row)) {
      clipboard.checkBoxColumns[c - 1] = true;
      clipboard.values.push_back(grid.Checked(c, row) ? "Y" : "N");
    } else {
      clipboard.values.push_back(grid.Text(c, row));
    }
  }
}

TPasteResult Paste_Row(TRowGrid& grid, int row, bool copied, const TRowClipboard& clipboard,
                       TRowPrompt& prompt) {
  if (!copied) {
    prompt.ErrorBox(kMsgCopyBeforePaste);
    return TPasteResult::NotCopied;
  }
  // The clipboard's shape is checked before the row, so a good clipboard with an invalid row
  // returns BadRow without any message.
  if (static_cast<int>(clipboard.values.size()) + 1 != grid.ColCount() ||
      clipboard.checkBoxColumns.size() != clipboard.values.size()) {
    prompt.ErrorBox(kMsgCopyValuesMismatch);
    return TPasteResult::ColumnMismatch;
  }
  if (!IsDataRow(grid, row)) return TPasteResult::BadRow;
  bool used = false;
  for (int c = 1; c < grid.ColCount() && !used; ++c)
    used = !grid.IsCheckBox(c, row) && !grid.Text(c, row).empty();
  if (used && !prompt.ConfirmYesNo(kMsgRowAlreadyUsed)) return TPasteResult::Declined;
  for (int c = 1; c < grid.ColCount(); ++c) {
    const std::string& v = clipboard.values[c - 1];
    if (clipboard.checkBoxColumns[c - 1])
      grid.SetChecked(c, row, v == "Y");
    else
      grid.SetText(c, row, v);
  }
  return TPasteResult::Pasted;
}

bool Auto_Size_Wanted(bool autoSizeOption, int row, int col) {
  return autoSizeOption && row == 0 && col >= 0;
}

// The key is consumed even when the cell is not a data cell; with colCount 4 and rowCount 3, Enter
// at (3, 2) moves to (1, 1).
bool Jump_Next_Field(bool jumpOption, int& key, int& col, int& row, int colCount, int rowCount) {
  if (!jumpOption || key != kKeyEnter) return false;
  key = 0;
  if (col >= 1 && row >= 1 && col < colCount && row < rowCount) {
    if (col + 1 < colCount) {
      ++col;
    } else {
      col = 1;
      row = row + 1 < rowCount ? row + 1 : 1;
    }
  }
  return true;
}

}  // namespace rez
