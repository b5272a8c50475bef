// Core of the application shell: project names and folders, the open list, the language
// list and the version check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/app/LanguageList.h"
#include "core/app/Project.h"
#include "core/app/VersionCheck.h"

namespace fs = std::filesystem;

namespace rez {
namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix gives each test its own folder under the system's temporary folder, so tests
    // run at once or left over from earlier runs do not share files.
    dir_ = fs::temp_directory_path() / ("rez_shell_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The owner gets full rights on the folder before it is removed, so remove_all can still
    // delete its entries. The error_code forms keep a failure here from throwing out of TearDown.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // Creates the file or empties an existing one, then writes one byte. The temporary stream closes
  // at the end of the statement, so the file is complete when Touch returns.
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  fs::path dir_;
};

// Accepted texts have an optional "VER." prefix and exactly three decimals, and give major * 1000
// + minor: "VER. 2.013" is 2 * 1000 + 13 = 2013. Trailing blanks are tolerated; any other shape
// gives -1.
TEST(ConvVersion, Table) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"VER. 1.002", 1002}, {"1.000", 1000}, {"VER. 2.013", 2013}, {"VER.   1.500  ", 1500},
      {"1.5", -1},          {"", -1},        {"VER. 1.0a0", -1},   {"VER. x.y00", -1},
      {"A B 1.000", -1},  // only the first blank counts: "B 1.000" joins to "B.00"
  };
  for (const Case& c : cases) EXPECT_EQ(Conv_Version(c.text), c.value) << c.text;
}

