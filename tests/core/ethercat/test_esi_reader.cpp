// The ESI reader: reading rules, error containment, well-formedness, encodings and
// InfoReference files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/ethercat/EsiXml.h"
#include "core/ethercat/TESI_File.h"
#include "support/TestFiles.h"

using namespace rez;
namespace fs = std::filesystem;
using rez::test::TempDir;

namespace {

// A file around the given Devices content.
std::string WithDevices(const std::string& devices) {
  // Wraps the given device elements in the minimal EtherCATInfo, Descriptions and Devices nesting
  // the reader expects.
  return "<EtherCATInfo><Descriptions><Devices>" + devices + "</Devices></Descriptions></EtherCATInfo>";
}

// Decodes from memory with an empty base folder.
std::shared_ptr<const TEtherCATInfo> Decode(const std::string& xml, std::string* error = nullptr) {
  return DecodeESIBytes(xml, {}, error);
}

// Flags a missing tree or a device count other than one; at() then throws when no device exists.
const TDevice& OnlyDevice(const std::shared_ptr<const TEtherCATInfo>& info) {
  EXPECT_TRUE(info && info->Descriptions && info->Descriptions->Devices.size() == 1);
  return info->Descriptions->Devices.at(0);
}

}  // namespace

// A non-empty text with LcId 1033 wins wherever it stands; otherwise the first non-empty one is
// taken, so an empty 1033 name yields "second".
TEST(EsiReader, LanguageRulePrefers1033ElseFirstNonEmpty) {
  struct Case {
    const char* names;
    const char* expected;
  } cases[] = {
      {"<Name>first</Name><Name LcId=\"1031\">zweite</Name>", "first"},
      {"<Name>first</Name><Name LcId=\"1031\">zweite</Name><Name LcId=\"1033\">third</Name>", "third"},
      {"<Name LcId=\"1033\"></Name><Name>second</Name>", "second"},
      {"<Name LcId=\"1033\">english</Name><Name>later</Name>", "english"},
  };
  for (const Case& c : cases) {
    auto info = Decode(WithDevices(std::string("<Device>") + c.names + "</Device>"));
    EXPECT_EQ(OnlyDevice(info).Name, c.expected) << c.names;
  }
}

TEST(EsiReader, DefaultsForMissingDataTypeAndSlots) {
  // An Entry without DataType defaults to "INT" with no DScale or SwapData; a device without Slots
  // or CoE leaves both empty.
  auto info = Decode(WithDevices(
      "<Device><TxPdo Sm=\"3\"><Index>#x1a00</Index><Entry><Index>#x6000</Index><BitLen>16</BitLen></Entry>"
      "<Entry><DataType DScale=\"0-10\">REAL</DataType></Entry></TxPdo></Device>"));
  const TDevice& d = OnlyDevice(info);
  ASSERT_EQ(d.TxPdo_List.size(), 1u);
  const TEntry& e = d.TxPdo_List[0].EntryList[0];
  EXPECT_EQ(e.DataType.DataType, "INT");
  EXPECT_TRUE(e.DataType.DScale.empty() && e.DataType.SwapData.empty());
  EXPECT_EQ(d.TxPdo_List[0].EntryList[1].DataType.DataType, "REAL");
  EXPECT_EQ(d.TxPdo_List[0].EntryList[1].DataType.DScale, "0-10");
  EXPECT_TRUE(d.Slots.Slot_List.empty() && d.Slots.SlotPdoIncrement.empty());
  EXPECT_FALSE(d.Mailbox.CoE);
}

TEST(EsiReader, TextJoinsTextAndCdataWithoutComments) {
  // Text and CDATA sections are joined and comments skipped; the whitespace around the CDATA in
  // Type is not kept.
  auto info = Decode(WithDevices("<Device><Name>AB<!-- not this -->C<![CDATA[<&>]]>D</Name>"
                                 "<Type>\n  <![CDATA[EL1008]]>\n</Type></Device>"));
  EXPECT_EQ(OnlyDevice(info).Name, "ABC<&>D");
  EXPECT_EQ(OnlyDevice(info).DeviceType.DevType, "EL1008");
}

