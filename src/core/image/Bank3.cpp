/*
 * Builds the OPC UA server bank: Load reads the enabled rows of OPC_UA_Server.xml into variable
 * records and lays out every address, and Serialize writes that layout into a buffer. The bank is
 * a 16-byte header, one 16-byte record per variable, a single zero byte that every empty text
 * points at, then the NTP text and each non-empty name, each followed by a zero. Load does not set
 * Port, NTP or NTP_Time, but NTP must be set before Load because its length shifts every name
 * address. Serialize must follow Load and use the same data.
 */
#include "core/image/Bank3.h"

#include <array>
#include <utility>

#include "core/common/Text.h"
#include "core/image/BankWriter.h"
#include "core/image/ProjectXml.h"

namespace rez {

namespace {

// Port and Num_Var (2 bytes each), then Add_Num_Var, Add_NTP and NTP_Time (4 bytes each), in the
// order Serialize writes them.
constexpr size_t kHeaderSize = 16;
// VarType (4 bytes), Position, Length, BitStart and Options (2 bytes each), then Add_Name (4
// bytes).
constexpr size_t kVarRecordSize = 16;

}  // namespace

// The search is linear and needs an exact, case-sensitive match, so "byte" or "Signed byte" fall
// through to 0, the same code as Boolean.
uint32_t OpcUaTypeCode(std::string_view type) {
  // Codes 12 and 13 are never produced.
  static constexpr std::array<std::pair<std::string_view, uint32_t>, 13> kCodes{{
      {"Boolean", 0}, {"Signed Byte", 1}, {"Byte", 2}, {"Int16", 3}, {"UInt16", 4}, {"Int32", 5},
      {"UInt32", 6}, {"Int64", 7}, {"UInt64", 8}, {"Float", 9}, {"Double", 10}, {"String", 11},
      {"ByteString", 14},
  }};
  for (const auto& [name, code] : kCodes)
    if (name == type) return code;
  return 0;
}

void TOPC_UA_Server2::Reset() {
  Port = 4840;
  Num_Var = 0;
  Variables.clear();
  Add_Num_Var = 0;
  NTP.clear();
  Add_NTP = 0;
  NTP_Time = 10;
  size_ = 0;
  base_ = 0;
}

std::optional<std::string> TOPC_UA_Server2::Load(const std::filesystem::path& projectFolder, uint32_t base) {
  Variables.clear();
  TProjectXml file;
  if (auto err = LoadProjectXml(projectFolder / "OPC_UA_Server.xml", file)) return err;
  if (file.exists) {
    pugi::xml_node root = file.doc.child("OPC_UA_Server");
    if (!root) return file.MissingElement(file.doc, "OPC_UA_Server");
    pugi::xml_node list = root.child("OPC_UA_Server_Variables");
    if (!list) return file.MissingElement(root, "OPC_UA_Server_Variables");
    for (pugi::xml_node row : list.children()) {
      if (row.type() != pugi::node_element) continue;
      if (std::string_view(row.attribute("Enable").value()) != "Y") continue;
      TOPC_UA_Var2 v;
      uint32_t options = 0;
      // Option bits: 0x100 for NodeType String, 0x01 for Read/Write, and 0x10, 0x20 and 0x40 for
      // the three swap settings. NodeType and ReadWrite are compared as written, the swap flags
      // after upper-casing.
      if (std::string_view(row.attribute("NodeType").value()) == "String") options |= 0x100;
      v.VarType = OpcUaTypeCode(row.attribute("Type").value());
      // A missing attribute gives 0 even where an unreadable one has another default.
      pugi::xml_attribute a;
      if ((a = row.attribute("Position"))) v.Position = static_cast<uint16_t>(StrToIntDef(a.value(), 0));
      if ((a = row.attribute("StartBit"))) v.BitStart = static_cast<uint16_t>(StrToIntDef(a.value(), 0));
      if ((a = row.attribute("Length"))) v.Length = static_cast<uint16_t>(StrToIntDef(a.value(), 1));
      if (std::string_view(row.attribute("ReadWrite").value()) == "Read/Write") options |= 0x01;
      v.Name = ToCodePoints(row.attribute("Name").value());
      if (UpperCase(row.attribute("Swap").value()) == "Y") options |= 0x10;
      if (UpperCase(row.attribute("SwapWord").value()) == "Y") options |= 0x20;
      if (UpperCase(row.attribute("SwapAll").value()) == "Y") options |= 0x40;
      v.Options = static_cast<uint16_t>(options);
      Variables.push_back(std::move(v));
    }
  }
  // The header's count is 16 bits wide; a table too long for it is far larger than the buffer
  // and is refused by the size check before anything is written.
  Num_Var = static_cast<uint16_t>(Variables.size());

  // Addresses are laid out even without the file: the header still points at the empty text.
  base_ = base;
  Add_Num_Var = base + kHeaderSize;
  // This is computed in 64 bits so the length stays exact for the size check. Example at base
  // 0xA0000 with two variables, no NTP, and names "ab" and empty: zero is 0xA0030, Add_NTP and the
  // second Add_Name are 0xA0030, the first Add_Name is 0xA0031, and the size is 0x34 (16 + 32 + 1
  // + 3).
  uint64_t zero = uint64_t{base} + kHeaderSize + kVarRecordSize * Variables.size();
  uint64_t a = zero + 1;
  if (!NTP.empty()) {
    Add_NTP = static_cast<uint32_t>(a);
    a += NTP.size() + 1;
  } else {
    Add_NTP = static_cast<uint32_t>(zero);
  }
  // Names are placed in table order after NTP. Serialize must write the texts in this same order
  // and skip the same empty ones, or the stored addresses would miss their texts.
  for (TOPC_UA_Var2& v : Variables) {
    if (!v.Name.empty()) {
      v.Add_Name = static_cast<uint32_t>(a);
      a += v.Name.size() + 1;
    } else {
      v.Add_Name = static_cast<uint32_t>(zero);
    }
  }
  size_ = a - base;
  return std::nullopt;
}

std::optional<size_t> TOPC_UA_Server2::Serialize(uint8_t* buffer, size_t position, size_t highestIndex) const {
  TBankWriter w(buffer, position, highestIndex);
  w.U16(Port);
  w.U16(Num_Var);
  w.U32(Add_Num_Var);
  w.U32(Add_NTP);
  w.U32(NTP_Time);
  for (const TOPC_UA_Var2& v : Variables) {
    w.U32(v.VarType);
    w.U16(v.Position);
    w.U16(v.Length);
    w.U16(v.BitStart);
    w.U16(v.Options);
    w.U32(v.Add_Name);
  }
  // This byte is always written, because Load always counts it in the size.
  w.U8(0);  // the shared empty text
  if (!NTP.empty()) {
    PutLow8Text(w, NTP);
    w.U8(0);
  }
  for (const TOPC_UA_Var2& v : Variables) {
    if (v.Name.empty()) continue;
    PutLow8Text(w, v.Name);
    w.U8(0);
  }
  // Once one byte does not fit, the writer stops writing, so a partly written bank is reported as
  // nothing.
  if (w.Overflow()) return std::nullopt;
  return w.Position();
}

}  // namespace rez
