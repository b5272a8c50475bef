// Value rules of banks 2 and 3: codes, flags, start-up command data and attribute fallbacks.
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "core/common/Text.h"
#include "core/image/ProjectXml.h"
#include "core/image/USaveBincc.h"

namespace rez {
namespace {

using test::Hex;
using test::Slice;

// Letters are matched without regard to case and the text is trimmed first, so "wo " and " wo"
// both give 1. Any other text, even empty, "R O" or "read", falls to 3, the same code as "rw".
TEST(ValueRules, AccessCodes) {
  const std::pair<const char*, int> cases[] = {
      {"RO", 2}, {"ro", 2}, {"WO", 1}, {"wo ", 1}, {" wo", 1}, {"rw", 3}, {"RW", 3}, {"", 3}, {"R O", 3}, {"read", 3},
  };
  // The text is printed between quotes, so a failing blank or padded case can be told apart in the
  // output.
  for (const auto& [text, code] : cases) EXPECT_EQ(CoEAccessCode(text), code) << '"' << text << '"';
}

// Matching ignores case ("udint" gives 7), but unlike the access codes the text is not trimmed: "
// INT" gives 1. That is the code BIT, "REAL", unknown names and the empty text all share.
TEST(ValueRules, EntryDataTypeCodes) {
  const std::pair<const char*, int> cases[] = {
      {"BIT", 1},   {"SINT", 2},  {"INT", 3},  {"DINT", 4},   {"USINT", 5},  {"UINT", 6},
      {"UDINT", 7}, {"udint", 7}, {"FLOAT32", 8}, {"STRING", 9}, {"bool", 1}, {"REAL", 1},
      {"", 1},      {" INT", 1},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(EntryTypeCode(text), code) << '"' << text << '"';
}

// Names must match exactly, case included: "int32" gives 0 like an unknown or empty name, so
// Boolean and every unrecognised type share code 0, and ByteString jumps to 14.
TEST(ValueRules, OpcUaTypeCodes) {
  const std::pair<const char*, int> cases[] = {
      {"Boolean", 0}, {"Signed Byte", 1}, {"Byte", 2},    {"Int16", 3},  {"UInt16", 4},
      {"Int32", 5},   {"UInt32", 6},      {"Int64", 7},   {"UInt64", 8}, {"Float", 9},
      {"Double", 10}, {"String", 11},     {"ByteString", 14}, {"int32", 0}, {"", 0}, {"Real", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(OpcUaTypeCode(text), code) << '"' << text << '"';
}

// Element texts are read as integers in place, without a copy; every text must give what the
// shared integer rule gives (with "#x" read as "0x" for the hexadecimal fields).
TEST(ValueRules, IntegersReadInPlaceFollowTheSharedRule) {
  // The list sits on the edges of both rules: the largest signed 32-bit value and one past it,
  // 0xFFFFFFFF and 0x100000000, prefixes with no digits, "#x" in the middle or without its zero,
  // signs, spaces and trailing junk. The default -7 is a value no case parses to, so a fallback
  // cannot pass for a real 0 or -1.
  const char* const texts[] = {
      "0",          "7",          "007",        "123456789",  "999999999",  "1234567890", "2147483647", "2147483648",
      "99999999999", "0x0",       "0x1f",       "0X1F",       "0xFFFFFFFF", "0x7FFFFFFF", "0x100000000", "0x",
      "#x",         "#x1A00",     "#X1a00",     "#xFFFFFFFF", "#x100000000", "0#x1",      "x1F",        "$1F",
      "",           " 1",         "1 ",         "+1",         "-1",         "1a",         "0x1g",       "12#x3",
      "0x00000000012", "#x0001A00",
  };
  for (const char* t : texts) {
    // Each helper gets the same default as the rule it must match, so agreement is checked on
    // failures as well as on numbers.
    EXPECT_EQ(TextInt(t, -7), StrToIntDef(t, -7)) << '"' << t << '"';
    EXPECT_EQ(TextHex(t, -7), EsiNumber(t, -7)) << '"' << t << '"';
  }
}

// A trimmed "true" in any case gives 1. Otherwise the text goes through an integer read, so "2"
// stays 2 and "0x10" gives 16, while "yes", the empty text and the ESI form "#x1" give 0.
TEST(ValueRules, FlagRule) {
  const std::pair<const char*, int> cases[] = {
      {"TRUE", 1}, {"true", 1}, {" True ", 1}, {"1", 1}, {"2", 2}, {"0", 0},
      {"False", 0}, {"", 0},    {"yes", 0},    {"#x1", 0}, {"0x10", 16},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(CoEFlag(text), value) << '"' << text << '"';
}

// The text is read as hexadecimal pairs, with a leading zero added when its length is odd, so
// "123" becomes "01" "23". A pair that is not hexadecimal still yields a byte, 0: "zz12" gives 00
// 12, and "1 2" is padded to "01 2", whose second pair " 2" gives 00.
TEST(ValueRules, StartUpCommandData) {
  const std::pair<const char*, const char*> cases[] = {
      {"0100", "01 00"}, {"123", "01 23"}, {"", ""},       {"A", "0A"},
      {"zz12", "00 12"}, {"ffFF", "FF FF"}, {"1 2", "01 00"},  // " 2" is not a hexadecimal pair
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(InitCommandData(text), Hex(bytes)) << '"' << text << '"';
}

// One enabled slave with the given device children (identity and lists filled in).
std::string OneSlave(const std::string& extra, const std::string& entry = "", const std::string& identity = "") {
  // Without an identity the four default fields 2, 3, 4 and 5 are written; a given identity
  // replaces all four at once. The entry text fills the single Entry of the single input PDO, and
  // extra lands after the empty output list, where the CoE block goes.
  return "<EtherCAT_Master><EtherCAT_List_Devices><EtherCAT_Device><Enable>True</Enable>" +
         (identity.empty() ? std::string("<Vendor_ID>2</Vendor_ID><Product_Code>3</Product_Code>"
                                         "<Revision_Number>4</Revision_Number><Node_Address>5</Node_Address>")
                           : identity) +
         "<ProcessData_Conf/><Mailbox_Conf/><ProcessData_List_Input><ProcessData_Input><Entry_List><Entry>" + entry +
         "</Entry></Entry_List></ProcessData_Input></ProcessData_List_Input><ProcessData_List_Output/>" + extra +
         "</EtherCAT_Device></EtherCAT_List_Devices></EtherCAT_Master>";
}

std::string CoE(const std::string& eds) {
  // Every CoE child is present but empty except EdsFile, so only the EDS name can change the bytes
  // these cases compare.
  return "<CoE><SdoInfo/><PdoAssign/><PdoConfig/><PdoUpload/><CompleteAccess/><SegmentedSdo/><DiagHistory/>"
         "<SdoUploadWithMaxLength/><TimeDistribution/><EdsFile>" + eds +
         "</EdsFile><DS402Channels/><CoE_Object_List/><InitCmd_List/></CoE>";
}

// One bank 2 check: the project file, the place and bytes to compare, and the expected total bank
// length.
struct SlaveCase {
  const char* name;
  std::string file;
  size_t offset;
  const char* bytes;
  size_t length;  // bank length
};
// Printing only the name keeps failure output free of the whole XML text.
void PrintTo(const SlaveCase& c, std::ostream* os) { *os << c.name; }

// With one entry the bank holds the 140-byte slave record, a 16-byte PDO at 140 and a 12-byte
// entry at 156, 168 bytes in all. Table pointers carry the bank 2 base, so the entry table at 156
// = 0x9C reads "9C 00 08 00" (0x8009C). The EDS name " Motör.eds " is trimmed to nine characters,
// with ö stored as the single byte F6; with its zero byte the name adds 10 bytes, giving 178.
const SlaveCase kSlaveCases[] = {
    // Identity takes the plain integer rule: an ESI "#x" text is unreadable there and gives -1.
    {"identity_without_hex_rule", OneSlave("", "", "<Vendor_ID>#x2</Vendor_ID><Product_Code>0xE0000001</Product_Code>"
                                                   "<Revision_Number></Revision_Number><Node_Address>65536</Node_Address>"),
     0, "FF FF FF FF 01 00 00 E0 FF FF FF FF 00 00 01 00", 140 + 16 + 12},
    {"entry_fallbacks", OneSlave(""), 156, "00 00 00 01 08 00 00 00 00 00 00 00", 168},
    {"bit_len_upper_cased", OneSlave("", "<Bit_Len>0x10</Bit_Len><Index>#x7000</Index><SubIndex>#x0A</SubIndex>"), 156,
     "00 70 0A 01 10 00 00 00 00 00 00 00", 168},
    {"alignment_missing", OneSlave(""), 140, "00 00 00 00 00 00 00 00 01 00 00 00 9C 00 08 00", 168},
    // Without CoE the whole CoE part of the record is zero and there is no name block.
    {"no_coe", OneSlave(""), 104, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                  "00 00 00 00 00 00 00 00", 168},
    {"eds_name_low_8_bits", OneSlave(CoE(" Motör.eds ")), 168, "4D 6F 74 F6 72 2E 65 64 73 00", 178},
};

class SlaveValues : public ::testing::TestWithParam<SlaveCase> {};

// Each case builds a project holding only EtherCAT_Master.xml, so bank 2 contains just that one
// slave and the compared bytes sit at fixed offsets.
TEST_P(SlaveValues, RecordBytes) {
  const SlaveCase& c = GetParam();
  test::TempProject p;
  p.Write("EtherCAT_Master.xml", c.file);
  TImageCompiler compiler;
  ASSERT_EQ(compiler.Build(p.Dir()), std::nullopt);
  EXPECT_EQ(compiler.Length(2), c.length);
  std::vector<uint8_t> expected = Hex(c.bytes);
  // Slice takes expected.size() bytes at the offset, so a case pins down only the part of the
  // record it is about.
  EXPECT_EQ(Slice(compiler.Bank(2), c.offset, expected.size()), expected);
}

// The generator returns the case name, which gtest shows as the test name; the names must
// therefore stay unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bank2, SlaveValues, ::testing::ValuesIn(kSlaveCases),
                         [](const ::testing::TestParamInfo<SlaveCase>& i) { return std::string(i.param.name); });

// One bank 3 row check: the attributes of a single row element and the record it must produce.
struct RowCase {
  const char* name;
  const char* row;
  const char* record;  // the 12 bytes before Add_Name, or "" when the row is left out
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// A record starts with the type code, then holds Position and Length as 16-bit values. "Real" is
// unknown and gives 0, and Length "abc" gives 1 while a missing Length gives 0. Lower-case "y"
// sets the swap flags (together 0x30 here), yet Enable must be exactly "Y": "y" or a missing
// Enable drops the row. "read/write" and "string" in lower case set no byte at all.
const RowCase kRowCases[] = {
    {"unknown_type_is_boolean", R"(Enable="Y" Type="Real" Position="5" Length="1")", "00 00 00 00 05 00 01 00 00 00 00 00"},
    {"length_not_a_number", R"(Enable="Y" Type="Byte" Length="abc")", "02 00 00 00 00 00 01 00 00 00 00 00"},
    {"length_missing", R"(Enable="Y" Type="Byte")", "02 00 00 00 00 00 00 00 00 00 00 00"},
    {"lower_case_swaps", R"(Enable="Y" Swap="y" SwapWord="y" SwapAll="n")", "00 00 00 00 00 00 00 00 00 00 30 00"},
    {"read_write_exact", R"(Enable="Y" ReadWrite="read/write" NodeType="string")", "00 00 00 00 00 00 00 00 00 00 00 00"},
    {"disabled_row", R"(Enable="N" Type="Byte")", ""},
    {"enable_missing", R"(Type="Byte")", ""},
    {"enable_lower_case", R"(Enable="y" Type="Byte")", ""},
};

class RowValues : public ::testing::TestWithParam<RowCase> {};

// The project has only OPC_UA_Server.xml, so bank 3 holds the header and at most this one row.
// Bytes 2 and 3 hold the row count, and the first record starts at 16.
TEST_P(RowValues, RecordBytes) {
  const RowCase& c = GetParam();
  test::TempProject p;
  p.Write("OPC_UA_Server.xml", std::string("<OPC_UA_Server><OPC_UA_Server_Variables><row ") + c.row +
                                   "/></OPC_UA_Server_Variables></OPC_UA_Server>");
  TImageCompiler compiler;
  ASSERT_EQ(compiler.Build(p.Dir()), std::nullopt);
  std::vector<uint8_t> expected = Hex(c.record);
  // A dropped row leaves the count at 0 and the bank at 17 bytes: the 16-byte header and the one
  // zero byte of the empty text.
  if (expected.empty()) {
    EXPECT_EQ(Slice(compiler.Bank(3), 2, 2), Hex("00 00"));
    EXPECT_EQ(compiler.Length(3), 17u);
  } else {
    EXPECT_EQ(Slice(compiler.Bank(3), 2, 2), Hex("01 00"));
    EXPECT_EQ(Slice(compiler.Bank(3), 16, 12), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Bank3, RowValues, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace rez