TEST(EsiReader, DevicesAreEveryNonCommentChildAndNamesAreCaseSensitive) {
  // Every non-comment child of Devices becomes a device whatever its tag, but child names are
  // case-sensitive, so <name> is not read and the name stays empty.
  auto info = Decode(WithDevices("<!-- c --><Device><Name>A</Name></Device><Device><name>lower</name></Device>"
                                 "<Gerät><Name>C</Name></Gerät>"));
  ASSERT_TRUE(info);
  const auto& devs = info->Descriptions->Devices;
  ASSERT_EQ(devs.size(), 3u);
  EXPECT_EQ(devs[0].Name, "A");
  EXPECT_EQ(devs[1].Name, "");
  EXPECT_EQ(devs[2].Name, "C");
}

TEST(EsiReader, ErrorContainmentPerElement) {
  // An Sm whose text cannot be read is dropped; an Entry keeps what it read before the error;
  // a failed start-up command or module identifier is dropped, a failed Slot is kept.
  auto info = Decode(WithDevices(
      "<Device><Sm>MBoxOut</Sm><Sm StartAddress=\"#x1100\">In<b/>puts</Sm><Sm>Outputs</Sm>"
      "<RxPdo Sm=\"2\"><Index>#x1600</Index><Entry><Index>#x7000</Index><Name><i/></Name><BitLen>1</BitLen></Entry></RxPdo>"
      "<Mailbox><CoE><InitCmd><Index>#x1c12</Index></InitCmd><InitCmd><Data><x/></Data></InitCmd></CoE></Mailbox>"
      "<Slots><Slot><ModuleIdent>#x1<x/></ModuleIdent><ModuleIdent>#x2</ModuleIdent></Slot>"
      "<Slot MaxInstances=\"2\"><Name>bad<x/></Name></Slot></Slots>"
      "</Device>"));
  const TDevice& d = OnlyDevice(info);
  // The Sm whose text holds an element is dropped, leaving the first and third.
  ASSERT_EQ(d.Sm_List.size(), 2u);
  EXPECT_EQ(d.Sm_List[0].Sm, "MBoxOut");
  EXPECT_EQ(d.Sm_List[1].Sm, "Outputs");
  ASSERT_EQ(d.RxPdo_List.size(), 1u);
  ASSERT_EQ(d.RxPdo_List[0].EntryList.size(), 1u);
  EXPECT_EQ(d.RxPdo_List[0].EntryList[0].Index_, "#x7000");
  EXPECT_EQ(d.RxPdo_List[0].EntryList[0].BitLen, "");  // read after the error: not stored
  ASSERT_TRUE(d.Mailbox.CoE);
  ASSERT_EQ(d.Mailbox.CoE->InitCmdList.size(), 1u);
  EXPECT_EQ(d.Mailbox.CoE->InitCmdList[0].Index_, "#x1c12");
  // A slot whose name failed is kept with the MaxInstances it read and an empty name.
  ASSERT_EQ(d.Slots.Slot_List.size(), 2u);
  ASSERT_EQ(d.Slots.Slot_List[0].ModuleIdent_List.size(), 1u);
  EXPECT_EQ(d.Slots.Slot_List[0].ModuleIdent_List[0].DataType, "#x2");
  EXPECT_EQ(d.Slots.Slot_List[1].MaxInstances, "2");
  EXPECT_EQ(d.Slots.Slot_List[1].Name, "");
}

TEST(EsiReader, ErrorsInDeviceVendorOrModuleTextsFailTheDecode) {
  // Unlike the per-element failures above, a failed text in a device, vendor, module or
  // InfoReference fails the whole decode, as does an empty or whitespace-only root or a root other
  // than EtherCATInfo.
  for (const char* xml :
       {"<EtherCATInfo><Descriptions><Devices><Device><Name>x<b/></Name></Device></Devices></Descriptions></EtherCATInfo>",
        "<EtherCATInfo><Vendor><Id><b/></Id></Vendor></EtherCATInfo>",
        "<EtherCATInfo><Descriptions><Modules><Module><Name><b/></Name></Module></Modules></Descriptions></EtherCATInfo>",
        "<EtherCATInfo><InfoReference><b/></InfoReference></EtherCATInfo>",
        "<EtherCATInfo/>", "<EtherCATInfo>   </EtherCATInfo>", "<Other><EtherCATInfo><Vendor/></EtherCATInfo></Other>"}) {
    EXPECT_FALSE(Decode(xml)) << xml;
  }
  // A file without Vendor and Descriptions decodes with both absent.
  auto info = Decode("<EtherCATInfo Version=\"1.2\"><Something/></EtherCATInfo>");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Version, "1.2");
  EXPECT_FALSE(info->Vendor);
  EXPECT_FALSE(info->Descriptions);
}

