#pragma once
// Row operations of the configurator's tables (delete, insert, copy, paste) with the
// program-wide row clipboard, and the option-governed table behaviours (auto-size on a header
// double-click, Enter jumps to the next field). They work on any table through TRowGrid, so
// they are tested without a window toolkit; gui/kit/Grid.h is the Qt table behind it.
//
// Indices follow the tables of the system: row 0 is the header row and column 0 the
// row-number column; data cells are columns 1..ColCount()-1 and rows 1..RowCount()-1.
// Hidden columns count like visible ones.
#include <string>
#include <vector>

namespace rez {

class TRowGrid {
 public:
  virtual ~TRowGrid() = default;
  virtual int ColCount() const = 0;  // header column included
  virtual int RowCount() const = 0;  // header row included
  virtual bool IsCheckBox(int col, int row) const = 0;
  virtual bool Checked(int col, int row) const = 0;
  virtual void SetChecked(int col, int row, bool checked) = 0;
  virtual std::string Text(int col, int row) const = 0;
  virtual void SetText(int col, int row, const std::string& text) = 0;
  virtual bool ReadOnly(int col, int row) const = 0;
  virtual void SetReadOnly(int col, int row, bool readOnly) = 0;
};

// The program-wide copied row: one entry per data column, check-box cells as "Y"/"N", and
// which of those columns were check boxes.
struct TRowClipboard {
  std::vector<std::string> values;
  std::vector<bool> checkBoxColumns;
  void Clear() {
    values.clear();
    checkBoxColumns.clear();
  }
};

// The boxes Paste_Row may show; the window side answers them with the message table.
class TRowPrompt {
 public:
  virtual ~TRowPrompt() = default;
  virtual void ErrorBox(int messageNumber) = 0;      // error box, OK button
  virtual bool ConfirmYesNo(int messageNumber) = 0;  // true only for Yes
};

inline constexpr int kMsgRowAlreadyUsed = 1500;      // "Row Already used. Do you want to overwrite..."
inline constexpr int kMsgCopyValuesMismatch = 1501;  // "Error in the Copy values!!! ..."
inline constexpr int kMsgCopyBeforePaste = 1502;     // "Error!!! Copy a valid row before Paste it"

// Moves rows r+1..last up by one (read-only flags travel with the cells) and blanks the last
// row, which becomes read-only. enableFirst checks the check box of column 1 in the blank row.
// A row outside the data rows is ignored.
void Delete_Row(int row, TRowGrid& grid, bool enableFirst);
// Moves rows r..last-1 down by one (the last row's content is lost) and blanks row r, which
// becomes editable. The row count never changes.
void Insert_Row(int row, TRowGrid& grid, bool enableFirst);
// Replaces the clipboard by row r.
void Copy_Row(const TRowGrid& grid, int row, TRowClipboard& clipboard);

enum class TPasteResult { Pasted, NotCopied, ColumnMismatch, Declined, BadRow };
// Pastes the clipboard into row r. `copied` is the window's record that it copied a row since
// it was opened. Refusals show messages 1502 and 1501; a used row (a text cell that is not
// empty; check boxes are not looked at) is overwritten only after Yes to message 1500.
// Read-only flags are left as they are.
TPasteResult Paste_Row(TRowGrid& grid, int row, bool copied, const TRowClipboard& clipboard,
                       TRowPrompt& prompt);

// Whether a double-click on (col, row) should auto-size column col.
bool Auto_Size_Wanted(bool autoSizeOption, int row, int col);

inline constexpr int kKeyEnter = 13;
// The cell Enter moves to when the jump option is on. Returns true when the key is consumed
// (set it to 0); col/row are moved only when the current cell is a data cell: next column,
// from the last column to column 1 of the next row, from the last row back to row 1.
bool Jump_Next_Field(bool jumpOption, int& key, int& col, int& row, int colCount, int rowCount);

}  // namespace rez