// Compared against "1.000": an answer is newer only when its value is above 1000. A trailing CR/LF
// still parses ("1.001" gives true), while unparseable answers such as an HTML page count as not
// newer.
TEST(IsNewerVersion, AnswersOfTheVersionService) {
  struct Case {
    const char* answer;
    bool newer;
  };
  const Case cases[] = {
      {"VER. 1.000", false}, {"VER. 2.013", true}, {"VER. 0.000", false},    {"  ver. 0.000\r\n", false},
      {"", false},           {"1.5", false},       {"VER. 1.001\r\n", true}, {"<html>error</html>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNewerVersion(c.answer, "1.000"), c.newer) << c.answer;
}

// The host is pasted into fixed paths as given. Hosts under the ".invalid" domain are recognised
// in any case, with a trailing dot and a port. "notinvalid" lacks the dot, so it is not a match.
TEST(MakerLinks, PathsQueriesAndReservedHosts) {
  EXPECT_EQ(VersionServiceUrl("127.0.0.1:8080"),
            "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=REZ4410");
  EXPECT_EQ(DownloadPageUrl("h.invalid"), "http://h.invalid/Home/download/download.asp#ZOR4410");
  EXPECT_EQ(HomePageUrl("h.invalid"), "http://h.invalid/HOME/default.asp?frompg=REZ4410");
  EXPECT_TRUE(IsReservedInvalidHost("update.rez4410.invalid"));
  EXPECT_TRUE(IsReservedInvalidHost("UPDATE.INVALID.:80"));
  EXPECT_FALSE(IsReservedInvalidHost("127.0.0.1:8080"));
  EXPECT_FALSE(IsReservedInvalidHost("notinvalid"));
}

// COM10, LPT0 and CONSOLE pass because only the exact device names are refused. Those names are
// refused in any case and with an extension, as "NUL.txt" shows. A trailing dot or blank, a tab
// and Windows-reserved characters are also refused.
TEST(ProjectNames, PortableFolderNames) {
  for (const char* ok : {"Plant", "Line 2", "Kessel-Ä", "a.b", "COM10", "CONSOLE", "LPT0"})
    EXPECT_TRUE(IsPortableFolderName(ok)) << ok;
  for (const char* bad :
       {"",     ".",    "..",   "a?b", "a/b", "a\\b",    "a:b",  "a*",   "<x>",  "a|b",
        "a\"b", "end.", "end ", "CON", "con", "NUL.txt", "Com1", "LPT9", "AUX ", "tab\there"})
    EXPECT_FALSE(IsPortableFolderName(bad)) << bad;
}

// The result is the index of the first match ignoring case: "Plant" finds "PLANT" at 2 before
// "plant" at 3. Case folding also covers "ärger" against "ÄRGER".
TEST(ProjectNames, CaseInsensitiveSearchAndOrder) {
  const std::vector<std::string> list = {"alpha", "Beta", "PLANT", "plant"};
  EXPECT_EQ(Search_Open_Conf(list, "Plant"), 2);
  EXPECT_EQ(Search_Open_Conf(list, "ÄRGER"), -1);
  EXPECT_EQ(Search_Open_Conf({"ärger"}, "ÄRGER"), 0);
  EXPECT_EQ(Search_Open_Conf({}, ""), -1);
}

using Projects = TempDir;

// "PLANT" counts as existing even on a case-sensitive disk. Existence is decided before validity,
// and "../outside" is refused without creating anything.
TEST_F(Projects, CreateNewProjectChecksInOrderAndCreatesBin) {
  fs::create_directories(dir_ / "Plant");
  struct Case {
    std::string name;
    TNewProjectResult result;
  };
  const Case cases[] = {
      {"", TNewProjectResult::EmptyName},          {"Plant", TNewProjectResult::AlreadyExists},
      {"PLANT", TNewProjectResult::AlreadyExists}, {"a?b", TNewProjectResult::InvalidName},
      {"..", TNewProjectResult::InvalidName},      {"../outside", TNewProjectResult::InvalidName},
      {"New one", TNewProjectResult::Created},
  };
  for (const Case& c : cases) EXPECT_EQ(CreateNewProject(dir_, c.name), c.result) << c.name;
  EXPECT_TRUE(fs::is_directory(dir_ / "New one" / "bin"));
  // Confirms that the traversal name created nothing beside the test folder.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "outside"));
}

// Only folders are listed, so afile.xml is skipped, in case-insensitive order. A missing folder
// yields an empty list, not an error.
TEST_F(Projects, ExistingConfigurationsAreFoldersInCaseInsensitiveOrder) {
  for (const char* d : {"zeta", "Alpha", "beta"}) fs::create_directories(dir_ / d);
  Touch(dir_ / "afile.xml");
  EXPECT_EQ(Load_Existing_Configuration(dir_), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  EXPECT_TRUE(Load_Existing_Configuration(dir_ / "missing").empty());
}

// The project opens only while its folder exists. When open, every one of its 28 files is resolved
// under that folder; after a close they fall back to bare file names.
TEST_F(Projects, SetFilesAndStartUpDecision) {
  fs::create_directories(dir_ / "Plant");
  TActiveProject p;
  p.name = "Plant";
  DecideActiveProject(dir_, p);
  ASSERT_TRUE(p.IsOpen());
  EXPECT_EQ(p.files.size(), 28u);
  EXPECT_EQ(p.File(kParGenFile), dir_ / "Plant" / "ParGen.xml");
  EXPECT_EQ(p.File(kEtherCATMasterFile), dir_ / "Plant" / "EtherCAT_Master.xml");
  EXPECT_EQ(p.File(kOPCUAServerFile), dir_ / "Plant" / "OPC_UA_Server.xml");
  EXPECT_EQ(p.files[27], dir_ / "Plant" / "S7_Protocol.xml");

  fs::remove_all(dir_ / "Plant");
  DecideActiveProject(dir_, p);
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(p.name, "Plant");  // written back unchanged on close
  EXPECT_EQ(p.files[0], fs::path("ParGen.xml"));

  p.name = "..";  // a stored name must never open the program folder itself
  DecideActiveProject(dir_, p);
  EXPECT_FALSE(p.IsOpen());
}

using Languages = TempDir;

// Only regular, writable files with a ".lng" extension in any case are listed, keeping their own
// spelling. The folder "Folder.lng", the read-only "Locked.lng" and "x.lngx" are left out.
TEST_F(Languages, ListsPlainWritableLngFilesSortedWithoutCase) {
  for (const char* f : {"Italiano.lng", "deutsch.LNG", "English.lng", "readme.txt", "x.lngx"})
    Touch(dir_ / f);
  fs::create_directories(dir_ / "Folder.lng");
  Touch(dir_ / "Locked.lng");
  fs::permissions(dir_ / "Locked.lng",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(Create_Lang_List(dir_), (std::vector<std::string>{"deutsch.LNG", "English.lng", "Italiano.lng"}));
  EXPECT_EQ(LanguageNameOf("Italiano.lng"), "Italiano");
  // These three results pin the count to rounding up by six per page: 6 gives 1 and 7 gives 2.
  EXPECT_EQ(LanguagePageCount(0), 0);
  EXPECT_EQ(LanguagePageCount(6), 1);
  EXPECT_EQ(LanguagePageCount(7), 2);
}

// "<language>.bmp" is preferred, then DefaultFlag.bmp, then an empty path when neither exists.
TEST_F(Languages, FlagPictureFallsBackToDefaultThenNone) {
  EXPECT_EQ(FlagPicture(dir_, "Italiano"), fs::path());
  Touch(dir_ / "DefaultFlag.bmp");
  EXPECT_EQ(FlagPicture(dir_, "Italiano"), dir_ / "DefaultFlag.bmp");
  Touch(dir_ / "Italiano.bmp");
  EXPECT_EQ(FlagPicture(dir_, "Italiano"), dir_ / "Italiano.bmp");
}

}  // namespace
}  // namespace rez
