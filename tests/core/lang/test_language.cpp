/*
 * Checks the message table: 5900 entries built in English, with a single blank in every unused
 * entry, Get and Put ignoring indexes outside the table, and BuildEnglish restoring the built-in
 * texts. Language text is applied line by line, and each line of the form "STR<index> = text"
 * overwrites one entry. ApplyLanguageFile first decodes the file's encoding into UTF-8 and then
 * applies the text the same way. SelectLanguage rebuilds English before it loads a file, falls
 * back to English.lng and rewrites the name it was given. FormatMessage fills %d placeholders.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/lang/ULanguage.h"
#include "support/TestFiles.h"

using namespace rez;
namespace fs = std::filesystem;
using rez::test::TempDir;

namespace {

// Every entry that a window of this model shows: none of them may be the unused " ".
const std::vector<std::pair<int, int>> kShownRanges = {
    {0, 5},       {9, 26},      {71, 72},     {100, 110},   {200, 207},   {300, 321},   {400, 424},
    {827, 831},   {856, 874},   {1051, 1058}, {1229, 1229}, {1243, 1255}, {1336, 1336}, {1341, 1343},
    {1500, 1502}, {1600, 1603}, {1606, 1606}, {1614, 1624}, {1632, 1637}, {4500, 4507}, {4510, 4520},
    {4527, 4529}, {4531, 4534}, {4539, 4539}, {5300, 5318}, {5327, 5427}, {5500, 5509}, {5600, 5615},
    {5700, 5713}, {5718, 5722}, {5728, 5729}, {5800, 5810}};

}  // namespace

// Ranges are inclusive at both ends; each listed index must have real text, neither empty nor the
// blank.
TEST(EnglishTable, HasEveryShownTextAndBlanksElsewhere) {
  TMessageTable t;
  ASSERT_EQ(t.Size(), 5900);
  std::vector<bool> shown(5900, false);
  for (auto [a, b] : kShownRanges)
    for (int i = a; i <= b; ++i) {
      shown[i] = true;
      EXPECT_NE(t.Get(i), " ") << "message " << i << " is shown but has no text";
      EXPECT_FALSE(t.Get(i).empty()) << i;
    }
  // Entries of other models' editors and gaps in the blocks hold the single blank.
  for (int i : {6, 27, 70, 78, 425, 1503, 1700, 3000, 5224, 5319, 5899}) {
    EXPECT_FALSE(shown[i]);
    EXPECT_EQ(t.Get(i), " ") << i;
  }
}

// Texts are kept byte for byte: the trailing blank of 9, the double space of 5611, the %d
// placeholders of 4527, and entries such as 5408 and 5406 that share one text.
TEST(EnglishTable, KeepsBlanksAndPlaceholdersExactly) {
  TMessageTable t;
  EXPECT_EQ(t.Get(9), "None Configuration Opened ");
  EXPECT_EQ(t.Get(11), "Opened Configuration of the Converter : ");
  EXPECT_EQ(t.Get(306), " / ");
  EXPECT_EQ(t.Get(317), " to ");
  EXPECT_EQ(t.Get(5611), "List of  available Module for the Selected Slot");
  EXPECT_EQ(t.Get(4527), "Error row %d!! Position Must be Between 0 and %d");
  EXPECT_EQ(t.Get(5408), t.Get(5406));
  EXPECT_EQ(t.Get(3), "Step 3");
}

// Writes outside 0..5899 are dropped, and reads there give the blank. BuildEnglish overwrites
// every entry, so the value put into 5899 is lost.
TEST(MessageTable, GetAndPutOutsideTheTable) {
  TMessageTable t;
  t.Put(-1, "x");
  t.Put(5900, "x");
  EXPECT_EQ(t.Get(-1), " ");
  EXPECT_EQ(t.Get(5900), " ");
  t.Put(5899, "last");
  EXPECT_EQ(t.Get(5899), "last");
  t.BuildEnglish();
  EXPECT_EQ(t.Get(5899), " ");
}

struct LineCase {
  const char* line;
  int index;             // entry to look at
  const char* expected;  // nullptr: unchanged English text
};

class LanguageLine : public ::testing::TestWithParam<LineCase> {};

// The English text is read before the line is applied, so a nullptr case checks that nothing
// changed without spelling that text out.
TEST_P(LanguageLine, FollowsTheGrammar) {
  const LineCase& c = GetParam();
  TMessageTable t;
  std::string before = t.Get(c.index);
  t.ApplyLanguageText(c.line);
  EXPECT_EQ(t.Get(c.index), c.expected ? std::string(c.expected) : before) << "line: " << c.line;
}

// A line is trimmed of blanks and tabs and must start with upper-case "STR". The last character
// before "=" is dropped, and the rest, trimmed, is the decimal index: "STR18=" gives index 1, and
// a two-byte é counts as one character. Indexes outside 0..5899, signs and hexadecimal are
// refused. "/#/" starts a comment, and a value that is empty after trimming changes nothing. Text
// between two "¶" is taken as is, so "¶¶" sets an empty text; after an unclosed "¶" the rest is
// lost.
const LineCase kLineCases[] = {
    LineCase{"STR18 = Errore!", 18, "Errore!"},
    LineCase{" \t STR18 = Errore! \t ", 18, "Errore!"},
    // The character in front of "=" is dropped: "STR18=" is index 1.
    LineCase{"STR18=Errore!", 1, "Errore!"},
    LineCase{"STR18=Errore!", 18, nullptr},
    LineCase{"STR18\xC3\xA9= x", 18, "x"},  // a multi-byte character in front of "=" counts as one
    LineCase{"str18 = Errore!", 18, nullptr},
    LineCase{"xSTR18 = Errore!", 18, nullptr},
    LineCase{"STR18 Errore!", 18, nullptr},
    LineCase{"STR = x", 0, nullptr},
    LineCase{"STR1= x", 1, nullptr},  // "1" is the dropped character: no index left
    LineCase{"STR 18  = padded index", 18, "padded index"},
    LineCase{"STR0x12 = hex", 18, nullptr},
    LineCase{"STR5899 = last", 5899, "last"},
    LineCase{"STR5900 = out", 5899, nullptr},
    LineCase{"STR-1 = neg", 0, nullptr},
    LineCase{"STR99999999999 = overflow", 0, nullptr},
    LineCase{"STR12 =    ", 12, nullptr},
    LineCase{"STR10 = Hello /#/ comment", 10, "Hello"},
    LineCase{"STR10 = /#/ comment", 10, nullptr},
    LineCase{"STR10 = a /#/ b /#/ c", 10, "a"},
    LineCase{"STR9 = \xC2\xB6None \xC2\xB6", 9, "None "},
    LineCase{"STR9 = a\xC2\xB6z", 9, "a"},
    LineCase{"STR9 = \xC2\xB6  word  \xC2\xB6", 9, "  word  "},
    LineCase{"STR9 = \xC2\xB6\xC2\xB6", 9, ""},
    LineCase{"STR12 = a = b", 12, "a = b"},
    LineCase{"STR12 = Caf\xC3\xA8 \xE2\x82\xAC", 12, "Caf\xC3\xA8 \xE2\x82\xAC"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LanguageLine, ::testing::ValuesIn(kLineCases));

// CRLF, a lone CR and LF all end a line. For index 12 the later "uno" replaces "one", while a
// later line for 13 whose value is only a comment leaves "two". Index 15 is never named and keeps
// its English text.
TEST(LanguageText, LaterLinesWinAndEveryLineEndCounts) {
  TMessageTable t;
  t.ApplyLanguageText(
      "STR12 = one\r\nSTR13 = two\rSTR14 = three\nnoise\n\nSTR12 = uno\nSTR13 = /#/ only a comment");
  EXPECT_EQ(t.Get(12), "uno");
  EXPECT_EQ(t.Get(13), "two");
  EXPECT_EQ(t.Get(14), "three");
  EXPECT_EQ(t.Get(15), "New Configuration");
}

struct EncodingCase {
  const char* name;
  std::string bytes;
  const char* expected;
};

// Writes the byte-order mark first, FE FF for big endian and FF FE for little endian, then each
// 16-bit unit with its bytes in that order.
std::string Utf16(const std::u16string& s, bool be) {
  std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += be ? hi : lo;
    out += be ? lo : hi;
  }
  return out;
}

// Whatever the encoding, the expected text is UTF-8. In the cp1252 case E8 becomes è, 80 becomes €
// and B6 is the "¶" delimiter, so " cut" after the second one is dropped while the blank before it
// stays.
TEST(LanguageFile, ReadsEveryEncoding) {
  const std::vector<EncodingCase> cases = {
      {"utf8 bom", "\xEF\xBB\xBFSTR18 = Errore \xC3\xA8\r\n", "Errore \xC3\xA8"},
      {"utf8 plain", "STR18 = Errore \xC3\xA8\n", "Errore \xC3\xA8"},
      {"cp1252",
       "STR18 = \xB6"
       "Errore \xE8 \x80 \xB6 cut\n",
       "Errore \xC3\xA8 \xE2\x82\xAC "},
      {"utf16 le", Utf16(u"STR18 = Errore \u00E8\r\nSTR9 = \u00B6x \u00B6\r\n", false), "Errore \xC3\xA8"},
      {"utf16 be", Utf16(u"STR18 = Errore \u00E8\r\n", true), "Errore \xC3\xA8"},
  };
  TempDir d;
  for (const auto& c : cases) {
    TMessageTable t;
    // Every case rewrites the same x.lng; true means the file was read.
    ASSERT_TRUE(t.ApplyLanguageFile(d.Write("x.lng", c.bytes))) << c.name;
    EXPECT_EQ(t.Get(18), c.expected) << c.name;
  }
  TMessageTable t;
  // In UTF-16 as well, "¶" keeps the trailing blank of "x ".
  ASSERT_TRUE(t.ApplyLanguageFile(d.Write("x.lng", Utf16(u"STR9 = \u00B6x \u00B6\r\n", false))));
  EXPECT_EQ(t.Get(9), "x ");
}

TEST(SelectLanguage, FallsBackToEnglish) {
  TempDir d;
  d.Write("Italiano.lng", "STR18 = Errore! Progetto non valido\n");
  d.Write("English.lng", "STR18 = Error from English.lng\n");
  fs::create_directories(d.path / "Broken.lng");  // exists, but cannot be read as a file

  struct Case {
    std::string name, expectedName, expected18;
  } cases[] = {
      {"Italiano", "Italiano", "Errore! Progetto non valido"},
      {"Deutsch", "English", "Error from English.lng"},
      {"Broken", "English", "Error from English.lng"},
      {"../lang_outside", "English", "Error from English.lng"},
      {"", "English", "Error from English.lng"},
  };
  for (const auto& c : cases) {
    TMessageTable t;
    t.Put(19, "stale");
    std::string name = c.name;
    t.SelectLanguage(d.path, name);
    EXPECT_EQ(name, c.expectedName) << c.name;
    EXPECT_EQ(t.Get(18), c.expected18) << c.name;
    EXPECT_EQ(t.Get(19), "New Version Available. Click Here for more Details") << "rebuilt in English first";
  }

  // With English.lng gone the name still becomes "English", and entry 18 keeps the built-in
  // English text.
  fs::remove(d.path / "English.lng");
  TMessageTable t;
  std::string name = "Deutsch";
  t.SelectLanguage(d.path, name);
  EXPECT_EQ(name, "English");
  EXPECT_EQ(t.Get(18), "Error! Project not Valid");
}

TEST(LanguageFile, HostileInputLoadsWhatMatches) {
  TMessageTable t;
  // Binary garbage around one good line.
  std::mt19937 rng(4410);
  // The fixed seed makes the 200000 random bytes on each side the same on every run. Some of them
  // are line ends, yet the good line still stands on its own between its two "\n".
  std::string garbage;
  for (int i = 0; i < 200000; ++i) garbage += static_cast<char>(rng());
  t.ApplyLanguageText(garbage + "\nSTR20 = good\n" + garbage);
  EXPECT_EQ(t.Get(20), "good");

  // A million near misses of the grammar (about 12 MB), then one line that matches.
  std::string near;
  const char* misses[] = {"STR12=",    "STR12 =", "STR  = x", "STR12 = /#/", "STR99999 = x",
                          "str12 = x", "STR12 x", "STRx = y", "STR1 2 = x"};
  // The nine misses repeat in turn. "STR12=" targets index 1 with an empty value, so the checks on
  // 1 and 12 show that none of the misses changed anything.
  for (int i = 0; i < 1000000; ++i) {
    near += misses[i % 9];
    near += '\n';
  }
  near += "STR21 = found";
  t.ApplyLanguageText(near);
  EXPECT_EQ(t.Get(21), "found");
  EXPECT_EQ(t.Get(12), "Information");
  EXPECT_EQ(t.Get(1), "Step 1");
}

// Each %d takes the next integer in order. Extra integers are ignored, a %d with no integer left
// stays as written, and "%%" is copied unchanged rather than read as an escape: "100%% %d%d" gives
// "100%% 45".
TEST(FormatMessage, ReplacesPlaceholdersInOrder) {
  EXPECT_EQ(FormatMessage("Error row %d!! Position Must be Between 0 and %d", {7, 1999}),
            "Error row 7!! Position Must be Between 0 and 1999");
  EXPECT_EQ(FormatMessage("Row %d", {-3, 5}), "Row -3");
  EXPECT_EQ(FormatMessage("a %d b %d", {1}), "a 1 b %d");
  EXPECT_EQ(FormatMessage("100%% %d%d", {4, 5}), "100%% 45");
  EXPECT_EQ(FormatMessage("", {}), "");
}
