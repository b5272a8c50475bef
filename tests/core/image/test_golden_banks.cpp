// The three banks byte for byte, against bytes written by hand from the bank layouts.
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "core/image/USaveBincc.h"

namespace rez {
namespace {

using test::Hex;
using test::Slice;
using test::TempProject;

// Bank 1 of a project without ParGen.xml and without enabled slaves.
std::vector<uint8_t> DefaultBank1() {
  std::vector<uint8_t> b(2048, 0);
  auto put = [&](size_t offset, const std::string& bytes) {
    std::vector<uint8_t> v = Hex(bytes);
    std::copy(v.begin(), v.end(), b.begin() + static_cast<ptrdiff_t>(offset));
  };
  put(0x000, "90 D0 03 00");              // 250000
  put(0x004, "90 D0 03 00");              // 250000
  put(0x00C, "80 25 00 00");              // 9600
  put(0x028, "C0 A8 02 CD");              // 192.168.2.205
  put(0x02C, "FF FF FF 00");              // 255.255.255.0
  put(0x030, "FF FF FF FF");              // no gateway
  put(0x034, "10 27 11 27 11 27");        // 10000, 10001, 10001
  put(0x1B4, "08 08 08 08 08 08 08 08");
  put(0x620, "00 00 0A 00");              // bank 3 at 0xA0000
  put(0x664, "00 00 08 00");              // bank 2 at 0x80000
  put(0x7FC, "94 0D 00 00");              // checksum 3476
  return b;
}

TEST(GoldenBanks, ProjectWithoutFiles) {
  TempProject p;
  TImageLengths lengths;
  ASSERT_EQ(BuildAndWriteImage(p.Dir(), &lengths), std::nullopt);
  EXPECT_EQ(lengths.bank1, 2048u);
  EXPECT_EQ(lengths.bank2, 0u);
  EXPECT_EQ(lengths.bank3, 17u);
  EXPECT_EQ(p.Read("bin/bank1.bin"), DefaultBank1());
  ASSERT_TRUE(std::filesystem::exists(p.Dir() / "bin" / "bank2.bin"));
  EXPECT_EQ(std::filesystem::file_size(p.Dir() / "bin" / "bank2.bin"), 0u);
  // Port 4840, no variables, table and NTP text both at base + 16, poll time 10, the empty text.
  EXPECT_EQ(p.Read("bin/bank3.bin"), Hex("E8 12 00 00 10 00 0A 00 10 00 0A 00 0A 00 00 00 00"));
  // Nothing but the three banks is left in bin.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.Dir() / "bin"), {}), 3);
}

TEST(GoldenBanks, OneSlaveBank2) {
  TempProject p;
  p.CopyFixture("one_slave", "EtherCAT_Master.xml");
  TImageCompiler c;
  ASSERT_EQ(c.Build(p.Dir()), std::nullopt);
  const std::vector<uint8_t> expected = Hex(
      // slave record, 140 bytes
      "01 00 00 E0  52 30 D4 07  00 00 10 00  E9 03 00 00 "  // vendor, product, revision, node 1001
      // ProcessData_Conf: only the INPUTS sync manager is present
      "00 11 00 00  00 00 00 00  00 00 00 00  80 00 00 00  00 00 00 00  00 00 00 00  06 00 00 00  00 00 00 00 "
      "20 00 01 00 "
      // Mailbox_Conf
      "80 10 00 00  00 10 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  80 00 00 00  80 00 00 00 "
      "22 26 01 01 "
      "01 00 00 00  00 00 00 00  8C 00 08 00  B4 00 08 00 "  // n_pd_in 1, n_pd_out 0, their tables
      "01 00 01 00 00 02 01 00 00  00 00 00 "                // CoE flags: true, False, 1, 0, "", 2, " TRUE ", 0, ""
      "B4 00 08 00  01 00 00 00  01 00 00 00  B5 00 08 00  01 00 00 00  D1 00 08 00 "
      // input PDO at +0x8C: fixed 1, slot 0, mandatory 1, alignment 4, index 0x1A00, two entries at +0x9C
      "01 00 01 04 00 00 00 1A  02 00 00 00  9C 00 08 00 "
      // entries at +0x9C: 0x6000:01 BOOL->1, 1 bit, position 10 bit 3; 0x6010:02 udint->7, 32 bits, 1999 bit 0
      "00 60 01 01 01 00 0A 00 03 00 00 00 "
      "10 60 02 07 20 00 CF 07 00 00 00 00 "
      // +0xB4: no output PDOs; the empty EDS name is one zero byte
      "00 "
      // +0xB5: the enabled CoE object (the disabled one before it is left out)
      "00 80 11 01  10 00 00 00  08 00 00 00  64 00 C8 00  01 02 05 00  E8 03 00 00  70 11 01 00 "
      // +0xD1: the start-up command 0x8000:02 with 2 data bytes at +0xDD
      "00 80 02 00  02 00 00 00  DD 00 08 00 "
      "01 00");
  ASSERT_EQ(expected.size(), 223u);
  EXPECT_EQ(c.Bank(2), expected);
  EXPECT_EQ(Slice(c.Bank(1), 0x668, 4), Hex("01 00 00 00"));
}

TEST(GoldenBanks, TwoRowsBank3) {
  TempProject p;
  p.CopyFixture("two_rows", "OPC_UA_Server.xml");
  p.CopyFixture("two_rows", "ParGen.xml");
  TImageCompiler c;
  ASSERT_EQ(c.Build(p.Dir()), std::nullopt);
  const std::vector<uint8_t> expected = Hex(
      "E9 12 02 00  10 00 0A 00  31 00 0A 00  58 02 00 00 "  // port 4841, 2 rows, NTP at +0x31, poll 600
      "05 00 00 00  64 00 04 00  00 00 51 00  3C 00 0A 00 "  // Int32 at 100, length 4, R/W + Swap + SwapAll
      "0B 00 00 00  CF 07 20 00  03 00 20 01  30 00 0A 00 "  // String node at 1999 bit 3, 32, SwapWord; no name
      "00 "                                                  // +0x30: the empty text
      "6E 74 70 2E 6C 61 6E 2E 69 6F 00 "                    // +0x31: "ntp.lan.io"
      "54 65 6D 70 00");                                     // +0x3C: "Temp"
  ASSERT_EQ(expected.size(), 65u);
  EXPECT_EQ(c.Bank(3), expected);
}

TEST(GoldenBanks, SecondBuildKeepsNothingOfTheFirst) {
  TempProject p;
  p.CopyFixture("one_slave", "EtherCAT_Master.xml");
  p.CopyFixture("two_rows", "OPC_UA_Server.xml");
  p.Write("ParGen.xml", test::ParGen("<Eth_Conn_Device_Name>first-build-host</Eth_Conn_Device_Name>"
                                     "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
                                     "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"
                                     "<OPC_UA_Server_Reset_Inactivity>1</OPC_UA_Server_Reset_Inactivity>"
                                     "<OPC_UA_Server_Reset_Inactivity_Time>5</OPC_UA_Server_Reset_Inactivity_Time>"
                                     "<NTP_Server_URL>ntp.first</NTP_Server_URL>"));
  TImageCompiler c;
  ASSERT_EQ(c.Build(p.Dir()), std::nullopt);
  ASSERT_EQ(c.Length(2), 223u);
  ASSERT_EQ(Slice(c.Bank(1), 0x668, 4), Hex("01 00 00 00"));

  // The only slave is disabled now: bank 2 is empty and the count drops to 0.
  std::ifstream in(p.Dir() / "EtherCAT_Master.xml");
  std::string xml((std::istreambuf_iterator<char>(in)), {});
  xml.replace(xml.find("<Enable>True</Enable>"), 21, "<Enable>False</Enable>");
  p.Write("EtherCAT_Master.xml", xml);
  ASSERT_EQ(c.Build(p.Dir()), std::nullopt);
  EXPECT_EQ(c.Length(2), 0u);
  EXPECT_EQ(Slice(c.Bank(1), 0x668, 4), Hex("00 00 00 00"));

  // Without any file the same compiler gives exactly the banks of an empty project.
  std::filesystem::remove(p.Dir() / "EtherCAT_Master.xml");
  std::filesystem::remove(p.Dir() / "OPC_UA_Server.xml");
  std::filesystem::remove(p.Dir() / "ParGen.xml");
  ASSERT_EQ(c.Build(p.Dir()), std::nullopt);
  EXPECT_EQ(c.Bank(1), DefaultBank1());
  EXPECT_EQ(c.Length(2), 0u);
  EXPECT_EQ(c.Bank(3), Hex("E8 12 00 00 10 00 0A 00 10 00 0A 00 0A 00 00 00 00"));
}

}  // namespace
}  // namespace rez
