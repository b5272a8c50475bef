/*
 * Stores the table as one row-major vector of Cell, 13 per row over 251 rows with header row 0.
 * Every accessor goes through At, which returns null outside the grid, so reads there give empty
 * or false and writes are dropped. Check-box cells carry only a check state and other cells only
 * text; column 0 and row 0 are always read-only and ignore writes.
 */
#include "core/opcua/OPC_UA_Table.h"

#include <algorithm>

#include "core/opcua/OPC_UA_Server.h"

namespace rez {

// 13 columns × 251 rows = 3263 default cells: empty text, unticked, editable.
TOPC_UA_Table::TOPC_UA_Table() : cells_(static_cast<size_t>(kOpcUaColumns) * (kOpcUaDataRows + 1)) {}

int TOPC_UA_Table::ColCount() const { return kOpcUaColumns; }
int TOPC_UA_Table::RowCount() const { return kOpcUaDataRows + 1; }

TOPC_UA_Table::Cell* TOPC_UA_Table::At(int col, int row) {
  if (col < 0 || col >= kOpcUaColumns || row < 0 || row > kOpcUaDataRows) return nullptr;
  // Example: column 3 of row 2 is index 2 × 13 + 3 = 29.
  return &cells_[static_cast<size_t>(row) * kOpcUaColumns + col];
}
const TOPC_UA_Table::Cell* TOPC_UA_Table::At(int col, int row) const {
  // Reuses the non-const overload so the bounds check lives in one place.
  return const_cast<TOPC_UA_Table*>(this)->At(col, row);
}

bool TOPC_UA_Table::IsCheckBox(int col, int row) const {
  return row >= 1 && row <= kOpcUaDataRows && IsOpcUaCheckBoxColumn(col);
}

bool TOPC_UA_Table::Checked(int col, int row) const {
  const Cell* c = At(col, row);
  return c && IsCheckBox(col, row) && c->checked;
}

void TOPC_UA_Table::SetChecked(int col, int row, bool checked) {
  if (Cell* c = At(col, row); c && IsCheckBox(col, row)) c->checked = checked;
}

std::string TOPC_UA_Table::Text(int col, int row) const {
  // Column 0's text comes from the row number, so its stored text is never used.
  if (col == Col_N) return row >= 1 && row <= kOpcUaDataRows ? std::to_string(row) : std::string();
  const Cell* c = At(col, row);
  return c && !IsCheckBox(col, row) ? c->text : std::string();
}

void TOPC_UA_Table::SetText(int col, int row, const std::string& text) {
  // Writes to check-box cells are dropped, so a text setter cannot shadow a check state.
  if (col == Col_N || IsCheckBox(col, row)) return;
  if (Cell* c = At(col, row)) c->text = text;
}

bool TOPC_UA_Table::ReadOnly(int col, int row) const {
  // Out-of-range cells also report read-only, since At gives null.
  if (col == Col_N || row == 0) return true;
  const Cell* c = At(col, row);
  return !c || c->readOnly;
}

void TOPC_UA_Table::SetReadOnly(int col, int row, bool readOnly) {
  if (col == Col_N || row == 0) return;
  if (Cell* c = At(col, row)) c->readOnly = readOnly;
}

void TOPC_UA_Table::CopyTo(TRowGrid& grid) const {
  // Only the overlap of both shapes is copied, from row 1 and column 1.
  const int rows = std::min(RowCount(), grid.RowCount());
  const int cols = std::min(ColCount(), grid.ColCount());
  for (int r = 1; r < rows; ++r)
    for (int c = 1; c < cols; ++c) {
      // This table's IsCheckBox picks the setter, so the target must treat the same columns as
      // check boxes.
      if (IsCheckBox(c, r))
        grid.SetChecked(c, r, Checked(c, r));
      else
        grid.SetText(c, r, Text(c, r));
      grid.SetReadOnly(c, r, ReadOnly(c, r));
    }
}

}  // namespace rez
