/*
 * Table-driven tests for the text helpers: integer parsing with a default, ESI boolean and number
 * text, index formatting, IPv4 splitting and DecodeTextFile's choice of encoding. Each case
 * streams its input on failure, so the failing row is named.
 */
#include <gtest/gtest.h>

#include "core/common/Text.h"
#include "core/common/TextCodec.h"

using namespace rez;

TEST(StrToIntDef, ReadsDecimalHexAndFallsBackToTheDefault) {
  // Hex input is read as a 32-bit pattern, so 0xFFFFFFFF gives -1, while decimal 2147483648
  // overflows and gives the default -99; leading spaces are accepted, but any leftover text, even
  // one trailing space, gives the default.
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"0", 0},
      {"  42", 42},
      {"+7", 7},
      {"-12", -12},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0X10", 16},
      {"-0x10", -16},
      {"0xFFFFFFFF", -1},             // a 32-bit pattern, as vendor ids need
      {"0xE0000001", -536870911},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", -99},            // decimal overflow
      {"0x100000000", -99},           // hex beyond 32 bits
      {"", -99},
      {"   ", -99},
      {"12 ", -99},                   // trailing characters
      {"1.5", -99},
      {"0x", -99},
      {"$", -99},
      {"abc", -99},
      {"--1", -99},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -99), c.expected) << '"' << c.text << '"';
}

TEST(EsiRules, BooleanNumberAndIndexText) {
  // Surrounding spaces and any letter case of "true" are accepted, as is "1"; "yes", "0" and the
  // empty text are false.
  EXPECT_TRUE(EsiBool(" true "));
  EXPECT_TRUE(EsiBool("TRUE"));
  EXPECT_TRUE(EsiBool("1"));
  EXPECT_FALSE(EsiBool("yes"));
  EXPECT_FALSE(EsiBool("0"));
  EXPECT_FALSE(EsiBool(""));
  // The "#x" prefix becomes "0x" and the digits keep their case; "#x" with no digits gives the
  // default -1.
  EXPECT_EQ(EsiNumberText("#x1A00"), "0x1A00");
  EXPECT_EQ(EsiNumberText("#X1a"), "0x1a");
  EXPECT_EQ(EsiNumber("#x7000", -1), 0x7000);
  EXPECT_EQ(EsiNumber("#x", -1), -1);
  EXPECT_EQ(EsiNumber("16", -1), 16);
  // The output is padded to at least four uppercase hex digits but never cut: 0x12345 keeps all
  // five.
  EXPECT_EQ(IndexText(0x1a), "0x001A");
  EXPECT_EQ(IndexText(0x1A00), "0x1A00");
  EXPECT_EQ(IndexText(0x12345), "0x12345");
}

TEST(SplitIpAddress, ExactRules) {
  struct Case {
    const char* text;
    bool valid;
    std::array<std::string, 4> parts;
  } cases[] = {
      {"192.168.2.205", true, {"192", "168", "2", "205"}},
      {" 192 . 168 . 2 . 205 ", true, {"192", "168", "2", "205"}},
      {"0.0.0.0", true, {"0", "0", "0", "0"}},
      {"1.2.3.256", false, {"1", "2", "3", "256"}},
      {"1.2.3", false, {"1", "2", "", ""}},
      {"1.2.3.4.5", false, {"1", "2", "3", "4.5"}},
      {"a.b.c.d", false, {"a", "b", "c", "d"}},
      {"1.2..4", false, {"1", "2", "", "4"}},
      {"nodots", false, {"", "", "", ""}},
  };
  // The parts are filled even when the address is invalid: "1.2.3.4.5" leaves "4.5" in the last
  // part, missing parts stay empty, "nodots" leaves all four empty, spaces around parts are
  // trimmed, and 256 is out of range.
  for (const auto& c : cases) {
    std::array<std::string, 4> parts;
    EXPECT_EQ(Split_IP_Address(c.text, parts), c.valid) << c.text;
    EXPECT_EQ(parts, c.parts) << c.text;
  }
}

TEST(TextCodec, DecodesByBomValidityOrWindows1252) {
  // One case for each path the test name gives: input starting with a recognised mark is converted
  // and the mark dropped, valid UTF-8 is kept as it is, and anything else is read as Windows-1252.
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF\xC3\x84"), "\xC3\x84");
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE\xC4\x00", 4)), "\xC3\x84");
  EXPECT_EQ(DecodeTextFile(std::string("\xFE\xFF\x00\xC4", 4)), "\xC3\x84");
  EXPECT_EQ(DecodeTextFile("\xC3\x84"), "\xC3\x84");               // valid UTF-8 stays
  EXPECT_EQ(DecodeTextFile("\x80\xC4"), "\xE2\x82\xAC\xC3\x84");   // Windows-1252: € and Ä
  EXPECT_EQ(DecodeTextFile(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
  // Code points are counted, not bytes: six bytes here make three.
  EXPECT_EQ(CodePointCount("a\xC3\x84\xE2\x82\xAC"), 3u);
}