TEST(EsiReader, GetDataTypeIsCaseSensitive) {
  auto info = Decode(WithDevices("<Device><Profile><Dictionary><DataTypes><DataType><Name>UINT</Name></DataType>"
                                 "<DataType><Name>UINT</Name><BitSize>99</BitSize></DataType></DataTypes>"
                                 "</Dictionary></Profile></Device>"));
  const TDictionary& dict = OnlyDevice(info).Profile_List.at(0).Dictionary;
  // Lookup returns the first type with the given name, so the later BitSize 99 is never seen, and
  // "uint" finds nothing.
  ASSERT_TRUE(dict.GetDataType("UINT"));
  EXPECT_EQ(dict.GetDataType("UINT")->BitSize, "");  // the first of a name
  EXPECT_FALSE(dict.GetDataType("uint"));
}

TEST(EsiWellFormed, RefusesWhatXmlForbids) {
  struct Case {
    const char* name;
    std::string xml;
  } bad[] = {
      {"bare ampersand", "<EtherCATInfo><Vendor><Name>AB&T</Name></Vendor></EtherCATInfo>"},
      {"undeclared entity", "<EtherCATInfo><Vendor><Name>&auml;</Name></Vendor></EtherCATInfo>"},
      {"ampersand in attribute", "<EtherCATInfo Version=\"a&b\"><Vendor/></EtherCATInfo>"},
      {"second root", "<EtherCATInfo><Vendor/></EtherCATInfo><EtherCATInfo/>"},
      {"text after root", "<EtherCATInfo><Vendor/></EtherCATInfo>trailing"},
      {"text before root", "x<EtherCATInfo><Vendor/></EtherCATInfo>"},
      {"duplicated attribute", "<EtherCATInfo Version=\"1\" Version=\"2\"><Vendor/></EtherCATInfo>"},
      {"control character", std::string("<EtherCATInfo><Vendor><Name>a\x01</Name></Vendor></EtherCATInfo>")},
      {"NUL", std::string("<EtherCATInfo><Vendor/>\0</EtherCATInfo>", 38)},
      {"character reference to a control character", "<EtherCATInfo><Vendor><Name>&#1;</Name></Vendor></EtherCATInfo>"},
      {"invalid UTF-8", "<EtherCATInfo><Vendor><Name>\xC3\x28</Name></Vendor></EtherCATInfo>"},
      {"U+FFFE", "<EtherCATInfo><Vendor><Name>\xEF\xBF\xBE</Name></Vendor></EtherCATInfo>"},
      {"less-than in attribute", "<EtherCATInfo Version=\"<\"><Vendor/></EtherCATInfo>"},
      {"unclosed element", "<EtherCATInfo><Vendor>"},
      {"mismatched end tag", "<EtherCATInfo><Vendor></Vendr></EtherCATInfo>"},
      {"empty", ""},
      {"only whitespace", " \r\n\t"},
      {"not XML", "EtherCATInfo"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"truncated", "<EtherCATInfo><Vendor><Name>Tru"},
  };
  // Every refusal must carry an error text that names a line.
  for (const Case& c : bad) {
    std::string error;
    EXPECT_FALSE(Decode(c.xml, &error)) << c.name;
    EXPECT_NE(error.find("line "), std::string::npos) << c.name << ": " << error;
  }
  // Predefined and numeric character references, comments, processing instructions, CDATA, a '>'
  // in an attribute value and a declared entity are all accepted.
  const char* good[] = {
      "<EtherCATInfo><Vendor><Name>A&amp;B &lt;&#x41;&#66;&quot;&apos;&gt;</Name></Vendor></EtherCATInfo>",
      "<?xml version=\"1.0\"?>\n<!-- a & b --><EtherCATInfo Version='a>b'><Vendor><Name><![CDATA[A&B]]></Name>"
      "</Vendor><?pi &?></EtherCATInfo>\n<!-- after -->\n",
      "<!DOCTYPE EtherCATInfo [<!ENTITY maker \"M\">]><EtherCATInfo><Vendor><Name>&maker;</Name></Vendor></EtherCATInfo>",
  };
  for (const char* xml : good) EXPECT_TRUE(Decode(xml)) << xml;
  auto info = Decode(good[0]);
  // The references decode to A&B <AB"'>: &#x41; is 'A' and &#66; is 'B'.
  EXPECT_EQ(info->Vendor->Name, "A&B <AB\"'>");
}

