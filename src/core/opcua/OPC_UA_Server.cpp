/*
 * Defines the OPC UA variable table's columns, drop-down lists and variable types, and moves the
 * table between any TRowGrid and the OPC_UA_Server XML document. Loading resets the grid, parses
 * the file, then feeds each element under OPC_UA_Server_Variables to LoadRow, which applies the
 * Type rule (VarSetLength) before writing the stored texts. Saving writes rows from row 1 up to
 * the first row with a blank Type, with check boxes as "Y"/"N". Controllo_dati looks only at
 * enabled rows that have a Type. Column numbers from the TOpcUaCol enum index kColumns directly,
 * so the array order must follow the enum.
 */
#include "core/opcua/OPC_UA_Server.h"

#include "core/common/FileIO.h"
#include "core/common/Text.h"

namespace rez {
namespace {

constexpr const char* kRoot = "OPC_UA_Server";
constexpr const char* kVariables = "OPC_UA_Server_Variables";
constexpr const char* kRow = "row";
constexpr const char* kVersionComment = "SW_VERSION = 1.000";

using E = TOpcUaEditor;
// One entry per TOpcUaCol value, in enum order: kColumns[col].attribute is the attribute name used
// both by LoadRow and by OPC_UA_ServerToXml, so moving an entry changes the file format.
const std::array<TOpcUaColumn, kOpcUaColumns> kColumns = {{
    {4514, 40, kNoBackground, E::Fixed, nullptr},
    {4515, 50, 0xFFD8B0, E::CheckBox, "Enable"},
    {4539, 120, 0xE0FAFE, E::List, "NodeType"},
    {4516, 120, 0xE0FAFE, E::List, "Type"},
    {4517, 70, 0xA8FFA8, E::Text, "Position"},
    {4531, 70, 0xA8FFA8, E::List, "StartBit"},
    {4518, 70, 0xA8FFA8, E::Length, "Length"},
    {4519, 200, 0xFCD6F4, E::Text, "Name"},
    {4529, 70, 0xFCD6F4, E::List, "ReadWrite"},
    {4532, 70, 0xFFFFA8, E::CheckBox, "Swap"},
    {4533, 70, 0xFFFFA8, E::CheckBox, "SwapWord"},
    {4534, 70, 0xFFFFA8, E::CheckBox, "SwapAll"},
    {4520, 200, 0xFFFFFF, E::Text, "Mnemonic"},
}};

// Array order is the order of the Type drop-down, since VarTypeNames copies the names as they
// stand; lengths are kept as text so VarSetLength can put them straight into the Length cell.
const std::array<TOpcUaVarType, 13> kVarTypes = {{
    {"Boolean", "1", false},
    {"Signed Byte", "1", false},
    {"Byte", "1", false},
    {"Int16", "2", false},
    {"UInt16", "2", false},
    {"Int32", "4", false},
    {"UInt32", "4", false},
    {"Int64", "8", false},
    {"UInt64", "8", false},
    {"Float", "4", false},
    {"Double", "8", false},
    {"String", "10", true},
    {"ByteString", "10", true},
}};

std::vector<std::string> VarTypeNames() {
  std::vector<std::string> v;
  for (const auto& t : kVarTypes) v.emplace_back(t.name);
  return v;
}

// Trimmed, so a Type of blanks counts as no Type: such a row ends the saved list and is skipped by
// Controllo_dati.
bool HasType(const TRowGrid& grid, int row) { return !Trim(grid.Text(Col_Type, row)).empty(); }

// Missing attribute: the default; present: its text.
std::string AttrText(pugi::xml_node n, const char* name) { return n.attribute(name).value(); }

// A box that only "N" unticks; a missing attribute counts as `missingTicked`.
bool AttrTicked(pugi::xml_node n, const char* name, bool missingTicked) {
  pugi::xml_attribute a = n.attribute(name);
  // Any present value other than "N" ticks, including "" and "Y".
  if (!a) return missingTicked;
  return std::string_view(a.value()) != "N";
}

// A missing attribute writes an empty text, so a row without a Length or ReadWrite attribute ends
// with that cell empty even after VarSetLength filled it; the Length lock set by VarSetLength
// stays.
void LoadRow(pugi::xml_node n, TRowGrid& grid, int row) {
  grid.SetChecked(Col_Enable, row, AttrTicked(n, "Enable", true));
  grid.SetText(Col_NodeType, row, AttrText(n, "NodeType"));
  grid.SetText(Col_Type, row, AttrText(n, "Type"));
  VarSetLength(grid, row);
  // Length and ReadWrite come after the Type rule and overwrite what it put there.
  for (int col : {Col_Position, Col_StartBit, Col_Length, Col_Name, Col_ReadWrite})
    grid.SetText(col, row, AttrText(n, kColumns[col].attribute));
  // The swap boxes default to unticked when absent, while Enable defaults to ticked.
  for (int col : {Col_Swap, Col_SwapWord, Col_SwapAll})
    grid.SetChecked(col, row, AttrTicked(n, kColumns[col].attribute, false));
  grid.SetText(Col_Mnemonic, row, AttrText(n, "Mnemonic"));
}

}  // namespace

const std::array<TOpcUaColumn, kOpcUaColumns>& OpcUaColumns() { return kColumns; }

bool IsOpcUaCheckBoxColumn(int col) {
  return col == Col_Enable || col == Col_Swap || col == Col_SwapWord || col == Col_SwapAll;
}

// Function-local statics are built once on first call and live for the whole program, so callers
// may keep the returned references.
const std::vector<std::string>& NodeType() {
  static const std::vector<std::string> v = {"Numeric", "String"};
  return v;
}
const std::vector<std::string>& VarType() {
  static const std::vector<std::string> v = VarTypeNames();
  return v;
}
const std::vector<std::string>& RWType() {
  static const std::vector<std::string> v = {"Read Only", "Read/Write"};
  return v;
}
const std::vector<std::string>& StartBitType() {
  static const std::vector<std::string> v = {"0", "1", "2", "3", "4", "5", "6", "7"};
  return v;
}
// Non-list columns get a static empty list, so a caller can always iterate the result without a
// column test.
const std::vector<std::string>& OpcUaColumnList(int col) {
  static const std::vector<std::string> none;
  switch (col) {
    case Col_NodeType:
      return NodeType();
    case Col_Type:
      return VarType();
    case Col_StartBit:
      return StartBitType();
    case Col_ReadWrite:
      return RWType();
    default:
      return none;
  }
}

const std::array<TOpcUaVarType, 13>& OpcUaVarTypes() { return kVarTypes; }

// Exact, case-sensitive match: "int32" or " Int32" gives nullptr.
const TOpcUaVarType* FindOpcUaVarType(std::string_view name) {
  for (const auto& t : kVarTypes)
    if (name == t.name) return &t;
  return nullptr;
}

// Example: Type "Int32" puts "4" and locks Length; "String" puts "10" and unlocks it; an unknown
// or empty Type leaves Length and its lock as they were. The ReadWrite default applies in every
// case.
void VarSetLength(TRowGrid& grid, int row) {
  if (const TOpcUaVarType* t = FindOpcUaVarType(grid.Text(Col_Type, row))) {
    grid.SetText(Col_Length, row, t->length);
    grid.SetReadOnly(Col_Length, row, !t->lengthEditable);
  }
  if (grid.Text(Col_ReadWrite, row).empty()) grid.SetText(Col_ReadWrite, row, "Read/Write");
}

// Rows and columns start at 1, so the header row and the row-number column are never touched.
void Reset_Table(TRowGrid& grid) {
  for (int r = 1; r < grid.RowCount(); ++r)
    for (int c = 1; c < grid.ColCount(); ++c) {
      if (grid.IsCheckBox(c, r))
        grid.SetChecked(c, r, c == Col_Enable);
      else
        grid.SetText(c, r, "");
      grid.SetReadOnly(c, r, false);
    }
}

TPasteResult Paste_Row_OPC_UA(TRowGrid& grid, int row, bool Do_Copy, const TRowClipboard& clipboard,
                              TRowPrompt& prompt) {
  const TPasteResult result = Paste_Row(grid, row, Do_Copy, clipboard, prompt);
  // Out-of-range rows skip the Type rule. The Length text is saved before VarSetLength and written
  // back after, so the row keeps its Length while only its lock follows the Type.
  if (row >= 1 && row < grid.RowCount()) {
    const std::string length = grid.Text(Col_Length, row);
    VarSetLength(grid, row);
    grid.SetText(Col_Length, row, length);
  }
  return result;
}

std::optional<TOpcUaCheckFailure> Controllo_dati(const TRowGrid& grid) {
  for (int r = 1; r < grid.RowCount(); ++r) {
    if (!HasType(grid, r) || !grid.Checked(Col_Enable, r)) continue;
    // An empty or non-numeric Position reads as -1 and fails. Example: "2000" returns
    // {kMsgBadPosition, r, 2000}; "1999" passes.
    const int32_t pos = StrToIntDef(grid.Text(Col_Position, r), -1);
    if (pos < 0 || pos >= kOpcUaPositionLimit)
      return TOpcUaCheckFailure{kMsgBadPosition, r, kOpcUaPositionLimit};
  }
  return std::nullopt;
}

void OPC_UA_ServerToXml(const TRowGrid& grid, pugi::xml_document& doc) {
  // Clears any earlier content, so a reused document holds only this table.
  doc.reset();
  pugi::xml_node root = doc.append_child(kRoot);
  // Appended to the document, not to root, so the comment sits after the root element as its
  // sibling.
  doc.append_child(pugi::node_comment).set_value(kVersionComment);
  pugi::xml_node vars = root.append_child(kVariables);
  // Stops at the first blank Type: with rows 1 and 2 typed, row 3 blank and row 4 typed, only two
  // row elements are written.
  for (int r = 1; r < grid.RowCount() && HasType(grid, r); ++r) {
    pugi::xml_node n = vars.append_child(kRow);
    // Column 0 is skipped, and a grid with fewer columns gives fewer attributes.
    for (int c = 1; c < kOpcUaColumns && c < grid.ColCount(); ++c) {
      const char* value = nullptr;
      // Declared inside the loop so value's pointer stays valid until set_value copies it.
      std::string text;
      if (IsOpcUaCheckBoxColumn(c)) {
        value = grid.Checked(c, r) ? "Y" : "N";
      } else {
        text = grid.Text(c, r);
        value = text.c_str();
      }
      n.append_attribute(kColumns[c].attribute).set_value(value);
    }
  }
}

std::optional<std::string> Save_OPC_UA_Server(const TRowGrid& grid, const std::filesystem::path& path) {
  pugi::xml_document doc;
  OPC_UA_ServerToXml(grid, doc);
  return SaveXmlFile(doc, path, false);
}

bool OPC_UA_ServerFromXml(const pugi::xml_document& doc, TRowGrid& grid, TOPC_UA_Load& info) {
  // The first node is the root whatever it is, as for every project file.
  const pugi::xml_node vars = doc.first_child().child(kVariables);
  if (!vars) return false;
  // The header row is not a data row: a TOPC_UA_Table gives 250.
  const int capacity = grid.RowCount() - 1;
  // Elements only: a comment or stray text between rows is no row of the table.
  for (pugi::xml_node n = vars.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    // Pre-increment, so the first element fills row 1; elements past capacity are only counted.
    if (info.rowsLoaded < capacity)
      LoadRow(n, grid, ++info.rowsLoaded);
    else
      ++info.rowsNotLoaded;
  }
  return true;
}

TOPC_UA_Load Load_OPC_UA_Server(const std::filesystem::path& path, TRowGrid& grid) {
  TOPC_UA_Load info;
  // Reset happens before reading, so on Missing or Unreadable the table is left empty.
  Reset_Table(grid);
  pugi::xml_document doc;
  info.result = LoadXmlFile(path, doc);
  if (info.result.status != XmlLoadResult::Ok) return info;
  // A well-formed file without the Variables element is turned into Unreadable with its own
  // description.
  if (!OPC_UA_ServerFromXml(doc, grid, info)) {
    info.result.status = XmlLoadResult::Unreadable;
    info.result.description =
        PathToUtf8(path) + ": the first node of the file holds no \"OPC_UA_Server_Variables\" element";
  }
  return info;
}

// Example: 3 rows in "x.xml" gives "x.xml holds 3 rows beyond the table's 250 rows. …"; exactly 1
// uses "row".
std::string RowsNotLoadedWarning(int rowsNotLoaded, const std::filesystem::path& path) {
  return PathToUtf8(path.filename()) + " holds " + std::to_string(rowsNotLoaded) +
         (rowsNotLoaded == 1 ? " row" : " rows") + " beyond the table's " + std::to_string(kOpcUaDataRows) +
         " rows. Only the first " + std::to_string(kOpcUaDataRows) +
         " rows are shown; the others are not saved when you press OK.";
}

}  // namespace rez
