#pragma once
// Bank 1: the general parameter block, 2048 bytes at 0x07000, from ParGen.xml.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/image/Bank3.h"

namespace rez {

inline constexpr uint32_t kBank1Base = 0x07000;
inline constexpr size_t kBank1BufferSize = 0x20000;
inline constexpr size_t kBank1BlockSize = 2048;

// Offsets of the named fields of the block.
namespace bank1 {
inline constexpr size_t kIpAddress = 0x028;
inline constexpr size_t kSubnetMask = 0x02C;
inline constexpr size_t kGateway = 0x030;
inline constexpr size_t kInactivityMs = 0x06C;
inline constexpr size_t kNetworkFlags = 0x4E8;
inline constexpr size_t kHostName = 0x514;
inline constexpr size_t kHostNameSize = 32;
inline constexpr size_t kSecondaryDns = 0x53C;
inline constexpr size_t kPrimaryDns = 0x58C;
inline constexpr size_t kBank3Address = 0x620;
inline constexpr size_t kBank2Address = 0x664;
inline constexpr size_t kSlaveCount = 0x668;
inline constexpr size_t kVersion = 0x66C;
inline constexpr size_t kVersionSize = 8;
inline constexpr size_t kChecksum = 0x7FC;
}  // namespace bank1

class TParGenBlock {
 public:
  TParGenBlock() { Reset(); }

  // Every byte back to its reset value, so nothing of an earlier build survives.
  void Reset();
  // Fills the block from ParGen.xml of the project folder and hands the port, the NTP server
  // and the NTP poll time to `server`. A missing file leaves everything at its reset value; an
  // unreadable one gives the reader's error text.
  std::optional<std::string> Load(const std::filesystem::path& projectFolder, TOPC_UA_Server2& server);
  void SetU32(size_t offset, uint32_t value);
  uint32_t GetU32(size_t offset) const;
  // Computes the checksum into 0x7FC and copies the block to `buffer` at `position`; returns
  // the position after it, or nothing when the block would go past `highestIndex`.
  std::optional<size_t> Seal(uint8_t* buffer, size_t position, size_t highestIndex);

  const std::array<uint8_t, kBank1BlockSize>& Bytes() const { return block_; }

 private:
  void SetOctets(size_t offset, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  std::array<uint8_t, kBank1BlockSize> block_{};
};

// Sum of bytes 0x000-0x7FB, as the device checks it.
uint32_t Bank1Checksum(const uint8_t* block);

}  // namespace rez
