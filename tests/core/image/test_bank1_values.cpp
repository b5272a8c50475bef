// Fields filled from ParGen.xml: bank 1, and the port and NTP values handed to bank 3.
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "core/image/USaveBincc.h"

namespace rez {
namespace {

using test::Hex;
using test::Slice;

// One table row: the whole ParGen.xml to build from, the bank to read (1 or 3), the byte offset in
// that bank and the expected bytes as hex pairs. The row name is also the test name, so names must
// stay unique and use only letters, digits and underscores.
struct Case {
  const char* name;
  std::string file;  // the whole ParGen.xml
  int bank;
  size_t offset;
  const char* bytes;
};
// Lets gtest print a failing row by its name instead of dumping the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Short alias so the table rows stay readable; each row's children get wrapped in the Par_Gen root
// and the trailing version comment.
std::string P(const std::string& children) { return test::ParGen(children); }

// Multi-byte numbers are expected little-endian: port 4841 is 0x12E9, stored "E9 12"; 70000 is
// 0x11170, and its low 16 bits give "70 11"; 86400 is 0x15180, stored "80 51 01 00". Octet 300
// keeps 300 & 0xFF = 0x2C, and a 40-character host name is cut to 31 bytes plus a 0 terminator.
const Case kCases[] = {
    {"dns_disabled_primary", P("<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS><Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1>"
                               "<Eth_Conn_Primary_DNS2>1</Eth_Conn_Primary_DNS2><Eth_Conn_Primary_DNS3>1</Eth_Conn_Primary_DNS3>"
                               "<Eth_Conn_Primary_DNS4>1</Eth_Conn_Primary_DNS4><Eth_Conn_Secondary_DNS1>9</Eth_Conn_Secondary_DNS1>"),
     1, 0x58C, "00 00 00 00"},
    {"dns_disabled_secondary", P("<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS><Eth_Conn_Secondary_DNS1>9</Eth_Conn_Secondary_DNS1>"),
     1, 0x53C, "00 00 00 00"},
    {"dns_enabled_primary", P("<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS><Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1>"
                              "<Eth_Conn_Primary_DNS4>x</Eth_Conn_Primary_DNS4>"),
     1, 0x58C, "01 08 08 08"},
    {"dns_enabled_secondary_missing", P("<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"), 1, 0x53C, "08 08 04 04"},
    {"dns_switch_true_is_not_1", P("<Eth_Conn_Enable_DNS>true</Eth_Conn_Enable_DNS>"), 1, 0x58C, "00 00 00 00"},
    {"gateway_switch_off", P("<OPC_UA_Server_GAT1>10</OPC_UA_Server_GAT1><OPC_UA_Server_GAT2>0</OPC_UA_Server_GAT2>"
                             "<OPC_UA_Server_GAT3>0</OPC_UA_Server_GAT3><OPC_UA_Server_GAT4>1</OPC_UA_Server_GAT4>"
                             "<OPC_UA_Server_EN_GAT>0</OPC_UA_Server_EN_GAT>"),
     1, 0x030, "FF FF FF FF"},
    {"gateway_switch_on", P("<OPC_UA_Server_GAT1>10</OPC_UA_Server_GAT1><OPC_UA_Server_GAT2>0</OPC_UA_Server_GAT2>"
                            "<OPC_UA_Server_GAT3>0</OPC_UA_Server_GAT3><OPC_UA_Server_GAT4>1</OPC_UA_Server_GAT4>"
                            "<OPC_UA_Server_EN_GAT>1</OPC_UA_Server_EN_GAT>"),
     1, 0x030, "0A 00 00 01"},
    {"gateway_on_fallbacks", P("<OPC_UA_Server_EN_GAT>1</OPC_UA_Server_EN_GAT>"), 1, 0x030, "C0 A8 00 01"},
    {"inactivity_60000_minutes", P("<OPC_UA_Server_Reset_Inactivity>1</OPC_UA_Server_Reset_Inactivity>"
                                   "<OPC_UA_Server_Reset_Inactivity_Time>60000</OPC_UA_Server_Reset_Inactivity_Time>"),
     1, 0x06C, "00 A4 93 D6"},  // 3 600 000 000 ms
    {"inactivity_time_missing", P("<OPC_UA_Server_Reset_Inactivity>1</OPC_UA_Server_Reset_Inactivity>"), 1, 0x06C,
     "00 00 00 00"},
    {"inactivity_not_ticked", P("<OPC_UA_Server_Reset_Inactivity>0</OPC_UA_Server_Reset_Inactivity>"
                                "<OPC_UA_Server_Reset_Inactivity_Time>10</OPC_UA_Server_Reset_Inactivity_Time>"),
     1, 0x06C, "00 00 00 00"},
    {"host_name_40_characters", P("<Eth_Conn_Device_Name>ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ</Eth_Conn_Device_Name>"), 1,
     0x514, "41 42 43 44 45 46 47 48 49 4A 41 42 43 44 45 46 47 48 49 4A 41 42 43 44 45 46 47 48 49 4A 41 00"},
    {"host_name_low_8_bits", P("<Eth_Conn_Device_Name>Zürich</Eth_Conn_Device_Name>"), 1, 0x514, "5A FC 72 69 63 68 00"},
    {"octet_300_keeps_low_bits", P("<OPC_UA_Server_IP1>300</OPC_UA_Server_IP1>"), 1, 0x028, "2C A8 00 05"},
    {"address_and_mask_fallbacks", P(""), 1, 0x028, "C0 A8 00 05 FF FF FF 00"},
    {"hex_octet", P("<OPC_UA_Server_SM4>$F0</OPC_UA_Server_SM4>"), 1, 0x02C, "FF FF FF F0"},
    {"version_written_when_file_exists", P(""), 1, 0x66C, "31 2E 30 30 30 00 00 00"},
    {"dhcp_on", P("<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"), 1, 0x4E8, "01 00"},
    {"dhcp_true_is_not_1", P("<Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable>"), 1, 0x4E8, "00 00"},
    {"wifi_dhcp_ignored", P("<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>"), 1, 0x4E8, "00 00"},
    // The first node is the root: a leading comment hides every element.
    {"first_node_not_the_root", "<!--x--><Par_Gen><OPC_UA_Server_IP1>10</OPC_UA_Server_IP1></Par_Gen>", 1, 0x028,
     "C0 A8 00 05"},
    {"port_handed_to_bank3", P("<OPC_UA_Server_Port>4841</OPC_UA_Server_Port>"), 3, 0, "E9 12"},
    {"port_keeps_low_16_bits", P("<OPC_UA_Server_Port>70000</OPC_UA_Server_Port>"), 3, 0, "70 11"},
    {"port_unreadable", P("<OPC_UA_Server_Port>48a</OPC_UA_Server_Port>"), 3, 0, "E8 12"},
    {"ntp_poll_fallback_when_file_exists", P(""), 3, 12, "E8 03 00 00"},
    {"ntp_poll_time", P("<NTP_Poll_Time>86400</NTP_Poll_Time>"), 3, 12, "80 51 01 00"},
    {"ntp_text_after_the_empty_text", P("<NTP_Server_URL>ntp</NTP_Server_URL>"), 3, 8, "11 00 0A 00 E8 03 00 00 00 6E 74 70 00"},
};

class Bank1Values : public ::testing::TestWithParam<Case> {};

// Each row builds its own temporary project holding only its ParGen.xml, so no case sees another's
// files or bank contents.
TEST_P(Bank1Values, FieldBytes) {
  const Case& c = GetParam();
  test::TempProject p;
  p.Write("ParGen.xml", c.file);
  TImageCompiler compiler;
  // Build returns no value on success and an error text otherwise; ASSERT stops the case because
  // the byte checks mean nothing after a failed build.
  ASSERT_EQ(compiler.Build(p.Dir()), std::nullopt);
  std::vector<uint8_t> expected = Hex(c.bytes);
  // Slice returns an empty vector when offset plus length runs past the bank, so a bank that is
  // too short shows up as a mismatch.
  EXPECT_EQ(Slice(compiler.Bank(c.bank), c.offset, expected.size()), expected);
  // Whatever the content, the seal covers the block.
  const std::vector<uint8_t>& b1 = compiler.Bank(1);
  // The seal is a 32-bit wrapping sum of bytes 0 to 0x7FB, stored little-endian in bytes 0x7FC to
  // 0x7FF; the loop indexes bank 1 directly, so bank 1 must be at least 0x7FC bytes long.
  uint32_t sum = 0;
  for (size_t i = 0; i < 0x7FC; ++i) sum += b1[i];
  EXPECT_EQ(Slice(b1, 0x7FC, 4), (std::vector<uint8_t>{static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                                                      static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)}));
}

// The name generator turns each row's name into the test name, so a failure reads as, for example,
// ParGen/Bank1Values.FieldBytes/dhcp_on.
INSTANTIATE_TEST_SUITE_P(ParGen, Bank1Values, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace rez
