#pragma once
// Bank 3: the OPC UA server image at 0xA0000, from OPC_UA_Server.xml (and the port and NTP
// settings that the bank-1 load step takes from ParGen.xml).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rez {

inline constexpr uint32_t kBank3Base = 0xA0000;
inline constexpr size_t kBank3BufferSize = 0x80000;

struct TOPC_UA_Var2 {
  uint32_t VarType = 0;
  uint16_t Position = 0;
  uint16_t Length = 0;
  uint16_t BitStart = 0;
  uint16_t Options = 0;
  uint32_t Add_Name = 0;
  std::u32string Name;  // code points; each is stored as its low 8 bits
};

struct TOPC_UA_Server2 {
  uint16_t Port = 4840;
  uint16_t Num_Var = 0;
  std::vector<TOPC_UA_Var2> Variables;
  uint32_t Add_Num_Var = 0;
  std::u32string NTP;
  uint32_t Add_NTP = 0;
  uint32_t NTP_Time = 10;

  // Reset values, before the bank-1 load step sets Port, NTP and NTP_Time.
  void Reset();
  // Reads OPC_UA_Server.xml of the project folder when it exists, then assigns every address
  // from `base`. Returns the error text when the file is unreadable or lacks its variable list.
  std::optional<std::string> Load(const std::filesystem::path& projectFolder, uint32_t base);
  // Length of the bank that Load laid out (header, table, zero byte and texts).
  uint64_t Size() const { return size_; }
  // Writes the bank from `position` on; the new position, or nothing when a byte would go past
  // `highestIndex` (the bank's length is checked against its buffer before this is called).
  std::optional<size_t> Serialize(uint8_t* buffer, size_t position, size_t highestIndex) const;

 private:
  uint64_t size_ = 0;
  uint32_t base_ = 0;
};

// Type code of a variable's Type text (exact names; anything else gives 0).
uint32_t OpcUaTypeCode(std::string_view type);

}  // namespace rez
