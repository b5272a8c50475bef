// A build that cannot be done right writes nothing: unreadable files, missing required
// elements, banks too large for their room, bank files that cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "core/image/USaveBincc.h"

namespace rez {
namespace {

using ::testing::HasSubstr;

// The bin folder holds what an earlier update left there.
void PutOldBanks(const test::TempProject& p) {
  // Writes a short known text into each bank file, so a test can show that a failed build left
  // them untouched.
  for (int n = 1; n <= 3; ++n) p.Write("bin/bank" + std::to_string(n) + ".bin", "old " + std::to_string(n));
}

// Besides their content, the bin folder must hold exactly the three bank files, so a failed build
// leaves no temporary files behind.
void ExpectOldBanks(const test::TempProject& p) {
  for (int n = 1; n <= 3; ++n) {
    std::vector<uint8_t> b = p.Read("bin/bank" + std::to_string(n) + ".bin");
    EXPECT_EQ(std::string(b.begin(), b.end()), "old " + std::to_string(n));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.Dir() / "bin"), {}), 3) << "temporary files left";
}

// One bad input: the test name, the project file it replaces, the text written into that file, and
// each substring the error message must contain.
struct BadFile {
  const char* name;
  const char* file;
  std::string content;
  std::vector<std::string> message;  // parts the message must hold
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

const std::string kSlaveHead = "<EtherCAT_Master>\n<EtherCAT_List_Devices>\n  <EtherCAT_Device><Enable>True</Enable>";

const BadFile kBadFiles[] = {
    {"pargen_not_well_formed", "ParGen.xml", "<Par_Gen>\n<A>\n</Par_Gen>\n", {"ParGen.xml", "line 3, column"}},
    {"opcua_not_well_formed", "OPC_UA_Server.xml", "<OPC_UA_Server>\n  <row Enable=Y/>", {"OPC_UA_Server.xml", "line 2, column"}},
    {"ethercat_empty_file", "EtherCAT_Master.xml", "", {"EtherCAT_Master.xml", "line 1, column 1"}},
    {"opcua_without_variables", "OPC_UA_Server.xml", "<OPC_UA_Server>\n</OPC_UA_Server>",
     {"OPC_UA_Server.xml: line 1, column 1: OPC_UA_Server has no OPC_UA_Server_Variables element"}},
    {"opcua_other_root", "OPC_UA_Server.xml", "<Server><OPC_UA_Server_Variables/></Server>",
     {"OPC_UA_Server.xml", "has no OPC_UA_Server element"}},
    {"ethercat_without_list", "EtherCAT_Master.xml", "<EtherCAT_Master/>", {"has no EtherCAT_List_Devices element"}},
    {"slave_without_enable", "EtherCAT_Master.xml",
     "<EtherCAT_Master><EtherCAT_List_Devices>\n<EtherCAT_Device/></EtherCAT_List_Devices></EtherCAT_Master>",
     {"line 2, column 1: EtherCAT_Device has no Enable element"}},
    {"enabled_slave_without_vendor", "EtherCAT_Master.xml", kSlaveHead + "</EtherCAT_Device></EtherCAT_List_Devices></EtherCAT_Master>",
     {"EtherCAT_Master.xml: line 3, column 3: EtherCAT_Device has no Vendor_ID element"}},
    {"coe_without_start_up_commands", "EtherCAT_Master.xml",
     kSlaveHead + "<Vendor_ID/><Product_Code/><Revision_Number/><Node_Address/><ProcessData_Conf/><Mailbox_Conf/>"
                  "<ProcessData_List_Input/><ProcessData_List_Output/><CoE><SdoInfo/><PdoAssign/><PdoConfig/><PdoUpload/>"
                  "<CompleteAccess/><SegmentedSdo/><DiagHistory/><SdoUploadWithMaxLength/><TimeDistribution/><EdsFile/>"
                  "<DS402Channels/><CoE_Object_List/></CoE></EtherCAT_Device></EtherCAT_List_Devices></EtherCAT_Master>",
     {"CoE has no InitCmd_List element"}},
    {"pdo_without_entry_list", "EtherCAT_Master.xml",
     kSlaveHead + "<Vendor_ID/><Product_Code/><Revision_Number/><Node_Address/><ProcessData_Conf/><Mailbox_Conf/>"
                  "<ProcessData_List_Input/><ProcessData_List_Output><ProcessData_Output/></ProcessData_List_Output>"
                  "</EtherCAT_Device></EtherCAT_List_Devices></EtherCAT_Master>",
     {"ProcessData_Output has no Entry_List element"}},
};

class BuildFailure : public ::testing::TestWithParam<BadFile> {};

// Each bad file is written alone into a project that already has old banks. BuildAndWriteImage
// must return an error holding every listed part and must leave the bin folder exactly as it was.
TEST_P(BuildFailure, NamesTheFileAndWritesNothing) {
  const BadFile& c = GetParam();
  test::TempProject p;
  PutOldBanks(p);
  p.Write(c.file, c.content);
  std::optional<std::string> err = BuildAndWriteImage(p.Dir());
  ASSERT_TRUE(err.has_value());
  for (const std::string& part : c.message) EXPECT_THAT(*err, HasSubstr(part));
  ExpectOldBanks(p);
}

INSTANTIATE_TEST_SUITE_P(Files, BuildFailure, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// One slave whose single input PDO has `entries` entries and whose EDS name has `edsChars`
// characters: 140 + 16 + 12 x entries + edsChars + 1 bytes.
std::string BigSlave(int entries, int edsChars) {
  // A slave with only the elements the build requires, which keeps the byte count to the formula
  // above.
  std::string xml =
      "<EtherCAT_Master><EtherCAT_List_Devices><EtherCAT_Device><Enable>True</Enable><Vendor_ID/><Product_Code/>"
      "<Revision_Number/><Node_Address/><ProcessData_Conf/><Mailbox_Conf/><ProcessData_List_Input><ProcessData_Input>"
      "<Entry_List>";
  // Empty Entry elements; each one adds 12 bytes to bank 2 in the size formula.
  for (int i = 0; i < entries; ++i) xml += "<Entry/>";
  xml += "</Entry_List></ProcessData_Input></ProcessData_List_Input><ProcessData_List_Output/><CoE><SdoInfo/>"
         "<PdoAssign/><PdoConfig/><PdoUpload/><CompleteAccess/><SegmentedSdo/><DiagHistory/><SdoUploadWithMaxLength/>"
         "<TimeDistribution/><EdsFile>" +
         std::string(static_cast<size_t>(edsChars), 'e') +
         "</EdsFile><DS402Channels/><CoE_Object_List/><InitCmd_List/></CoE></EtherCAT_Device>"
         "</EtherCAT_List_Devices></EtherCAT_Master>";
  return xml;
}

TEST(BankRoom, Bank2FillsExactlyTheRoomBelowBank3) {
  test::TempProject p;
  // 140 + 16 + 12 × 10909 + 7 + 1 = 131072 = 0x20000, exactly the room. The build succeeds, and
  // both the reported length and the written bank2.bin have that size.
  p.Write("EtherCAT_Master.xml", BigSlave(10909, 7));  // 131072 bytes
  TImageLengths lengths;
  ASSERT_EQ(BuildAndWriteImage(p.Dir(), &lengths), std::nullopt);
  EXPECT_EQ(lengths.bank2, 0x20000u);
  EXPECT_EQ(p.Read("bin/bank2.bin").size(), 0x20000u);
}

TEST(BankRoom, Bank2OneByteTooLargeIsRefused) {
  test::TempProject p;
  PutOldBanks(p);
  // One more EDS character makes 131073 bytes, one byte over the room below bank 3 at 0xA0000. The
  // message must give both sizes and that address.
  p.Write("EtherCAT_Master.xml", BigSlave(10909, 8));  // 131073 bytes
  std::optional<std::string> err = BuildAndWriteImage(p.Dir());
  ASSERT_TRUE(err.has_value());
  EXPECT_THAT(*err, HasSubstr("Bank 2 is 131073 bytes"));
  EXPECT_THAT(*err, HasSubstr("131072 bytes (0x20000)"));
  EXPECT_THAT(*err, HasSubstr("bank 3 at 0xA0000"));
  ExpectOldBanks(p);
}

TEST(BankRoom, Bank3LargerThanItsBufferIsRefused) {
  test::TempProject p;
  PutOldBanks(p);
  // A single enabled row whose name alone is 0x80000 characters pushes bank 3 to 524322 bytes,
  // past its 0x80000-byte buffer.
  p.Write("OPC_UA_Server.xml", "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" Name=\"" +
                                   std::string(0x80000, 'n') + "\"/></OPC_UA_Server_Variables></OPC_UA_Server>");
  TImageCompiler c;
  std::optional<std::string> err = c.Build(p.Dir());
  ASSERT_TRUE(err.has_value());
  EXPECT_THAT(*err, HasSubstr("Bank 3 is 524322 bytes"));
  EXPECT_THAT(*err, HasSubstr("524288 bytes (0x80000) of its buffer"));
  // Once Build has failed, Write refuses with a fixed message instead of writing anything.
  EXPECT_EQ(c.Write(p.Dir()), std::optional<std::string>("The configuration image has not been built."));
  ExpectOldBanks(p);
}

TEST(BankFiles, MissingBinFolderIsReportedWithTheSystemText) {
  test::TempProject p;
  // bin is empty, so remove deletes it. Writing bank1.bin then fails, and the message must carry
  // the system's text for a missing file.
  std::filesystem::remove(p.Dir() / "bin");
  std::optional<std::string> err = BuildAndWriteImage(p.Dir());
  ASSERT_TRUE(err.has_value());
  EXPECT_THAT(*err, HasSubstr("bank1.bin"));
  EXPECT_THAT(*err, HasSubstr(std::strerror(ENOENT)));
}

TEST(BankFiles, AllOrNone) {
  test::TempProject p;
  std::filesystem::create_directories(p.Dir() / "a");
  p.Write("a/x", "old x");
  p.Write("a/y", "old y");
  std::vector<uint8_t> nx{1, 2}, ny{3}, nz{4};
  // The third file cannot be written: the first two keep their old content.
  std::optional<std::string> err = WriteFilesTogether({p.Dir() / "a" / "x", p.Dir() / "a" / "y", p.Dir() / "missing" / "z"},
                                                      {&nx, &ny, &nz});
  ASSERT_TRUE(err.has_value());
  EXPECT_THAT(*err, HasSubstr("z: "));
  EXPECT_EQ(p.Read("a/x"), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'x'}));
  EXPECT_EQ(p.Read("a/y"), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'y'}));
  // Only x and y may remain, so the failed batch must not leave a temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.Dir() / "a"), {}), 2);
  // And when all can be written, all are replaced.
  ASSERT_EQ(WriteFilesTogether({p.Dir() / "a" / "x", p.Dir() / "a" / "y"}, {&nx, &ny}), std::nullopt);
  EXPECT_EQ(p.Read("a/x"), nx);
  EXPECT_EQ(p.Read("a/y"), ny);
  // The successful batch also leaves only the two target files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(p.Dir() / "a"), {}), 2);
}

}  // namespace
}  // namespace rez
