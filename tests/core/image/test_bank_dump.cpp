// Decoding bank files back into fields: what dump-bank shows and what it flags.
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "core/image/BankDump.h"
#include "core/image/USaveBincc.h"

namespace rez {
namespace {

// Linear search that returns the first field with exactly this name, or nullptr when the dump has
// none; tests that go on to read the field check for nullptr first with ASSERT_NE.
const TBankField* Find(const TBankDump& d, const std::string& name) {
  for (const TBankField& f : d.fields)
    if (f.name == name) return &f;
  return nullptr;
}

class BankDumpTest : public ::testing::Test {
 protected:
  // Every test in the fixture starts from the same compiler, built from shared test data: one
  // EtherCAT slave and the two-row OPC UA and ParGen files. An ASSERT failure here stops the test
  // before its body runs.
  void SetUp() override {
    p.CopyFixture("one_slave", "EtherCAT_Master.xml");
    p.CopyFixture("two_rows", "OPC_UA_Server.xml");
    p.CopyFixture("two_rows", "ParGen.xml");
    ASSERT_EQ(c.Build(p.Dir()), std::nullopt);
  }
  test::TempProject p;
  TImageCompiler c;
};

TEST_F(BankDumpTest, BuiltBanksDecodeWithoutProblems) {
  for (int n = 1; n <= 3; ++n) {
    TBankDump d = DumpBank(n, c.Bank(n));
    // Only the first problem is printed, which is enough to tell which bank failed to decode.
    EXPECT_TRUE(d.problems.empty()) << "bank " << n << ": " << (d.problems.empty() ? "" : d.problems[0]);
  }
  TBankDump b1 = DumpBank(1, c.Bank(1));
  EXPECT_TRUE(b1.hasChecksum);
  EXPECT_EQ(b1.storedChecksum, b1.computedChecksum);
  ASSERT_NE(Find(b1, "host_name"), nullptr);
  EXPECT_EQ(Find(b1, "host_name")->text, "zor4410");
  EXPECT_EQ(Find(b1, "ip_address")->text, "10.1.2.3");

  TBankDump b2 = DumpBank(2, c.Bank(2));
  const TBankField* data = Find(b2, "slave[0].CoE.init_command[0].dataAddress");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->kind, TBankField::Address);
  EXPECT_EQ(data->value, 0x800DDu);
  // The decoder must report both the field's own position, 0xD1 + 8 in bank 2, and the stored
  // value 0x800DD.
  EXPECT_EQ(data->offset, 0xD1u + 8);
  EXPECT_EQ(Find(b2, "slave[0].CoE.init_command[0].data")->text, "01 00");
  EXPECT_EQ(Find(b2, "slave[0].ProcessDataIn[0].entry[1].position")->value, 1999u);

