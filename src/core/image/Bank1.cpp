/*
 * Builds the 2048-byte general parameter block and copies it into an image buffer. The constructor
 * runs Reset, which zero-fills the block and writes the fixed defaults. Load then overwrites the
 * fields that ParGen.xml supplies, and passes the port and NTP settings to the server record
 * instead of the block. Load does not reset first, so any field it skips keeps its current bytes.
 * Seal must come last, because the checksum it stores covers every byte written before it.
 */
#include "core/image/Bank1.h"

#include "core/common/Text.h"
#include "core/image/BankWriter.h"
#include "core/image/ProjectXml.h"

namespace rez {

void TParGenBlock::SetU32(size_t offset, uint32_t value) {
  TBankWriter w(block_.data(), offset, kBank1BlockSize - 1);
  w.U32(value);
}

// Reads the four bytes least significant first, with no bound check on `offset`.
uint32_t TParGenBlock::GetU32(size_t offset) const {
  return uint32_t{block_[offset]} | uint32_t{block_[offset + 1]} << 8 | uint32_t{block_[offset + 2]} << 16 |
         uint32_t{block_[offset + 3]} << 24;
}

// The octets land in the order given, so (192, 168, 2, 205) puts 192 at `offset` and 205 at
// `offset` + 3.
void TParGenBlock::SetOctets(size_t offset, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // Out-of-range octets of a hand-edited file keep their low 8 bits.
  block_[offset] = static_cast<uint8_t>(a);
  block_[offset + 1] = static_cast<uint8_t>(b);
  block_[offset + 2] = static_cast<uint8_t>(c);
  block_[offset + 3] = static_cast<uint8_t>(d);
}

void TParGenBlock::Reset() {
  block_.fill(0);
  // The fixed values are part of the device's format; nothing in this program changes them.
  SetU32(0x000, 250000);
  SetU32(0x004, 250000);
  SetU32(0x00C, 9600);
  SetOctets(bank1::kIpAddress, 192, 168, 2, 205);
  SetOctets(bank1::kSubnetMask, 255, 255, 255, 0);
  SetOctets(bank1::kGateway, 255, 255, 255, 255);
  // Writes three 16-bit values back to back, covering 0x034 to 0x039.
  TBankWriter fixed(block_.data(), 0x034, kBank1BlockSize - 1);
  fixed.U16(10000);
  fixed.U16(10001);
  fixed.U16(10001);
  for (size_t i = 0; i < 8; ++i) block_[0x1B4 + i] = 8;
}

std::optional<std::string> TParGenBlock::Load(const std::filesystem::path& projectFolder, TOPC_UA_Server2& server) {
  TProjectXml file;
  // A read error returns before any byte changes; a missing file returns with nothing changed.
  if (auto err = LoadProjectXml(projectFolder / "ParGen.xml", file)) return err;
  if (!file.exists) return std::nullopt;
  // The first node of the document is the root, as the dialog takes it; each element below is
  // looked up on its own and falls back to this builder's value when missing.
  pugi::xml_node root = file.doc.first_child();

  // The five characters of kVersion fill the first bytes of the 8-byte field, and the last three
  // stay 0.
  static constexpr char kVersion[] = "1.000";
  for (size_t i = 0; i < bank1::kVersionSize; ++i)
    block_[bank1::kVersion + i] = i < sizeof kVersion - 1 ? static_cast<uint8_t>(kVersion[i]) : 0;

  // Keeps the low 8 bits of each code point and at most 31 of them, so the 32nd byte is always 0;
  // a 40-character name loses its last 9.
  std::u32string host = ToCodePoints(ChildText(root, "Eth_Conn_Device_Name").value_or(""));
  for (size_t i = 0; i < bank1::kHostNameSize; ++i)
    block_[bank1::kHostName + i] =
        i < host.size() && i < bank1::kHostNameSize - 1 ? static_cast<uint8_t>(host[i] & 0xFF) : 0;

  // True only when the element's text is exactly "1"; a missing element, "0" or "true" all give
  // false.
  auto isOne = [&](const char* name) { return ChildText(root, name).value_or("") == "1"; };
  // The cast and SetOctets keep the low 8 bits, so 300 is stored as 44 and -1 as 255.
  auto octet = [&](const char* name, int32_t def) { return static_cast<uint32_t>(ChildInt(root, name, def)); };

  block_[bank1::kNetworkFlags] = isOne("Eth_Conn_DHCP_Cable") ? 1 : 0;
  block_[bank1::kNetworkFlags + 1] = 0;

  // With DNS off, both server addresses are zeroed even when the file holds values for them.
  if (isOne("Eth_Conn_Enable_DNS")) {
    SetOctets(bank1::kPrimaryDns, octet("Eth_Conn_Primary_DNS1", 8), octet("Eth_Conn_Primary_DNS2", 8),
              octet("Eth_Conn_Primary_DNS3", 8), octet("Eth_Conn_Primary_DNS4", 8));
    SetOctets(bank1::kSecondaryDns, octet("Eth_Conn_Secondary_DNS1", 8), octet("Eth_Conn_Secondary_DNS2", 8),
              octet("Eth_Conn_Secondary_DNS3", 4), octet("Eth_Conn_Secondary_DNS4", 4));
  } else {
    SetOctets(bank1::kPrimaryDns, 0, 0, 0, 0);
    SetOctets(bank1::kSecondaryDns, 0, 0, 0, 0);
  }

  server.NTP = ToCodePoints(ChildText(root, "NTP_Server_URL").value_or(""));
  server.NTP_Time = static_cast<uint32_t>(ChildInt(root, "NTP_Poll_Time", 1000));

  // These writes replace the reset address, mask and gateway, using the file's numbers or these
  // fallbacks.
  SetOctets(bank1::kIpAddress, octet("OPC_UA_Server_IP1", 192), octet("OPC_UA_Server_IP2", 168),
            octet("OPC_UA_Server_IP3", 0), octet("OPC_UA_Server_IP4", 5));
  SetOctets(bank1::kSubnetMask, octet("OPC_UA_Server_SM1", 255), octet("OPC_UA_Server_SM2", 255),
            octet("OPC_UA_Server_SM3", 255), octet("OPC_UA_Server_SM4", 0));
  SetOctets(bank1::kGateway, octet("OPC_UA_Server_GAT1", 192), octet("OPC_UA_Server_GAT2", 168),
            octet("OPC_UA_Server_GAT3", 0), octet("OPC_UA_Server_GAT4", 1));
  if (!isOne("OPC_UA_Server_EN_GAT")) SetOctets(bank1::kGateway, 255, 255, 255, 255);

  // Only the low 16 bits are kept, so 70000 becomes 4464.
  server.Port = static_cast<uint16_t>(ChildInt(root, "OPC_UA_Server_Port", 4840));

  uint32_t inactivityMs = 0;
  // Converts minutes to milliseconds in 32 bits: 5 gives 300000, and values from 71583 up wrap.
  if (isOne("OPC_UA_Server_Reset_Inactivity"))
    inactivityMs = static_cast<uint32_t>(ChildInt(root, "OPC_UA_Server_Reset_Inactivity_Time", 0)) * 60000u;
  SetU32(bank1::kInactivityMs, inactivityMs);
  return std::nullopt;
}

// At most 2044 × 255 = 521220, so the sum cannot wrap. The checksum field lies outside the loop,
// so storing the sum there does not change it.
uint32_t Bank1Checksum(const uint8_t* block) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bank1::kChecksum; ++i) sum += block[i];
  return sum;
}

std::optional<size_t> TParGenBlock::Seal(uint8_t* buffer, size_t position, size_t highestIndex) {
  // Written into the block itself, so Bytes() afterwards shows the sealed contents.
  SetU32(bank1::kChecksum, Bank1Checksum(block_.data()));
  TBankWriter w(buffer, position, highestIndex);
  w.Bytes(block_.data(), block_.size());
  if (w.Overflow()) return std::nullopt;
  return w.Position();
}

}  // namespace rez
