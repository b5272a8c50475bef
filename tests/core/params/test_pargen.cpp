/*
 * Tests the loading, saving and checking of the TParGen parameter record against ParGen.xml files.
 * Most tests start from Unusual, whose every element differs from a default TParGen, so an element
 * that a load resets or a save drops shows up in one equality check. PrintTo walks the same
 * ParGenElements table, so a failing comparison lists every element by name. Save_ParGen's result
 * is false on success and holds a message text on failure. The last test edits a valid record and
 * compares the first message number that Controllo_Dati returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "core/params/ParGen.h"
#include "support/TestFiles.h"

namespace rez {
// Failures name the elements instead of dumping bytes.
void PrintTo(const TParGen& v, std::ostream* os) {
  // Each table entry has either a text member pointer or a check member pointer; texts are printed
  // in quotes so leading and trailing blanks stay visible, check boxes as 1 or 0.
  for (const auto& e : ParGenElements())
    *os << "\n  " << e.name << "=" << (e.text ? "\"" + v.*e.text + "\"" : (v.*e.check ? "1" : "0"));
}
}  // namespace rez

using namespace rez;
namespace fs = std::filesystem;
using rez::test::TempDir;
using rez::test::Slurp;
using rez::test::Spit;

namespace {

// Data files for these tests sit in the params subfolder of the folder named by the REZ_TEST_DATA
// macro.
const fs::path kData = fs::path(REZ_TEST_DATA) / "params";

// Every value differs from its fallback; texts keep blanks and markup characters as typed.
TParGen Unusual() {
  // Texts are built as a blank, the first six characters of the element name, the markup
  // characters, a blank and a running count, so no two texts are equal and a value landing in the
  // wrong element is caught; the third text element named NTP_Server_URL would get " NTP_Se<&>\"'
  // 3".
  TParGen v;
  int i = 0;
  for (const auto& e : ParGenElements()) {
    if (e.text)
      v.*e.text = " " + std::string(e.name).substr(0, 6) + "<&>\"' " + std::to_string(++i);
    else
      v.*e.check = true;
  }
  // Overrides after the loop: a non-ASCII host name, and a blanks-only poll time that must not be
  // trimmed on the way through.
  v.Eth_Conn_Device_Name = "Gerät-Nord";
  v.NTP_Poll_Time = "   ";  // blanks only
  // The file always writes "0" for Wi-Fi, so a ticked value could never survive the round trip.
  v.Eth_Conn_DHCP_WiFi = false;
  return v;
}

}  // namespace

TEST(ParGenFile, RoundTripKeepsEveryElementAsTyped) {
  TempDir d;
  const fs::path f = d.path / "ParGen.xml";
  const TParGen written = Unusual();
  ASSERT_FALSE(Save_ParGen(written, f));
  TParGen read;
  // A value left in the target must be overwritten by the load, not kept.
  read.OPC_UA_Server_Port = "stale";
  EXPECT_EQ(Load_ParGen(f, read).status, XmlLoadResult::Ok);
  EXPECT_EQ(read, written);
}

TEST(ParGenFile, LayoutIsRootThenCommentWithElementsInTableOrder) {
  TempDir d;
  const fs::path f = d.path / "ParGen.xml";
  TParGen v;
  v.Eth_Conn_DHCP_Cable = true;
  v.Eth_Conn_DHCP_WiFi = true;  // this model has no Wi-Fi: the file says "0" whatever
  ASSERT_FALSE(Save_ParGen(v, f));

  const std::string text = Slurp(f);
  // rfind with start 0 succeeds only at position 0, so this is a starts-with check.
  EXPECT_EQ(text.rfind("<Par_Gen>", 0), 0u) << "no XML declaration, root first";
  // The comment must come right after the closing root tag, on the next line.
  EXPECT_NE(text.find("</Par_Gen>\n<!--SW_VERSION = 1.000-->"), std::string::npos) << text;
  EXPECT_NE(text.find("<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"), std::string::npos);
  EXPECT_NE(text.find("<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"), std::string::npos);
  EXPECT_NE(text.find("<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>"), std::string::npos);

  pugi::xml_document doc;
  // Without parse_comments the trailing comment is dropped and the node-type check below would
  // fail.
  ASSERT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_comments));
  std::vector<std::string> names;
  for (pugi::xml_node n : doc.first_child().children()) names.push_back(n.name());
  // Thirty children, each named as the table entry at the same index.
  ASSERT_EQ(names.size(), 30u);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], ParGenElements()[i].name);
  EXPECT_EQ(doc.first_child().next_sibling().type(), pugi::node_comment);
}

TEST(ParGenFile, MissingFileGivesTheDialogFallbacks) {
  TempDir d;
  TParGen v = Unusual();
  // A missing file is reported as Missing, yet the record is still reset to defaults rather than
  // keeping the caller's values.
  EXPECT_EQ(Load_ParGen(d.path / "ParGen.xml", v).status, XmlLoadResult::Missing);
  EXPECT_EQ(v, TParGen{});
  // Spot checks pin the defaults themselves; the empty poll time is why a fresh record fails
  // ParGenCheck's first case.
  EXPECT_EQ(v.OPC_UA_Server_IP4, "10");
  EXPECT_EQ(v.OPC_UA_Server_Reset_Inactivity_Time, "1440");
  EXPECT_EQ(v.Eth_Conn_Secondary_DNS4, "8");
  EXPECT_EQ(v.OPC_UA_Server_Port, "4840");
  EXPECT_EQ(v.NTP_Poll_Time, "");
}

// A file whose first node is not Par_Gen is read with that node as the root, so nothing is
// found in it.
TEST(ParGenFile, FilesThatYieldEveryFallback) {
  // Each of these files parses, so the status is Ok, yet every element falls back to its default.
  for (const char* name : {"only_root.xml", "comment_first.xml", "declaration_first.xml"}) {
    SCOPED_TRACE(name);
    TParGen v = Unusual();
    EXPECT_EQ(Load_ParGen(kData / name, v).status, XmlLoadResult::Ok);
    EXPECT_EQ(v, TParGen{});
  }
}

TEST(ParGenFile, ExtraElementsAreIgnoredAndGoneAfterSave) {
  TParGen v;
  // Known elements are read; unknown ones are skipped without error.
  ASSERT_EQ(Load_ParGen(kData / "extra_elements.xml", v).status, XmlLoadResult::Ok);
  TParGen expected;
  expected.OPC_UA_Server_Port = "4841";
  expected.Eth_Conn_Device_Name = "plant-a";
  // OPC_UA_Server_IP1 holds an element instead of a text: fallback. The Wi-Fi "1" is not read.
  EXPECT_EQ(v, expected);

  TempDir d;
  // Save writes only the table's elements, so names present just in the loaded file disappear.
  ASSERT_FALSE(Save_ParGen(v, d.path / "ParGen.xml"));
  const std::string text = Slurp(d.path / "ParGen.xml");
  for (const char* gone : {"Modbus_Baud_Rate", "Extra_Block", "Value", "nested"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

TEST(ParGenFile, CheckBoxIsTickedOnlyByExactlyOne) {
  // Only the exact text "1" ticks: blanks, leading zeros and words all read as unticked.
  const std::pair<const char*, bool> cases[] = {{"1", true},     {"0", false},  {"", false},  {"true", false},
                                                {"TRUE", false}, {" 1", false}, {"01", false}};
  for (const auto& [text, ticked] : cases) {
    SCOPED_TRACE(text);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Par_Gen");
    for (const char* name : {"Eth_Conn_DHCP_Cable", "Eth_Conn_Enable_DNS", "OPC_UA_Server_EN_GAT",
                             "OPC_UA_Server_Reset_Inactivity", "Eth_Conn_DHCP_WiFi"})
      root.append_child(name).text().set(text);
    TParGen v;
    // Parses from an in-memory document, with no file involved.
    ParGenFromXml(doc, v);
    EXPECT_EQ(v.Eth_Conn_DHCP_Cable, ticked);
    EXPECT_EQ(v.Eth_Conn_Enable_DNS, ticked);
    EXPECT_EQ(v.OPC_UA_Server_EN_GAT, ticked);
    EXPECT_EQ(v.OPC_UA_Server_Reset_Inactivity, ticked);
    // Wi-Fi stays unticked even for "1", matching the save side which always writes "0".
    EXPECT_FALSE(v.Eth_Conn_DHCP_WiFi);
  }
}

TEST(ParGenFile, SavingAfterMissingHostNameWritesItEmpty) {
  TempDir d;
  const fs::path f = d.path / "ParGen.xml";
  // The file lacks Eth_Conn_Device_Name, so the load keeps that element's default.
  Spit(f, "<Par_Gen><OPC_UA_Server_Port>4841</OPC_UA_Server_Port></Par_Gen>");
  TParGen v;
  ASSERT_EQ(Load_ParGen(f, v).status, XmlLoadResult::Ok);
  // Save still writes the absent element, with empty text, instead of leaving it out.
  ASSERT_FALSE(Save_ParGen(v, f));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(f.c_str()));
  pugi::xml_node name = doc.child("Par_Gen").child("Eth_Conn_Device_Name");
  ASSERT_TRUE(name);
  EXPECT_STREQ(name.text().get(), "");
  EXPECT_STREQ(doc.child("Par_Gen").child("OPC_UA_Server_Port").text().get(), "4841");
}

TEST(ParGenFile, NotWellFormedIsUnreadableWithPlaceAndLeftAlone) {
  TempDir d;
  const fs::path f = d.path / "ParGen.xml";
  fs::copy_file(kData / "not_well_formed.xml", f);
  const std::string before = Slurp(f);
  TParGen v = Unusual();
  const XmlLoadResult r = Load_ParGen(f, v);
  EXPECT_EQ(r.status, XmlLoadResult::Unreadable);
  // The description names the file, line and column of the parse error.
  EXPECT_NE(r.description.find("ParGen.xml: line 3, column"), std::string::npos) << r.description;
  EXPECT_EQ(v, TParGen{}) << "the editor starts from the defaults when the user agrees";
  // A failed load never rewrites or repairs the file.
  EXPECT_EQ(Slurp(f), before);
}

TEST(ParGenFile, WriteFailureReportsTheSystemTextAndWritesNothing) {
  TempDir d;
  // The parent folder does not exist, so the write fails; the error text must not be empty and no
  // file may appear.
  const fs::path f = d.path / "no_such_folder" / "ParGen.xml";
  const auto err = Save_ParGen(TParGen{}, f);
  ASSERT_TRUE(err);
  EXPECT_FALSE(err->empty());
  EXPECT_FALSE(fs::exists(f));
}

// The checks run on the dialog's texts before OK, first failure wins.
TEST(ParGenCheck, FirstFailingMessageInOrder) {
  // Defaults alone fail on the empty poll time, so the baseline adds one that passes.
  const auto valid = [] {
    TParGen v;
    v.NTP_Poll_Time = "3600";
    return v;
  };
  struct Case {
    const char* what;
    std::function<void(TParGen&)> edit;
    // An empty optional means Controllo_Dati accepts the record.
    std::optional<int> message;
  };
  // Cases fix the ranges: poll time 0..10000000 and port 0..65535 inclusive, an empty port fails,
  // DNS octets are checked only with DNS ticked and gateway octets only with the gateway ticked,
  // DHCP does not skip the IP check, a hexadecimal octet reads as a number, and minutes of 0 fail
  // only with reset ticked. Pairs such as DNS before poll time show which check runs first.
  const Case cases[] = {
      {"new project: poll time empty", [](TParGen& v) { v = TParGen{}; }, 1229},
      {"defaults with a poll time pass", [](TParGen&) {}, std::nullopt},
      {"poll time 10000000", [](TParGen& v) { v.NTP_Poll_Time = "10000000"; }, std::nullopt},
      {"poll time 0", [](TParGen& v) { v.NTP_Poll_Time = "0"; }, std::nullopt},
      {"poll time too large", [](TParGen& v) { v.NTP_Poll_Time = "10000001"; }, 1229},
      {"DNS off: octets not numbers",
       [](TParGen& v) { v.Eth_Conn_Primary_DNS1 = "abc", v.Eth_Conn_Secondary_DNS4 = "999"; }, std::nullopt},
      {"DNS on: primary 3", [](TParGen& v) { v.Eth_Conn_Enable_DNS = true, v.Eth_Conn_Primary_DNS3 = "abc"; },
       1053},
      {"DNS on: secondary 4",
       [](TParGen& v) { v.Eth_Conn_Enable_DNS = true, v.Eth_Conn_Secondary_DNS4 = "256"; }, 1058},
      {"DNS before poll time",
       [](TParGen& v) { v.Eth_Conn_Enable_DNS = true, v.Eth_Conn_Primary_DNS1 = "-1", v.NTP_Poll_Time = ""; },
       1051},
      {"DHCP greys the octets but 300 still fails",
       [](TParGen& v) { v.Eth_Conn_DHCP_Cable = true, v.OPC_UA_Server_IP4 = "300"; }, 1246},
      {"IP before mask", [](TParGen& v) { v.OPC_UA_Server_IP2 = "", v.OPC_UA_Server_SM1 = "x"; }, 1244},
      {"mask 4", [](TParGen& v) { v.OPC_UA_Server_SM4 = "256"; }, 1250},
      {"octet in hexadecimal reads as a number", [](TParGen& v) { v.OPC_UA_Server_SM1 = "0xFF"; },
       std::nullopt},
      {"gateway off accepts anything", [](TParGen& v) { v.OPC_UA_Server_GAT2 = "gw"; }, std::nullopt},
      {"gateway on", [](TParGen& v) { v.OPC_UA_Server_EN_GAT = true, v.OPC_UA_Server_GAT2 = "gw"; }, 1252},
      {"port 10000", [](TParGen& v) { v.OPC_UA_Server_Port = "10000"; }, 1255},
      {"port 0", [](TParGen& v) { v.OPC_UA_Server_Port = "0"; }, std::nullopt},
      {"port 65535", [](TParGen& v) { v.OPC_UA_Server_Port = "65535"; }, std::nullopt},
      {"port 65536", [](TParGen& v) { v.OPC_UA_Server_Port = "65536"; }, 1255},
      {"port empty", [](TParGen& v) { v.OPC_UA_Server_Port = ""; }, 1255},
      {"minutes 0, reset ticked",
       [](TParGen& v) {
         // The comma operator makes both assignments one expression statement.
         v.OPC_UA_Server_Reset_Inactivity = true, v.OPC_UA_Server_Reset_Inactivity_Time = "0";
       },
       1343},
      {"minutes 60000, reset ticked",
       [](TParGen& v) {
         v.OPC_UA_Server_Reset_Inactivity = true, v.OPC_UA_Server_Reset_Inactivity_Time = "60000";
       },
       std::nullopt},
      {"minutes 0, reset unticked", [](TParGen& v) { v.OPC_UA_Server_Reset_Inactivity_Time = "0"; },
       std::nullopt},
      {"host name and NTP server are free text",
       [](TParGen& v) { v.Eth_Conn_Device_Name = "!!", v.NTP_Server_URL = "not a url"; }, std::nullopt},
  };
  for (const Case& c : cases) {
    TParGen v = valid();
    c.edit(v);
    EXPECT_EQ(Controllo_Dati(v), c.message) << c.what;
  }
}