  TBankDump b3 = DumpBank(3, c.Bank(3));
  EXPECT_EQ(Find(b3, "NTP")->text, "ntp.lan.io");
  EXPECT_EQ(Find(b3, "Variables[0].Name")->text, "Temp");
  EXPECT_EQ(Find(b3, "Variables[1].Name"), nullptr);  // points at the shared empty text
}

// Several slaves, with and without CoE: every address the compiler assigned is where the
// decoder, walking the bytes on its own, finds the next part.
TEST(BankDump, SeveralSlavesLineUp) {
  test::TempProject p;
  p.CopyFixture("one_slave", "EtherCAT_Master.xml");
  std::ifstream in(p.Dir() / "EtherCAT_Master.xml");
  std::string xml((std::istreambuf_iterator<char>(in)), {});
  // Takes the text from the EtherCAT_Device opening tag that follows the first device's closing
  // tag up to the list's closing tag; this text is copied below as the extra slaves.
  size_t begin = xml.find("<EtherCAT_Device>", xml.find("</EtherCAT_Device>"));
  size_t end = xml.find("</EtherCAT_List_Devices>");
  std::string slave = xml.substr(begin, end - begin);
  // The same slave, cut just before its CoE element and closed again, so it has no CoE part.
  std::string noCoE = slave.substr(0, slave.find("<CoE>")) + "</EtherCAT_Device>";
  std::string twoOutputs = slave;
  // pdo spans every input PDO of the copied slave; renaming its tags below turns that text into
  // output PDOs.
  std::string pdo = slave.substr(slave.find("<ProcessData_Input>"),
                                 slave.find("</ProcessData_List_Input>") - slave.find("<ProcessData_Input>"));
  std::string out = pdo;
  const std::string tag = "ProcessData_Input>";
  for (size_t at; (at = out.find(tag)) != std::string::npos;) out.replace(at, tag.size(), "ProcessData_Output>");
  // 26 is the length of "<ProcessData_List_Output/>". That empty list is replaced by two copies of
  // the renamed PDOs.
  twoOutputs.replace(twoOutputs.find("<ProcessData_List_Output/>"), 26,
                     "<ProcessData_List_Output>" + out + out + "</ProcessData_List_Output>");
  // The copies go in before the list's closing tag in the order noCoE, twoOutputs, slave, so they
  // become slave[1], slave[2] and slave[3] after the fixture's slave[0].
  xml.insert(end, noCoE + twoOutputs + slave);
  p.Write("EtherCAT_Master.xml", xml);

  TImageCompiler c;
  ASSERT_EQ(c.Build(p.Dir()), std::nullopt);
  ASSERT_EQ(c.EtherCAT().Devices().size(), 4u);
  // 223 for each full slave, 2 output PDOs with 2 entries each more for one, no CoE part for one.
  EXPECT_EQ(c.Length(2), 223u * 3 + (2 * 16 + 4 * 12) + (140 + 16 + 24));
  TBankDump d = DumpBank(2, c.Bank(2));
  EXPECT_TRUE(d.problems.empty()) << (d.problems.empty() ? "" : d.problems[0]);
  EXPECT_EQ(Find(d, "slave[2].ProcessDataOut[1].entry[1].position")->value, 1999u);
  EXPECT_EQ(Find(d, "slave[1].CoE.EdeFileAddress")->value, 0u);
  // Bank 1 at 0x668 must hold 4, little-endian, which matches the four devices checked above.
  EXPECT_EQ(test::Slice(c.Bank(1), 0x668, 4), test::Hex("04 00 00 00"));
}

// Each case damages a copy of a built bank, either by cutting it to the given length or by
// flipping bit 0x40 of one byte. The decoder must then list a problem containing the given text
// instead of reading through the damage.
TEST_F(BankDumpTest, DamageIsReportedNotFollowed) {
  struct Damage {
    int bank;
    size_t offset;  // byte changed, or the length cut to (when cut)
    bool cut;
    const char* problem;
  };
  const Damage cases[] = {
      {1, 0x100, false, "checksum is"},
      {1, 2047, true, "bank 1 is 2047 bytes"},
      {2, 96, false, "does not end a slave table"},     // first ProcessDataInAdd
      {2, 136, false, "init_command_address is"},       // start-up command table moved
      {2, 222, true, "data runs past the end"},
      {2, 124, false, "runs past the end"},             // object count far too large
      {3, 8, false, "NTP is"},                          // Add_NTP
      {3, 60, true, "not terminated"},
      {3, 2, false, "runs past the end"},               // Num_Var
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> b = c.Bank(d.bank);
    if (d.cut)
      b.resize(d.offset);
    else
      b[d.offset] ^= 0x40;
    TBankDump dump = DumpBank(d.bank, b);
    std::string all;
    for (const std::string& s : dump.problems) all += s + "\n";
    // Joining the problems lets one substring search cover all of them, and a failure prints every
    // problem found.
    EXPECT_NE(all.find(d.problem), std::string::npos) << "bank " << d.bank << " at " << d.offset << ":\n" << all;
  }
}

}  // namespace
}  // namespace rez
