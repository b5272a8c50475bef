#pragma once
// The OPC UA server variable table: its columns and option lists, the Type rule, the check
// before OK, and OPC_UA_Server.xml. Everything works on a TRowGrid, so the window's table
// (gui/kit TGrid) and the in-memory TOPC_UA_Table take the same calls.
//
//   TOPC_UA_Load info = Load_OPC_UA_Server(path, grid);   // resets the table, then loads
//   if (info.result.status == XmlLoadResult::Unreadable) ... ask UnreadableFileQuestion(...)
//   if (info.rowsNotLoaded) ... warn RowsNotLoadedWarning(info.rowsNotLoaded)
//   VarSetLength(grid, row);                               // after a Type was chosen
//   if (auto f = Controllo_dati(grid)) ... error box message f->message with f->row, f->limit
//   else if (auto err = Save_OPC_UA_Server(grid, path)) ... show *err, stay open
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/RowOps.h"
#include "core/common/XmlFile.h"

namespace rez {

inline constexpr int kOpcUaDataRows = 250;        // rows 1..250 under the header row
inline constexpr int kOpcUaColumns = 13;          // column 0 (row number) included
inline constexpr int kOpcUaPositionLimit = 2000;  // internal data array: positions 0..1999

// Column indices (column 0 is the fixed row number).
enum TOpcUaCol : int {
  Col_N = 0,
  Col_Enable = 1,
  Col_NodeType = 2,
  Col_Type = 3,
  Col_Position = 4,
  Col_StartBit = 5,
  Col_Length = 6,
  Col_Name = 7,
  Col_ReadWrite = 8,
  Col_Swap = 9,
  Col_SwapWord = 10,
  Col_SwapAll = 11,
  Col_Mnemonic = 12,
};

enum class TOpcUaEditor { Fixed, CheckBox, List, Text, Length };
struct TOpcUaColumn {
  int headerMessage;
  int width;
  uint32_t background;    // 0xRRGGBB; kNoBackground for the fixed column
  TOpcUaEditor editor;    // Length: free text only where VarSetLength left the cell editable
  const char* attribute;  // attribute name in the file (nullptr for column 0)
};
inline constexpr uint32_t kNoBackground = 0xFFFFFFFFu;
const std::array<TOpcUaColumn, kOpcUaColumns>& OpcUaColumns();
bool IsOpcUaCheckBoxColumn(int col);  // 1, 9, 10, 11

// The drop-down lists, in list order.
const std::vector<std::string>& NodeType();      // column 2: "Numeric", "String"
const std::vector<std::string>& VarType();       // column 3: the 13 variable types
const std::vector<std::string>& RWType();        // column 8: "Read Only", "Read/Write"
const std::vector<std::string>& StartBitType();  // column 5: "0".."7"
// The entries of a list column, empty for any other column.
const std::vector<std::string>& OpcUaColumnList(int col);

struct TOpcUaVarType {
  const char* name;
  const char* length;   // the length that choosing the type puts into column 6
  bool lengthEditable;  // only the string types
};
const std::array<TOpcUaVarType, 13>& OpcUaVarTypes();
// The type of that exact name, or nullptr.
const TOpcUaVarType* FindOpcUaVarType(std::string_view name);

// A Type was chosen in `row` (also run after loading a row and after a paste): one of the
// 13 names puts its length into column 6 and locks it, or, for "String" and "ByteString",
// puts "10" and unlocks it; any other text leaves column 6 alone. Then an empty R/W cell
// becomes "Read/Write".
void VarSetLength(TRowGrid& grid, int row);

// Every data row: Enable ticked, swaps unticked, every text cell empty, nothing read-only
// (a Delete Row leaves its blank last row read-only; a new show must not keep that).
void Reset_Table(TRowGrid& grid);

// "Paste Row" of this table: Paste_Row (row operations, with its questions), then, pasted or not, the row
// keeps its Length text while the Type rule sets the Length cell's editability from the row's Type.
TPasteResult Paste_Row_OPC_UA(TRowGrid& grid, int row, bool Do_Copy, const TRowClipboard& clipboard,
                              TRowPrompt& prompt);

inline constexpr int kMsgBadPosition = 4527;       // "Error row %d!! Position Must be Between 0 and %d"
inline constexpr int kMsgConfirmDeleteRow = 4528;  // "Are you sure to delete the Row number %d"

struct TOpcUaCheckFailure {
  int message = kMsgBadPosition;
  int row = 0;                      // first %d
  int limit = kOpcUaPositionLimit;  // second %d
};
// The check before OK: the first enabled row with a Type (trimmed, not empty) whose Position
// is not 0..1999. Nothing when every row passes. Unticked rows are not looked at.
std::optional<TOpcUaCheckFailure> Controllo_dati(const TRowGrid& grid);

// The document for the table: root OPC_UA_Server, the version comment after it, and under
// OPC_UA_Server_Variables one `row` per table row, from row 1 up to the first row whose Type
// is blank after trimming. Texts as they stand; check boxes "Y"/"N".
void OPC_UA_ServerToXml(const TRowGrid& grid, pugi::xml_document& doc);
// Writes OPC_UA_Server.xml atomically without an XML declaration. Returns the system's error
// text on failure; the old file is then untouched.
std::optional<std::string> Save_OPC_UA_Server(const TRowGrid& grid, const std::filesystem::path& path);

struct TOPC_UA_Load {
  // Missing: empty table. Ok: rows loaded. Unreadable: not well-formed, cannot be read, or its
  // first node holds no OPC_UA_Server_Variables; the table stays empty and the description
  // says why. The file itself is left alone.
  XmlLoadResult result;
  int rowsLoaded = 0;
  int rowsNotLoaded = 0;  // rows beyond the table's last row, not shown and lost on the next OK
};
// Fills the table from a parsed document (after Reset_Table): the document's first node is
// the root; the i-th element under its OPC_UA_Server_Variables fills row i + 1, whatever its
// name, each attribute on its own with its default. Returns false when there is no
// OPC_UA_Server_Variables.
bool OPC_UA_ServerFromXml(const pugi::xml_document& doc, TRowGrid& grid, TOPC_UA_Load& info);
// Reset_Table, then load the file when it exists.
TOPC_UA_Load Load_OPC_UA_Server(const std::filesystem::path& path, TRowGrid& grid);

// The warning the window shows with the table when a hand-edited file held more rows than
// the table has (fixed English text, like the unreadable-file question).
std::string RowsNotLoadedWarning(int rowsNotLoaded, const std::filesystem::path& path);

}  // namespace rez
