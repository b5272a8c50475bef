// rez4410-cli ethercat-add and ethercat-show on a temporary project folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/ecmaster/EcmTestSupport.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace ecm;

namespace {

// Runs the command-line tool named by REZ_CLI through the shell against a temporary project and
// checks its exit codes, its JSON output and its one-line error messages. Cli builds a quoted
// command that sends stdout and stderr into files under the project root, runs it with
// std::system, and reads both files back into an Output. The first test adds two slaves from one
// fixture and reads them back with ethercat-show. The second feeds bad arguments and an
// unparseable master file, and checks that nothing is created or overwritten.
struct Output {
  int code = -1;
  std::string out, err;
};

// Each call overwrites stdout.txt and stderr.txt under Root(). Both are read back before
// returning, so consecutive calls never see each other's output.
Output Cli(const TempProject& p, const std::string& args) {
  fs::path out = p.Root() / "stdout.txt", err = p.Root() / "stderr.txt";
  std::string command =
      std::string("\"") + REZ_CLI + "\" " + args + " >\"" + out.string() + "\" 2>\"" + err.string() + "\"";
  int status = std::system(command.c_str());
  Output o;
#ifdef _WIN32
  // On Windows the value from std::system is taken as the exit code as it stands.
  o.code = status;
#else
  // Elsewhere std::system gives a wait status that has to be decoded. A process ended by a signal
  // maps to -1, so the signal number is never read as an exit code.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  o.out = Slurp(out);
  o.err = Slurp(err);
  return o;
}

// Wraps a path in double quotes so that spaces in it keep it one shell argument.
std::string Q(const fs::path& p) { return "\"" + p.string() + "\""; }

}  // namespace

TEST(EtherCATCli, AddThenShow) {
  TempProject p;
  // The same fixture is added twice, with devices 0 and 1. The file is copied once and referenced
  // by two slaves.
  Output add = Cli(p, "ethercat-add " + Q(p.Dir()) + " " + Q(Fixture("station.xml")) + " --device 0");
  ASSERT_EQ(add.code, 0) << add.err;
  add = Cli(p, "ethercat-add " + Q(p.Dir()) + " " + Q(Fixture("station.xml")) + " --device 1");
  ASSERT_EQ(add.code, 0) << add.err;
  EXPECT_TRUE(fs::exists(p.EsiFiles() / "station.xml"));

  Output show = Cli(p, "ethercat-show " + Q(p.Dir()));
  ASSERT_EQ(show.code, 0) << show.err;
  // parse throws on output that is not JSON, which fails the test.
  nlohmann::json j = nlohmann::json::parse(show.out);
  ASSERT_EQ(j["slaves"].size(), 2u);
  const auto& a = j["slaves"][0];
  EXPECT_EQ(a["esi_file"], "station.xml");
  EXPECT_EQ(a["device_index"], 0);
  EXPECT_EQ(a["enable"], true);
  // The node address and entry positions are strings, and they stay empty until placed. The PDO
  // index keeps the ESI file's own "#x" spelling.
  EXPECT_EQ(a["node_address"], "");
  EXPECT_EQ(a["pd_in"][0]["index"], "#x1a00");
  EXPECT_EQ(a["pd_in"][0]["entries"][0]["position"], "");
  EXPECT_EQ(a["pd_in_slot"].size(), 4u);
  EXPECT_EQ(a["coe_objects"][4]["access"], "rw");
  EXPECT_EQ(a["coe_objects"][4]["enable"], false);
  EXPECT_EQ(j["slaves"][1]["device_index"], 1);
  // The fixture's second device has no CoE objects.
  EXPECT_EQ(j["slaves"][1]["coe_objects"].size(), 0u);
}

TEST(EtherCATCli, ErrorsPrintOneLineAndExitNonZero) {
  TempProject p;
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"ethercat-add " + Q(p.Dir()) + " " + Q(Fixture("station.xml")), "--device"},  // three devices
      {"ethercat-add " + Q(p.Dir()) + " " + Q(Fixture("station.xml")) + " --device 3", "--device"},
      {"ethercat-add " + Q(p.Dir()) + " " + Q(p.Outside() / "none.xml"), "not found"},
      {"ethercat-add " + Q(p.Root() / "nope") + " " + Q(Fixture("station.xml")), "no such project folder"},
      {"ethercat-show " + Q(p.Root() / "nope"), "no such project folder"},
  };
  // Each case must exit non-zero, name the expected phrase in stderr, and print exactly one
  // newline-terminated line.
  for (const Case& c : cases) {
    Output o = Cli(p, c.args);
    EXPECT_NE(o.code, 0) << c.args;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
  // None of the refused adds may create EtherCAT_Master.xml.
  EXPECT_FALSE(fs::exists(p.MasterFile()));

  // An unreadable EtherCAT_Master.xml is named with line and column, and never replaced.
  WriteAll(p.MasterFile(), "<EtherCAT_Master>\n<EtherCAT_List_Devices>\n");
  for (std::string args : {"ethercat-show " + Q(p.Dir()),
                           "ethercat-add " + Q(p.Dir()) + " " + Q(Fixture("station.xml")) + " --device 0"}) {
    Output o = Cli(p, args);
    EXPECT_EQ(o.code, 1) << args;
    EXPECT_NE(o.err.find("EtherCAT_Master.xml: line 2, column"), std::string::npos) << o.err;
  }
  // The bytes of the unreadable file are still exactly the ones written.
  EXPECT_EQ(Slurp(p.MasterFile()), "<EtherCAT_Master>\n<EtherCAT_List_Devices>\n");

  // A missing module file: message 5420, the copy stays, no slave.
  fs::remove(p.MasterFile());
  std::string main = Slurp(Fixture("station.xml"));
  // The reference is inserted before <Vendor> and names a file that exists nowhere.
  main.insert(main.find("<Vendor>"), "<InfoReference>gone.xml</InfoReference>");
  WriteAll(p.Outside() / "main.xml", main);
  Output o = Cli(p, "ethercat-add " + Q(p.Dir()) + " " + Q(p.Outside() / "main.xml") + " --device 0");
  EXPECT_EQ(o.code, 1);
  // The whole stderr is this one line: the text of the refusal prefixed with "error: ".
  EXPECT_EQ(o.err, "error: Error!! File Malformed or No All Reference Files Found\n");
  // The copy into ESI_Files is made before the reference check fails, and it is left in place.
  EXPECT_TRUE(fs::exists(p.EsiFiles() / "main.xml"));
  EXPECT_FALSE(fs::exists(p.MasterFile()));
}
