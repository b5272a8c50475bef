/*
 * Tests reading and writing of TSettings as a Conf_Settings XML tree: ReadSettings takes a path,
 * ParseSettings takes text, and Save_Setting writes a file. Any value missing or unusable falls
 * back on its own to the defaults that ExpectDefaults pins, and a document that cannot be used at
 * all gives every default. Save_Setting's result is false on success and holds the system's
 * message on failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/app/Settings.h"
#include "support/TestFiles.h"

using namespace rez;
namespace fs = std::filesystem;
using rez::test::TempDir;
using rez::test::Slurp;

namespace {

// Defaults: empty project, the fixed IP address, English, and every flag off.
void ExpectDefaults(const TSettings& s, const std::string& what) {
  EXPECT_EQ(s.projectName, "") << what;
  EXPECT_EQ(s.ipAddress, "192.168.2.205") << what;
  EXPECT_EQ(s.language, "English") << what;
  EXPECT_FALSE(s.enableInternet || s.enableUpdate || s.enableJumpFieldTables || s.doubleClickAutoSize)
      << what;
}

// Every value differs from its default, so each read is visible.
const char* kFull =
    "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj>"
    "<lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd><lastlang><language>Italiano</language></lastlang>"
    "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
    "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
    "</lastinternet></Conf_Settings>";

}  // namespace

TEST(Settings, MissingFileGivesDefaultsAndSaveWritesTheFullTree) {
  TempDir d;
  fs::path f = d.path / kSettingsFileName;
  TSettings s = ReadSettings(f);
  ExpectDefaults(s, "no file");

  // Even empty values are written, so a save always produces the full tree.
  ASSERT_FALSE(Save_Setting(s, f));
  const std::string text = Slurp(f);
  EXPECT_EQ(text.rfind("<Conf_Settings>", 0), 0u) << "no declaration before the root: " << text;
  const char* order[] = {"<lastproj>",
                         "<projectname",
                         "<lastipadd>",
                         "<ipaddress>192.168.2.205</ipaddress>",
                         "<lastlang>",
                         "<language>English</language>",
                         "<lastinternet>",
                         "<enable_internet>0</enable_internet>",
                         "<enable_update>0</enable_update>",
                         "<enable_jump_field_tables>0</enable_jump_field_tables>",
                         "<Double_Click_Auto_Size>0</Double_Click_Auto_Size>"};
  size_t pos = 0;
  for (const char* part : order) {
    // Each part is searched from the previous match, so this also enforces the order.
    size_t at = text.find(part, pos);
    ASSERT_NE(at, std::string::npos) << part << " missing or out of order in\n" << text;
    pos = at;
  }
}

TEST(Settings, SaveAndReadBack) {
  TempDir d;
  fs::path f = d.path / kSettingsFileName;
  TSettings s;
  // Markup characters and surrounding blanks must come back exactly as written.
  s.projectName = "Caf\xC3\xA8 <&> \"line\"";
  s.ipAddress = " 10.1.2.3 ";
  s.language = "Italiano";
  s.enableUpdate = true;
  s.doubleClickAutoSize = true;
  ASSERT_FALSE(Save_Setting(s, f));
  TSettings r = ReadSettings(f);
  EXPECT_EQ(r.projectName, s.projectName);
  EXPECT_EQ(r.ipAddress, s.ipAddress);
  EXPECT_EQ(r.language, "Italiano");
  EXPECT_FALSE(r.enableInternet);
  EXPECT_TRUE(r.enableUpdate);
  EXPECT_FALSE(r.enableJumpFieldTables);
  EXPECT_TRUE(r.doubleClickAutoSize);

  // Saving again replaces the whole file.
  s.projectName.clear();
  ASSERT_FALSE(Save_Setting(s, f));
  EXPECT_EQ(ReadSettings(f).projectName, "");
}

TEST(Settings, FullFileReadsEveryValue) {
  TSettings s = ParseSettings(kFull);
  EXPECT_EQ(s.projectName, "Plant 7");
  EXPECT_EQ(s.ipAddress, "10.0.0.9");
  EXPECT_EQ(s.language, "Italiano");
  EXPECT_TRUE(s.enableInternet && s.enableUpdate && s.enableJumpFieldTables && s.doubleClickAutoSize);
}

TEST(Settings, EachValueFallsBackOnItsOwn) {
  // Without lastinternet the flags are off; the other values are read normally.
  std::string noInternet = kFull;
  // Removes everything from lastinternet up to the closing root tag.
  noInternet.erase(noInternet.find("<lastinternet>"),
                   noInternet.find("</Conf_Settings>") - noInternet.find("<lastinternet>"));
  TSettings s = ParseSettings(noInternet);
  EXPECT_EQ(s.projectName, "Plant 7");
  EXPECT_EQ(s.language, "Italiano");
  EXPECT_FALSE(s.enableInternet || s.enableUpdate || s.enableJumpFieldTables || s.doubleClickAutoSize);

  // Flags are set only by exactly "1".
  s = ParseSettings(
      "<Conf_Settings><lastinternet><enable_internet> 1</enable_internet><enable_update>true</enable_update>"
      "<enable_jump_field_tables>01</enable_jump_field_tables><Double_Click_Auto_Size>1</"
      "Double_Click_Auto_Size>"
      "</lastinternet></Conf_Settings>");
  EXPECT_FALSE(s.enableInternet);
  EXPECT_FALSE(s.enableUpdate);
  EXPECT_FALSE(s.enableJumpFieldTables);
  EXPECT_TRUE(s.doubleClickAutoSize);
  ExpectDefaults(ParseSettings("<Conf_Settings/>"), "empty root");

  // A missing leaf keeps only its own default; the root's name is not compared.
  s = ParseSettings("<Other><lastipadd/><lastlang><language>Deutsch</language></lastlang></Other>");
  EXPECT_EQ(s.ipAddress, "192.168.2.205");
  EXPECT_EQ(s.language, "Deutsch");
  // Texts are taken as they stand.
  EXPECT_EQ(ParseSettings("<C><lastproj><projectname>  a b  </projectname></lastproj></C>").projectName,
            "  a b  ");
}

TEST(Settings, UnusableDocumentsGiveEveryDefault) {
  std::string full = kFull;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not xml", "lastproj=Plant 7\n"},
      {"binary", std::string("\x00\xFF\x10<\x01", 5)},
      {"cut short", full.substr(0, full.size() / 2)},
      {"comment before the root", "<!-- saved by hand -->" + full},
      {"declaration before the root", "<?xml version=\"1.0\"?>" + full},
  };
  // None of these yields a usable tree, so every value is a default; comment and declaration cases
  // show the root must be the first node.
  for (const auto& c : cases) ExpectDefaults(ParseSettings(c.bytes), c.what);

  TempDir d;
  // A folder named like the file cannot be read as one, which also gives defaults.
  fs::create_directories(d.path / "dir.xml");
  ExpectDefaults(ReadSettings(d.path / "dir.xml"), "a folder in place of the file");
}

TEST(Settings, FailedSaveReportsTheSystemError) {
  TempDir d;
  // The parent folder does not exist, so saving fails with a non-empty message.
  auto err = Save_Setting(TSettings{}, d.path / "no_such_folder" / kSettingsFileName);
  ASSERT_TRUE(err);
  EXPECT_FALSE(err->empty());
}
