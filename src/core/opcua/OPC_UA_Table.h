#pragma once
// The OPC UA server variable table held in memory: 250 data rows of 13 columns with check
// states, texts and read-only flags, behind the same TRowGrid interface as the window's table.
// Used where no window is around (tests, tools) and as a staging copy: load into it, and copy
// it into the window's table only when the file was readable.
#include <string>
#include <vector>

#include "core/common/RowOps.h"

namespace rez {

class TOPC_UA_Table : public TRowGrid {
 public:
  TOPC_UA_Table();

  int ColCount() const override;
  int RowCount() const override;
  // Columns 1, 9, 10 and 11 of the data rows.
  bool IsCheckBox(int col, int row) const override;
  bool Checked(int col, int row) const override;
  void SetChecked(int col, int row, bool checked) override;
  // Column 0 gives the row number and ignores writes; check-box cells carry no text.
  std::string Text(int col, int row) const override;
  void SetText(int col, int row, const std::string& text) override;
  bool ReadOnly(int col, int row) const override;
  void SetReadOnly(int col, int row, bool readOnly) override;

  // Copies every data cell (check state or text, and read-only flag) into another table of
  // the same shape, e.g. the window's.
  void CopyTo(TRowGrid& grid) const;

 private:
  struct Cell {
    std::string text;
    bool checked = false;
    bool readOnly = false;
  };
  Cell* At(int col, int row);
  const Cell* At(int col, int row) const;
  std::vector<Cell> cells_;
};

}  // namespace rez