// Files are parsed in place after a quick check that leaves tags and nesting to pugixml and
// looks at the top of the document after the parse; the whole check decides where the quick
// one cannot. Both must come to the same verdict, also where pugixml's end mark hides the
// last byte of the file.
TEST(EsiWellFormed, FileLoaderAgreesWithTheWholeCheck) {
  // Each case pairs bytes with the expected verdict; several hide markup inside attribute values,
  // comments or CDATA, or put content after the root.
  struct Case {
    const char* name;
    std::string xml;
    bool ok;
  } cases[] = {
      {"plain", "<R a='>' b=\"1\">x=y &amp; z</R>\n<!-- end -->\n", true},
      {"no line end", "<R/>", true},
      {"byte-order mark", "\xEF\xBB\xBF<R>\xC3\x84</R>", true},
      {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R a='\xC4'/>", true},
      {"tags and ampersands in a comment", "<R><!-- <x a='1' a='1'> & --><![CDATA[ <y b='1' b='2'> ]]></R>", true},
      {"declared entity", "<!DOCTYPE R [<!ENTITY e 'x'>]><R>&e;</R>", true},
      {"text after root", "<R/>x", false},
      {"text after root, then a comment", "<R/>x<!-- c -->", false},
      {"a lone > after root", "<R/>\n>", false},
      {"second root", "<R></R><R></R>", false},
      {"second root inside what looks like a comment", "<R/>t<!-- <R/> -->u<!-- <R></R> -->", false},
      {"CDATA after root", "<R/><![CDATA[x]]>", false},
      {"document type after root", "<R/><!DOCTYPE R>", false},
      {"text before root", "<!-- c -->x<R/>", false},
      {"duplicate after a > in a value", "<R a='>' b='1' b='2'/>", false},
      {"control character by reference in a value", "<R a='&#1;'/>", false},
      {"undeclared entity", "<R>&e;</R>", false},
  };
  TempDir d;
  for (const Case& c : cases) {
    // Each case overwrites the same file in the temporary folder.
    d.Write("f.xml", c.xml);
    EsiXmlDocument doc;
    std::string error;
    EXPECT_EQ(LoadEsiXmlFile(d.path / "f.xml", doc, &error), c.ok) << c.name << ": " << error;
    if (!c.ok) {
      // Refusals from the file loader start with "line ".
      EXPECT_TRUE(error.starts_with("line ")) << c.name << ": " << error;
    }
  }
}

TEST(EsiWellFormed, HostileStructuresNeitherCrashNorExpand) {
  // 100,000 nested elements inside a device name: the name cannot be read.
  std::string deep;
  // 100,000 opening tags followed by as many closing ones.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  EXPECT_FALSE(Decode(WithDevices("<Device><Name>" + deep + "</Name></Device>")));
  // The same depth in an element the reader ignores decodes.
  EXPECT_TRUE(Decode(WithDevices("<Device><Name>N</Name><Info>" + deep + "</Info></Device>")));
  // Declared entities are never expanded.
  std::string bomb = "<!DOCTYPE EtherCATInfo [<!ENTITY a \"aaaaaaaaaa\">";
  // Entity "a" holds ten characters and each of b to k refers ten times to the one before, so a
  // full expansion of "&k;" would be 10 × 10^10 characters.
  for (char c = 'b'; c <= 'k'; ++c) {
    std::string refs;
    for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
    bomb += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
  }
  bomb += "]>" + WithDevices("<Device><Name>&k;</Name></Device>");
  auto info = Decode(bomb);
  ASSERT_TRUE(info);
  // The reference stays literal text in the name.
  EXPECT_EQ(OnlyDevice(info).Name, "&k;");
}

TEST(EsiEncodings, EveryTextReachesTheModelAsUtf8) {
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {
      {"enc_utf8_bom.xml", "Gerät Ä €"}, {"enc_utf16le.xml", "Gerät Ä €"}, {"enc_utf16be.xml", "Gerät Ä €"},
      {"enc_latin1.xml", "Gerät Ä"},     {"enc_cp1252.xml", "Gerät Ä €"},
  };
  // Each file carries its own byte-order mark or encoding declaration; Latin-1 has no euro sign,
  // so its name ends at 'Ä'.
  for (const Case& c : cases) {
    std::string error;
    auto info = DecodeESIFile(fs::path(REZ_TEST_DATA) / "esi" / c.file, {}, &error);
    ASSERT_TRUE(info) << c.file << ": " << error;
    EXPECT_EQ(OnlyDevice(info).Name, c.name) << c.file;
  }
  // Without a declaration, bytes that are not UTF-8 are not well-formed.
  EXPECT_FALSE(Decode(WithDevices("<Device><Name>Ger\xE4t</Name></Device>")));
}

TEST(EsiInfoReference, ModulesComeFromTheFirstReferencedFile) {
  TempDir d;
  // The module file declares ISO-8859-1, where byte 0xF6 is 'ö'.
  const std::string mods =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><EtherCATModule><Modules><!-- c -->"
      "<Module><Type ModuleIdent=\"#x1\">M1</Type><Name>M\xF6" "dule 1</Name></Module>"
      "<Module><Type ModuleIdent=\"#x2\">M2</Type></Module></Modules></EtherCATModule>";
  d.Write("Sub Folder/Mods.xml", mods);
  d.Write("Flat.xml", mods);
  // This copy lies one folder above the temporary folder.
  d.Write("../outside.xml", mods);
  // Every main file lists a second InfoReference to Flat.xml, which must never be read.
  auto main = [](const std::string& ref, const std::string& ownModules = "") {
    return "<EtherCATInfo><InfoReference>" + ref + "</InfoReference><InfoReference>Flat.xml</InfoReference>"
           "<Descriptions><Devices><Device/></Devices>" + ownModules + "</Descriptions></EtherCATInfo>";
  };
  struct Case {
    std::string ref;
    size_t modules;
  } cases[] = {
      {"Sub Folder\\Mods.xml", 2},  {"Sub Folder/Mods.xml", 2}, {"./Sub Folder//Mods.xml", 2},
      {"Package\\Flat.xml", 2},     // flattened package: same base name in the folder
      {"Missing.xml", 0},           // only the first name is followed
      {"..\\outside.xml", 0},       {"../" + d.path.filename().string() + "/Flat.xml", 0},
      {(d.path / "Flat.xml").string(), 0}, {"C:\\Flat.xml", 0}, {"", 0},
  };
  for (const Case& c : cases) {
    auto info = DecodeESIBytes(main(c.ref), d.path);
    ASSERT_TRUE(info) << c.ref;
    EXPECT_EQ(info->Descriptions->Modules.size(), c.modules) << c.ref;
  }
  auto info = DecodeESIBytes(main("Flat.xml"), d.path);
  // The Latin-1 'ö' reaches the model as its two UTF-8 bytes.
  EXPECT_EQ(info->Descriptions->Modules[0].Name, "M\xC3\xB6" "dule 1");
  // The file's own modules come after those read while the list was still empty.
  info = DecodeESIBytes(main("Flat.xml", "<Modules><Module><Name>own</Name></Module></Modules>"), d.path);
  ASSERT_EQ(info->Descriptions->Modules.size(), 3u);
  EXPECT_EQ(info->Descriptions->Modules[2].Name, "own");
  // Own modules first: the referenced file is not read.
  info = DecodeESIBytes("<EtherCATInfo><InfoReference>Flat.xml</InfoReference><Descriptions>"
                        "<Modules><Module><Name>own</Name></Module></Modules><Devices/></Descriptions></EtherCATInfo>",
                        d.path);
  EXPECT_EQ(info->Descriptions->Modules.size(), 1u);
  // An unreadable module file is no error.
  d.Write("Broken.xml", "<EtherCATModule><Modules>&</Modules></EtherCATModule>");
  info = DecodeESIBytes(main("Broken.xml"), d.path);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->Descriptions->Modules.empty());
}

TEST(EsiDecodeFile, MissingFileAndFileName) {
  TESI_File f;
  // A missing file fails the decode and leaves no tree behind.
  EXPECT_FALSE(f.DecodeESI((fs::path(REZ_TEST_DATA) / "esi" / "absent.xml").string(), ""));
  EXPECT_FALSE(f.EtherCATInfo);
  ASSERT_TRUE(f.DecodeESI((fs::path(REZ_TEST_DATA) / "esi" / "modular.xml").string(), ""));
  // ESIFileName keeps only the file name, without its folders.
  EXPECT_EQ(f.ESIFileName, "modular.xml");
  EXPECT_EQ(f.EtherCATInfo->Vendor->Id, "#x00000abc");
}
